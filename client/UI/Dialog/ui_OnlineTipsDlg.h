// Form of the friend-online toast: the head picture and the notice text.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QWidget>

class Ui_OnlineTipsDlg
{
public:
    QVBoxLayout* outerLayout;
    QWidget* widget;
    QHBoxLayout* horizontalLayout;
    QVBoxLayout* headColumn;
    QLabel* labelHead;
    QLabel* label;

    void setupUi(QWidget* OnlineTipsDlg)
    {
        if (OnlineTipsDlg->objectName().isEmpty())
            OnlineTipsDlg->setObjectName(QString::fromUtf8("OnlineTipsDlg"));
        OnlineTipsDlg->resize(242, 90);
        OnlineTipsDlg->setFocusPolicy(Qt::StrongFocus);
        outerLayout = new QVBoxLayout(OnlineTipsDlg);
        outerLayout->setSpacing(0);
        outerLayout->setContentsMargins(0, 0, 0, 0);
        widget = new QWidget(OnlineTipsDlg);
        widget->setObjectName(QString::fromUtf8("widget"));
        auto* widgetLayout = new QHBoxLayout(widget);
        widgetLayout->setContentsMargins(0, 0, 0, 0);
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setSpacing(15);
        horizontalLayout->setContentsMargins(19, 15, 20,
                                             widget->style()->pixelMetric(QStyle::PM_LayoutBottomMargin));
        headColumn = new QVBoxLayout();
        headColumn->setSpacing(6);
        headColumn->setContentsMargins(0, 0, 0, 25);
        labelHead = new QLabel(widget);
        labelHead->setObjectName(QString::fromUtf8("labelHead"));
        labelHead->setFixedSize(QSize(48, 48));
        headColumn->addWidget(labelHead);
        horizontalLayout->addLayout(headColumn);
        label = new QLabel(widget);
        label->setObjectName(QString::fromUtf8("label"));
        label->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        horizontalLayout->addWidget(label);
        widgetLayout->addLayout(horizontalLayout);
        outerLayout->addWidget(widget);
        retranslateUi(OnlineTipsDlg);
        QMetaObject::connectSlotsByName(OnlineTipsDlg);
    }

    void retranslateUi(QWidget* OnlineTipsDlg)
    {
        OnlineTipsDlg->setWindowTitle(QCoreApplication::translate("OnlineTipsDlg", "OnlineTipsDlg"));
        labelHead->setText(QCoreApplication::translate("OnlineTipsDlg", "TextLabel"));
        label->setText(QString());
    }
};
