// Form of the close choice: minimise to the tray or quit, "do not remind again", confirm / cancel.
#pragma once

#include "client/UI/Base/Q3ButtonGroup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QWidget>

class Ui_QuitOrMinDlg
{
public:
    QVBoxLayout* verticalLayout;
    QWidget* widget;
    QHBoxLayout* horizontalLayout;
    QVBoxLayout* iconColumn;
    QLabel* label_3;
    QLabel* label;
    QVBoxLayout* choiceColumn;
    QLabel* label_2;
    Q3ButtonGroup* buttonGroup;
    QVBoxLayout* choiceLayout;
    QRadioButton* radioButtonMin;
    QRadioButton* radioButtonQuit;
    QWidget* dialogBottomWidget;
    QHBoxLayout* bottomLayout;
    QCheckBox* checkBox;
    Q3ButtonGroup* bottomButtonGroup;
    QHBoxLayout* bottomButtons;
    QPushButton* pushButtonOk;
    QPushButton* pushButtonCancel;

    void setupUi(QWidget* QuitOrMinDlg)
    {
        if (QuitOrMinDlg->objectName().isEmpty())
            QuitOrMinDlg->setObjectName(QString::fromUtf8("QuitOrMinDlg"));
        QuitOrMinDlg->resize(312, 150);
        verticalLayout = new QVBoxLayout(QuitOrMinDlg);
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        widget = new QWidget(QuitOrMinDlg);
        widget->setObjectName(QString::fromUtf8("widget"));
        auto* widgetLayout = new QHBoxLayout(widget);
        widgetLayout->setSpacing(0);
        widgetLayout->setContentsMargins(10, 0, 0, 0);
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(20, 0, 0, 0);
        iconColumn = new QVBoxLayout();
        iconColumn->setSpacing(0);
        label_3 = new QLabel(widget);
        label_3->setObjectName(QString::fromUtf8("label_3"));
        label_3->setFixedHeight(25);
        iconColumn->addWidget(label_3);
        label = new QLabel(widget);
        label->setObjectName(QString::fromUtf8("label"));
        label->setFixedSize(QSize(48, 48));
        iconColumn->addWidget(label);
        iconColumn->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout->addLayout(iconColumn);
        choiceColumn = new QVBoxLayout();
        choiceColumn->setSpacing(0);
        choiceColumn->setContentsMargins(25, 0, 0, 0);
        choiceColumn->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        label_2 = new QLabel(widget);
        label_2->setObjectName(QString::fromUtf8("label_2"));
        choiceColumn->addWidget(label_2);
        buttonGroup = new Q3ButtonGroup(widget);
        buttonGroup->setObjectName(QString::fromUtf8("buttonGroup"));
        buttonGroup->setExclusive(true);
        choiceLayout = new QVBoxLayout(buttonGroup);
        choiceLayout->setSpacing(6);
        {
            const int top = buttonGroup->style()->pixelMetric(QStyle::PM_LayoutTopMargin);
            const int bottom = buttonGroup->style()->pixelMetric(QStyle::PM_LayoutBottomMargin);
            choiceLayout->setContentsMargins(0, top, 0, bottom);
        }
        radioButtonMin = new QRadioButton(buttonGroup);
        radioButtonMin->setObjectName(QString::fromUtf8("radioButtonMin"));
        radioButtonMin->setChecked(true);
        choiceLayout->addWidget(radioButtonMin);
        radioButtonQuit = new QRadioButton(buttonGroup);
        radioButtonQuit->setObjectName(QString::fromUtf8("radioButtonQuit"));
        choiceLayout->addWidget(radioButtonQuit);
        choiceColumn->addWidget(buttonGroup);
        choiceColumn->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout->addLayout(choiceColumn);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        widgetLayout->addLayout(horizontalLayout);
        verticalLayout->addWidget(widget);

        dialogBottomWidget = new QWidget(QuitOrMinDlg);
        dialogBottomWidget->setObjectName(QString::fromUtf8("dialogBottomWidget"));
        dialogBottomWidget->setFixedHeight(34);
        bottomLayout = new QHBoxLayout(dialogBottomWidget);
        bottomLayout->setSpacing(6);
        bottomLayout->setContentsMargins(20, 4, 20, 4);
        checkBox = new QCheckBox(dialogBottomWidget);
        checkBox->setObjectName(QString::fromUtf8("checkBox"));
        bottomLayout->addWidget(checkBox);
        bottomLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        bottomButtonGroup = new Q3ButtonGroup(dialogBottomWidget);
        bottomButtonGroup->setObjectName(QString::fromUtf8("bottomButtonGroup"));
        bottomButtons = new QHBoxLayout(bottomButtonGroup);
        bottomButtons->setSpacing(6);
        bottomButtons->setContentsMargins(0, 0, 0, 0);
        pushButtonOk = new QPushButton(bottomButtonGroup);
        pushButtonOk->setObjectName(QString::fromUtf8("pushButtonOk"));
        bottomButtons->addWidget(pushButtonOk);
        pushButtonCancel = new QPushButton(bottomButtonGroup);
        pushButtonCancel->setObjectName(QString::fromUtf8("pushButtonCancel"));
        bottomButtons->addWidget(pushButtonCancel);
        bottomLayout->addWidget(bottomButtonGroup);
        verticalLayout->addWidget(dialogBottomWidget);

        retranslateUi(QuitOrMinDlg);
        QMetaObject::connectSlotsByName(QuitOrMinDlg);
    }

    void retranslateUi(QWidget* QuitOrMinDlg)
    {
        QuitOrMinDlg->setWindowTitle(QCoreApplication::translate("QuitOrMinDlg", "QuitOrMinDlg"));
        label_2->setText(QCoreApplication::translate("QuitOrMinDlg", "您点击了关闭按钮，您是想："));
        radioButtonMin->setText(
            QCoreApplication::translate("QuitOrMinDlg", "最小化到系统托盘区，不退出程序"));
        radioButtonQuit->setText(QCoreApplication::translate("QuitOrMinDlg", "退出程序"));
        checkBox->setText(QCoreApplication::translate("QuitOrMinDlg", "不再提醒"));
        pushButtonOk->setText(QCoreApplication::translate("QuitOrMinDlg", "确定"));
        pushButtonCancel->setText(QCoreApplication::translate("QuitOrMinDlg", "取消"));
    }
};

namespace Ui {
class QuitOrMinDlg : public Ui_QuitOrMinDlg
{
};
}  // namespace Ui
