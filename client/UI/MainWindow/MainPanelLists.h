// The lists on the main panel's tab pages, as the main window sees them: the group tab with its
// group list and chat-bar list (client/UI/Group/GroupSessionWidget), the recommended friends and the
// recent contacts (the friends and address-book tabs are FriendsListWidget and AddressBookWidget of
// client/UI/ContactList). Each carries the signals and slots the main window connects to.
#pragma once

#include "client/UI/Group/GroupListWidget.h"
#include "client/UI/Group/GroupSessionWidget.h"
#include "client/UI/Group/SessionListWidget.h"
#include "client/logic/Friend/FriendRecords.h"
#include "client/logic/Message/CMessage.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QTimer;

namespace KOVXU {

// Shared look of the stand-ins: a white page with a grey line of text in its middle.
class PanelListBase : public QWidget
{
    Q_OBJECT
public:
    explicit PanelListBase(QWidget* parent, const QString& emptyText);
    QString emptyText() const;

public slots:
    // Network status as the window passes it on (1 online, 3 offline, -1 reconnecting).
    void slot_NetworkStatus(int status) { m_netStatus = status; }

public:
    int netStatus() const { return m_netStatus; }

private:
    QLabel* m_empty;
    int m_netStatus = 1;
};

// The suggested friends: one row per suggestion of the last answer (name and account, as plain
// text), and the recommendations pushed in by messages, counted.
class MaybeFriendsListWidget : public PanelListBase
{
    Q_OBJECT
public:
    explicit MaybeFriendsListWidget(QWidget* parent = nullptr);

    // Adds one recommendation (counted; its sender's row comes with the next suggestions).
    void pushRecommendedFriend(const CMessage& message)
    {
        Q_UNUSED(message);
        ++m_pushed;
    }
    int pushedCount() const { return m_pushed; }
    QListWidget* list() const { return m_list; }

public slots:
    // The friend manager's suggestions replace the rows.
    void onKovMaybeFriendsList(const SuggestFriendMap& suggestions);

signals:
    void signalUpdateRecommendCount(int count);

private:
    QListWidget* m_list;
    int m_pushed = 0;
};

// The recent conversations: one row per stored session (friend, stranger, group), newest first,
// with the peer's name, the last message as plain text and the count of messages that came while
// its chat window was closed; such a row blinks until the conversation is opened. A double click
// asks the window to open the conversation.
class RecentRecordListWidget : public PanelListBase
{
    Q_OBJECT
public:
    explicit RecentRecordListWidget(QWidget* parent = nullptr);

    // Clears and refills the list from the stored sessions (the unread counts stay; a count that
    // an earlier run stored with its session comes back).
    void loadRecentRecords();
    int reloadCount() const { return m_reloads; }

    // A message of the conversation waits: its row counts it and blinks (made at the top when the
    // conversation has no row yet). Removing stops the blinking and clears the count. The count is
    // stored with the session; opening a row clears it.
    void addFlickerItem(const QString& id);
    void removeFlickerItem(const QString& id);
    void setTmpOrGroupUnreadCount(const QString& groupId) { addFlickerItem(groupId); }

    int unreadCount(const QString& id) const { return m_unread.value(id); }
    bool isFlickering(const QString& id) const { return m_unread.value(id) > 0; }
    // The conversation ids of the rows, top first.
    QStringList rowIds() const;
    // The user ids a send to many went to, from its session id (the ids joined by ",").
    static QStringList sendToManyReceivers(const QString& sessionId);
    // The friends of a send to many as the send-to-many window takes them: each receiver's
    // summary, or one with only the user id for someone who is no friend.
    static QList<CFriendSummary> sendToManyFriends(const QString& sessionId);
    QListWidget* list() const { return m_list; }

public slots:
    void slot_clearUnReadMsgNum(const QString& id) { removeFlickerItem(id); }
    // A conversation was stored anew (a message sent or received): the rows are read again.
    void refreshSession(const QString& id);
    // The people or groups behind the rows changed (the friend list loaded again, a remark, a
    // presence): the rows take their names and heads anew, once per turn of the event loop.
    void refreshNames();
    // A group the user is no longer in (left, removed from or dissolved): its row and its stored
    // session go, since the conversation can no longer be opened or continued.
    void removeSession(const QString& id);

signals:
    void signal_onDoubleClickedRecentItem(const QString& id, int recentType, bool isGroup);
    void signal_groupMemberManager(const QString& id, const int& kind);
    void signal_sessionMemberManager(const QString& id);
    void signal_lookGroupInfo(const QString& id);
    void signal_lookFriendInfo(const QString& id, const QString& name);
    void signal_sendShortMessageOrEmail(const QString& id, int kind);
    void signal_tmpOrGrpMsgReaded(const QString& id, bool read);
    void signal_sessionQuitGrp2GrpList(const QString& id);
    void signal_lookFGroupDetails(const QString& id);

private:
    struct Session
    {
        QString id;
        int type = 1;
        QString time;
        QString text;
        QString receivers;  // the receivers' names a send to many was stored with
    };
    void showRows();
    void updateRow(QListWidgetItem* item, const Session& session);
    void blink();
    void openRow(QListWidgetItem* item);

    QListWidget* m_list;
    QTimer* m_blink;
    QTimer* m_names;
    bool m_blinkOn = false;
    QList<Session> m_sessions;
    QHash<QString, int> m_unread;
    int m_reloads = 0;
};

}  // namespace KOVXU
