// Form of the bind dialog: a caption over the number (or address, or user name) field with the
// verification-code button beside it, a caption over the code (or password) field, and the main
// button centred under them.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QWidget>

class Ui_BindMobileDlg
{
public:
    QVBoxLayout* verticalLayout_5;
    QWidget* widgetBacground;
    QVBoxLayout* verticalLayout;
    QGridLayout* gridLayout;
    QLabel* label;
    QLineEdit* lineEditMobile;
    QPushButton* pushButtonAuthCode;
    QLabel* label_2;
    QLineEdit* lineEditAuthCode;
    QHBoxLayout* horizontalLayout;
    QPushButton* pushButtonOk;

    void setupUi(QWidget* BindMobileDlg)
    {
        if (BindMobileDlg->objectName().isEmpty())
            BindMobileDlg->setObjectName(QString::fromUtf8("BindMobileDlg"));
        BindMobileDlg->resize(275, 165);
        verticalLayout_5 = new QVBoxLayout(BindMobileDlg);
        verticalLayout_5->setObjectName(QString::fromUtf8("verticalLayout_5"));
        verticalLayout_5->setSpacing(0);
        verticalLayout_5->setContentsMargins(0, 0, 0, 0);
        widgetBacground = new QWidget(BindMobileDlg);
        widgetBacground->setObjectName(QString::fromUtf8("widgetBacground"));
        verticalLayout = new QVBoxLayout(widgetBacground);
        verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
        verticalLayout->setSpacing(6);
        verticalLayout->setContentsMargins(11, 11, 11, 11);
        gridLayout = new QGridLayout();
        gridLayout->setObjectName(QString::fromUtf8("gridLayout"));
        gridLayout->setSpacing(6);
        label = new QLabel(widgetBacground);
        label->setObjectName(QString::fromUtf8("label"));
        gridLayout->addWidget(label, 0, 0, 1, 2);
        lineEditMobile = new QLineEdit(widgetBacground);
        lineEditMobile->setObjectName(QString::fromUtf8("lineEditMobile"));
        lineEditMobile->setMinimumHeight(21);
        lineEditMobile->setMaxLength(50);
        gridLayout->addWidget(lineEditMobile, 1, 0);
        pushButtonAuthCode = new QPushButton(widgetBacground);
        pushButtonAuthCode->setObjectName(QString::fromUtf8("pushButtonAuthCode"));
        gridLayout->addWidget(pushButtonAuthCode, 1, 1);
        label_2 = new QLabel(widgetBacground);
        label_2->setObjectName(QString::fromUtf8("label_2"));
        gridLayout->addWidget(label_2, 2, 0, 1, 2);
        lineEditAuthCode = new QLineEdit(widgetBacground);
        lineEditAuthCode->setObjectName(QString::fromUtf8("lineEditAuthCode"));
        lineEditAuthCode->setMinimumHeight(21);
        QFont arial(QString::fromUtf8("Arial"));
        lineEditAuthCode->setFont(arial);
        lineEditAuthCode->setCursor(Qt::IBeamCursor);
        gridLayout->addWidget(lineEditAuthCode, 3, 0);
        verticalLayout->addLayout(gridLayout);
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
        horizontalLayout->setSpacing(6);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        pushButtonOk = new QPushButton(widgetBacground);
        pushButtonOk->setObjectName(QString::fromUtf8("pushButtonOk"));
        horizontalLayout->addWidget(pushButtonOk);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout->addLayout(horizontalLayout);
        verticalLayout_5->addWidget(widgetBacground);

        retranslateUi(BindMobileDlg);
        QMetaObject::connectSlotsByName(BindMobileDlg);
    }

    void retranslateUi(QWidget* BindMobileDlg)
    {
        BindMobileDlg->setWindowTitle(QCoreApplication::translate("BindMobileDlg", "BindMobileDlg"));
        label->setText(QCoreApplication::translate("BindMobileDlg", "输入要绑定的手机号码:"));
        pushButtonAuthCode->setText(QCoreApplication::translate("BindMobileDlg", "发送验证码"));
        label_2->setText(QCoreApplication::translate("BindMobileDlg", "输入收到的验证码:"));
        pushButtonOk->setText(QCoreApplication::translate("BindMobileDlg", "绑定此手机"));
    }
};

namespace Ui {
class BindMobileDlg : public Ui_BindMobileDlg
{
};
}  // namespace Ui
