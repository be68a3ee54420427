// Form of the new-mail popup: the mail icon beside the subject (bold) over the sender.
#pragma once

#include "client/UI/Widget/ClickLabel.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

class Ui_NewEmailTipsDlg
{
public:
    QVBoxLayout* outerLayout;
    QWidget* widget;
    QHBoxLayout* horizontalLayout;
    QHBoxLayout* innerLayout;
    QLabel* emailIconLabel;
    QVBoxLayout* textColumn;
    KOVXU::ClickLabel* emailThemeLabel;
    KOVXU::ClickLabel* emailAddressLabel;

    void setupUi(QWidget* NewEmailTipsDlg)
    {
        if (NewEmailTipsDlg->objectName().isEmpty())
            NewEmailTipsDlg->setObjectName(QString::fromUtf8("NewEmailTipsDlg"));
        NewEmailTipsDlg->resize(233, 95);
        outerLayout = new QVBoxLayout(NewEmailTipsDlg);
        outerLayout->setSpacing(0);
        outerLayout->setContentsMargins(0, 0, 0, 0);
        widget = new QWidget(NewEmailTipsDlg);
        widget->setObjectName(QString::fromUtf8("widget"));
        horizontalLayout = new QHBoxLayout(widget);
        horizontalLayout->setSpacing(6);
        horizontalLayout->setContentsMargins(15, 0, 0, 0);
        innerLayout = new QHBoxLayout();
        innerLayout->setSpacing(6);
        emailIconLabel = new QLabel(widget);
        emailIconLabel->setObjectName(QString::fromUtf8("emailIconLabel"));
        emailIconLabel->setFixedSize(QSize(40, 40));
        innerLayout->addWidget(emailIconLabel);
        textColumn = new QVBoxLayout();
        textColumn->setSpacing(0);
        const int right = widget->style()->pixelMetric(QStyle::PM_LayoutRightMargin);
        textColumn->setContentsMargins(10, 10, right, 10);
        emailThemeLabel = new KOVXU::ClickLabel(widget);
        emailThemeLabel->setObjectName(QString::fromUtf8("emailThemeLabel"));
        emailThemeLabel->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred));
        emailThemeLabel->setMinimumHeight(22);
        QFont bold;
        bold.setBold(true);
        bold.setWeight(75);
        emailThemeLabel->setFont(bold);
        textColumn->addWidget(emailThemeLabel);
        emailAddressLabel = new KOVXU::ClickLabel(widget);
        emailAddressLabel->setObjectName(QString::fromUtf8("emailAddressLabel"));
        emailAddressLabel->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred));
        emailAddressLabel->setMinimumHeight(22);
        textColumn->addWidget(emailAddressLabel);
        innerLayout->addLayout(textColumn);
        horizontalLayout->addLayout(innerLayout);
        outerLayout->addWidget(widget);
        retranslateUi(NewEmailTipsDlg);
    }

    void retranslateUi(QWidget* NewEmailTipsDlg)
    {
        NewEmailTipsDlg->setWindowTitle(QCoreApplication::translate("NewEmailTipsDlg", "NewEmailTipsDlg"));
        emailIconLabel->setText(QString::fromUtf8("邮件"));
        emailThemeLabel->setText(QString::fromUtf8("主题"));
        emailAddressLabel->setText(QString::fromUtf8("来自<XXXXX>"));
    }
};
