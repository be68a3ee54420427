// The form of the member panel: the member list filling the panel and the five actions of its menu.
#pragma once

#include "client/UI/Group/MemberTreeView.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QAction>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace Ui {

class GCMemberWidget
{
public:
    QVBoxLayout* verticalLayout;
    QWidget* widget;
    QHBoxLayout* horizontalLayout;
    KOVXU::MemberTreeView* treeView;
    QAction* actionSendMsg;
    QAction* actionLookDetails;
    QAction* actionDeleteFromFGroup;
    QAction* actionAlterNoteInfo;
    QAction* actionAddAsFriendFromFGroup;

    void setupUi(QWidget* panel)
    {
        panel->setObjectName(QStringLiteral("GCMemberWidget"));
        panel->resize(400, 300);
        actionSendMsg = Action(panel, "actionSendMsg", ":/Other/Skins_1/Icon/Chat_Menu_Msg.png");
        actionLookDetails = Action(panel, "actionLookDetails", nullptr);
        actionDeleteFromFGroup =
            Action(panel, "actionDeleteFromFGroup", ":/Other/Skins_1/Icon/Chat_Menu_Remove.png");
        actionAlterNoteInfo = Action(panel, "actionAlterNoteInfo", nullptr);
        actionAddAsFriendFromFGroup =
            Action(panel, "actionAddAsFriendFromFGroup", ":/Other/Skins_1/Icon/Chat_Menu_Add.png");
        verticalLayout = new QVBoxLayout(panel);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        widget = new QWidget(panel);
        widget->setObjectName(QStringLiteral("widget"));
        horizontalLayout = new QHBoxLayout(widget);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        treeView = new KOVXU::MemberTreeView(widget);
        treeView->setObjectName(QStringLiteral("treeView"));
        treeView->setContextMenuPolicy(Qt::CustomContextMenu);
        treeView->setStyleSheet(QStringLiteral("#treeView\n{\nbackground:transparent;\n}"));
        treeView->setFrameShape(QFrame::NoFrame);
        horizontalLayout->addWidget(treeView);
        verticalLayout->addWidget(widget);
        retranslateUi(panel);
    }

    void retranslateUi(QWidget* panel)
    {
        panel->setWindowTitle(QStringLiteral("GCMemberWidget"));
        actionSendMsg->setText(QString::fromUtf8("发起聊天"));
        actionSendMsg->setToolTip(QString::fromUtf8("发起聊天"));
        actionLookDetails->setText(QString::fromUtf8("查看资料"));
        actionDeleteFromFGroup->setText(QString::fromUtf8("移除成员"));
        actionDeleteFromFGroup->setToolTip(QString::fromUtf8("移除成员"));
        actionAlterNoteInfo->setText(QString::fromUtf8("修改备注名"));
        actionAddAsFriendFromFGroup->setText(QString::fromUtf8("加为好友"));
    }

private:
    static QAction* Action(QWidget* panel, const char* name, const char* icon)
    {
        auto* action = new QAction(panel);
        action->setObjectName(QString::fromLatin1(name));
        if (icon)
            action->setIcon(QIcon(QString::fromLatin1(icon)));
        return action;
    }
};

}  // namespace Ui
