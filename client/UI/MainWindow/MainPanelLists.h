// The lists on the main panel's tab pages, as the main window sees them: the group tab with its
// group list and chat-bar list, the recommended friends and the recent contacts (the friends and
// address-book tabs are FriendsListWidget and AddressBookWidget of client/UI/ContactList). These are small
// stand-ins that draw an empty list; each carries the signals and slots the main window connects to, so the
// lists proper can take their place in the form without a change to the window.
#pragma once

#include "client/logic/Message/CMessage.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QLabel;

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

// The fixed groups of the group tab.
class GroupListWidget : public PanelListBase
{
    Q_OBJECT
public:
    explicit GroupListWidget(QWidget* parent = nullptr);

public slots:
    void lookFGroupDetails(const QString& id, const int& kind)
    {
        Q_UNUSED(id);
        Q_UNUSED(kind);
    }
    void lookFGroupDetails(const QString& id) { Q_UNUSED(id); }
    void onRecentGrpMsgAlreadyReaded(const QString& id, bool read)
    {
        Q_UNUSED(id);
        Q_UNUSED(read);
    }
    void onSessionQuitGrp2GrpList(const QString& id) { Q_UNUSED(id); }

signals:
    void sig_chatWithGMebmber(const QString& id);
    void signal_GrpMsgReaded2RecectGrp(const QString& id);
    void sig_openFriendProInfo(const QString& id, const QString& name);
    void signalLookSelfDetails();
    void signalOpenFriendDlg(const QString& id);
    void signalAddFriendDlg(const QString& id);
    void sig_LookFriendInfo(const QString& id);
};

// The chat bars (temporary groups) of the group tab.
class SessionListWidget : public PanelListBase
{
    Q_OBJECT
public:
    explicit SessionListWidget(QWidget* parent = nullptr);

public slots:
    void selectFriendAsTmpGroupMember(const QString& id) { Q_UNUSED(id); }
    void onRecentTmpGrpMsgAlreadyReaded(const QString& id, bool read)
    {
        Q_UNUSED(id);
        Q_UNUSED(read);
    }

signals:
    void sig_chatWithGMebmber(const QString& id);
    void signalSessionMsgReaded2RecentSession(const QString& id);
    void sig_openFriendProInfo(const QString& id, const QString& name);
    void signalLookSelfDetails();
};

class GroupSessionWidget : public PanelListBase
{
    Q_OBJECT
public:
    explicit GroupSessionWidget(QWidget* parent = nullptr);

    GroupListWidget* groupListWidget() const { return m_groups; }
    SessionListWidget* sessionListWidget() const { return m_sessions; }

signals:
    void sig_openFriendProInfo(const QString& id, const QString& name);
    void signalShareToFriendGrpListWt_2(const QString& ref, const QString& origin);
    void signalShareToBroadcastGrpListWt_2(const QString& ref, const QString& origin);

private:
    GroupListWidget* m_groups;
    SessionListWidget* m_sessions;
};

class MaybeFriendsListWidget : public PanelListBase
{
    Q_OBJECT
public:
    explicit MaybeFriendsListWidget(QWidget* parent = nullptr);

    // Adds one recommendation (the stand-in counts them).
    void pushRecommendedFriend(const CMessage& message)
    {
        Q_UNUSED(message);
        ++m_pushed;
    }
    int pushedCount() const { return m_pushed; }

signals:
    void signalUpdateRecommendCount(int count);

private:
    int m_pushed = 0;
};

class RecentRecordListWidget : public PanelListBase
{
    Q_OBJECT
public:
    explicit RecentRecordListWidget(QWidget* parent = nullptr);

    // Clears and refills the list (the stand-in counts the reloads).
    void loadRecentRecords() { ++m_reloads; }
    int reloadCount() const { return m_reloads; }

public slots:
    void slot_clearUnReadMsgNum(const QString& id) { Q_UNUSED(id); }

signals:
    void signal_groupMemberManager(const QString& id, const int& kind);
    void signal_sessionMemberManager(const QString& id);
    void signal_lookGroupInfo(const QString& id);
    void signal_lookFriendInfo(const QString& id, const QString& name);
    void signal_sendShortMessageOrEmail(const QString& id, int kind);
    void signal_tmpOrGrpMsgReaded(const QString& id, bool read);
    void signal_sessionQuitGrp2GrpList(const QString& id);
    void signal_lookFGroupDetails(const QString& id);

private:
    int m_reloads = 0;
};

}  // namespace KOVXU
