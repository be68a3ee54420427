// The friend manager: the one object that holds the logged-in account's friends with their contact
// sections, the built-in secretary contact, the people waiting on either side of a friend request,
// the add requests in flight, the phone address book, the per-friend hermit timers and the black
// list. It loads all of it from the user database at login, keeps it in step with the address-book
// server and the presence service through the application event bus, stores a changed friend list
// back into the database before it reloads itself from there, and tells the windows through its
// signals. One instance per process (GetInstance), never deleted; everything runs on the GUI thread.
//
// The members are implemented in several files: the core and lookups (CFriendMgr.cpp), the friend
// list storage (FriendMgrStorage.cpp), the outgoing requests (FriendMgrRequests.cpp), the event
// handler with the address-book results (FriendMgrEvents.cpp), the presence notices, black-list
// answers and status lookups (FriendMgrPresence.cpp).
#pragma once

#include "client/api/PresenceApi.h"
#include "client/core/RequestContext.h"
#include "client/core/rcs/RMutex.h"
#include "client/logic/Friend/BlackList.h"
#include "client/logic/Friend/FriendRecords.h"
#include "client/services/CAB/CABResults.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>

class AddFriendReq;
class FriendHermitTimer;
class KovHermitEvent;

// Profile-request purposes carried in a RequestContext's type.
enum FriendRequestContextType : qint32 {
    kFriendContextRefresh = 0,     // profiles after a changed friend list
    kFriendContextAddTarget = 23,  // the target of an add request; value: a registry id
    kFriendContextConfirmed = 24,  // a confirmed relation; value: a registry id
};

class CFriendMgr : public QObject
{
    Q_OBJECT

public:
    static CFriendMgr* GetInstance();
    ~CFriendMgr() override;

    // Clears the previous login's state and loads the account's state from the database.
    void Init(const QString& sysID);
    // Reloads sections, versions, friends and both waiting maps; always 0.
    int LoadFromDB(const QString& sysID);

    bool isFriend(const QString& userID) const;
    bool IsFriendListReady() const { return m_bFriendListReady; }
    QList<QString> GetFriendList() const;
    // Sections with their friends, the secretary contact and the waiting pseudo section.
    QMap<QString, FriendSectionInfo> GetFriendSectionList();
    // Sections with their friends only (no secretary, nobody on the black list).
    QMap<QString, FriendSectionInfo> GetPureFriendSectionList();

    // The built-in secretary contact's profile and summary.
    void GetMirelSecretaryInfo(ContactBaseRow& base, ContactInfoRow& detail) const;
    CFriendSummary GetMirelSecretarySummary() const;
    // The secretary contact's account id (a setting).
    static QString SecretaryAccount();

    // A copy of the friend's summary, or a default summary for someone who is not a friend.
    CFriendSummary GetFriendSummaryInfo(const QString& userID);
    bool GetStrangerSummaryInfo(const QString& userID, CFriendSummary& out) const;
    bool GetStrangersSummary(QMap<QString, CFriendSummary>& out) const;
    // Stores a non-friend's contact row (kind 2) from the address book's profile: the names, the
    // signature and the picture's file name, so that windows name and picture the sender.
    void SaveStrangerProfile(const Msg_CAB2APP_GetFriendDetails& profile) const;
    bool GetFriendBaseInfo(const QString& userID, CFriendBaseInfo& out) const;
    bool GetFriendDetailInfo(const QString& userID, CFriendDetailInfo& out) const;
    // 0 when a friend with that system id was found and copied, -1 otherwise.
    int GetFriendSummaryBySysID(const QString& sysID, CFriendSummary& out) const;

    // Deletes a friend locally (row, messages, section membership); 1 when not a friend.
    int RemoveFriend(const QString& userID);
    // Merges a summary into the stored friend or inserts it; 1 for an empty user id.
    int UpdateFriend(const CFriendSummary& summary);

    BlackList* GetBlackList() const { return m_pBlackList; }
    void SetAddrBookRequested(bool requested) { m_bAddrBookRequested = requested; }
    // Copies the three address-book lists when one is not empty; returns whether the address book
    // was requested.
    bool GetPureAddrBookSectionList(QList<AddrBookFriend>& friends, QList<AddrBookFriend>& users,
                                    QList<AddrBookFriend>& others) const;

    // Requests; 0 handed over, 1 refused. The outcomes arrive as events and leave as signals.
    int ReqToRefreshFriendsList();
    int ReqToGetFriendsList();
    int ReqToAddFriend(const QString& userID, const QString& text = QString());
    void SendAddFriendRequest(const QString& userID, const QString& text);
    void SendPsAddFriendRequest(const QString& userID, const QString& text);
    int ReqToDeleteFriend(const QString& userID);
    int ReqToAddOrRestoreFriend(const QString& userID);
    int MoveToBlackList(const QString& userID);
    int RemoveFromBlackList(const QString& userID, bool flag);
    int ReqToGetBlackList();
    int ReqToAddFriendConfirm(const QString& userID, bool agree);
    int ReqToGetFriendInfo(const QString& userID, const RequestContext& context);
    int ReqToGetUserInfoByUserID(const QList<QString>& userIDs, const RequestContext& context);
    int ReqToSearchUsers(const QMap<QString, QString>& filters, int searchKind, int startIndex);
    int ReqToGetAddrBookInfo();
    int ReqToGetAddrBookUserID();
    int ReqToGetMaybeFriend();
    int ReqToEditFriendMemoInfo(const QString& userID, const CFriendMemoInfo& memo);
    void ChooseHandleByFriendPrivacy(const AddingFriendInfo& info, int privacy);

    // Friend list storage.
    int UpdateDB(const Msg_CAB2APP_GetContactLists& answer);
    void SaveFriendDetailToFriendDB(const Msg_CAB2APP_GetFriendDetails& profile);
    // The stored part of the above: the friend's rows and summary, without the announcement.
    // False for one who is no friend; `changed` is then untouched.
    bool StoreFriendDetail(const Msg_CAB2APP_GetFriendDetails& profile, CFriendSummary& changed);
    void CheckFaceUrlIfChanged(const QList<AddingFriendInfo>& profiles);

    // Address-book results; 0 applied, 1 refused.
    int Process_MsgCAB2APP_GetFriendsList(const Msg_CAB2APP_GetContactLists& answer);
    int Process_MsgCAB2APP_GetFriendDetails(const Msg_CAB2APP_GetFriendDetails& profile);
    int Process_MsgCAB2APP_GetFriendInfoByUserID(const struFriendDetiailInfoSet& answer);
    void Process_MsgCAB2APP_GetAddrBook(const Msg_CAB2APP_GetAddrBook& answer);
    void Process_MsgCAB2APP_GetAddrBookUserID(const Msg_CAB2APP_GetAddrBookUserID& answer);
    void Process_MsgCAB2APP_SuggestPeople(const Msg_CAB2APP_GetSuggest& answer);
    int Process_MsgCAB2APP_SearchUsers(const Msg_CAB2APP_SearchUsers& answer);
    int Process_MsgCAB2APP_EditFriend(const Msg_CAB2APP_EditFriendInfo& answer);

    // Presence notices and the answers to the user's friend commands.
    void Process_MsgPS2APP_FriendStatus_changed(const PSFriendStatus& notice);
    // Writes the texts and pictures that presence notices brought into the stored friend rows
    // and asks for the pictures that changed; otherwise that happens half a second after the first
    // notice that brought some.
    void FlushStoredTexts();
    // Hands a kept stranger presence to the friend who has just come onto the list.
    void ApplyWaitingPresence();
    void Process_MsgPS2APP_AddFriend_Request(const PSAddFriendRequest& request);
    void Process_MsgPS2APP_AddFriend_Respones(const PSOperateResult& result);
    void Process_MsgPS2APP_AddingConfirm_Request(const PSAuthFriendRequest& request);
    void Process_MsgPS2APP_AddingConfirm_Respones(const PSOperateResult& result);
    void Process_MsgPS2APP_DelFriend_Request(const PSDelFriendRequest& request);
    void Process_MsgPS2APP_DelFriend_Respones(const PSOperateResult& result);
    // Fills a new friend's summary and stores the friend.
    void AddFriend(const Msg_CAB2APP_GetFriendDetails& profile, CFriendSummary& out);
    void AddFriend(const PendingFriendContext& context, CFriendSummary& out);
    // Completes an address-book photo URL with the user's system id, in place.
    static void OnFaceUrl(QString& url, const QString& sysID);

    // Black-list answers of the feed-and-settings worker.
    void Process_MsgSetBlackList(const eLum::RespSetBlackdata& answer);
    void Process_MsgGetBlackList(const eLum::RespGetBlackList& answer);

    // Status lookups and the hermit display.
    void InitSecretarySmsOnlinePs();
    static QString GetFriendMirelEmailByUserID(const QString& userID);
    bool GetFriendOnlineTypeByUserID(const QString& userID, int& type) const;
    bool GetFriendFaceByUserID(const QString& userID, QString& facePath) const;
    bool GetOnlineStatusByUserID(const QString& userID, int& status);
    bool GetDispalyNameByUserID(const QString& userID, QString& name) const;
    void SetFriendShowStatus(const QString& userID, int presence);
    void MarkFriendHermit(const QString& userID);
    void StartFriendHermitTimer(const QString& userID);
    void StopAllHermitTimers();
    void SendConfirmDlgClosed(const QString& userID);
    void ClearStrangerSessions();

signals:
    void signalFriendListChanged();
    void signalFriendSummaryChanged(const QString& userID, const CFriendSummary& summary);
    void signalNewFriendAdded(const CFriendSummary& summary);
    void signalNewFriendAdding(const CFriendSummary& summary);
    void signalToRefreshRecentSessionList(const QString& userID);
    void signalEditFriendRst(const QString& userID, bool ok, const CFriendMemoInfo& memo,
                             const QString& text = QString());
    void signalGetFriendDetailInfoResult(const QString& sysID, const QString& userID);
    void signalGetUserInfoByUserIDResult(const QString& userID, bool ok,
                                         const Msg_CAB2APP_GetFriendDetails& profile);
    void signalSearchUsersByMobile(const QString& mobile);
    void signalSearchUsersResult(const CFriendMap& users, int searchKind);
    void signalGetAddrBook(const AddrBookInfoMap& addrBook);
    void signalGetAddrBooBindedMirel(const ContactUserVec& users);
    void signalEndLoading(bool ok);
    void signalAddrbookInfo(const QList<AddrBookFriend>& friends, const QList<AddrBookFriend>& users,
                            const QList<AddrBookFriend>& others);
    void signalGetSuggestFriend(const SuggestFriendMap& suggestions);
    void signalDeleteFriendRsp(const QString& userID, bool ok, const QString& text);
    void signalAddFriendRsp(const QString& userID, bool ok, const QString& text);
    void signalConfirmRsp(const QString& userID, bool ok, const QString& text);
    void signalDeleteFriend(const PSDelFriendRequest& request);
    void signalAddFriendRst(const PSAddFriendRequest& request);
    void signalAddConfirmRst(const PSAuthFriendRequest& request);
    void signalAddRespones(const AddingFriendInfo& info, E_ADD_RESPONES_TYPE type);
    void signalConfirmRequest(const AddConfirmResult& result);
    void signalSetBlackListResp(const eLum::RespSetBlackdata& answer);
    void signalGetBlackListResp();
    void signalEndAddressLoading();

public slots:
    // The answer of a picture download of the face manager.
    void onFriendHeadPicDownload(const QString& userID, bool ok, const QString& facePath);
    // The outcome of a change of the user's own presence.
    void onUserStatusChanged(bool ok, int myStatus);
    void onAddReqTimeout(const QString& userID);

protected:
    // Takes the address-book results, presence notices, hermit events and black-list answers.
    void customEvent(QEvent* event) override;

private:
    CFriendMgr();
    friend class CFriendMgrTestAccess;
    friend class FriendRequestsAccess;

    // The effect of a hermit event.
    void OnHermitEvent(const KovHermitEvent& event);
    // Owner key of the store calls: the user's own system id.
    static QString OwnSysID();
    // Deletes the add requests in flight and forgets their registry entries.
    void ClearAddRequests();

    // Profiles by user id, handed on by the context they were asked with; the add-friend target
    // and the confirmed relation continue their flows.
    void OnProfilesByUserID(const struFriendDetiailInfoSet& answer);
    void OnAddFriendTargetProfile(const struFriendDetiailInfoSet& answer);
    void OnConfirmedRelationProfile(const struFriendDetiailInfoSet& answer);
    // Publishes the own presence once the friend list and the group list are in, after the login.
    void PublishPresenceWhenReady();
    // Black-list changes: through the installed sender, or, while there is none, on this machine
    // alone: the local list changes, a success answer is handled at once, and the list is kept in
    // the user's configuration so that it is there again at the next login.
    void ChangeBlackList(const QString& userID, int operation, bool flag);
    void AnswerBlackListLocally();
    void KeepBlackList() const;
    // Tells the windows of a failed remark edit, for each item whose friend is known.
    void ReportMemoEditFailed(const Msg_CAB2APP_EditFriendInfo& answer, const QString& text);

    // Profile requests carry a registry id in place of a pointer (a pointer does not fit the
    // context's 32-bit value); the answer looks the object up and tolerates a late or repeated one.
    qint32 RegisterAddContext(AddFriendReq* request);
    AddFriendReq* TakeAddContext(qint32 id);
    qint32 RegisterPendingContext(const PendingFriendContext& context);
    bool TakePendingContext(qint32 id, PendingFriendContext& out);

    QMap<QString, CFriendSummary> m_mapFriend;
    QString m_strTimeStamp;
    QString m_strVersion;
    QMap<QString, CFriendSummary> m_mapNeedSelfConfirm;
    QMap<QString, CFriendSummary> m_mapNeedOtherConfirm;
    QMap<QString, AddingFriendInfo> m_mapWaitRelation;
    QMap<QString, PSAuthFriendRequest> m_mapConfirmSended;
    // The newest presence of accounts that are not on the list yet: a new friend's presence comes
    // with the acceptance, before the relation and the profile reach the list.
    QMap<QString, PSFriendStatus> m_mapStrangerPresence;
    // What presence notices brought for the stored rows, written together a moment later: a flood
    // of notices costs one write per friend and period, not one per notice.
    struct StoredTexts
    {
        QString owner;             // the user's system id when the notice came
        QString friendSysID;       // the friend's, for the picture's address
        QString nick, sign, logo;  // null: not carried
        QString faceUrlBefore;     // the picture address before the first of these notices
    };
    QMap<QString, StoredTexts> m_pendingTexts;
    QTimer* m_pStoredTextsTimer = nullptr;
    // Keeps what `notice` brought for the stored row of its friend.
    void KeepStoredTexts(const PSFriendStatus& notice, const CFriendSummary& old);
    bool m_bFriendListReady = false;
    QMap<QString, AddFriendReq*> m_mapAddSending;
    QMap<QString, AddFriendReq*> m_mapAddSended;
    AddrBookInfoMap m_mapAddrBook;
    Rcs::RMutex m_mutexHermit;
    QMap<QString, FriendHermitTimer*> m_mapHermitTimer;
    BlackList* m_pBlackList = nullptr;
    QList<QString> m_listAddOrRestore;
    QList<QString> m_listDelToBlackList;
    bool m_bAddrBookRequested = false;
    QList<AddrBookFriend> m_listAddrBookOther;
    QList<AddrBookFriend> m_listAddrBookFriend;
    QList<AddrBookFriend> m_listAddrBookUser;

    QMap<qint32, AddFriendReq*> m_mapAddContexts;
    QMap<qint32, PendingFriendContext> m_mapPendingContexts;
    qint32 m_iNextContextId = 1;
    // How long an active friend stays shown online after his last exchange.
    int m_iHermitPeriodMs = 30000;
};
