// Fake windows for the pending events: one fake per view of PendingEventViews.h. Each records its
// calls as lines "name(arg, arg)" in `calls`, and answers the questions the logic asks as the test
// sets them up (open chat windows, active or minimised windows, the current call session).
#pragma once

#include "client/logic/Notify/PendingEventViews.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>

#include <functional>
#include <map>
#include <memory>

namespace fakes {

// Turns a call into one line of text, the form in which the fakes below log what the logic asks of
// them: Line("alert") gives "alert()", and three arguments give "SetMsgNum(a, 2, 1)". Arguments
// are not escaped, so a text containing ", " looks like two. Each fake has its own log, so the
// order of calls across two fakes cannot be read from them. Most requests are only logged and
// change no state; the message box and the tray also keep what they would show, and chat windows
// exist only once a test opens them. FakeViews owns one full set and hands out pointers to it.
inline QString Line(const char* name, const QStringList& args = {})
{
    return QString::fromLatin1(name) + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
}

class FakeChatWindow : public ChatWindowView
{
public:
    void appendRecvMessage(const CMessage& message, const QString& senderName) override
    {
        // The id is kept apart from the log line so that a test can compare the order of messages
        // without the sender names.
        received << message.m_strMsgID;
        calls << Line("appendRecvMessage", {message.m_strMsgID, senderName});
    }
    void appendFileTSWidget(const MessageFileInvite& invite) override
    {
        calls << Line("appendFileTSWidget", {invite.m_strSessionId});
    }
    bool isActiveWindow() const override { return active; }
    bool isMinimized() const override { return minimized; }
    void alert() override { calls << Line("alert"); }
    // Does not change `active` or `minimized`: the window goes on answering what the test set.
    void showNormalAndActivate() override { calls << Line("showNormalAndActivate"); }

    bool active = false;
    bool minimized = false;
    QStringList received;
    QStringList calls;
};

class FakeGroupChatWindow : public GroupChatWindowView
{
public:
    void appendMessage(const CMessage& message) override
    {
        calls << Line("appendMessage", {message.m_strMsgID});
    }
    void setHasNotice(bool hasNotice) override
    {
        // The flag is logged as a word, as in "setHasNotice(true)".
        calls << Line("setHasNotice", {hasNotice ? "true" : "false"});
    }
    void showGroupNotice(const QString& text) override { calls << Line("showGroupNotice", {text}); }
    bool isActiveWindow() const override { return active; }
    bool isMinimized() const override { return minimized; }
    void alert() override { calls << Line("alert"); }
    // Logged under its own name, so a test can tell this way of raising the window from
    // showNormalAndActivate.
    void showNormalIfMinimizedAndActivate() override { calls << Line("showNormalIfMinimizedAndActivate"); }
    void showNormalAndActivate() override { calls << Line("showNormalAndActivate"); }

    bool active = false;
    bool minimized = false;
    QStringList calls;
};

class FakeFriendsTab : public FriendsTabView
{
public:
    // Opens a chat window for the id (the fake owns it).
    FakeChatWindow* openChat(const QString& id)
    {
        auto& slot = chats[id];
        // Opening the same id again destroys the earlier window, and pointers to it become
        // invalid.
        slot = std::make_unique<FakeChatWindow>();
        return slot.get();
    }
    ChatWindowView* isCatDlgContains(const QString& id) override
    {
        // Uses find, not operator[], so that a question about an unknown id does not leave an
        // empty entry in `chats`. The map keeps ownership of the window returned.
        auto it = chats.find(id);
        return it == chats.end() ? nullptr : it->second.get();
    }
    void addStrangerItem(const QString& id) override { calls << Line("addStrangerItem", {id}); }
    void addSplashItem(const QString& id) override { calls << Line("addSplashItem", {id}); }
    void removeSplashItem(const QString& id) override { calls << Line("removeSplashItem", {id}); }
    void addFtSessiontoUserItem(const QString& sessionId, const QString& bareId) override
    {
        calls << Line("addFtSessiontoUserItem", {sessionId, bareId});
    }
    void onRecvFileInvite(const MessageFileInvite& invite) override
    {
        calls << Line("onRecvFileInvite", {invite.m_strSessionId});
    }
    void onRecvIMMessage(const CMessage& message) override
    {
        calls << Line("onRecvIMMessage", {message.m_strMsgID});
    }
    // Opens nothing: isCatDlgContains still answers null for the id until the test calls openChat.
    void openChatDlgByAccount(const QString& id) override { calls << Line("openChatDlgByAccount", {id}); }
    void currentCatDlgShow(const QString& id) override { calls << Line("currentCatDlgShow", {id}); }
    void openFriendStatusNotify() override { calls << Line("openFriendStatusNotify"); }
    void onRecvedVoipCall(const VoIPMessage& event) override
    {
        calls << Line("onRecvedVoipCall", {event.m_strRemoteId});
    }
    // Not logged. Until a test sets currentSession, any id other than -100 is answered with false.
    bool isCurrentVoipSession(int sessionId) override { return sessionId == currentSession; }
    void onReceiveVoipGone(const QString& peerId) override { calls << Line("onReceiveVoipGone", {peerId}); }
    void acceptVoipByMainWindow() override { calls << Line("acceptVoipByMainWindow"); }
    void onShowLostVoipMsg() override { calls << Line("onShowLostVoipMsg"); }
    void onSucceedRevMyAddedBeFriendResult(const PSAddFriendRequest& request) override
    {
        calls << Line("onSucceedRevMyAddedBeFriendResult", {request.m_strFrom});
    }
    void onSucceedAddfriendResult(const AddConfirmResult& result) override
    {
        calls << Line("onSucceedAddfriendResult", {result.m_strUserID});
    }

    // The windows are held by unique_ptr, which cannot be copied; std::map accepts such values,
    // whereas Qt's implicitly shared containers need copyable ones.
    std::map<QString, std::unique_ptr<FakeChatWindow>> chats;
    int currentSession = -100;
    QStringList calls;
};

// FakeViews holds two of these, for fixed and temporary groups. Each has its own windows and log,
// so a chat opened in one is not found in the other.
class FakeGroupList : public GroupListView
{
public:
    FakeGroupChatWindow* openChat(const QString& groupId)
    {
        auto& slot = chats[groupId];
        // Replaces and destroys a window already open for the group.
        slot = std::make_unique<FakeGroupChatWindow>();
        return slot.get();
    }
    GroupChatWindowView* isCatDlgContains(const QString& groupId) override
    {
        auto it = chats.find(groupId);
        return it == chats.end() ? nullptr : it->second.get();
    }
    void onShowReceivedGroupMsg(const QString& groupId) override
    {
        calls << Line("onShowReceivedGroupMsg", {groupId});
    }
    void onReceiveFGroupMsg(const CMessage& message) override
    {
        calls << Line("onReceiveFGroupMsg", {message.m_strMsgID});
    }
    void currentCatDlgShow(const QString& groupId) override { calls << Line("currentCatDlgShow", {groupId}); }
    void appendOneFlicker(const QString& groupId) override { calls << Line("appendOneFlicker", {groupId}); }
    void removeOneFlicker(const QString& groupId) override { calls << Line("removeOneFlicker", {groupId}); }
    void setGroupUnreadCount(const QString& groupId) override
    {
        calls << Line("setGroupUnreadCount", {groupId});
    }
    void onReceiveFGroupAdmInviteEnterFGroup(const CGroupDetail& group, const CGroupMemberDetail& member,
                                             const QString& text) override
    {
        // Logged before whileAsking runs, so lines added by events that arrive during the question
        // come after this one.
        calls << Line("onReceiveFGroupAdmInviteEnterFGroup", {group.m_strGroupID, member.m_strUserID, text});
        // The real list asks in a modal box, whose event loop takes what arrives meanwhile.
        if (whileAsking)
            whileAsking();
    }
    void onFGroupAdmReceiveAcceptEnterFGroup(const CGroupDetail& group, const CGroupMemberDetail& member,
                                             const QString& text) override
    {
        calls << Line("onFGroupAdmReceiveAcceptEnterFGroup", {group.m_strGroupID, member.m_strUserID, text});
    }
    void onFGroupAdmReceiveRejectEnterFGroup(const CGroupDetail& group, const CGroupMemberDetail& member,
                                             const QString& text) override
    {
        calls << Line("onFGroupAdmReceiveRejectEnterFGroup", {group.m_strGroupID, member.m_strUserID, text});
    }

    std::map<QString, std::unique_ptr<FakeGroupChatWindow>> chats;
    QStringList calls;
    // Optional; an empty function is skipped. It runs inside the invitation call, so a callback
    // that brings in another invitation is entered again and must end that chain itself.
    std::function<void()> whileAsking;
};

class FakeGroupTab : public GroupTabView
{
public:
    void onFGroupManagerReceiveAskedForEnter(const CGroupDetail& group, const CGroupMemberDetail& member,
                                             const QString& text) override
    {
        calls << Line("onFGroupManagerReceiveAskedForEnter", {group.m_strGroupID, member.m_strUserID, text});
    }
    void onFGroupManagerRejectAskedForEnter(const CGroupDetail& group, const QString& text) override
    {
        // The view gets no member here, so the line has just the group id and the text.
        calls << Line("onFGroupManagerRejectAskedForEnter", {group.m_strGroupID, text});
    }
    QStringList calls;
};

class FakeRecentTab : public RecentTabView
{
public:
    void addFlickerItem(const QString& id) override { calls << Line("addFlickerItem", {id}); }
    void removeFlickerItem(const QString& id) override { calls << Line("removeFlickerItem", {id}); }
    void setTmpOrGroupUnreadCount(const QString& groupId) override
    {
        calls << Line("setTmpOrGroupUnreadCount", {groupId});
    }
    QStringList calls;
};

// Keeps the entries as the message box would: one per (id, type), newest at the top.
class FakeMessageBox : public MessageBoxView
{
public:
    // The count is stored beside the item because it is set by a separate call and must outlive a
    // replaced item.
    struct Entry
    {
        NoticeItemInfo item;
        QString count;
    };
    void InsertNoticeItem(const NoticeItemInfo& item) override
    {
        // Logged for a replacement as well as for a new entry, so the log can hold more inserts
        // than there are entries.
        calls << Line("InsertNoticeItem",
                      {item.id, item.name, item.iconPath, item.text, QString::number(item.type)});
        for (Entry& entry : entries)
            if (entry.item.id == item.id && entry.item.type == item.type) {
                // Only the item is replaced; the entry keeps its count and its place. With B above
                // A, inserting A again leaves B on top.
                entry.item = item;
                return;
            }
        // Reached only when no entry has this id and type, which keeps the pair unique. The count
        // starts empty until SetMsgNum.
        entries.prepend({item, QString()});
    }
    void SetMsgNum(const QString& id, const QString& count, int type) override
    {
        // A count for an entry that does not exist is logged but not stored, so it must come after
        // the insert to have an effect.
        calls << Line("SetMsgNum", {id, count, QString::number(type)});
        for (Entry& entry : entries)
            if (entry.item.id == id && entry.item.type == type)
                entry.count = count;
    }
    void RemoveNoticeItem(const QString& id, int type) override
    {
        calls << Line("RemoveNoticeItem", {id, QString::number(type)});
        for (int i = 0; i < entries.size(); ++i)
            if (entries.at(i).item.id == id && entries.at(i).item.type == type) {
                entries.removeAt(i);
                // Leaves at once, since the removal has shifted the later indexes; the pair is
                // unique, so nothing else can match.
                return;
            }
    }
    int itemCount() const override { return entries.size(); }

    // The pointer leads into `entries`: use it before the list is next changed. Null means there
    // is no such entry.
    const Entry* find(const QString& id, int type) const
    {
        for (const Entry& entry : entries)
            if (entry.item.id == id && entry.item.type == type)
                return &entry;
        return nullptr;
    }

    QList<Entry> entries;
    QStringList calls;
};

// Keeps the current picture and the history apart, so that blinking can be checked: picture "a",
// blank, "a" leaves `shown` as "a", two entries in `pictures` and `blanks` at 1.
class FakeTray : public TrayView
{
public:
    void setTrayPicture(const TrayPicture& picture) override
    {
        shown = picture.path;
        pictures << picture.path;
    }
    void setTrayBlank() override
    {
        shown.clear();
        ++blanks;
    }
    // Empty before the first picture and also after a blank; `blanks` tells the two apart.
    QString shown;
    QStringList pictures;  // every picture set, in order
    int blanks = 0;
};

class FakeMainWindow : public MainWindowView
{
public:
    void showMainWindow() override { calls << Line("showMainWindow"); }
    void activateMainWindow() override { calls << Line("activateMainWindow"); }
    int presence() const override { return presenceCode; }
    // `own` exists all the time and ownOpen only decides whether it is handed out, so its log
    // survives being closed and opened again.
    ChatWindowView* ownAccountWindow() override { return ownOpen ? &own : nullptr; }
    void openOwnAccountWindow(const QString& account, const QList<CMessage>& pending) override
    {
        QStringList ids;
        for (const CMessage& m : pending)
            ids << m.m_strMsgID;
        // The pending ids are joined by spaces to stay one argument: m1 and m2 for account 10000
        // give "openOwnAccountWindow(10000, m1 m2)". ownOpen is not changed, so a test that needs
        // the window open afterwards sets it.
        calls << Line("openOwnAccountWindow", {account, ids.join(QLatin1Char(' '))});
    }
    void showGroupTip(const QString& text, int iconType, bool linkGroupDetails) override
    {
        calls << Line("showGroupTip",
                      {text, QString::number(iconType), linkGroupDetails ? "link" : "nolink"});
    }
    void showOnlineToast(const QString& systemId, const QString& userId, const QString& text,
                         const QString& picturePath) override
    {
        calls << Line("showOnlineToast", {systemId, userId, text, picturePath});
    }
    void setFeedButtonPicture(const QString& path) override { calls << Line("setFeedButtonPicture", {path}); }
    void updateDownloadProgress(const DownloadProgressData& data) override
    {
        // Only the transfer id is logged; the progress values are not.
        calls << Line("updateDownloadProgress", {data.m_strTransferId});
    }

    int presenceCode = 7;
    bool ownOpen = false;
    FakeChatWindow own;
    QStringList calls;
};

// Every fake view at once, handed to the logic with views().
struct FakeViews
{
    FakeMainWindow window;
    FakeTray tray;
    FakeMessageBox box;
    FakeFriendsTab friends;
    FakeGroupTab groupTab;
    FakeGroupList fixedGroups;
    FakeGroupList tempGroups;
    FakeRecentTab recent;

    // The result points at this object's own members, so the FakeViews must outlive the logic that
    // uses it and must stay where it is: a copy has other fakes.
    PendingEventViews views()
    {
        PendingEventViews v;
        v.window = &window;
        v.tray = &tray;
        v.messageBox = &box;
        v.friends = &friends;
        v.groupTab = &groupTab;
        v.fixedGroups = &fixedGroups;
        v.tempGroups = &tempGroups;
        v.recent = &recent;
        return v;
    }
};

}  // namespace fakes
