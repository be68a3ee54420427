// The form of the group tab: the group list filling the tab in two layouts without spacing, and
// the sixteen actions its context menu and its message-setting sub-menu are made of.
#pragma once

#include "client/UI/Group/GroupTreeView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtWidgets/QAction>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QWidget>

namespace Ui {

class GroupListWidget
{
public:
    QAction* actionSendGGMsg;
    QAction* actionLookGGDetails;
    QAction* actionDeleteGroupGroup;
    QAction* actionDropOutGG;
    QAction* actionCreateGroupGroup;
    QAction* actionInviteFriendEnter;
    QAction* action_open;
    QAction* action_recvAndTi;
    QAction* action_recvNoTi;
    QAction* action_noTiBut;
    QAction* action_NoRecv;
    QAction* actionMemberManager;
    QAction* actionLookInfo;
    QAction* actionJoinToGroup;
    QAction* actionJoinLowerGroup;
    QAction* actionTransfer;
    QHBoxLayout* horizontalLayout_2;
    QWidget* widget;
    QHBoxLayout* horizontalLayout;
    KOVXU::GroupTreeView* treeView;

    void setupUi(QWidget* tab)
    {
        if (tab->objectName().isEmpty())
            tab->setObjectName(QStringLiteral("GroupListWidget"));
        tab->resize(348, 369);
        actionSendGGMsg = Action(tab, "actionSendGGMsg", ":/Other/Skins_1/Icon/Chat_Menu_Msg.png");
        actionSendGGMsg->setCheckable(false);
        actionLookGGDetails = Action(tab, "actionLookGGDetails", nullptr);
        actionDeleteGroupGroup =
            Action(tab, "actionDeleteGroupGroup", ":/Other/Skins_1/Icon/Chat_Menu_Remove.png");
        actionDropOutGG = Action(tab, "actionDropOutGG", ":/Other/Skins_1/Icon/Chat_Menu_Remove.png");
        actionCreateGroupGroup = Action(tab, "actionCreateGroupGroup", nullptr);
        actionInviteFriendEnter =
            Action(tab, "actionInviteFriendEnter", ":/Other/Skins_1/Icon/Chat_Menu_Add.png");
        actionInviteFriendEnter->setVisible(false);
        action_open = Action(tab, "action_open", nullptr, true);
        action_recvAndTi = Action(tab, "action_recvAndTi", nullptr, true);
        action_recvNoTi = Action(tab, "action_recvNoTi", nullptr, true);
        action_noTiBut = Action(tab, "action_noTiBut", nullptr, true);
        action_NoRecv = Action(tab, "action_NoRecv", nullptr, true);
        actionMemberManager = Action(tab, "actionMemberManager", nullptr);
        actionLookInfo = Action(tab, "actionLookInfo", nullptr);
        actionJoinToGroup = Action(tab, "actionJoinToGroup", nullptr);
        actionJoinLowerGroup = Action(tab, "actionJoinLowerGroup", nullptr);
        actionTransfer = Action(tab, "actionTransfer", nullptr);
        horizontalLayout_2 = new QHBoxLayout(tab);
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(0);
        horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
        widget = new QWidget(tab);
        widget->setObjectName(QStringLiteral("widget"));
        horizontalLayout = new QHBoxLayout(widget);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        treeView = new KOVXU::GroupTreeView(widget);
        treeView->setObjectName(QStringLiteral("treeView"));
        treeView->setContextMenuPolicy(Qt::CustomContextMenu);
        horizontalLayout->addWidget(treeView);
        horizontalLayout_2->addWidget(widget);
        retranslateUi(tab);
        QMetaObject::connectSlotsByName(tab);
    }

    void retranslateUi(QWidget* tab)
    {
        tab->setWindowTitle(Tr("GroupListWidget"));
        Text(actionSendGGMsg, "发送群消息", false);
        Text(actionLookGGDetails, "查看/修改群资料", true);
        Text(actionDeleteGroupGroup, "解散该群", true);
        Text(actionDropOutGG, "退出该群", true);
        Text(actionCreateGroupGroup, "创建群", false);
        Text(actionInviteFriendEnter, "邀请好友加入", false);
        Text(action_open, "自动弹出消息", false);
        Text(action_recvAndTi, "接收并提示消息", true);
        Text(action_recvNoTi, "接收不提示消息", false);
        Text(action_noTiBut, "不提示消息只显示数目", false);
        Text(action_NoRecv, "完全阻止消息", true);
        Text(actionMemberManager, "成员管理", true);
        Text(actionLookInfo, "查看资料", false);
        Text(actionJoinToGroup, "申请加入群", false);
        Text(actionJoinLowerGroup, "加入该群", true);
        Text(actionTransfer, "退出转让", false);
    }

private:
    static QString Tr(const char* text)
    {
        return QCoreApplication::translate("GroupListWidget", text, nullptr);
    }
    static void Text(QAction* action, const char* text, bool tooltip)
    {
        action->setText(Tr(text));
        if (tooltip)
            action->setToolTip(Tr(text));
    }
    static QAction* Action(QWidget* tab, const char* name, const char* icon, bool checkable = false)
    {
        auto* action = new QAction(tab);
        action->setObjectName(QString::fromLatin1(name));
        if (icon)
            action->setIcon(QIcon(QString::fromLatin1(icon)));
        if (checkable) {
            action->setCheckable(true);
            action->setChecked(false);
        }
        return action;
    }
};

}  // namespace Ui
