// The form of the friends tab: the bar with the add-friend button and the local search edit above
// the contact tree, and the actions of its context menus.
#pragma once

#include "client/UI/ContactList/ContactTreeView.h"
#include "client/UI/Widget/WLineEdit.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QAction>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

// Builds the widget tree, layouts and actions on a widget passed in by the caller and keeps plain
// pointers to them, so the widget class that inherits it can use them as its own members. The
// pointers hold no value until setupUi has run, so it comes before any other use, and it is meant
// to run once per widget. It creates and names everything, then calls retranslateUi for the texts
// and last connects slots by object name. Ownership lies with the Qt parent chain under that
// widget, so nothing here is deleted by hand.
class Ui_FriendsListWidget
{
public:
    // The actions belong to the form widget, but setupUi adds them to no menu; each appears only
    // where other code adds it.
    QAction* actionSendMessage;
    QAction* actionSendShortMessage;
    QAction* actionLookDetails;
    QAction* actionMoveTo;
    QAction* actionUpdateNotesName;
    QAction* actionRemoveFriend;
    QAction* actionCreateGroup;
    QAction* actionUpdateGroupName;
    QAction* actionRemoveGroup;
    QAction* actionAddFriend;
    QAction* actionCreateGroup_2;
    QAction* actionSendEmail;
    QAction* actionFoldAll;
    QAction* actionExpandAll;
    QAction* action_reSendReg;
    QAction* action_remove;
    QAction* action_createBar;
    QAction* actionMoveToBlackList;
    QAction* actionDelFromBlackList;
    QAction* actionAddFriendFromBlackList;
    QAction* actionLookMsgRec;
    QHBoxLayout* horizontalLayout_2;
    QVBoxLayout* verticalLayout;
    QWidget* fxTopWidget;
    QHBoxLayout* horizontalLayout_20;
    QPushButton* findFriendButton;
    QHBoxLayout* horizontalLayout_3;
    WLineEdit* searchLocalLineEdit;
    QPushButton* pushButtonSearch;
    QHBoxLayout* horizontalLayout;
    // Takes the area below the top bar; the bar's height is fixed, so extra height in the form
    // goes to this view.
    RCS::ContactTreeView* mContactTreeView;

    void setupUi(QWidget* w)
    {
        // A name the caller has already set is kept; only an unnamed widget gets the default.
        if (w->objectName().isEmpty())
            w->setObjectName(QStringLiteral("FriendsListWidget"));
        w->resize(420, 436);
        // Mouse tracking is set per widget and not inherited by children, which is why the top bar
        // and the add button turn it on again for themselves. Without it, move events arrive only
        // while a button is held down.
        w->setMouseTracking(true);
        // Fills the member through a reference to the pointer and makes the form widget the
        // action's parent. A null icon name leaves the action without an icon; the text is not set
        // here but in retranslateUi, so a new action needs an entry in both places.
        const auto action = [w](QAction*& a, const char* name, const char* icon) {
            a = new QAction(w);
            a->setObjectName(QLatin1String(name));
            if (icon)
                a->setIcon(QIcon(QLatin1String(icon)));
        };
        action(actionSendMessage, "actionSendMessage", ":/Icon/Skins_1/Icon/icon_RightMenuChat.png");
        action(actionSendShortMessage, "actionSendShortMessage", ":/Icon/Skins_1/Icon/icon_RightMenuSMS.png");
        action(actionLookDetails, "actionLookDetails", nullptr);
        action(actionMoveTo, "actionMoveTo", nullptr);
        action(actionUpdateNotesName, "actionUpdateNotesName", nullptr);
        action(actionRemoveFriend, "actionRemoveFriend", ":/Other/Skins_1/Icon/Chat_Menu_Remove.png");
        action(actionCreateGroup, "actionCreateGroup", ":/Icon/Skins_1/Icon/icon_RightMenuAddGroup.png");
        action(actionUpdateGroupName, "actionUpdateGroupName", ":/Icon/Skins_1/Icon/icon_RightMenuEdit.png");
        action(actionRemoveGroup, "actionRemoveGroup", ":/Icon/Skins_1/Icon/icon_RightMenuDeleteGroup.png");
        action(actionAddFriend, "actionAddFriend", ":/MainWindow/Skins_1/Icon/Main_FindFGrouo.png");
        // Shares its text and icon with actionCreateGroup but is a separate object, so enabling,
        // hiding or handling one does not affect the other.
        action(actionCreateGroup_2, "actionCreateGroup_2", ":/Icon/Skins_1/Icon/icon_RightMenuAddGroup.png");
        actionCreateGroup_2->setChecked(false);
        action(actionSendEmail, "actionSendEmail", nullptr);
        action(actionFoldAll, "actionFoldAll", ":/Icon/Skins_1/Icon/icon_RightMenuStart.png");
        action(actionExpandAll, "actionExpandAll", ":/Icon/Skins_1/Icon/icon_RightMenuFold.png");
        action(action_reSendReg, "action_reSendReg", nullptr);
        action(action_remove, "action_remove", ":/Other/Skins_1/Icon/Chat_Menu_Remove.png");
        action(action_createBar, "action_createBar", ":/Icon/Skins_1/Icon/icon_RightMenuChatRoom.png");
        action(actionMoveToBlackList, "actionMoveToBlackList", nullptr);
        action(actionDelFromBlackList, "actionDelFromBlackList", nullptr);
        action(actionAddFriendFromBlackList, "actionAddFriendFromBlackList", nullptr);
        action(actionLookMsgRec, "actionLookMsgRec", nullptr);

        // Constructed with the widget, so it becomes the form's top-level layout. The inner
        // layouts are made without a parent and get one when they are added to an outer layout.
        horizontalLayout_2 = new QHBoxLayout(w);
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(0);
        horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
        verticalLayout = new QVBoxLayout();
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);

        fxTopWidget = new QWidget(w);
        fxTopWidget->setObjectName(QStringLiteral("fxTopWidget"));
        fxTopWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Equal minimum and maximum pin the bar at 30 pixels. The search edit and its button are
        // 22 high, which leaves 8 pixels, 4 above and 4 below.
        fxTopWidget->setMinimumHeight(30);
        fxTopWidget->setMaximumHeight(30);
        fxTopWidget->setMouseTracking(true);
        horizontalLayout_20 = new QHBoxLayout(fxTopWidget);
        horizontalLayout_20->setObjectName(QStringLiteral("horizontalLayout_20"));
        horizontalLayout_20->setSpacing(4);
        horizontalLayout_20->setContentsMargins(8, 0, 6, 0);
        findFriendButton = new QPushButton(fxTopWidget);
        // The object name is part of the wiring: connectSlotsByName pairs it with the slot
        // on_findFriendButton_clicked, so renaming one without the other silently loses the click.
        findFriendButton->setObjectName(QStringLiteral("findFriendButton"));
        findFriendButton->setCursor(Qt::PointingHandCursor);
        findFriendButton->setMouseTracking(true);
        // A click on the button leaves the keyboard focus where it was, for example in the search
        // edit.
        findFriendButton->setFocusPolicy(Qt::NoFocus);
        findFriendButton->setStyleSheet(QString());
        findFriendButton->setIcon(QIcon(QStringLiteral(":/Login/Skins_1/Icon/Login_Register.png")));
        findFriendButton->setFlat(true);
        horizontalLayout_20->addWidget(findFriendButton);
        horizontalLayout_3 = new QHBoxLayout();
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        // No gap here, so the search button sits directly against the edit; the 4 pixel spacing of
        // the outer layout separates the pair from the add button.
        horizontalLayout_3->setSpacing(0);
        searchLocalLineEdit = new WLineEdit(fxTopWidget);
        searchLocalLineEdit->setObjectName(QStringLiteral("searchLocalLineEdit"));
        searchLocalLineEdit->setMinimumHeight(22);
        searchLocalLineEdit->setMaximumHeight(22);
        // With this policy the edit shows no menu of its own and a right click is passed on to the
        // parent widget.
        searchLocalLineEdit->setContextMenuPolicy(Qt::NoContextMenu);
        // Limits the search text to 20 characters.
        searchLocalLineEdit->setMaxLength(20);
        horizontalLayout_3->addWidget(searchLocalLineEdit);
        pushButtonSearch = new QPushButton(fxTopWidget);
        pushButtonSearch->setObjectName(QStringLiteral("pushButtonSearch"));
        pushButtonSearch->setFixedSize(22, 22);
        pushButtonSearch->setIconSize(QSize(22, 22));
        horizontalLayout_3->addWidget(pushButtonSearch);
        horizontalLayout_20->addLayout(horizontalLayout_3);
        verticalLayout->addWidget(fxTopWidget);

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(6);
        mContactTreeView = new RCS::ContactTreeView(w);
        mContactTreeView->setObjectName(QStringLiteral("mContactTreeView"));
        // The view shows no menu itself but emits customContextMenuRequested with the click
        // position; a handler has to be connected to that signal for a menu to appear.
        mContactTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
        // Replaces the style's own indentation step, so child rows are not shifted to the right
        // under their group.
        mContactTreeView->setIndentation(-1);
        horizontalLayout->addWidget(mContactTreeView);
        verticalLayout->addLayout(horizontalLayout);
        horizontalLayout_2->addLayout(verticalLayout);

        retranslateUi(w);
        // Has to come after all children are created and named, since it searches the widget's
        // descendants for names that match its on_name_signal slots.
        QMetaObject::connectSlotsByName(w);
    }

    // Sets nothing but texts, so it can run again after a language change. It uses the member
    // pointers and therefore needs setupUi to have run.
    void retranslateUi(QWidget* w)
    {
        // The context name and the Chinese source text together are the key of a translation, so
        // changing either one detaches the existing translations. Where no translation is found,
        // the source text itself is shown.
        const auto tr = [](const char* text) {
            return QCoreApplication::translate("FriendsListWidget", text);
        };
        w->setWindowTitle(tr("FriendsListWidget"));
        actionSendMessage->setText(tr("发送消息"));
        actionSendShortMessage->setText(tr("发送短信"));
        actionLookDetails->setText(tr("查看资料"));
        actionMoveTo->setText(tr("移动到"));
        actionUpdateNotesName->setText(tr("修改备注名"));
        // An action without a tooltip of its own derives one from its text. Once set explicitly,
        // the tooltip no longer follows the text, so both are set again on every call.
        actionUpdateNotesName->setToolTip(tr("修改备注名"));
        actionRemoveFriend->setText(tr("删除好友"));
        actionCreateGroup->setText(tr("新建分组"));
        actionUpdateGroupName->setText(tr("修改组名"));
        actionRemoveGroup->setText(tr("删除该组"));
        actionAddFriend->setText(tr("添加好友"));
        actionCreateGroup_2->setText(tr("新建分组"));
        actionSendEmail->setText(tr("发送邮件"));
        actionSendEmail->setToolTip(tr("发送邮件"));
        actionFoldAll->setText(tr("全部折叠"));
        actionExpandAll->setText(tr("全部展开"));
        action_reSendReg->setText(tr("重发好友请求"));
        action_reSendReg->setToolTip(tr("重发好友请求"));
        action_remove->setText(tr("删除"));
        action_remove->setToolTip(tr("删除"));
        action_createBar->setText(tr("创建聊吧"));
        action_createBar->setToolTip(tr("创建聊吧"));
        actionMoveToBlackList->setText(tr("移至黑名单"));
        actionMoveToBlackList->setToolTip(tr("移至黑名单"));
        actionDelFromBlackList->setText(tr("删除此人"));
        actionDelFromBlackList->setToolTip(tr("删除此人"));
        actionAddFriendFromBlackList->setText(tr("加为好友"));
        actionAddFriendFromBlackList->setToolTip(tr("加为好友"));
        actionLookMsgRec->setText(tr("消息记录"));
        actionLookMsgRec->setToolTip(tr("消息记录"));
        findFriendButton->setToolTip(tr("查找好友"));
        findFriendButton->setText(tr("添加好友"));
        searchLocalLineEdit->setToolTip(tr("本地搜索好友"));
        searchLocalLineEdit->setPlaceholderText(tr("本地搜索好友"));
        pushButtonSearch->setText(QString());
    }
};

namespace Ui {
// Adds no members; it provides the name under the Ui namespace, which lets the real widget class
// carry the same name and still inherit the form.
class FriendsListWidget : public Ui_FriendsListWidget
{
};
}  // namespace Ui
