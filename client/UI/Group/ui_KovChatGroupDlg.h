// Form of the group chat window, set up on the work area of the chat window base: the chat area on
// the left; on the right a narrow stack of two pages, the group panel (introduction, member count,
// member panel) and the history and video panel (two tabs over the history view and the video
// message widget).
#pragma once

#include "client/UI/Base/Q3ButtonGroup.h"
#include "client/UI/Chat/MsgChatWidget.h"
#include "client/UI/Group/GCMemberWidget.h"
#include "client/UI/Widget/MsgHistoryListWidget/MsgHistoryListWidget.h"
#include "client/UI/Widget/Video/VideoWidget.h"
#include "client/UI/Widget/XPushButton.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtGui/QFont>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QWidget>

class Ui_KovChatGroupDlg
{
public:
    QVBoxLayout* verticalLayout_6;
    QWidget* xWidgetBackground;
    QHBoxLayout* horizontalLayout;
    QWidget* widgetLLeft;
    QHBoxLayout* horizontalLayout_4;
    KOVXU::MsgChatWidget* xLeftChatWidget;
    QWidget* xRightWidget;
    QHBoxLayout* horizontalLayout_5;
    QStackedWidget* stackedWidget;
    QWidget* page_0;
    QHBoxLayout* horizontalLayout_2;
    QWidget* widgetRightTop_;
    QVBoxLayout* verticalLayout;
    QWidget* rightTopWidget;
    QVBoxLayout* vLayout_0;
    QLabel* publicNoticeTitleLabel;
    QVBoxLayout* verticalLayout_5;
    QLabel* labelPublicNotice;
    QWidget* widget;
    QHBoxLayout* horizontalLayout_7;
    QLabel* FGroupMemberNumberLabel;
    QWidget* widget_4;
    QHBoxLayout* horizontalLayout_8;
    KOVXU::GCMemberWidget* FGroupListWidget;
    QLabel* labelBottom_;
    QWidget* page_1;
    QVBoxLayout* verticalLayout_2;
    QWidget* rightButtonWidget;
    QHBoxLayout* horizontalLayout_10;
    Q3ButtonGroup* buttonGroup;
    QVBoxLayout* buttonGroupLayout;
    QHBoxLayout* horizontalLayout_9;
    KOVXU::XPushButton* msgHistoryPushButton;
    KOVXU::XPushButton* videoPushButton;
    QStackedWidget* stackedWidget_2;
    QWidget* page2_0;
    QVBoxLayout* verticalLayout_3;
    KOVXU::MsgHistoryListWidget* historyMsgListWidget;
    QWidget* page2_1;
    QHBoxLayout* horizontalLayout_11;
    QVBoxLayout* verticalLayout_4;
    KOVXU::VideoWidget* videoWidget_2;

    void setupUi(QWidget* KovChatGroupDlg)
    {
        if (KovChatGroupDlg->objectName().isEmpty())
            KovChatGroupDlg->setObjectName(QStringLiteral("KovChatGroupDlg"));
        KovChatGroupDlg->resize(554, 380);

        verticalLayout_6 = Box<QVBoxLayout>(KovChatGroupDlg, "verticalLayout_6", 0, 0, 0, 0);
        xWidgetBackground = Named(new QWidget(KovChatGroupDlg), "xWidgetBackground");
        horizontalLayout = Box<QHBoxLayout>(xWidgetBackground, "horizontalLayout", 0, 0, 0, 0);

        widgetLLeft = Named(new QWidget(xWidgetBackground), "widgetLLeft");
        horizontalLayout_4 = Box<QHBoxLayout>(widgetLLeft, "horizontalLayout_4", 0, 1, 0, 0);
        xLeftChatWidget = Named(new KOVXU::MsgChatWidget(widgetLLeft), "xLeftChatWidget");
        xLeftChatWidget->setMinimumSize(240, 0);
        horizontalLayout_4->addWidget(xLeftChatWidget);
        horizontalLayout->addWidget(widgetLLeft);

        xRightWidget = Named(new QWidget(xWidgetBackground), "xRightWidget");
        horizontalLayout_5 = Box<QHBoxLayout>(xRightWidget, "horizontalLayout_5", 0, 0, 6, 0);
        stackedWidget = Named(new QStackedWidget(xRightWidget), "stackedWidget");

        // Page 0: the group panel.
        page_0 = Named(new QWidget(), "page_0");
        horizontalLayout_2 = Box<QHBoxLayout>(page_0, "horizontalLayout_2", 0, 1, 0, 0);
        widgetRightTop_ = Named(new QWidget(page_0), "widgetRightTop_");
        verticalLayout = Box<QVBoxLayout>(widgetRightTop_, "verticalLayout", 1, 1, 1, 0);
        rightTopWidget = Named(new QWidget(widgetRightTop_), "rightTopWidget");
        rightTopWidget->setMinimumSize(0, 170);
        rightTopWidget->setStyleSheet(QString());
        vLayout_0 = Box<QVBoxLayout>(rightTopWidget, "vLayout_0", 0, 0, 0, 0);
        publicNoticeTitleLabel = TitleLabel(rightTopWidget, "publicNoticeTitleLabel", 32);
        vLayout_0->addWidget(publicNoticeTitleLabel);
        verticalLayout_5 = new QVBoxLayout();
        verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));
        labelPublicNotice = Named(new QLabel(rightTopWidget), "labelPublicNotice");
        labelPublicNotice->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        labelPublicNotice->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
        labelPublicNotice->setWordWrap(false);
        labelPublicNotice->setMargin(10);
        verticalLayout_5->addWidget(labelPublicNotice);
        vLayout_0->addLayout(verticalLayout_5);
        verticalLayout->addWidget(rightTopWidget);

        widget = Named(new QWidget(widgetRightTop_), "widget");
        widget->setMaximumSize(16777215, 34);
        horizontalLayout_7 = Box<QHBoxLayout>(widget, "horizontalLayout_7", 0, 1, 0, 1);
        FGroupMemberNumberLabel = TitleLabel(widget, "FGroupMemberNumberLabel", 30);
        horizontalLayout_7->addWidget(FGroupMemberNumberLabel);
        verticalLayout->addWidget(widget);

        widget_4 = Named(new QWidget(widgetRightTop_), "widget_4");
        horizontalLayout_8 = Box<QHBoxLayout>(widget_4, "horizontalLayout_8", 0, 0, 0, 0);
        FGroupListWidget = Named(new KOVXU::GCMemberWidget(widget_4), "FGroupListWidget");
        horizontalLayout_8->addWidget(FGroupListWidget);
        verticalLayout->addWidget(widget_4);

        labelBottom_ = Named(new QLabel(widgetRightTop_), "labelBottom_");
        labelBottom_->setMinimumSize(0, 31);
        labelBottom_->setMaximumSize(16777215, 31);
        verticalLayout->addWidget(labelBottom_);
        horizontalLayout_2->addWidget(widgetRightTop_);
        stackedWidget->addWidget(page_0);

        // Page 1: the history and video panel.
        page_1 = Named(new QWidget(), "page_1");
        verticalLayout_2 = Box<QVBoxLayout>(page_1, "verticalLayout_2", 1, 1, 1, 1);
        rightButtonWidget = Named(new QWidget(page_1), "rightButtonWidget");
        rightButtonWidget->setMinimumSize(0, 33);
        rightButtonWidget->setMaximumSize(16777215, 33);
        horizontalLayout_10 = Box<QHBoxLayout>(rightButtonWidget, "horizontalLayout_10", 0, 0, 0, 0);
        buttonGroup = Named(new Q3ButtonGroup(rightButtonWidget), "buttonGroup");
        buttonGroup->setExclusive(true);
        buttonGroup->setTitle(QString());
        buttonGroupLayout = new QVBoxLayout(buttonGroup);
        buttonGroupLayout->setSpacing(0);
        buttonGroupLayout->setContentsMargins(0, 7, 0, 0);
        horizontalLayout_9 = new QHBoxLayout();
        horizontalLayout_9->setObjectName(QStringLiteral("horizontalLayout_9"));
        msgHistoryPushButton = TabButton(buttonGroup, "msgHistoryPushButton");
        horizontalLayout_9->addWidget(msgHistoryPushButton);
        videoPushButton = TabButton(buttonGroup, "videoPushButton");
        horizontalLayout_9->addWidget(videoPushButton);
        buttonGroupLayout->addLayout(horizontalLayout_9);
        buttonGroupLayout->setAlignment(horizontalLayout_9, Qt::AlignTop);
        horizontalLayout_10->addWidget(buttonGroup);
        verticalLayout_2->addWidget(rightButtonWidget);

        stackedWidget_2 = Named(new QStackedWidget(page_1), "stackedWidget_2");
        page2_0 = Named(new QWidget(), "page2_0");
        verticalLayout_3 = Box<QVBoxLayout>(page2_0, "verticalLayout_3", 0, 0, 0, 0);
        historyMsgListWidget = Named(new KOVXU::MsgHistoryListWidget(page2_0), "historyMsgListWidget");
        verticalLayout_3->addWidget(historyMsgListWidget);
        stackedWidget_2->addWidget(page2_0);
        page2_1 = Named(new QWidget(), "page2_1");
        horizontalLayout_11 = Box<QHBoxLayout>(page2_1, "horizontalLayout_11", 0, 0, 0, 0);
        verticalLayout_4 = new QVBoxLayout();
        verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
        videoWidget_2 = Named(new KOVXU::VideoWidget(page2_1), "videoWidget_2");
        verticalLayout_4->addWidget(videoWidget_2);
        verticalLayout_4->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout_11->addLayout(verticalLayout_4);
        stackedWidget_2->addWidget(page2_1);
        verticalLayout_2->addWidget(stackedWidget_2);
        stackedWidget->addWidget(page_1);

        horizontalLayout_5->addWidget(stackedWidget);
        horizontalLayout->addWidget(xRightWidget);
        verticalLayout_6->addWidget(xWidgetBackground);

        retranslateUi(KovChatGroupDlg);
        stackedWidget->setCurrentIndex(0);
        stackedWidget_2->setCurrentIndex(0);
        QMetaObject::connectSlotsByName(KovChatGroupDlg);
    }

    void retranslateUi(QWidget* KovChatGroupDlg)
    {
        KovChatGroupDlg->setWindowTitle(Tr("Form"));
        publicNoticeTitleLabel->setText(Tr("群简介"));
        labelPublicNotice->setText(QString());
        FGroupMemberNumberLabel->setText(Tr("群成员（4/20）"));
        labelBottom_->setText(QString());
        msgHistoryPushButton->setText(Tr("消息记录"));
        videoPushButton->setText(Tr("视频"));
    }

private:
    static QString Tr(const char* text) { return QCoreApplication::translate("KovChatGroupDlg", text); }
    template <typename T>
    static T* Named(T* object, const char* name)
    {
        object->setObjectName(QString::fromLatin1(name));
        return object;
    }
    // A layout of spacing 0 with the given margins (left, top, right, bottom).
    template <typename T>
    static T* Box(QWidget* owner, const char* name, int left, int top, int right, int bottom)
    {
        T* layout = Named(new T(owner), name);
        layout->setSpacing(0);
        layout->setContentsMargins(left, top, right, bottom);
        return layout;
    }
    static QLabel* TitleLabel(QWidget* parent, const char* name, int height)
    {
        QLabel* label = Named(new QLabel(parent), name);
        label->setMinimumSize(0, height);
        label->setMaximumSize(16777215, height);
        QFont font;
        font.setBold(true);
        font.setWeight(75);
        label->setFont(font);
        label->setAlignment(Qt::AlignCenter);
        return label;
    }
    static KOVXU::XPushButton* TabButton(QWidget* group, const char* name)
    {
        auto* button = Named(new KOVXU::XPushButton(group), name);
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return button;
    }
};

namespace Ui {
class KovChatGroupDlg : public Ui_KovChatGroupDlg
{
};
}  // namespace Ui
