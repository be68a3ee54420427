// The form of the chat-bar list: the list view filling the widget, the create action the group
// tab puts into its create menu, and the actions of the context menu and of its message-setting
// sub-menu.
#pragma once

#include "client/UI/Group/GroupTreeView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtWidgets/QAction>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace Ui {

// Builds the widget tree and the actions once in setupUi and keeps plain pointers to them. The
// objects hang below the list widget by QObject parentage, so the list deletes them and this class
// deletes nothing. The pointers hold no value until setupUi has run, so it comes before any other
// use. It creates the objects without texts, lets retranslateUi fill those in, and connects slots
// by object name last, when the objects exist and are named.
class SessionListWidget
{
public:
    QAction* actionCreateTmpSession;
    QAction* actionDeleteTmpSession;
    QAction* actionTmpGrpInviteFriend;
    QAction* actionSendRide8Msg;
    QAction* actionQuitTmpSeesion;
    QAction* action_openTmp;
    // The five checkable message-setting actions, action_openTmp to action_NoRecvTmp. No action
    // group ties them together here, so checking one leaves the marks of the others; showing a
    // single choice is up to the code that uses them.
    QAction* action_recvAndTiTmp;
    QAction* action_recvNoTiTmp;
    QAction* action_noTiButTmp;
    QAction* action_NoRecvTmp;
    QAction* actionSetTmpGroupName;
    QVBoxLayout* verticalLayout_2;
    QWidget* widget;
    QHBoxLayout* horizontalLayout_2;
    QVBoxLayout* verticalLayout;
    KOVXU::SessionTreeView* sessionTreeView;

    void setupUi(QWidget* list)
    {
        // A name the caller has set already is kept.
        if (list->objectName().isEmpty())
            list->setObjectName(QStringLiteral("SessionListWidget"));
        list->resize(258, 388);
        // Tracking is set per widget and not inherited, so the list, the inner widget and the view
        // each switch it on; without it move events come only while a button is held.
        list->setMouseTracking(true);
        actionCreateTmpSession = Action(list, "actionCreateTmpSession", nullptr);
        actionDeleteTmpSession =
            Action(list, "actionDeleteTmpSession", ":/Icon/Skins_1/Icon/Chat_Menu_Remove.png");
        actionTmpGrpInviteFriend =
            Action(list, "actionTmpGrpInviteFriend", ":/Icon/Skins_1/Icon/Chat_Menu_Add.png");
        actionSendRide8Msg = Action(list, "actionSendRide8Msg", ":/Icon/Skins_1/Icon/icon_RightMenuSCR.png");
        actionQuitTmpSeesion = Action(list, "actionQuitTmpSeesion", nullptr);
        action_openTmp = Action(list, "action_openTmp", nullptr, true);
        action_recvAndTiTmp = Action(list, "action_recvAndTiTmp", nullptr, true);
        action_recvNoTiTmp = Action(list, "action_recvNoTiTmp", nullptr, true);
        action_noTiButTmp = Action(list, "action_noTiButTmp", nullptr, true);
        action_NoRecvTmp = Action(list, "action_NoRecvTmp", nullptr, true);
        actionSetTmpGroupName = Action(list, "actionSetTmpGroupName", nullptr);
        verticalLayout_2 = new QVBoxLayout(list);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);
        widget = new QWidget(list);
        widget->setObjectName(QStringLiteral("widget"));
        widget->setMouseTracking(true);
        horizontalLayout_2 = new QHBoxLayout(widget);
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(0);
        horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
        // Has no parent yet; addLayout below hands it to horizontalLayout_2.
        verticalLayout = new QVBoxLayout();
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(6);
        sessionTreeView = new KOVXU::SessionTreeView(widget);
        sessionTreeView->setObjectName(QStringLiteral("sessionTreeView"));
        sessionTreeView->setMouseTracking(true);
        // A right click makes the view emit customContextMenuRequested with the position instead
        // of handling a menu itself.
        sessionTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
        verticalLayout->addWidget(sessionTreeView);
        horizontalLayout_2->addLayout(verticalLayout);
        verticalLayout_2->addWidget(widget);
        retranslateUi(list);
        // Looks for slots of the list named on_<object name>_<signal>, so it has to follow the
        // naming of the children.
        QMetaObject::connectSlotsByName(list);
    }

    // Touches texts and tooltips only; icons and check marks survive another call.
    void retranslateUi(QWidget* list)
    {
        list->setWindowTitle(QStringLiteral("SessionListWidget"));
        Text(actionCreateTmpSession, "创建聊吧", false);
        Text(actionDeleteTmpSession, "解散聊吧", false);
        Text(actionTmpGrpInviteFriend, "添加成员", true);
        Text(actionSendRide8Msg, "发送聊吧消息", false);
        Text(actionQuitTmpSeesion, "退出聊吧", false);
        Text(action_openTmp, "自动弹出消息", false);
        Text(action_recvAndTiTmp, "接收并提示消息", true);
        Text(action_recvNoTiTmp, "接收不提示消息", false);
        Text(action_noTiButTmp, "不提示消息只显示数目", false);
        Text(action_NoRecvTmp, "完全阻止消息", true);
        Text(actionSetTmpGroupName, "修改聊吧名称", false);
    }

private:
    // Looks the text up under the context "SessionListWidget" and returns the source text when no
    // translation is installed.
    static QString Tr(const char* text)
    {
        return QCoreApplication::translate("SessionListWidget", text, nullptr);
    }
    // Without an explicit tooltip QAction derives one from its text. One set here stays until it
    // is set again, even if the text changes later.
    static void Text(QAction* action, const char* text, bool tooltip)
    {
        action->setText(Tr(text));
        if (tooltip)
            action->setToolTip(Tr(text));
    }
    // A null `icon` leaves the action without one. The list becomes the parent and so the owner.
    static QAction* Action(QWidget* list, const char* name, const char* icon, bool checkable = false)
    {
        auto* action = new QAction(list);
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
