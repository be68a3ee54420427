// The windows the pending events drive, as abstract views: the chat windows, the friends, group
// and recent tabs, the message box, the tray icon and the main window itself. The window classes
// implement them and whoever creates both hands them to `PendingEvents`; a view that does not
// exist (yet) is a null pointer and the steps that need it are left out.
#pragma once

#include "client/api/MessageData.h"
#include "client/api/MessageXmlObj.h"
#include "client/logic/Message/CMessage.h"
#include "client/logic/Message/TransferRecords.h"
#include "client/logic/Notify/NoticeRecords.h"

#include <QtCore/QList>
#include <QtCore/QString>

// One entry of the message box.
struct NoticeItemInfo
{
    QString id;
    QString name;
    QString iconPath;
    QString text;
    int type = 0;
};

// A picture for the tray: a file or resource path, and the head-picture kind whose default
// picture stands in when the file does not load (-1: none, the path is a resource of the program).
struct TrayPicture
{
    QString path;
    int fallbackKind = -1;

    bool isNull() const { return path.isEmpty(); }
    bool operator==(const TrayPicture& other) const
    {
        return path == other.path && fallbackKind == other.fallbackKind;
    }
};

// A one-to-one chat window (or the own-account short-message window).
class ChatWindowView
{
public:
    virtual ~ChatWindowView();
    virtual void appendRecvMessage(const CMessage& message, const QString& senderName) = 0;
    virtual void appendFileTSWidget(const MessageFileInvite& invite) = 0;
    virtual bool isActiveWindow() const = 0;
    // The window state holds minimised, or the window is minimised.
    virtual bool isMinimized() const = 0;
    // Flashes the task-bar button until the window is activated.
    virtual void alert() = 0;
    // Restored when minimised, shown when hidden, then activated.
    virtual void showNormalAndActivate() = 0;
};

class GroupChatWindowView
{
public:
    virtual ~GroupChatWindowView();
    virtual void appendMessage(const CMessage& message) = 0;
    virtual void setHasNotice(bool hasNotice) = 0;
    virtual void showGroupNotice(const QString& text) = 0;
    virtual bool isActiveWindow() const = 0;
    virtual bool isMinimized() const = 0;
    virtual void alert() = 0;
    // Restored when minimised (only), then activated.
    virtual void showNormalIfMinimizedAndActivate() = 0;
    // Restored when minimised, shown when hidden, then activated.
    virtual void showNormalAndActivate() = 0;
};

// The friends tab with the chat windows opened from it.
class FriendsTabView
{
public:
    virtual ~FriendsTabView();
    // The open chat window of an id, or null.
    virtual ChatWindowView* isCatDlgContains(const QString& id) = 0;
    virtual void addStrangerItem(const QString& id) = 0;
    virtual void addSplashItem(const QString& id) = 0;
    virtual void removeSplashItem(const QString& id) = 0;
    virtual void addFtSessiontoUserItem(const QString& sessionId, const QString& bareId) = 0;
    // Keeps an invitation for a chat window still to open.
    virtual void onRecvFileInvite(const MessageFileInvite& invite) = 0;
    // Routes one received message to its chat window, creating it when needed.
    virtual void onRecvIMMessage(const CMessage& message) = 0;
    virtual void openChatDlgByAccount(const QString& id) = 0;
    virtual void currentCatDlgShow(const QString& id) = 0;
    virtual void openFriendStatusNotify() = 0;
    // Calls: the incoming-call dialog with its ring, the current call's session, the caller
    // giving up, taking the call from the main window, the missed-call note.
    virtual void onRecvedVoipCall(const VoIPMessage& event) = 0;
    virtual bool isCurrentVoipSession(int sessionId) = 0;
    virtual void onReceiveVoipGone(const QString& peerId) = 0;
    virtual void acceptVoipByMainWindow() = 0;
    virtual void onShowLostVoipMsg() = 0;
    // Friend requests and answers shown in the add-friend dialog.
    virtual void onSucceedRevMyAddedBeFriendResult(const PSAddFriendRequest& request) = 0;
    virtual void onSucceedAddfriendResult(const AddConfirmResult& result) = 0;
};

// The fixed-group list or the chat-bar list of the group tab. The three invitation handlers are
// the fixed-group list's.
class GroupListView
{
public:
    virtual ~GroupListView();
    virtual GroupChatWindowView* isCatDlgContains(const QString& groupId) = 0;
    // Opens the group's chat window, which then asks for the messages held for it.
    virtual void onShowReceivedGroupMsg(const QString& groupId) = 0;
    // Hands one waiting message to the list and the chat window it opens.
    virtual void onReceiveFGroupMsg(const CMessage& message) = 0;
    virtual void currentCatDlgShow(const QString& groupId) = 0;
    virtual void appendOneFlicker(const QString& groupId) = 0;
    virtual void removeOneFlicker(const QString& groupId) = 0;
    virtual void setGroupUnreadCount(const QString& groupId) = 0;
    virtual void onReceiveFGroupAdmInviteEnterFGroup(const CGroupDetail& group,
                                                     const CGroupMemberDetail& member,
                                                     const QString& text) = 0;
    virtual void onFGroupAdmReceiveAcceptEnterFGroup(const CGroupDetail& group,
                                                     const CGroupMemberDetail& member,
                                                     const QString& text) = 0;
    virtual void onFGroupAdmReceiveRejectEnterFGroup(const CGroupDetail& group,
                                                     const CGroupMemberDetail& member,
                                                     const QString& text) = 0;
};

// The group tab itself.
class GroupTabView
{
public:
    virtual ~GroupTabView();
    virtual void onFGroupManagerReceiveAskedForEnter(const CGroupDetail& group,
                                                     const CGroupMemberDetail& member,
                                                     const QString& text) = 0;
    virtual void onFGroupManagerRejectAskedForEnter(const CGroupDetail& group, const QString& text) = 0;
};

class RecentTabView
{
public:
    virtual ~RecentTabView();
    virtual void addFlickerItem(const QString& id) = 0;
    virtual void removeFlickerItem(const QString& id) = 0;
    virtual void setTmpOrGroupUnreadCount(const QString& groupId) = 0;
};

// The message box near the tray.
class MessageBoxView
{
public:
    virtual ~MessageBoxView();
    // Adds the entry at the top, or updates the entry with the same id and type.
    virtual void InsertNoticeItem(const NoticeItemInfo& item) = 0;
    virtual void SetMsgNum(const QString& id, const QString& count, int type) = 0;
    virtual void RemoveNoticeItem(const QString& id, int type) = 0;
    virtual int itemCount() const = 0;
};

class TrayView
{
public:
    virtual ~TrayView();
    virtual void setTrayPicture(const TrayPicture& picture) = 0;
    // The blank phase of the flashing.
    virtual void setTrayBlank() = 0;
};

// The main window and what it opens by itself.
class MainWindowView
{
public:
    virtual ~MainWindowView();
    // Shown when hidden, restored when minimised, slid back from the top edge when docked there.
    virtual void showMainWindow() = 0;
    virtual void activateMainWindow() = 0;
    // The user's presence code as the window shows it (the tray picture while nothing waits).
    virtual int presence() const = 0;
    // The own-account short-message window, or null while it is closed; opening it for an
    // account with the messages held for it.
    virtual ChatWindowView* ownAccountWindow() = 0;
    virtual void openOwnAccountWindow(const QString& account, const QList<CMessage>& pending) = 0;
    // A modal tip "提示" with the rich text and icon type; with linkGroupDetails its group links
    // open the group's details.
    virtual void showGroupTip(const QString& text, int iconType, bool linkGroupDetails) = 0;
    // The friend-online toast with its texts, at the bottom right of the work area.
    virtual void showOnlineToast(const QString& systemId, const QString& userId, const QString& text,
                                 const QString& picturePath) = 0;
    virtual void setFeedButtonPicture(const QString& path) = 0;
    // Hands a media download's progress to the views that show it.
    virtual void updateDownloadProgress(const DownloadProgressData& data) = 0;
};

// Every view the pending events use; null members do not exist.
struct PendingEventViews
{
    MainWindowView* window = nullptr;
    TrayView* tray = nullptr;
    MessageBoxView* messageBox = nullptr;
    FriendsTabView* friends = nullptr;
    GroupTabView* groupTab = nullptr;
    GroupListView* fixedGroups = nullptr;
    GroupListView* tempGroups = nullptr;
    RecentTabView* recent = nullptr;
};
