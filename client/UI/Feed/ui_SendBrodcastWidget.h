// Form of the broadcast window: the text area (attachment preview beside the editor), the voice
// recorder bar, the button box with the counter, the send buttons and the sharing row, and the
// feed list page below. The window adds its status bar under "topWidget".
#pragma once

#include "client/UI/Feed/XBroadcastWidget.h"
#include "client/UI/Widget/ClickLabel.h"
#include "client/UI/Widget/Input/AudioRecordWidget.h"
#include "client/UI/Widget/Input/MsgTextEdit.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

class Ui_SendBrodcastWidget
{
public:
    QVBoxLayout* verticalLayout;
    QWidget* topWidget;
    QVBoxLayout* verticalLayout_2;
    QWidget* textEditBgWidget;
    QHBoxLayout* horizontalLayout_3;
    QHBoxLayout* horizontalLayout_edit;
    QWidget* widgetFile;
    QVBoxLayout* verticalLayout_3;
    QHBoxLayout* horizontalLayout_multifile;
    KOVXU::ClickLabel* labelFile;
    KOVXU::MsgTextEdit* textEdit;
    QVBoxLayout* verticalLayout6;
    KOVXU::AudioRecordWidget* audioRecordWidget;
    QGroupBox* groupBox;
    QVBoxLayout* verticalLayout_6;
    QVBoxLayout* verticalLayout_shared;
    QHBoxLayout* h_groupBtn;
    QToolButton* toolButtonExpression;
    QToolButton* toolButtonPicture;
    QToolButton* toolButtonVoice;
    QToolButton* toolButtonVideo;
    QToolButton* toolButtonScreenCut;
    QToolButton* toolButtonToFriend;
    QLabel* labelWordNum;
    QHBoxLayout* h_send;
    QToolButton* toolButtonSend;
    QToolButton* toolButtonWay;
    QHBoxLayout* h_shared;
    QCheckBox* checkBox_Shared;
    QLabel* label_ShareTips;
    QLabel* label_ShareLog;
    QWidget* widget;
    QVBoxLayout* verticalLayout_4;
    KOVXU::XBroadcastWidget* broadcastHistory;

    void setupUi(QWidget* SendBrodcastWidget)
    {
        if (SendBrodcastWidget->objectName().isEmpty())
            SendBrodcastWidget->setObjectName(QString::fromUtf8("SendBrodcastWidget"));
        SendBrodcastWidget->resize(373, 576);
        SendBrodcastWidget->setMinimumSize(0, 460);
        SendBrodcastWidget->setStyleSheet(QString());
        verticalLayout = new QVBoxLayout(SendBrodcastWidget);
        verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        topWidget = new QWidget(SendBrodcastWidget);
        topWidget->setObjectName(QString::fromUtf8("topWidget"));
        topWidget->setMouseTracking(true);
        verticalLayout_2 = new QVBoxLayout(topWidget);
        verticalLayout_2->setObjectName(QString::fromUtf8("verticalLayout_2"));
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->setContentsMargins(3, 0, 3, 0);

        textEditBgWidget = new QWidget(topWidget);
        textEditBgWidget->setObjectName(QString::fromUtf8("textEditBgWidget"));
        textEditBgWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        textEditBgWidget->setMaximumHeight(150);
        horizontalLayout_3 = new QHBoxLayout(textEditBgWidget);
        horizontalLayout_3->setObjectName(QString::fromUtf8("horizontalLayout_3"));
        horizontalLayout_3->setSpacing(0);
        horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
        horizontalLayout_edit = new QHBoxLayout();
        horizontalLayout_edit->setObjectName(QString::fromUtf8("horizontalLayout_edit"));
        horizontalLayout_edit->setSpacing(0);

        widgetFile = new QWidget(textEditBgWidget);
        widgetFile->setObjectName(QString::fromUtf8("widgetFile"));
        widgetFile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        widgetFile->setMinimumSize(16, 0);
        widgetFile->setMaximumSize(160, 16777215);
        verticalLayout_3 = new QVBoxLayout(widgetFile);
        verticalLayout_3->setObjectName(QString::fromUtf8("verticalLayout_3"));
        verticalLayout_3->setSpacing(0);
        verticalLayout_3->setContentsMargins(5, 5, 5, 5);
        horizontalLayout_multifile = new QHBoxLayout();
        horizontalLayout_multifile->setObjectName(QString::fromUtf8("horizontalLayout_multifile"));
        labelFile = new KOVXU::ClickLabel(widgetFile);
        labelFile->setObjectName(QString::fromUtf8("labelFile"));
        labelFile->setMinimumSize(0, 0);
        labelFile->setMaximumSize(16777215, 150);
        horizontalLayout_multifile->addWidget(labelFile);
        horizontalLayout_multifile->addItem(
            new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout_3->addLayout(horizontalLayout_multifile);
        verticalLayout_3->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout_edit->addWidget(widgetFile);

        textEdit = new KOVXU::MsgTextEdit(textEditBgWidget);
        textEdit->setObjectName(QString::fromUtf8("textEdit"));
        textEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        textEdit->setMinimumHeight(100);
        textEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        horizontalLayout_edit->addWidget(textEdit);
        horizontalLayout_3->addLayout(horizontalLayout_edit);
        verticalLayout_2->addWidget(textEditBgWidget);

        verticalLayout6 = new QVBoxLayout();
        verticalLayout6->setObjectName(QString::fromUtf8("verticalLayout6"));
        verticalLayout6->setSpacing(0);
        audioRecordWidget = new KOVXU::AudioRecordWidget(topWidget);
        audioRecordWidget->setObjectName(QString::fromUtf8("audioRecordWidget"));
        audioRecordWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        audioRecordWidget->setMinimumHeight(25);
        verticalLayout6->addWidget(audioRecordWidget);

        groupBox = new QGroupBox(topWidget);
        groupBox->setObjectName(QString::fromUtf8("groupBox"));
        groupBox->setFixedHeight(64);
        groupBox->setFocusPolicy(Qt::ClickFocus);
        groupBox->setStyleSheet(QString::fromUtf8("#groupBox\n{\n\tborder:0px;\n}"));
        verticalLayout_6 = new QVBoxLayout(groupBox);
        verticalLayout_6->setObjectName(QString::fromUtf8("verticalLayout_6"));
        verticalLayout_6->setSpacing(8);
        verticalLayout_6->setContentsMargins(5, 0, 5, 0);
        verticalLayout_shared = new QVBoxLayout();
        verticalLayout_shared->setObjectName(QString::fromUtf8("verticalLayout_shared"));
        verticalLayout_shared->setContentsMargins(0, 5, 0, 5);

        h_groupBtn = new QHBoxLayout();
        h_groupBtn->setObjectName(QString::fromUtf8("h_groupBtn"));
        h_groupBtn->setSpacing(5);
        h_groupBtn->setContentsMargins(0, 0, 0, 0);
        toolButtonExpression =
            IconButton(groupBox, "toolButtonExpression", ":/Chat/Skins_1/Icon/Chat_Emotion.png");
        toolButtonPicture = IconButton(groupBox, "toolButtonPicture", ":/Chat/Skins_1/Icon/Chat_Picture.png");
        toolButtonVoice = IconButton(groupBox, "toolButtonVoice", ":/Chat/Skins_1/Icon/Chat_VoiceRecord.png");
        toolButtonVideo = IconButton(groupBox, "toolButtonVideo", ":/Chat/Skins_1/Icon/Chat_Video.png");
        toolButtonScreenCut =
            IconButton(groupBox, "toolButtonScreenCut", ":/Chat/Skins_1/Icon/Chat_CutPic.png");
        toolButtonToFriend =
            IconButton(groupBox, "toolButtonToFriend", ":/Broadcast/Skins_1/Icon/@-icon.png");
        for (QToolButton* button : {toolButtonExpression, toolButtonPicture, toolButtonVoice, toolButtonVideo,
                                    toolButtonScreenCut, toolButtonToFriend})
            h_groupBtn->addWidget(button);
        h_groupBtn->addItem(new QSpacerItem(14, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
        labelWordNum = new QLabel(groupBox);
        labelWordNum->setObjectName(QString::fromUtf8("labelWordNum"));
        h_groupBtn->addWidget(labelWordNum);
        h_send = new QHBoxLayout();
        h_send->setObjectName(QString::fromUtf8("h_send"));
        h_send->setSpacing(0);
        toolButtonSend = new QToolButton(groupBox);
        toolButtonSend->setObjectName(QString::fromUtf8("toolButtonSend"));
        toolButtonSend->setFixedSize(48, 23);
        toolButtonSend->setToolButtonStyle(Qt::ToolButtonTextOnly);
        h_send->addWidget(toolButtonSend);
        toolButtonWay = new QToolButton(groupBox);
        toolButtonWay->setObjectName(QString::fromUtf8("toolButtonWay"));
        toolButtonWay->setFixedSize(23, 23);
        h_send->addWidget(toolButtonWay);
        h_groupBtn->addLayout(h_send);
        verticalLayout_shared->addLayout(h_groupBtn);

        h_shared = new QHBoxLayout();
        h_shared->setObjectName(QString::fromUtf8("h_shared"));
        h_shared->setSpacing(3);
        h_shared->setContentsMargins(8, 0, 0, 0);
        checkBox_Shared = new QCheckBox(groupBox);
        checkBox_Shared->setObjectName(QString::fromUtf8("checkBox_Shared"));
        h_shared->addWidget(checkBox_Shared);
        label_ShareTips = new QLabel(groupBox);
        label_ShareTips->setObjectName(QString::fromUtf8("label_ShareTips"));
        h_shared->addWidget(label_ShareTips);
        label_ShareLog = new QLabel(groupBox);
        label_ShareLog->setObjectName(QString::fromUtf8("label_ShareLog"));
        label_ShareLog->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        h_shared->addWidget(label_ShareLog);
        h_shared->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout_shared->addLayout(h_shared);
        verticalLayout_6->addLayout(verticalLayout_shared);
        verticalLayout6->addWidget(groupBox);
        verticalLayout_2->addLayout(verticalLayout6);

        widget = new QWidget(topWidget);
        widget->setObjectName(QString::fromUtf8("widget"));
        widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        widget->setMinimumHeight(339);
        verticalLayout_4 = new QVBoxLayout(widget);
        verticalLayout_4->setObjectName(QString::fromUtf8("verticalLayout_4"));
        verticalLayout_4->setContentsMargins(9, 0, 0, 0);
        broadcastHistory = new KOVXU::XBroadcastWidget(widget);
        broadcastHistory->setObjectName(QString::fromUtf8("broadcastHistory"));
        broadcastHistory->setMinimumHeight(330);
        broadcastHistory->setMaximumHeight(600);
        verticalLayout_4->addWidget(broadcastHistory);
        verticalLayout_2->addWidget(widget);
        verticalLayout->addWidget(topWidget);

        retranslateUi(SendBrodcastWidget);
        QMetaObject::connectSlotsByName(SendBrodcastWidget);
    }

    void retranslateUi(QWidget* SendBrodcastWidget)
    {
        SendBrodcastWidget->setWindowTitle(Tr("吼一声"));
        toolButtonExpression->setToolTip(Tr("表情"));
        toolButtonPicture->setToolTip(Tr("图片"));
        toolButtonVoice->setToolTip(Tr("录音"));
        toolButtonVideo->setToolTip(Tr("视频"));
        toolButtonScreenCut->setToolTip(Tr("截图(F4)"));
        toolButtonToFriend->setToolTip(Tr("@"));
        labelWordNum->setText(Tr("0/350"));
        toolButtonSend->setText(Tr("发送"));
        label_ShareTips->setText(Tr("分享到微博"));
        label_ShareLog->setText(Tr("图标"));
    }

private:
    static QString Tr(const char* text)
    {
        return QCoreApplication::translate("SendBrodcastWidget", text, nullptr);
    }
    static QToolButton* IconButton(QWidget* parent, const char* name, const char* icon)
    {
        auto* button = new QToolButton(parent);
        button->setObjectName(QString::fromUtf8(name));
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(QIcon(QString::fromUtf8(icon)));
        button->setIconSize(QSize(22, 22));
        return button;
    }
};

namespace Ui {
class SendBrodcastWidget : public Ui_SendBrodcastWidget
{
};
}  // namespace Ui
