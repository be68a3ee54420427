// The events that arrive while their window is closed, kept until the user opens them: the
// pending-event list of the main window (newest first) with the data kept for each event, the
// tray picture and its flashing, the message-box entries, and every way of opening events. It
// takes the received one-to-one, own-account, group and call events, file invitations, group
// and friend notices, decides for each whether an open window takes it at once or it waits, and
// makes the notice sounds by the one rule of `NoticeSound`.
//
// The model has no widgets: it drives the windows through the views of PendingEventViews.h and
// asks the friend, group and account logic through NoticeEnvironment. Everything runs on the GUI
// thread.
//
// Event types (`MsgBoxEvent::m_iType`), their id and extra, and the data kept for them:
//   0  peer id          "", "FileInvite", "fromIVoipInvite", "fromIVoipLost"  m_mapIMBlockedMsg
//   1  group id         ""                                          m_mapGroupBlockedMsg
//   4  requester id     ""                                          m_mapAddFriendRequest
//   5  friend id        ""                                          m_mapAddFriendResult
//   6  group&applicant  the applicant's text                        m_mapGroupDetail, m_mapGroupMemberDetail
//   7  group id         the reason                                  m_mapGroupDetail
//   8  group id         the reason                                  m_mapDeletedGroup
//   9, 10, 11  group&member  the notice text                       m_mapGroupDetail, m_mapGroupMemberDetail
//   12 group id         the reason                                  none
// A peer has at most one type-0 event and a group at most one of each other type (types 6, 9, 10
// and 11: one per group and member, and at most kMaxEventsPerPeer of them per member, whose
// window showing counts too). Held-back lists keep at most 110 messages (the oldest goes).
//
// Tray: before the first login (`m_bTrayReady` false) nothing changes the tray. With events
// waiting the tray shows the first event's picture and flashes every 500 ms (`flashTimer`,
// started by StartTrayFlicker); with none, or after the user cancelled the flashing
// (`m_bCancelFlicker`, set only by CancleFlicerInTask), it shows the presence picture and stands.
#pragma once

#include "client/logic/Message/CMessage.h"
#include "client/logic/Notify/NoticeRecords.h"
#include "client/logic/Notify/NoticeSound.h"
#include "client/logic/Notify/PendingEventViews.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

class QTimer;

struct MsgBoxEvent
{
    int m_iType = 0;
    QString m_strId;
    QString m_strExtra;
};

// Kinds of the notes among held-back messages: a call note (and its placeholder).
enum : int { MessageKind_CallNote = 13 };

class PendingEvents : public QObject
{
    Q_OBJECT
public:
    // `player` plays the notice sounds (not owned, may be null).
    explicit PendingEvents(SoundPlayer* player = nullptr, QObject* parent = nullptr);
    ~PendingEvents() override;

    // The views in use; members that are null do not exist. The views are not owned.
    void setViews(const PendingEventViews& views) { m_views = views; }
    const PendingEventViews& views() const { return m_views; }

    // A successful login: the tray follows the events from now on and the next sound opens a
    // quiet window.
    void onLoginSucceeded();

    // The part before the first "@" of an id.
    static QString BareId(const QString& id);

    // ---- incoming one-to-one events
    void onRecvIMMessage(const CMessage& message);
    void Slot_IToIMessage(const CMessage& message);
    void onRecvFileInvite(const MessageFileInvite& invite);
    void onMultidiaMessageDownloading(const DownloadProgressData& data);
    void slot_RecvFeed(bool newFeeds);
    void slot_friendOnlineNotify(const QString& systemId, const QString& userId, const QString& name,
                                 const QString& picturePath);

    // ---- tray, message box and opening events
    void iconIsActivedDoubleClick() { ShowNormal(); }
    // Opens the first pending event, or shows the main window when none waits (or the flashing
    // was cancelled).
    void ShowNormal();
    void UpdateTrayIcon();
    void StartTrayFlicker();
    void AddMsgBoxNotice(const QString& id, int type, bool withCount);
    void slotOpenMessageBox(const QString& id, int type);
    // Opens a waiting event as its message-box entry would, for a desktop without a tray. A
    // question waits for its answer in a modal window, during which more events come: those open
    // one after the other once it is answered, in arrival order, never one window over another.
    void OpenAtOnce(const QString& id, int type);
    void OpenAllMsgBox(int count);
    void CancleFlicerInTask();
    void slot_onDoubleClickedFriendViewItem(const QString& id, ChatWindowView* chatWindow);
    void slot_onDoubleClickedGroupViewItem(const QString& id, GroupChatWindowView* chatWindow);
    void slot_onDoubleClickedSessionViewItem(const QString& id, GroupChatWindowView* chatWindow);
    void slot_onDoubleClickedRecentItem(const QString& id, int recentType, bool isGroup);
    // A chat window that opens takes the messages held for it: `messages` is replaced.
    void onGetIMBlockedMsg(const QString& id, QList<CMessage>& messages);
    void onGetGroupBlockedMsg(const QString& groupId, QList<CMessage>& messages);

    // ---- group and friend notices
    void onReceiveFGroupMsg(const CMessage& message);
    void onReceiveFGroupNotice(const CMessage& message);
    void onReceiveFGroupAdmInviteEnterFGroup(const CGroupDetail& group, const CGroupMemberDetail& member,
                                             const QString& text);
    void onFGroupAdmReceiveRejectEnterFGroup(const CGroupDetail& group, const CGroupMemberDetail& member,
                                             const QString& text);
    void onFGroupManagerReceiveAskedForEnter(const CGroupDetail& group, const CGroupMemberDetail& member,
                                             const QString& text);
    void onFGroupManagerRejectAskedForEnter(const CGroupDetail& group, const QString& reason);
    void onFGroupDeletedResult(const CGroupSummary& group, const QString& removerId, const QString& reason);
    void onFGroupDeleteResult(const QString& error, const CGroupSummary& group);
    void onMyDragedOutFromGroup(const QString& groupId, const QString& removerId, const QString& reason);
    void onFGroupQuitResult(const CGroupSummary& group, const QString& error, const QString& groupId);
    void onSucceedRevMyAddedBeFriendResult(const PSAddFriendRequest& request);
    void onSucceedAddfriendResult(const AddConfirmResult& result);
    void onSucceedDeleteFriend(const QString& id, bool ok, const QString& text);
    void onSucceedWasDeletedFromOther(const PSDelFriendRequest& request);
    void slotOpenFriendStatus();
    // A user put on the black list: every event of his leaves the list and the message box, last
    // first, and the tray follows what remains.
    void RemoveEventsOf(const QString& userId);
    // Opens a group's waiting messages; fixedGroup picks the fixed-group list over the chat bars.
    void newGroupMsgCome(const QString& groupId, GroupChatWindowView* chatWindow, bool fixedGroup);
    void createGroupRegForTray(const CGroupDetail& group, const CGroupMemberDetail& member,
                               const QString& extra, int type);

    // ---- calls
    void onRecvVoipEvent(const VoIPMessage& event);
    void slot_VoipAcceptedOrRecjetd(bool accepted, const QString& peerId);
    void slot_AppendOneVoipMsg(const CMessage& note);

    // ---- state (read by the window and the tests)
    QList<MsgBoxEvent> m_msgBoxList;
    QMap<QString, QList<CMessage>> m_mapIMBlockedMsg;
    QMap<QString, QList<CMessage>> m_mapGroupBlockedMsg;
    QMap<QString, PSAddFriendRequest> m_mapAddFriendRequest;
    QMap<QString, AddConfirmResult> m_mapAddFriendResult;
    QMap<QString, CGroupDetail> m_mapGroupDetail;
    QMap<QString, CGroupMemberDetail> m_mapGroupMemberDetail;
    QMap<QString, CGroupSummary> m_mapDeletedGroup;
    TrayPicture trayIconImage;
    bool m_bTrayIconBlank = false;
    bool m_bCancelFlicker = false;
    bool m_bTrayReady = false;
    QTimer* flashTimer;
    NoticeSound sound;

    static constexpr int kMaxHeldMessages = 110;
    static constexpr int kMaxEventsPerPeer = 10;
    static const int kFlashIntervalMs = 500;

public slots:
    // One step of the flashing: picture, blank, picture ...
    void sl_trayScintillate();

private:
    int findEvent(int type, const QString& id) const;
    // The events of a group member (types 6, 9, 10, 11) waiting or showing.
    int eventsOfMember(const QString& memberId) const;
    void openEvent(const MsgBoxEvent& event, bool fromMessageBox, bool wasFirst);
    void openJoinRequests(const MsgBoxEvent& event);
    bool resolveMember(const QString& id, CGroupDetail& group, CGroupMemberDetail& member) const;
    // Keeps a message back for a closed window; false when it only replaced its own earlier copy.
    bool holdMessage(const QString& peer, const CMessage& message);
    CFriendSummary senderSummary(const QString& peer) const;
    QString contactFacePath(const QString& id) const;
    GroupListView* groupListFor(const CGroupSummary& group) const;
    QString groupIcon(const CGroupSummary& group) const;
    // Removes the group's type-1 events and held messages; true when an event of stopType of the
    // group is pending.
    bool removeGroupWaiting(const QString& groupId, int stopType = -1);
    void announce();
    void setTray(const TrayPicture& picture);
    void startFlickerUnlessActive();

    PendingEventViews m_views;
    // "type:id" of the events whose window shows now (a modal question is answered later).
    QSet<QString> m_showing;
    // Events waiting for OpenAtOnce while an earlier one shows.
    QList<MsgBoxEvent> m_openQueue;
    bool m_openingAtOnce = false;
};
