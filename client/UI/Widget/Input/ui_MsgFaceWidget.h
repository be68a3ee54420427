// Form of the emotion picker: the tab row (emotions, chartlets, text symbols) above the stack of
// its three pages.
#pragma once

#include "client/UI/Base/Q3ButtonGroup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

class Ui_MsgFaceWidget
{
public:
    QVBoxLayout* verticalLayout;
    QWidget* faceBackgroundWidget;
    QVBoxLayout* verticalLayout_2;
    QWidget* widget_;
    QHBoxLayout* horizontalLayout_4;
    Q3ButtonGroup* buttonGroup;
    QHBoxLayout* horizontalLayout_3;
    QPushButton* btEmotion_;
    QPushButton* btDoMaps_;
    QPushButton* btSymbol_;
    QSpacerItem* horizontalSpacer;
    QWidget* widget_2;
    QHBoxLayout* horizontalLayout_2;
    QStackedWidget* stackedWidget;
    QWidget* page;
    QHBoxLayout* horizontalLayout;
    QTableWidget* tableWidget;
    QWidget* page_2;
    QVBoxLayout* vLayout2;
    QWidget* page_3;
    QHBoxLayout* hPage3Layout_;

    void setupUi(QWidget* MsgFaceWidget)
    {
        if (MsgFaceWidget->objectName().isEmpty())
            MsgFaceWidget->setObjectName(QString::fromUtf8("MsgFaceWidget"));
        MsgFaceWidget->resize(484, 391);
        verticalLayout = new QVBoxLayout(MsgFaceWidget);
        verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        faceBackgroundWidget = new QWidget(MsgFaceWidget);
        faceBackgroundWidget->setObjectName(QString::fromUtf8("faceBackgroundWidget"));
        verticalLayout_2 = new QVBoxLayout(faceBackgroundWidget);
        verticalLayout_2->setObjectName(QString::fromUtf8("verticalLayout_2"));
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);

        widget_ = new QWidget(faceBackgroundWidget);
        widget_->setObjectName(QString::fromUtf8("widget_"));
        horizontalLayout_4 = new QHBoxLayout(widget_);
        horizontalLayout_4->setObjectName(QString::fromUtf8("horizontalLayout_4"));
        horizontalLayout_4->setSpacing(0);
        const QMargins tabMargins = horizontalLayout_4->contentsMargins();
        horizontalLayout_4->setContentsMargins(tabMargins.left(), tabMargins.top(), tabMargins.right(), 0);
        buttonGroup = new Q3ButtonGroup(widget_);
        buttonGroup->setObjectName(QString::fromUtf8("buttonGroup"));
        buttonGroup->setExclusive(true);
        auto* groupLayout = new QHBoxLayout(buttonGroup);
        groupLayout->setSpacing(0);
        groupLayout->setContentsMargins(0, 0, 0, 0);
        horizontalLayout_3 = new QHBoxLayout();
        horizontalLayout_3->setObjectName(QString::fromUtf8("horizontalLayout_3"));
        btEmotion_ = new QPushButton(buttonGroup);
        btEmotion_->setObjectName(QString::fromUtf8("btEmotion_"));
        btEmotion_->setMinimumSize(QSize(75, 26));
        btEmotion_->setCheckable(true);
        btEmotion_->setChecked(true);
        horizontalLayout_3->addWidget(btEmotion_);
        btDoMaps_ = new QPushButton(buttonGroup);
        btDoMaps_->setObjectName(QString::fromUtf8("btDoMaps_"));
        btDoMaps_->setMinimumSize(QSize(75, 26));
        btDoMaps_->setCheckable(true);
        horizontalLayout_3->addWidget(btDoMaps_);
        btSymbol_ = new QPushButton(buttonGroup);
        btSymbol_->setObjectName(QString::fromUtf8("btSymbol_"));
        btSymbol_->setMinimumSize(QSize(75, 26));
        btSymbol_->setCheckable(true);
        horizontalLayout_3->addWidget(btSymbol_);
        groupLayout->addLayout(horizontalLayout_3);
        horizontalLayout_4->addWidget(buttonGroup);
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout_4->addItem(horizontalSpacer);
        verticalLayout_2->addWidget(widget_);

        widget_2 = new QWidget(faceBackgroundWidget);
        widget_2->setObjectName(QString::fromUtf8("widget_2"));
        horizontalLayout_2 = new QHBoxLayout(widget_2);
        horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(0);
        horizontalLayout_2->setContentsMargins(1, 0, 1, 1);
        stackedWidget = new QStackedWidget(widget_2);
        stackedWidget->setObjectName(QString::fromUtf8("stackedWidget"));
        page = new QWidget();
        page->setObjectName(QString::fromUtf8("page"));
        horizontalLayout = new QHBoxLayout(page);
        horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        tableWidget = new QTableWidget(page);
        tableWidget->setObjectName(QString::fromUtf8("tableWidget"));
        horizontalLayout->addWidget(tableWidget);
        stackedWidget->addWidget(page);
        page_2 = new QWidget();
        page_2->setObjectName(QString::fromUtf8("page_2"));
        vLayout2 = new QVBoxLayout(page_2);
        vLayout2->setObjectName(QString::fromUtf8("vLayout2"));
        vLayout2->setSpacing(0);
        vLayout2->setContentsMargins(0, 0, 0, 0);
        stackedWidget->addWidget(page_2);
        page_3 = new QWidget();
        page_3->setObjectName(QString::fromUtf8("page_3"));
        hPage3Layout_ = new QHBoxLayout(page_3);
        hPage3Layout_->setObjectName(QString::fromUtf8("hPage3Layout_"));
        hPage3Layout_->setSpacing(0);
        hPage3Layout_->setContentsMargins(0, 0, 0, 0);
        stackedWidget->addWidget(page_3);
        horizontalLayout_2->addWidget(stackedWidget);
        verticalLayout_2->addWidget(widget_2);
        verticalLayout->addWidget(faceBackgroundWidget);

        retranslateUi(MsgFaceWidget);
        stackedWidget->setCurrentIndex(0);
        QMetaObject::connectSlotsByName(MsgFaceWidget);
    }

    void retranslateUi(QWidget* MsgFaceWidget)
    {
        MsgFaceWidget->setWindowTitle(QCoreApplication::translate("MsgFaceWidget", "MsgFaceWidget"));
        btEmotion_->setText(QCoreApplication::translate("MsgFaceWidget", "表情"));
        btDoMaps_->setText(QCoreApplication::translate("MsgFaceWidget", "贴图"));
        btSymbol_->setText(QCoreApplication::translate("MsgFaceWidget", "表情符号"));
    }
};

namespace Ui {
class MsgFaceWidget : public Ui_MsgFaceWidget
{
};
}  // namespace Ui
