// Form of the about window: logo and version in a row, the ownership notice, the licence text and
// the OK button in the bottom strip.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>

namespace Ui {

class AboutMirelDlg
{
public:
    QVBoxLayout* outerLayout;
    QWidget* widget;
    QVBoxLayout* verticalLayout;
    QHBoxLayout* horizontalLayout;
    QLabel* labelLogo;
    QLabel* labelVersion;
    QLabel* labelCopyright;
    QTextEdit* textEdit;
    QWidget* dialogBottomWidget;
    QHBoxLayout* horizontalLayout_3;
    QPushButton* pushButtonOk;

    void setupUi(QWidget* AboutMirelDlg)
    {
        if (AboutMirelDlg->objectName().isEmpty())
            AboutMirelDlg->setObjectName(QString::fromUtf8("AboutMirelDlg"));
        AboutMirelDlg->resize(533, 275);
        outerLayout = new QVBoxLayout(AboutMirelDlg);
        outerLayout->setSpacing(0);
        outerLayout->setContentsMargins(0, 0, 0, 0);
        widget = new QWidget(AboutMirelDlg);
        widget->setObjectName(QString::fromUtf8("widget"));
        verticalLayout = new QVBoxLayout(widget);
        verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
        verticalLayout->setSpacing(10);
        verticalLayout->setContentsMargins(20, 15, 20, 11);
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        labelLogo = new QLabel(widget);
        labelLogo->setObjectName(QString::fromUtf8("labelLogo"));
        labelLogo->setFixedSize(QSize(189, 41));
        horizontalLayout->addWidget(labelLogo);
        labelVersion = new QLabel(widget);
        labelVersion->setObjectName(QString::fromUtf8("labelVersion"));
        QFont bold;
        bold.setBold(true);
        bold.setWeight(75);
        labelVersion->setFont(bold);
        labelVersion->setAlignment(Qt::AlignBottom | Qt::AlignHCenter);
        horizontalLayout->addWidget(labelVersion);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout->addLayout(horizontalLayout);
        labelCopyright = new QLabel(widget);
        labelCopyright->setObjectName(QString::fromUtf8("labelCopyright"));
        labelCopyright->setMinimumSize(QSize(15, 15));
        labelCopyright->setAlignment(Qt::AlignCenter);
        verticalLayout->addWidget(labelCopyright);
        textEdit = new QTextEdit(widget);
        textEdit->setObjectName(QString::fromUtf8("textEdit"));
        textEdit->setFixedHeight(136);
        QFont small;
        small.setPointSize(9);
        textEdit->setFont(small);
        textEdit->setReadOnly(true);
        verticalLayout->addWidget(textEdit);
        outerLayout->addWidget(widget);
        dialogBottomWidget = new QWidget(AboutMirelDlg);
        dialogBottomWidget->setObjectName(QString::fromUtf8("dialogBottomWidget"));
        dialogBottomWidget->setFixedHeight(37);
        horizontalLayout_3 = new QHBoxLayout(dialogBottomWidget);
        horizontalLayout_3->setObjectName(QString::fromUtf8("horizontalLayout_3"));
        horizontalLayout_3->setSpacing(6);
        horizontalLayout_3->setContentsMargins(9, 2, 11, 4);
        horizontalLayout_3->addItem(new QSpacerItem(110, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        pushButtonOk = new QPushButton(dialogBottomWidget);
        pushButtonOk->setObjectName(QString::fromUtf8("pushButtonOk"));
        pushButtonOk->setFixedSize(QSize(60, 23));
        horizontalLayout_3->addWidget(pushButtonOk);
        horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        outerLayout->addWidget(dialogBottomWidget);
        retranslateUi(AboutMirelDlg);
    }

    void retranslateUi(QWidget* AboutMirelDlg)
    {
        AboutMirelDlg->setWindowTitle(QCoreApplication::translate("AboutMirelDlg", "AboutMirelDlg"));
        labelCopyright->setText(QString::fromUtf8("© 2012 Norvane 版权所有"));
        pushButtonOk->setText(QString::fromUtf8("确定"));
    }
};

}  // namespace Ui
