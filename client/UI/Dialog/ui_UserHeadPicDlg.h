// Form of the avatar chooser: the custom-picture tab (local picture button over the crop area) and
// the system-portrait tab on the left, the 40x40 and 100x100 previews on the right, and the
// confirm / cancel strip.
#pragma once

#include "client/UI/Base/Q3ButtonGroup.h"
#include "client/UI/Dialog/ImageCutLabel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QWidget>

class Ui_UserHeadPicDlg
{
public:
    QVBoxLayout* verticalLayout;
    QWidget* widget;
    QHBoxLayout* horizontalLayout_6;
    QWidget* leftWidget;
    QHBoxLayout* horizontalLayout_7;
    QTabWidget* tabWidget;
    QWidget* tab;
    QVBoxLayout* verticalLayout_2;
    QWidget* localButtonWidget;
    QHBoxLayout* horizontalLayout_3;
    QPushButton* localPicButton;
    QWidget* backWidget;
    QHBoxLayout* horizontalLayout;
    KOVXU::ImageCutLabel* cutImageLabel;
    QWidget* tab2;
    QHBoxLayout* horizontalLayout_2;
    QWidget* widgetSysHead;
    QHBoxLayout* horizontalLayout_8;
    QTableWidget* tableWidget;
    QWidget* rightWidget;
    QVBoxLayout* verticalLayout_5;
    QLabel* label;
    QVBoxLayout* rightVLayout_1;
    QLabel* smallHeadPicLabel;
    QLabel* label_2;
    QVBoxLayout* rightVLayout_2;
    QLabel* bigHeadPicLabel;
    QLabel* label_3;
    QWidget* dialogBottomWidget;
    QHBoxLayout* horizontalLayout_4;
    Q3ButtonGroup* dlgBottomButtonGroup;
    QHBoxLayout* horizontalLayout_5;
    QPushButton* pushButtonOk;
    QPushButton* pushButtonCancel;

    void setupUi(QWidget* UserHeadPicDlg)
    {
        if (UserHeadPicDlg->objectName().isEmpty())
            UserHeadPicDlg->setObjectName(QString::fromUtf8("UserHeadPicDlg"));
        UserHeadPicDlg->resize(552, 374);
        verticalLayout = new QVBoxLayout(UserHeadPicDlg);
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        widget = new QWidget(UserHeadPicDlg);
        widget->setObjectName(QString::fromUtf8("widget"));
        horizontalLayout_6 = new QHBoxLayout(widget);
        horizontalLayout_6->setObjectName(QString::fromUtf8("horizontalLayout_6"));
        horizontalLayout_6->setSpacing(0);
        horizontalLayout_6->setContentsMargins(0, 0, 0, 0);

        leftWidget = new QWidget(widget);
        leftWidget->setObjectName(QString::fromUtf8("leftWidget"));
        horizontalLayout_7 = new QHBoxLayout(leftWidget);
        horizontalLayout_7->setObjectName(QString::fromUtf8("horizontalLayout_7"));
        horizontalLayout_7->setSpacing(6);
        horizontalLayout_7->setContentsMargins(0, 11, 0, 11);
        tabWidget = new QTabWidget(leftWidget);
        tabWidget->setObjectName(QString::fromUtf8("tabWidget"));

        tab = new QWidget();
        tab->setObjectName(QString::fromUtf8("tab"));
        verticalLayout_2 = new QVBoxLayout(tab);
        verticalLayout_2->setObjectName(QString::fromUtf8("verticalLayout_2"));
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);
        localButtonWidget = new QWidget(tab);
        localButtonWidget->setObjectName(QString::fromUtf8("localButtonWidget"));
        localButtonWidget->setFixedHeight(42);
        horizontalLayout_3 = new QHBoxLayout(localButtonWidget);
        horizontalLayout_3->setObjectName(QString::fromUtf8("horizontalLayout_3"));
        horizontalLayout_3->setSpacing(6);
        horizontalLayout_3->setContentsMargins(11, 11, 11, 11);
        localPicButton = new QPushButton(localButtonWidget);
        localPicButton->setObjectName(QString::fromUtf8("localPicButton"));
        localPicButton->setMinimumHeight(23);
        localPicButton->setFlat(true);
        QFont font = localPicButton->font();
        font.setUnderline(false);
        localPicButton->setFont(font);
        localPicButton->setCursor(Qt::PointingHandCursor);
        localPicButton->setIcon(QIcon(QString::fromUtf8(":/Chat/Skins_1/Icon/Chat_Picture.png")));
        localPicButton->setIconSize(QSize(22, 22));
        horizontalLayout_3->addWidget(localPicButton);
        horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout_2->addWidget(localButtonWidget);
        backWidget = new QWidget(tab);
        backWidget->setObjectName(QString::fromUtf8("backWidget"));
        backWidget->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding));
        backWidget->setAttribute(Qt::WA_StyledBackground, true);
        horizontalLayout = new QHBoxLayout(backWidget);
        horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
        horizontalLayout->setSpacing(6);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        cutImageLabel = new KOVXU::ImageCutLabel(backWidget);
        cutImageLabel->setObjectName(QString::fromUtf8("cutImageLabel"));
        horizontalLayout->addWidget(cutImageLabel);
        verticalLayout_2->addWidget(backWidget);
        tabWidget->addTab(tab, QString());

        tab2 = new QWidget();
        tab2->setObjectName(QString::fromUtf8("tab2"));
        horizontalLayout_2 = new QHBoxLayout(tab2);
        horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(0);
        horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
        widgetSysHead = new QWidget(tab2);
        widgetSysHead->setObjectName(QString::fromUtf8("widgetSysHead"));
        widgetSysHead->setAttribute(Qt::WA_StyledBackground, true);
        widgetSysHead->setStyleSheet(QString::fromUtf8("#widgetSysHead{background:white;}"));
        horizontalLayout_8 = new QHBoxLayout(widgetSysHead);
        horizontalLayout_8->setObjectName(QString::fromUtf8("horizontalLayout_8"));
        horizontalLayout_8->setSpacing(6);
        horizontalLayout_8->setContentsMargins(11, 11, 11, 11);
        tableWidget = new QTableWidget(widgetSysHead);
        tableWidget->setObjectName(QString::fromUtf8("tableWidget"));
        tableWidget->setFrameShape(QFrame::NoFrame);
        tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
        tableWidget->setIconSize(QSize(45, 45));
        tableWidget->horizontalHeader()->setVisible(false);
        tableWidget->verticalHeader()->setVisible(false);
        horizontalLayout_8->addWidget(tableWidget);
        horizontalLayout_2->addWidget(widgetSysHead);
        tabWidget->addTab(tab2, QString());
        horizontalLayout_7->addWidget(tabWidget);
        horizontalLayout_6->addWidget(leftWidget);

        rightWidget = new QWidget(widget);
        rightWidget->setObjectName(QString::fromUtf8("rightWidget"));
        rightWidget->setFixedWidth(140);
        verticalLayout_5 = new QVBoxLayout(rightWidget);
        verticalLayout_5->setObjectName(QString::fromUtf8("verticalLayout_5"));
        verticalLayout_5->setSpacing(12);
        verticalLayout_5->setContentsMargins(11, 15, 11, 11);
        label = new QLabel(rightWidget);
        label->setObjectName(QString::fromUtf8("label"));
        verticalLayout_5->addWidget(label);
        rightVLayout_1 = new QVBoxLayout();
        rightVLayout_1->setObjectName(QString::fromUtf8("rightVLayout_1"));
        rightVLayout_1->setSpacing(6);
        smallHeadPicLabel = new QLabel(rightWidget);
        smallHeadPicLabel->setObjectName(QString::fromUtf8("smallHeadPicLabel"));
        smallHeadPicLabel->setFixedSize(40, 40);
        smallHeadPicLabel->setAlignment(Qt::AlignCenter);
        rightVLayout_1->addWidget(smallHeadPicLabel);
        label_2 = new QLabel(rightWidget);
        label_2->setObjectName(QString::fromUtf8("label_2"));
        label_2->setAlignment(Qt::AlignCenter);
        rightVLayout_1->addWidget(label_2);
        verticalLayout_5->addLayout(rightVLayout_1);
        rightVLayout_2 = new QVBoxLayout();
        rightVLayout_2->setObjectName(QString::fromUtf8("rightVLayout_2"));
        rightVLayout_2->setSpacing(10);
        bigHeadPicLabel = new QLabel(rightWidget);
        bigHeadPicLabel->setObjectName(QString::fromUtf8("bigHeadPicLabel"));
        bigHeadPicLabel->setFixedSize(100, 100);
        rightVLayout_2->addWidget(bigHeadPicLabel);
        label_3 = new QLabel(rightWidget);
        label_3->setObjectName(QString::fromUtf8("label_3"));
        label_3->setAlignment(Qt::AlignCenter);
        rightVLayout_2->addWidget(label_3);
        verticalLayout_5->addLayout(rightVLayout_2);
        verticalLayout_5->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout_6->addWidget(rightWidget);
        verticalLayout->addWidget(widget);

        dialogBottomWidget = new QWidget(UserHeadPicDlg);
        dialogBottomWidget->setObjectName(QString::fromUtf8("dialogBottomWidget"));
        horizontalLayout_4 = new QHBoxLayout(dialogBottomWidget);
        horizontalLayout_4->setObjectName(QString::fromUtf8("horizontalLayout_4"));
        horizontalLayout_4->setSpacing(6);
        horizontalLayout_4->setContentsMargins(11, 4, 11, 4);
        horizontalLayout_4->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        dlgBottomButtonGroup = new Q3ButtonGroup(dialogBottomWidget);
        dlgBottomButtonGroup->setObjectName(QString::fromUtf8("dlgBottomButtonGroup"));
        dlgBottomButtonGroup->setFlat(true);
        horizontalLayout_5 = new QHBoxLayout(dlgBottomButtonGroup);
        horizontalLayout_5->setObjectName(QString::fromUtf8("horizontalLayout_5"));
        horizontalLayout_5->setSpacing(6);
        horizontalLayout_5->setContentsMargins(0, 0, 0, 0);
        pushButtonOk = new QPushButton(dlgBottomButtonGroup);
        pushButtonOk->setObjectName(QString::fromUtf8("pushButtonOk"));
        pushButtonOk->setFixedSize(QSize(60, 23));
        horizontalLayout_5->addWidget(pushButtonOk);
        pushButtonCancel = new QPushButton(dlgBottomButtonGroup);
        pushButtonCancel->setObjectName(QString::fromUtf8("pushButtonCancel"));
        pushButtonCancel->setFixedSize(QSize(60, 23));
        horizontalLayout_5->addWidget(pushButtonCancel);
        horizontalLayout_4->addWidget(dlgBottomButtonGroup);
        verticalLayout->addWidget(dialogBottomWidget);

        retranslateUi(UserHeadPicDlg);
        tabWidget->setCurrentIndex(0);
        QMetaObject::connectSlotsByName(UserHeadPicDlg);
    }

    void retranslateUi(QWidget*)
    {
        localPicButton->setText(QCoreApplication::translate("UserHeadPicDlg", "本地照片"));
        localPicButton->setToolTip(QCoreApplication::translate("UserHeadPicDlg", "选择本地照片"));
        cutImageLabel->setText(QString());
        tabWidget->setTabText(tabWidget->indexOf(tab),
                              QCoreApplication::translate("UserHeadPicDlg", "自定义头像"));
        tabWidget->setTabText(tabWidget->indexOf(tab2),
                              QCoreApplication::translate("UserHeadPicDlg", "系统头像"));
        label->setText(QCoreApplication::translate("UserHeadPicDlg", "预览："));
        label_2->setText(QCoreApplication::translate("UserHeadPicDlg", "40x40"));
        label_3->setText(QCoreApplication::translate("UserHeadPicDlg", "100x100"));
        pushButtonOk->setText(QCoreApplication::translate("UserHeadPicDlg", "确定"));
        pushButtonCancel->setText(QCoreApplication::translate("UserHeadPicDlg", "取消"));
    }
};

namespace Ui {
class UserHeadPicDlg : public Ui_UserHeadPicDlg
{
};
}  // namespace Ui
