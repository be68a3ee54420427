// Form of the group notice dialog: the caption, the notice editor, the short-message choice with
// its explanation, and the OK / Cancel row (ids 0 and 1 of dlgBottomButtonGroup).
#pragma once

#include "client/UI/Base/Q3ButtonGroup.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFont>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

class Ui_FSendNoticeDlg
{
public:
    QVBoxLayout* verticalLayout;
    QWidget* widget;
    QVBoxLayout* verticalLayout_2;
    QLabel* labelN;
    QPlainTextEdit* textEdit;
    QCheckBox* checkBoxSelect;
    QLabel* labelWarring;
    QWidget* dialogBottomWidget;
    QHBoxLayout* horizontalLayout_2;
    Q3ButtonGroup* dlgBottomButtonGroup;
    QHBoxLayout* groupLayout;
    QHBoxLayout* horizontalLayout;
    QPushButton* pushButtonOk;
    QPushButton* pushButtonCancel;

    void setupUi(QWidget* form)
    {
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("FSendNoticeDlg"));
        QFont bold;
        bold.setBold(true);
        bold.setWeight(75);
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        widget = new QWidget(form);
        widget->setObjectName(QStringLiteral("widget"));
        widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        verticalLayout_2 = new QVBoxLayout(widget);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(6);
        verticalLayout_2->setContentsMargins(11, 11, 11, 11);
        labelN = new QLabel(widget);
        labelN->setObjectName(QStringLiteral("labelN"));
        labelN->setFont(bold);
        verticalLayout_2->addWidget(labelN);
        textEdit = new QPlainTextEdit(widget);
        textEdit->setObjectName(QStringLiteral("textEdit"));
        verticalLayout_2->addWidget(textEdit);
        checkBoxSelect = new QCheckBox(widget);
        checkBoxSelect->setObjectName(QStringLiteral("checkBoxSelect"));
        checkBoxSelect->setFont(bold);
        verticalLayout_2->addWidget(checkBoxSelect);
        labelWarring = new QLabel(widget);
        labelWarring->setObjectName(QStringLiteral("labelWarring"));
        labelWarring->setWordWrap(true);
        verticalLayout_2->addWidget(labelWarring);
        verticalLayout->addWidget(widget);

        dialogBottomWidget = new QWidget(form);
        dialogBottomWidget->setObjectName(QStringLiteral("dialogBottomWidget"));
        horizontalLayout_2 = new QHBoxLayout(dialogBottomWidget);
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(6);
        horizontalLayout_2->setContentsMargins(9, 4, 9, 4);
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        dlgBottomButtonGroup = new Q3ButtonGroup(dialogBottomWidget);
        dlgBottomButtonGroup->setObjectName(QStringLiteral("dlgBottomButtonGroup"));
        groupLayout = new QHBoxLayout(dlgBottomButtonGroup);
        groupLayout->setSpacing(8);
        groupLayout->setContentsMargins(0, 0, 0, 0);
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        pushButtonOk = new QPushButton(dlgBottomButtonGroup);
        pushButtonOk->setObjectName(QStringLiteral("pushButtonOk"));
        pushButtonOk->setFixedSize(QSize(60, 23));
        horizontalLayout->addWidget(pushButtonOk);
        pushButtonCancel = new QPushButton(dlgBottomButtonGroup);
        pushButtonCancel->setObjectName(QStringLiteral("pushButtonCancel"));
        pushButtonCancel->setFixedSize(QSize(60, 23));
        horizontalLayout->addWidget(pushButtonCancel);
        groupLayout->addLayout(horizontalLayout);
        horizontalLayout_2->addWidget(dlgBottomButtonGroup);
        verticalLayout->addWidget(dialogBottomWidget);

        labelN->setText(QCoreApplication::translate("FSendNoticeDlg", "发布群公告："));
        checkBoxSelect->setText(QCoreApplication::translate("FSendNoticeDlg", "转实名计费短信"));
        labelWarring->setText(QCoreApplication::translate(
            "FSendNoticeDlg",
            "对于绑定了手机号码的群内用户，如果其不在线，系统可将群公告通过短信的方式发送到该用户"
            "绑定的手机号码上，该短信按照短信费率计费。"));
        pushButtonOk->setText(QCoreApplication::translate("FSendNoticeDlg", "确定"));
        pushButtonCancel->setText(QCoreApplication::translate("FSendNoticeDlg", "取消"));
    }
};

namespace Ui {
class FSendNoticeDlg : public Ui_FSendNoticeDlg
{
};
}  // namespace Ui
