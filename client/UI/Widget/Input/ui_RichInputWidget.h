// Form of the rich input panel: the tool row (nine numbered buttons and the history button), the
// editor, and the bottom bar with the character counter and the send button with its drop-down.
#pragma once

#include "client/UI/Base/Q3ButtonGroup.h"
#include "client/UI/Widget/Input/InputMsgTextEdit.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtWidgets/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

class Ui_RichInputWidget
{
public:
    QAction* action_open;
    QAction* action_recvAndTi;
    QAction* action_recvNoTi;
    QAction* action_noTiBut;
    QAction* action_NoRecv;
    QHBoxLayout* horizontalLayout_5;
    QWidget* childBorderWidget;
    QVBoxLayout* verticalLayout_2;
    QWidget* topButtonWidget;
    QHBoxLayout* horizontalLayout_2;
    Q3ButtonGroup* msgButtonGroup0;
    QHBoxLayout* groupLayout;
    QPushButton* btSwitchType;
    QPushButton* pushButtonFace;
    QPushButton* pushButton_4;
    QPushButton* fileTsPushButton;
    QPushButton* voiceRecordPushButton;
    QPushButton* pushButtonVideo;
    QPushButton* pushButton_5;
    QPushButton* msgSetButton;
    QSpacerItem* horizontalSpacer;
    QPushButton* msgHistoryPushButton;
    KOVXU::InputMsgTextEdit* textEdit;
    QWidget* rBottomWidget;
    QVBoxLayout* verticalLayout;
    QHBoxLayout* horizontalLayout_7;
    QCheckBox* send2meBox;
    QLabel* limitNumbelLabel;
    QSpacerItem* horizontalSpacer_2;
    QHBoxLayout* horizontalLayout_6;
    QToolButton* sendMsgToolButton;
    QToolButton* sendBtnDropdown;

    void setupUi(QWidget* RichInputWidget)
    {
        if (RichInputWidget->objectName().isEmpty())
            RichInputWidget->setObjectName(QString::fromUtf8("RichInputWidget"));
        RichInputWidget->resize(513, 234);
        action_open = Checkable(RichInputWidget, "action_open");
        action_recvAndTi = Checkable(RichInputWidget, "action_recvAndTi");
        action_recvNoTi = Checkable(RichInputWidget, "action_recvNoTi");
        action_noTiBut = Checkable(RichInputWidget, "action_noTiBut");
        action_NoRecv = Checkable(RichInputWidget, "action_NoRecv");
        horizontalLayout_5 = new QHBoxLayout(RichInputWidget);
        horizontalLayout_5->setObjectName(QString::fromUtf8("horizontalLayout_5"));
        horizontalLayout_5->setSpacing(0);
        horizontalLayout_5->setContentsMargins(0, 0, 0, 0);
        childBorderWidget = new QWidget(RichInputWidget);
        childBorderWidget->setObjectName(QString::fromUtf8("childBorderWidget"));
        verticalLayout_2 = new QVBoxLayout(childBorderWidget);
        verticalLayout_2->setObjectName(QString::fromUtf8("verticalLayout_2"));
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);

        topButtonWidget = new QWidget(childBorderWidget);
        topButtonWidget->setObjectName(QString::fromUtf8("topButtonWidget"));
        horizontalLayout_2 = new QHBoxLayout(topButtonWidget);
        horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(6);
        const QMargins rowMargins = horizontalLayout_2->contentsMargins();
        horizontalLayout_2->setContentsMargins(9, 3, rowMargins.right(), 5);
        msgButtonGroup0 = new Q3ButtonGroup(topButtonWidget);
        msgButtonGroup0->setObjectName(QString::fromUtf8("msgButtonGroup0"));
        groupLayout = new QHBoxLayout(msgButtonGroup0);
        groupLayout->setSpacing(8);
        groupLayout->setContentsMargins(0, 0, 0, 0);
        groupLayout->setAlignment(Qt::AlignTop);
        btSwitchType =
            Tool(msgButtonGroup0, "btSwitchType", ":/Chat/Skins_1/Icon/Chat_SwitchSessionMode.png");
        btSwitchType->setIconSize(QSize(23, 23));
        pushButtonFace = Tool(msgButtonGroup0, "pushButtonFace", ":/Chat/Skins_1/Icon/Chat_Emotion.png");
        pushButton_4 = Tool(msgButtonGroup0, "pushButton_4", ":/Chat/Skins_1/Icon/Chat_Picture.png");
        fileTsPushButton = Tool(msgButtonGroup0, "fileTsPushButton", ":/Chat/Skins_1/Icon/Chat_File.png");
        voiceRecordPushButton =
            Tool(msgButtonGroup0, "voiceRecordPushButton", ":/Chat/Skins_1/Icon/Chat_VoiceRecord.png");
        pushButtonVideo = Tool(msgButtonGroup0, "pushButtonVideo", ":/Chat/Skins_1/Icon/Chat_Video.png");
        pushButton_5 = Tool(msgButtonGroup0, "pushButton_5", ":/Chat/Skins_1/Icon/Chat_CutPic.png");
        for (QPushButton* b : {pushButtonFace, pushButton_4, fileTsPushButton, voiceRecordPushButton,
                               pushButtonVideo, pushButton_5}) {
            b->setMinimumSize(QSize(26, 26));
            b->setIconSize(QSize(22, 22));
        }
        msgSetButton = Tool(msgButtonGroup0, "msgSetButton", ":/Chat/Skins_1/Icon/icon_ShieldOrReceive.png");
        msgSetButton->setIconSize(QSize(29, 22));
        msgSetButton->setMinimumSize(QSize(32, 26));
        msgSetButton->setCursor(QCursor(Qt::PointingHandCursor));
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        groupLayout->addItem(horizontalSpacer);
        msgHistoryPushButton =
            Tool(msgButtonGroup0, "msgHistoryPushButton", ":/Chat/Skins_1/Icon/Chat_MsgHistory.png");
        msgHistoryPushButton->setMinimumHeight(25);
        msgHistoryPushButton->setIconSize(QSize(22, 22));
        horizontalLayout_2->addWidget(msgButtonGroup0);
        verticalLayout_2->addWidget(topButtonWidget);

        textEdit = new KOVXU::InputMsgTextEdit(childBorderWidget);
        textEdit->setParent(childBorderWidget);
        textEdit->setObjectName(QString::fromUtf8("textEdit"));
        verticalLayout_2->addWidget(textEdit);

        rBottomWidget = new QWidget(childBorderWidget);
        rBottomWidget->setObjectName(QString::fromUtf8("rBottomWidget"));
        rBottomWidget->setFixedHeight(32);
        verticalLayout = new QVBoxLayout(rBottomWidget);
        verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
        verticalLayout->setContentsMargins(0, 0, 12, 0);
        horizontalLayout_7 = new QHBoxLayout();
        horizontalLayout_7->setObjectName(QString::fromUtf8("horizontalLayout_7"));
        horizontalLayout_7->setSpacing(6);
        const QMargins barMargins = horizontalLayout_7->contentsMargins();
        horizontalLayout_7->setContentsMargins(9, 1, barMargins.right(), barMargins.bottom());
        send2meBox = new QCheckBox(rBottomWidget);
        send2meBox->setObjectName(QString::fromUtf8("send2meBox"));
        horizontalLayout_7->addWidget(send2meBox);
        limitNumbelLabel = new QLabel(rBottomWidget);
        limitNumbelLabel->setObjectName(QString::fromUtf8("limitNumbelLabel"));
        horizontalLayout_7->addWidget(limitNumbelLabel);
        horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout_7->addItem(horizontalSpacer_2);
        horizontalLayout_6 = new QHBoxLayout();
        horizontalLayout_6->setObjectName(QString::fromUtf8("horizontalLayout_6"));
        horizontalLayout_6->setSpacing(0);
        sendMsgToolButton = new QToolButton(rBottomWidget);
        sendMsgToolButton->setObjectName(QString::fromUtf8("sendMsgToolButton"));
        sendMsgToolButton->setFixedSize(QSize(48, 23));
        horizontalLayout_6->addWidget(sendMsgToolButton);
        sendBtnDropdown = new QToolButton(rBottomWidget);
        sendBtnDropdown->setObjectName(QString::fromUtf8("sendBtnDropdown"));
        sendBtnDropdown->setFixedSize(QSize(23, 23));
        horizontalLayout_6->addWidget(sendBtnDropdown);
        horizontalLayout_7->addLayout(horizontalLayout_6);
        verticalLayout->addLayout(horizontalLayout_7);
        verticalLayout_2->addWidget(rBottomWidget);
        horizontalLayout_5->addWidget(childBorderWidget);

        retranslateUi(RichInputWidget);
        QMetaObject::connectSlotsByName(RichInputWidget);
    }

    void retranslateUi(QWidget* RichInputWidget)
    {
        RichInputWidget->setWindowTitle(Tr("RichTextEditWidget"));
        const struct
        {
            QAction* action;
            const char* text;
        } actions[] = {{action_open, "自动弹出消息"},
                       {action_recvAndTi, "接收并提示消息"},
                       {action_recvNoTi, "接收不提示消息"},
                       {action_noTiBut, "不提示消息只显示数目"},
                       {action_NoRecv, "完全阻止消息"}};
        for (const auto& a : actions) {
            a.action->setText(Tr(a.text));
            a.action->setToolTip(Tr(a.text));
        }
        btSwitchType->setToolTip(Tr("切换模式"));
        btSwitchType->setText(Tr("切换短信"));
        pushButtonFace->setToolTip(Tr("发送表情"));
        pushButton_4->setToolTip(Tr("发送图片"));
        fileTsPushButton->setToolTip(Tr("发送文件"));
        voiceRecordPushButton->setToolTip(Tr("发送录音"));
        pushButtonVideo->setToolTip(Tr("发送视频"));
        pushButton_5->setToolTip(Tr("截取图片(F4)"));
        msgSetButton->setToolTip(Tr("消息设置"));
        msgHistoryPushButton->setToolTip(Tr("查看消息记录"));
        msgHistoryPushButton->setText(Tr("消息记录"));
        send2meBox->setText(Tr("发送短信给自己"));
        limitNumbelLabel->setText(Tr("0/350"));
        sendMsgToolButton->setText(Tr("发送"));
        sendBtnDropdown->setText(QString());
    }

private:
    static QString Tr(const char* text) { return QCoreApplication::translate("RichInputWidget", text); }

    static QAction* Checkable(QWidget* owner, const char* name)
    {
        auto* action = new QAction(owner);
        action->setObjectName(QString::fromUtf8(name));
        action->setCheckable(true);
        return action;
    }

    QPushButton* Tool(QWidget* group, const char* name, const char* icon)
    {
        auto* button = new QPushButton(group);
        button->setObjectName(QString::fromUtf8(name));
        button->setIcon(QIcon(QString::fromUtf8(icon)));
        button->setCheckable(true);
        groupLayout->addWidget(button);
        return button;
    }
};

namespace Ui {
class RichInputWidget : public Ui_RichInputWidget
{
};
}  // namespace Ui
