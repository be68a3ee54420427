// Forms of the send-to-many dialog (recipient hint, recipient editor, count tip, voice strip and
// the input panel; the add button moves into the title bar) and of its warning list.
#pragma once

#include "client/UI/Dialog/FSendDlg/KovReceiverTextEdit.h"
#include "client/UI/Dialog/FSendDlg/VoiceRecordStrip.h"
#include "client/UI/Widget/Input/RichInputWidget.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QIcon>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

class Ui_FSendDlg
{
public:
    QVBoxLayout* verticalLayout;
    QWidget* topWidget;
    QVBoxLayout* verticalLayout_2;
    QHBoxLayout* horizontalLayout_4;
    QPushButton* addPushButton;
    QVBoxLayout* verticalLayout_3;
    QLabel* labelInfo;
    eLum::KovReceiverTextEdit* scrollAreaWidgetContents;
    QLabel* tipLabel;
    KOVXU::VoiceRecordStrip* recordWidget_0;
    QWidget* widget;
    QHBoxLayout* horizontalLayout;
    KOVXU::RichInputWidget* inputWidget;

    void setupUi(QWidget* form)
    {
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("FSendDlg"));
        form->resize(402, 362);
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        topWidget = new QWidget(form);
        topWidget->setObjectName(QStringLiteral("topWidget"));
        topWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        verticalLayout_2 = new QVBoxLayout(topWidget);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->setContentsMargins(0, 0, 0, 5);
        horizontalLayout_4 = new QHBoxLayout();
        horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
        horizontalLayout_4->setSpacing(6);
        addPushButton = new QPushButton(topWidget);
        addPushButton->setObjectName(QStringLiteral("addPushButton"));
        addPushButton->setFixedSize(66, 28);
        addPushButton->setCursor(Qt::PointingHandCursor);
        addPushButton->setFlat(true);
        addPushButton->setIcon(QIcon(QStringLiteral(":/Login/Skins_1/Icon/Login_Register.png")));
        horizontalLayout_4->addWidget(addPushButton);
        verticalLayout_2->addLayout(horizontalLayout_4);
        verticalLayout_3 = new QVBoxLayout();
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        verticalLayout_3->setSpacing(0);
        labelInfo = new QLabel(topWidget);
        labelInfo->setObjectName(QStringLiteral("labelInfo"));
        labelInfo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        labelInfo->setMinimumHeight(32);
        labelInfo->setMargin(2);
        labelInfo->setWordWrap(true);
        verticalLayout_3->addWidget(labelInfo);
        scrollAreaWidgetContents = new eLum::KovReceiverTextEdit(topWidget);
        scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
        scrollAreaWidgetContents->setContextMenuPolicy(Qt::CustomContextMenu);
        verticalLayout_3->addWidget(scrollAreaWidgetContents);
        tipLabel = new QLabel(topWidget);
        tipLabel->setObjectName(QStringLiteral("tipLabel"));
        tipLabel->setMinimumHeight(35);
        tipLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        tipLabel->setMargin(2);
        tipLabel->setWordWrap(true);
        tipLabel->setOpenExternalLinks(false);
        verticalLayout_3->addWidget(tipLabel);
        verticalLayout_2->addLayout(verticalLayout_3);
        verticalLayout->addWidget(topWidget);
        recordWidget_0 = new KOVXU::VoiceRecordStrip(form);
        recordWidget_0->setObjectName(QStringLiteral("recordWidget_0"));
        recordWidget_0->setMinimumHeight(33);
        verticalLayout->addWidget(recordWidget_0);
        widget = new QWidget(form);
        widget->setObjectName(QStringLiteral("widget"));
        widget->setFixedHeight(148);
        horizontalLayout = new QHBoxLayout(widget);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        inputWidget = new KOVXU::RichInputWidget(widget);
        inputWidget->setObjectName(QStringLiteral("inputWidget"));
        horizontalLayout->addWidget(inputWidget);
        verticalLayout->addWidget(widget);

        form->setWindowTitle(QStringLiteral("FSendDlg"));
        addPushButton->setText(QCoreApplication::translate("FSendDlg", "接收人"));
        addPushButton->setToolTip(QCoreApplication::translate("FSendDlg", "收件人"));
    }
};

class Ui_KovWarning
{
public:
    QVBoxLayout* verticalLayout;
    QLabel* titleLabel;
    QTextEdit* textEdit;
    QWidget* dialogBottomWidget;
    QHBoxLayout* horizontalLayout;
    QPushButton* pushButtonOk;
    QPushButton* pushButtonCancel;

    void setupUi(QWidget* form)
    {
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("KovWarning"));
        form->resize(345, 227);
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        titleLabel = new QLabel(form);
        titleLabel->setObjectName(QStringLiteral("titleLabel"));
        titleLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        titleLabel->setMinimumHeight(30);
        titleLabel->setStyleSheet(QStringLiteral("background-color: rgb(255, 174, 84);border:0;"));
        titleLabel->setLineWidth(0);
        verticalLayout->addWidget(titleLabel);
        textEdit = new QTextEdit(form);
        textEdit->setObjectName(QStringLiteral("textEdit"));
        textEdit->setReadOnly(true);
        textEdit->setAcceptRichText(false);
        textEdit->setAcceptDrops(false);
        textEdit->setUndoRedoEnabled(false);
        textEdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        verticalLayout->addWidget(textEdit);
        dialogBottomWidget = new QWidget(form);
        dialogBottomWidget->setObjectName(QStringLiteral("dialogBottomWidget"));
        horizontalLayout = new QHBoxLayout(dialogBottomWidget);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        pushButtonOk = new QPushButton(dialogBottomWidget);
        pushButtonOk->setObjectName(QStringLiteral("pushButtonOk"));
        pushButtonOk->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        horizontalLayout->addWidget(pushButtonOk);
        pushButtonCancel = new QPushButton(dialogBottomWidget);
        pushButtonCancel->setObjectName(QStringLiteral("pushButtonCancel"));
        horizontalLayout->addWidget(pushButtonCancel);
        verticalLayout->addWidget(dialogBottomWidget);

        form->setWindowTitle(QCoreApplication::translate("KovWarning", "Form"));
        titleLabel->setText(QCoreApplication::translate("KovWarning", "  以下帐号无法发送哦："));
        pushButtonOk->setText(QCoreApplication::translate("KovWarning", "继续发送"));
        pushButtonCancel->setText(QCoreApplication::translate("KovWarning", "取消"));
    }
};

namespace Ui {
class FSendDlg : public Ui_FSendDlg
{
};
class KovWarning : public Ui_KovWarning
{
};
}  // namespace Ui
