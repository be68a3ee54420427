// Form of the message box: icon button, text label and the confirm / cancel strip.
#pragma once

#include "client/UI/Base/ui_BoxForm.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

class Ui_XMessageBox : public Ui_BoxForm
{
public:
    QPushButton* pushButton;
    QLabel* label;

    void setupUi(QWidget* XMessageBox)
    {
        if (XMessageBox->objectName().isEmpty())
            XMessageBox->setObjectName(QString::fromUtf8("XMessageBox"));
        XMessageBox->resize(287, 153);
        pushButton = new QPushButton(XMessageBox);
        pushButton->setObjectName(QString::fromUtf8("pushButton"));
        pushButton->setFixedSize(QSize(48, 48));
        pushButton->setIconSize(QSize(48, 48));
        pushButton->setFlat(true);
        pushButton->setFocusPolicy(Qt::NoFocus);
        label = new QLabel(XMessageBox);
        label->setObjectName(QString::fromUtf8("label"));
        setupBody(XMessageBox, "verticalLayout_2", "verticalLayout", pushButton, label);
        retranslateUi(XMessageBox);
        QMetaObject::connectSlotsByName(XMessageBox);
    }

    void retranslateUi(QWidget* XMessageBox)
    {
        XMessageBox->setWindowTitle(QCoreApplication::translate("XMessageBox", "XMessageBox"));
        pushButton->setText(QString());
        label->setText(QString());
        pushButtonOk->setText(QCoreApplication::translate("XMessageBox", "确认"));
        pushButtonCancel->setText(QCoreApplication::translate("XMessageBox", "取消"));
    }
};

namespace Ui {
class XMessageBox : public Ui_XMessageBox
{
};
}  // namespace Ui
