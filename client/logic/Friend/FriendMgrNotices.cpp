// The friend manager's presence notices: friends' presence, friend requests of other users, the
// server's answers to the user's add, answer and delete commands, the other side's answers, and the
// two ways a confirmed user becomes a friend record.
#include "client/core/KovTextFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBContactInfo.h"
#include "client/db/DBMessage.h"
#include "client/logic/ContactSection/CContactSectionMgr.h"
#include "client/logic/Friend/AddFriendReq.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Friend/FriendDisplay.h"
#include "client/services/CAB/FaceManager.h"

#include <utility>

namespace {

const char kNoticesFn[] = "CFriendMgr";
#define NOTICE_LOG(level, ...) RCS_LOG((level), kNoticesFn, __VA_ARGS__)

constexpr int kNoticeLogInfo = 2;
constexpr int kNoticeLogDetail = 3;

const char kDefaultSection[] = "0";

// The returned bytes are a temporary, so constData() may be used only within the same log call, as
// the callers do.
QByteArray NoticeText(const QString& text)
{
    return text.toUtf8();
}

// The face columns of a stored row for a face value: a web address (completed) goes to faceURL
// with the downloaded file, if any, as face; a built-in portrait to face; anything else to faceURL.
void FaceColumns(const QString& userID, const QString& sysID, const QString& value, QString& face,
                 QString& faceURL)
{
    if (IsWebFace(value)) {
        QString url = value;
        CFriendMgr::OnFaceUrl(url, sysID);
        faceURL = url;
        QString found;
        // Only the file name is kept: "pics/bob.jpg" gives "bob.jpg". When there is no file, face
        // keeps the value the caller passed in.
        if (FindContactFace(userID, found))
            face = found.mid(found.lastIndexOf(QLatin1Char('/')) + 1);
    } else if (IsPortraitFace(value)) {
        face = value + QStringLiteral(".png");
        faceURL = QStringLiteral("");
    } else {
        faceURL = value;
    }
}

// The callers pass type 1 for a confirmation that was waited for, 2 for a refusal, and 3 for an
// acceptance by somebody who is in the friend map already.
AddConfirmResult ConfirmResult(const CFriendSummary& s, int type, const QString& occasion)
{
    AddConfirmResult r;
    r.m_strUserID = s.m_strUserID;
    r.m_strNickName = s.m_strNickName;
    r.m_strFacePath = s.m_strFacePath;
    r.m_iType = type;
    r.m_strOccasion = occasion;
    return r;
}

// Made here, not received: it lets signalDeleteFriend report somebody held in
// m_mapNeedOtherConfirm, and removes no friend record by itself.
PSDelFriendRequest DeleteNotice(const QString& userID)
{
    PSDelFriendRequest r;
    r.m_strFrom = userID;
    return r;
}

// The person a friend request went to, as the waiting requests and their answers show them.
CFriendSummary RequestedSummary(const AddingFriendInfo& info)
{
    CFriendSummary s;
    s.m_strSysID = info.ID;
    s.m_strUserID = info.A;
    s.m_strNickName = info.DN;
    s.m_strSignature = info.N;
    FaceColumns(info.A, info.ID, info.PU, s.m_strFace, s.m_strFaceURL);
    // The face fields must be filled first, because the path is worked out from them.
    s.GetFacePath();
    return s;
}

}  // namespace

// Hands on the presence of people who have become friends since their notice came. The notices are
// collected first and applied afterwards, because the handler removes entries from
// m_mapStrangerPresence itself, which would upset the loop running over it.
void CFriendMgr::ApplyWaitingPresence()
{
    QList<PSFriendStatus> arrived;
    for (auto kept = m_mapStrangerPresence.begin(); kept != m_mapStrangerPresence.end();) {
        if (m_mapFriend.contains(kept.key())) {
            arrived.append(kept.value());
            kept = m_mapStrangerPresence.erase(kept);
        } else {
            ++kept;
        }
    }
    for (const PSFriendStatus& notice : qAsConst(arrived))
        Process_MsgPS2APP_FriendStatus_changed(notice);
}

// Puts what the notice says into a fresh summary and lets UpdateFriend merge it into the stored
// friend. The order of the presence steps matters, as later ones override earlier ones.
void CFriendMgr::Process_MsgPS2APP_FriendStatus_changed(const PSFriendStatus& notice)
{
    auto stored = m_mapFriend.find(notice.m_strFrom);
    if (stored == m_mapFriend.end()) {
        // Kept for a friend who is about to come onto the list (a bounded number of accounts).
        constexpr int kKeptStrangers = 256;
        if (!notice.m_strFrom.isEmpty()) {
            // With 256 accounts held, a new sender pushes out the entry at begin(), which is not
            // necessarily the oldest. A sender who is already held only replaces his own notice.
            if (m_mapStrangerPresence.size() >= kKeptStrangers &&
                !m_mapStrangerPresence.contains(notice.m_strFrom))
                m_mapStrangerPresence.erase(m_mapStrangerPresence.begin());
            m_mapStrangerPresence.insert(notice.m_strFrom, notice);
        }
        return;
    }
    // This notice is newer than one kept from before the user became a friend, so the kept one
    // must not be applied later.
    m_mapStrangerPresence.remove(notice.m_strFrom);
    // A copy of the record as it was, because the decisions below need the state before
    // UpdateFriend changes it.
    const CFriendSummary old = stored.value();
    CFriendSummary s;
    s.m_strUserID = notice.m_strFrom;
    s.SetPresence(notice.m_iShow);
    if (m_pBlackList && m_pBlackList->IsInBlackList(notice.m_strFrom))
        s.m_bBlocked = true;
    // Set after SetPresence, so that the hermit's status replaces the one taken from the notice.
    if (old.m_bHermit)
        s.m_iStatus = 7;
    s.m_strStatusText = notice.m_strStatus;
    s.m_strNickName = notice.m_strNick;
    s.m_strSignature = notice.m_strSign;
    s.m_strDeviceType = notice.m_strDeviceType;
    s.m_strAudio = notice.m_strDeviceAudio;
    s.m_strVideo = notice.m_strDeviceVideo;
    QString logo = notice.m_strLogo;
    if (!logo.isEmpty()) {
        // The address is completed with the system ID from the stored friend, as this code takes
        // only the user ID from the notice.
        OnFaceUrl(logo, old.m_strSysID);
        if (IsWebFace(logo)) {
            s.m_strFaceURL = logo;
        } else if (IsPortraitFace(logo)) {
            s.m_strFace = logo + QStringLiteral(".png");
            s.m_strFaceURL = QStringLiteral("");
            s.m_strFacePath = FriendPortraitFolder() + s.m_strFace;
        }
    }
    // The stored row follows the texts and the picture the notice brought, a moment later.
    if (!notice.m_strNick.isNull() || !notice.m_strSign.isNull() || !notice.m_strLogo.isNull())
        KeepStoredTexts(notice, old);
    // A friend with home location 1 who is not visibly online is given presence 10 and loses the
    // device type. A show value of 0 is left out of this rule.
    if (notice.m_iShow != 0 && !IsVisibleOnlineStatus(notice.m_iShow) && old.m_iHomeLocation == 1) {
        s.SetPresence(10);
        s.m_strDeviceType = QStringLiteral("");
    }
    // A friend who was at status 10 and now comes online takes the notice's value; standing last,
    // this has the final word over the steps above.
    if (IsVisibleOnlineStatus(notice.m_iShow) && old.m_iStatus == 10)
        s.SetPresence(notice.m_iShow);
    UpdateFriend(s);
    if (s.m_bBlocked) {
        // A blocked friend is shown offline, but his own presence is kept under the flag, so that
        // taking him off the black list shows it again.
        CFriendSummary& kept = m_mapFriend[notice.m_strFrom];
        kept.m_bBlocked = true;
        // Only values from 1 to 10 are kept under the flag. With 0 or 11 the presence from before
        // stays.
        if (s.m_iPresenceShow >= 1 && s.m_iPresenceShow <= 10) {
            kept.m_iPresenceShow = s.m_iPresenceShow;
            kept.m_iStatus = s.m_iStatus;
        }
    }
    // The record is read from the map again, so the receivers get the merged friend and not the
    // partial summary.
    emit signalFriendSummaryChanged(notice.m_strFrom, m_mapFriend.value(notice.m_strFrom));
}

// Gathers the changes of each friend so that a burst of notices leads to one write. If one notice
// brings a nickname and the next a signature, the row is read and saved once with both.
void CFriendMgr::KeepStoredTexts(const PSFriendStatus& notice, const CFriendSummary& old)
{
    auto kept = m_pendingTexts.find(notice.m_strFrom);
    if (kept == m_pendingTexts.end()) {
        StoredTexts fresh;
        // The account and the old picture address are noted with the first change only. The later
        // write then goes to the account the notice belonged to, and the picture is compared with
        // the one from before the burst.
        fresh.owner = OwnSysID();
        fresh.faceUrlBefore = old.m_strFaceURL;
        kept = m_pendingTexts.insert(notice.m_strFrom, fresh);
    }
    kept->friendSysID = old.m_strSysID;
    // A null field means the notice did not bring it, so a value gathered earlier is kept.
    if (!notice.m_strNick.isNull())
        kept->nick = notice.m_strNick;
    if (!notice.m_strSign.isNull())
        kept->sign = notice.m_strSign;
    if (!notice.m_strLogo.isNull())
        kept->logo = notice.m_strLogo;
    if (!m_pStoredTextsTimer) {
        constexpr int kStoredTextsDelayMs = 500;
        // Created at first use; as a child of the manager it is deleted with it.
        m_pStoredTextsTimer = new QTimer(this);
        m_pStoredTextsTimer->setSingleShot(true);
        m_pStoredTextsTimer->setInterval(kStoredTextsDelayMs);
        connect(m_pStoredTextsTimer, &QTimer::timeout, this, &CFriendMgr::FlushStoredTexts);
    }
    // A running timer is not restarted, so steady notices cannot put the write off for good.
    // Notices at 0, 300 and 450 ms are all written at about 500 ms.
    if (!m_pStoredTextsTimer->isActive())
        m_pStoredTextsTimer->start();
}

// Writes the gathered texts and then asks for changed pictures. Stopping the timer matters when
// this is called before the delay is over: no second run follows for the same changes.
void CFriendMgr::FlushStoredTexts()
{
    if (m_pStoredTextsTimer)
        m_pStoredTextsTimer->stop();
    // The member is emptied before the work starts, so a change that comes in while writing begins
    // a new collection and is not lost.
    const QMap<QString, StoredTexts> pending = std::exchange(m_pendingTexts, {});
    for (auto it = pending.constBegin(); it != pending.constEnd(); ++it) {
        const StoredTexts& texts = it.value();
        ContactBaseRow row;
        DBContactInfo::DB_SNS_GetSingleFriendBaseInfoByUserID(texts.owner, it.key(), row);
        // An empty system ID means no stored row was found; saving then would create a row with
        // hardly any data.
        if (!row.sysID.isEmpty()) {
            if (!texts.nick.isNull())
                row.nickName = texts.nick;
            if (!texts.sign.isNull())
                row.signature = texts.sign;
            if (!texts.logo.isNull())
                FaceColumns(it.key(), texts.friendSysID, texts.logo, row.face, row.faceURL);
            DBContactInfo::DB_SNS_SaveSingleFriendInfo(texts.owner, row);
        }
        QString logo = texts.logo;
        // The row above goes to the account that was noted, but a picture is fetched only while
        // that account is still the current one.
        if (logo.isEmpty() || texts.owner != OwnSysID())
            continue;
        OnFaceUrl(logo, texts.friendSysID);
        // An address equal to the one before the burst needs no new download.
        if (IsWebFace(logo) && logo != texts.faceUrlBefore)
            CFaceManager::GetInstance()->RequestFace(it.key(), logo, CFaceManager::kPersonAvatar);
    }
}

// Shows another user's request. The copy's logo is replaced by a local path for display, while the
// download uses the address the request brought.
void CFriendMgr::Process_MsgPS2APP_AddFriend_Request(const PSAddFriendRequest& request)
{
    if (request.m_strFrom.isEmpty())
        return;
    PSAddFriendRequest shown = request;
    const QString logo = request.m_strLogo;
    if (IsPortraitFace(logo)) {
        shown.m_strLogo = FriendPortraitFolder() + logo + QStringLiteral(".png");
    } else if (IsWebFace(logo)) {
        QString found;
        // A file from an earlier download is shown for the time being; the request in the next
        // step is made either way.
        shown.m_strLogo = FindContactFace(request.m_strFrom, found) ? found : DefaultFriendFacePath();
        CFaceManager::GetInstance()->RequestFace(request.m_strFrom, logo, CFaceManager::kPersonAvatar);
    } else {
        shown.m_strLogo = DefaultFriendFacePath();
    }
    emit signalAddFriendRst(shown);
    CFriendSummary s;
    s.m_strUserID = request.m_strFrom;
    s.m_strNickName = request.m_strNick;
    // Process_MsgPS2APP_AddingConfirm_Respones builds the friend only for somebody entered here.
    m_mapNeedSelfConfirm.insert(request.m_strFrom, s);
}

// Handles the server's answer to an add command. An error is reported by its reason; a success
// leaves the person waiting either in m_mapNeedOtherConfirm for a confirmation or in
// m_mapWaitRelation for the relation itself. Answers for a present friend or without a sent
// request are ignored.
void CFriendMgr::Process_MsgPS2APP_AddFriend_Respones(const PSOperateResult& result)
{
    const QString from = result.m_strFrom;
    if (m_mapFriend.contains(from))
        return;
    auto sent = m_mapAddSended.find(from);
    if (sent == m_mapAddSended.end())
        return;
    AddFriendReq* request = sent.value();
    // The profile data is copied out now, because the request is deleted a few lines below in all
    // cases but one.
    AddingFriendInfo info;
    if (request)
        FillAddingFriendInfo(request->GetFriendDetails(), info);
    // Without a profile the request has no account name, and the sender of the answer stands in
    // for it.
    if (info.A.isEmpty())
        info.A = from;
    const bool verification = result.m_strErrorReason == QLatin1String("validation-needed");
    // A request that needs validation stays in the map, since its details are changed below for
    // another try. Any other one is finished: it is deleted, and the pointer is cleared so that it
    // is not used again.
    if (!verification) {
        delete request;
        m_mapAddSended.erase(sent);
        request = nullptr;
    }
    if (result.m_iErrorCode != 0) {
        AddFriendRequestInfo failed(info);
        failed.m_strFacePath = GetFriendFacePath(info.A, info.PU);
        const QString reason = result.m_strErrorReason;
        E_ADD_RESPONES_TYPE type = ADD_RESPONES_FAILED;
        if (verification) {
            if (request) {
                Msg_CAB2APP_GetFriendDetails details = request->GetFriendDetails();
                // The values 1 and 1 give privacy code 2, the code that further down means the
                // other side has to confirm.
                details.FriendPrivacy = 1;
                details.AutoConfirmFriend = 1;
                request->SetFriendDetails(details);
            }
            // Besides validation, three reasons share the "not allowed" type and one stands for
            // the quota; any other reason stays a plain failure.
            type = ADD_RESPONES_NEED_VERIFY;
        } else if (reason == QLatin1String("not-allowed") || reason == QLatin1String("mobile-needed") ||
                   reason == QLatin1String("contacts-only")) {
            type = ADD_RESPONES_NOT_ALLOWED;
        } else if (reason == QLatin1String("quota-exceeded")) {
            type = ADD_RESPONES_QUOTA_EXCEEDED;
        }
        emit signalAddRespones(failed, type);
        return;
    }
    const int privacy = GetFriendPrivacyCode(info.FP, info.ACF);
    // Saved because the acceptance brings no profile: Process_MsgPS2APP_AddingConfirm_Request
    // reads this row to build the friend.
    OtherContactInfoRow row;
    row.friendSysID = info.ID;
    row.friendUserID = info.A;
    row.nickName = info.DN;
    row.signature = info.N;
    row.onlineFlag = info.S;
    row.homeLocation = info.HL.toInt(nullptr, 10);
    row.addfriendPrivacy = privacy;
    row.friendShip = 1;
    FaceColumns(info.A, info.ID, info.PU, row.face, row.faceURL);
    DBContactInfo::DB_SNS_SaveSingleOtherContactInfo(OwnSysID(), row);
    // Values 2 and 2 give code 3, so the person goes to m_mapWaitRelation and nothing is shown
    // yet. Values 1 and 1 give 2 and go on to the waiting confirmation below, as does anybody
    // already waiting there.
    if (privacy != 2 && !m_mapNeedOtherConfirm.contains(from)) {
        // No confirmation needed: the relation is built when the other side's answer comes.
        m_mapWaitRelation.insert(from, info);
        return;
    }
    // A repeated request to the same person keeps its first entry and is not announced as new
    // again.
    if (!m_mapNeedOtherConfirm.contains(from)) {
        const CFriendSummary s = RequestedSummary(info);
        emit signalNewFriendAdding(s);
        m_mapNeedOtherConfirm.insert(from, s);
    }
    AddFriendRequestInfo sentInfo(info);
    sentInfo.m_strFacePath = m_mapNeedOtherConfirm.value(from).m_strFacePath;
    // removeAll both clears the mark and tells whether it was set, so only somebody marked for it
    // is taken off the black list, and only once.
    if (m_listAddOrRestore.removeAll(from) > 0)
        RemoveFromBlackList(from, false);
    emit signalAddRespones(sentInfo, ADD_RESPONES_WAIT_CONFIRM);
}

// Handles the other side's answer. Present friends come first, then refusals, then acceptances,
// which are told apart by the map the person waits in. The acceptance that matches no map is not
// believed on its own.
void CFriendMgr::Process_MsgPS2APP_AddingConfirm_Request(const PSAuthFriendRequest& request)
{
    const QString from = request.m_strFrom;
    auto known = m_mapFriend.find(from);
    // The relation exists already, so only an acceptance is reported and a refusal changes
    // nothing.
    if (known != m_mapFriend.end() && !known.value().m_strUserID.isEmpty()) {
        if (request.m_agree == 1) {
            DBMessage::DB_MSG_SetMsgSessionType(from, 1);
            emit signalConfirmRequest(ConfirmResult(known.value(), 3, request.m_strOccasion));
        }
        return;
    }
    if (request.m_agree == 0) {
        auto waiting = m_mapNeedOtherConfirm.find(from);
        if (waiting != m_mapNeedOtherConfirm.end()) {
            emit signalDeleteFriend(DeleteNotice(from));
            // Copied before the erase, which makes the iterator invalid.
            const CFriendSummary s = waiting.value();
            m_mapNeedOtherConfirm.erase(waiting);
            emit signalConfirmRequest(ConfirmResult(s, 2, QString()));
        } else if (m_mapWaitRelation.contains(from)) {
            // A request that needed no confirmation was refused all the same: the requester is
            // told so, as for one that waited for a confirmation.
            const CFriendSummary s = RequestedSummary(m_mapWaitRelation.take(from));
            emit signalConfirmRequest(ConfirmResult(s, 2, QString()));
        }
        m_mapNeedSelfConfirm.remove(from);
        return;
    }
    if (request.m_agree != 1) {
        NOTICE_LOG(kNoticeLogInfo, "friend answer without agree value from %s", NoticeText(from).constData());
        return;
    }
    OtherContactInfoRow row;
    DBContactInfo::DB_SNS_GetSingleOtherContactInfo(OwnSysID(), row, from);
    CFriendSummary s;
    s.m_strSectionID = QString::fromLatin1(kDefaultSection);
    s.SetPresence(8);
    // An empty user ID means no row was saved for this person, so the friend starts with the
    // account name alone.
    if (row.friendUserID.isEmpty()) {
        s.m_strUserID = from;
    } else {
        s.m_strUserID = row.friendUserID;
        s.m_strSysID = row.friendSysID;
        s.m_strNickName = row.nickName;
        s.m_strSignature = row.signature;
        s.m_strFace = row.face;
        s.m_strFaceURL = row.faceURL;
        // Replaces the presence 8 set above when the saved home location is 1.
        if (row.homeLocation == 1)
            s.SetPresence(10);
    }
    s.GetFacePath();
    if (m_mapNeedOtherConfirm.contains(from) || m_mapWaitRelation.contains(from)) {
        // The result of the removal is remembered, as it decides below between the confirmation
        // message and the plain "became friend" answer.
        const bool waitedForConfirmation = m_mapNeedOtherConfirm.remove(from) > 0;
        if (waitedForConfirmation)
            emit signalDeleteFriend(DeleteNotice(from));
        m_mapWaitRelation.remove(from);
        m_mapNeedSelfConfirm.remove(from);
        // The friend is in the map before the signals go out and the profile is requested, so the
        // profile answer is stored as a friend's and not handled as a stranger's.
        m_mapFriend.insert(s.m_strUserID, s);
        CContactSectionMgr::GetInstance()->AddFriendToSection(QString::fromLatin1(kDefaultSection),
                                                              s.m_strUserID, s.m_strSysID);
        emit signalNewFriendAdded(s);
        if (waitedForConfirmation) {
            emit signalConfirmRequest(ConfirmResult(s, 1, request.m_strOccasion));
        } else {
            AddFriendRequestInfo built;
            built.A = s.m_strUserID;
            built.DN = s.m_strNickName;
            built.N = s.m_strSignature;
            built.m_strFacePath = s.m_strFacePath;
            emit signalAddRespones(built, ADD_RESPONES_BECAME_FRIEND);
        }
        ReqToGetFriendInfo(s.m_strUserID, RequestContext());
        return;
    }
    if (m_mapAddSended.contains(from)) {
        // The user asked this person (the add answer has not come yet): the relation stands and
        // the profile completes it.
        s.m_strOccasion = request.m_strOccasion;
        m_mapFriend.insert(s.m_strUserID, s);
        CContactSectionMgr::GetInstance()->AddFriendToSection(QString::fromLatin1(kDefaultSection),
                                                              s.m_strUserID, s.m_strSysID);
        PendingFriendContext pending;
        // With kind 3, OnConfirmedRelationProfile tells the user about the acceptance once the
        // profile is there, so no message is sent from here.
        pending.kind = 3;
        pending.row = row;
        // OnConfirmedRelationProfile compares profile accounts with this field, so it must not
        // stay empty when no row was saved.
        if (pending.row.friendUserID.isEmpty())
            pending.row.friendUserID = from;
        ReqToGetFriendInfo(pending.row.friendUserID,
                           RequestContext{kFriendContextConfirmed, RegisterPendingContext(pending)});
        return;
    }
    // An acceptance nobody here asked for: the server's friend list decides whether the relation
    // exists.
    NOTICE_LOG(kNoticeLogInfo, "unasked friend answer from %s, asking the server",
               NoticeText(from).constData());
    ReqToRefreshFriendsList();
}

// Handles the server's answer to the user's own reply to a friend request. A failure is reported
// and the reply forgotten; a successful refusal needs nothing more; a successful acceptance makes
// the requester a friend.
void CFriendMgr::Process_MsgPS2APP_AddingConfirm_Respones(const PSOperateResult& result)
{
    const QString from = result.m_strFrom;
    auto sent = m_mapConfirmSended.find(from);
    if (sent == m_mapConfirmSended.end()) {
        NOTICE_LOG(kNoticeLogDetail, "confirm answer without a request: %s", NoticeText(from).constData());
        return;
    }
    if (result.m_iErrorCode != 0) {
        m_mapConfirmSended.erase(sent);
        emit signalConfirmRsp(from, false, result.m_strErrorReason);
        return;
    }
    // Both sides had asked each other, so the user's own waiting request is reported as gone too.
    if (m_mapNeedOtherConfirm.contains(from))
        emit signalDeleteFriend(DeleteNotice(from));
    if (!m_mapNeedSelfConfirm.contains(from))
        return;
    if (sent.value().m_agree != 1) {
        m_mapConfirmSended.erase(sent);
        return;
    }
    OtherContactInfoRow row;
    DBContactInfo::DB_SNS_GetSingleOtherContactInfo(OwnSysID(), row, from);
    if (row.friendUserID.isEmpty())
        row.friendUserID = from;
    CFriendSummary s;
    s.m_strUserID = row.friendUserID;
    s.m_strSysID = row.friendSysID;
    // Only the IDs are known so far. The bare record lets presence notices find the friend until
    // OnConfirmedRelationProfile fills in the rest.
    m_mapFriend.insert(s.m_strUserID, s);
    CContactSectionMgr::GetInstance()->AddFriendToSection(QString::fromLatin1(kDefaultSection), s.m_strUserID,
                                                          s.m_strSysID);
    PendingFriendContext pending;
    pending.kind = 5;
    pending.row = row;
    ReqToGetFriendInfo(s.m_strUserID,
                       RequestContext{kFriendContextConfirmed, RegisterPendingContext(pending)});
}

// The other side ended the friendship. The signal goes out before the removal, so receivers called
// directly can still find the friend's record.
void CFriendMgr::Process_MsgPS2APP_DelFriend_Request(const PSDelFriendRequest& request)
{
    if (request.m_strFrom.isEmpty())
        return;
    emit signalDeleteFriend(request);
    RemoveFriend(request.m_strFrom);
}

// Handles the answer to a delete command. Code 0 removes the friend and all that waits for him; -1
// and 486 are reported as a success without removing anything here; other codes are reported as a
// failure.
void CFriendMgr::Process_MsgPS2APP_DelFriend_Respones(const PSOperateResult& result)
{
    const QString from = result.m_strFrom;
    const int code = result.m_iErrorCode;
    if (code == -1 || code == 486) {
        emit signalDeleteFriendRsp(from, true, QStringLiteral("Send request success!"));
    } else if (code != 0) {
        emit signalDeleteFriendRsp(from, false, QStringLiteral("Send request failed!"));
    } else {
        // Has to come before RemoveFriend, because ChangeBlackList takes the system ID from the
        // friend map.
        if (m_listDelToBlackList.contains(from) && m_pBlackList)
            ChangeBlackList(from, 1, false);
        emit signalDeleteFriendRsp(from, true, QStringLiteral("Send request success!"));
        if (m_mapFriend.contains(from))
            RemoveFriend(from);
        // The person may still be waiting to confirm a request; this entry and the row saved for
        // it go as well.
        if (m_mapNeedOtherConfirm.remove(from) > 0) {
            emit signalDeleteFriend(DeleteNotice(from));
            DBContactInfo::DB_SNS_DeleteSingleOtherContactInfo(OwnSysID(), from);
        }
    }
    // Cleared for every code, so a failed delete leaves no mark that would black-list the person
    // at a later one.
    m_listDelToBlackList.removeAll(from);
}

// Builds the friend record from a full profile and saves the profile. It does not put the record
// into m_mapFriend itself; the caller inserts or merges it.
void CFriendMgr::AddFriend(const Msg_CAB2APP_GetFriendDetails& profile, CFriendSummary& out)
{
    out.m_strSectionID = QString::fromLatin1(kDefaultSection);
    out.m_strSysID = profile.UserID;
    out.m_strUserID = profile.Account;
    out.m_strNickName = profile.DisplayName;
    out.m_strSignature = profile.Notes;
    out.m_iHomeLocation = profile.HomeLocation.toInt(nullptr, 10);
    if (out.m_iHomeLocation == 1)
        out.SetPresence(10);
    QString url = profile.PhotoURL;
    OnFaceUrl(url, profile.UserID);
    // The kind is judged by the value as sent, but the completed address is what gets stored. Any
    // other value leaves both face fields unset.
    if (IsWebFace(profile.PhotoURL)) {
        out.m_strFaceURL = url;
    } else if (IsPortraitFace(profile.PhotoURL)) {
        out.m_strFace = profile.PhotoURL + QStringLiteral(".png");
        out.m_strFaceURL = QStringLiteral("");
    }
    // Needs the face fields set above, so it has to follow them.
    out.GetFacePath();
    SaveFriendDetailToFriendDB(profile);
}

// The way without a profile: the row kept when the request was answered supplies both the stored
// friend and the record. If only the user ID was known, the other fields keep their defaults until
// a profile comes.
void CFriendMgr::AddFriend(const PendingFriendContext& context, CFriendSummary& out)
{
    const OtherContactInfoRow& row = context.row;
    ContactBaseRow base;
    base.sysID = row.friendSysID;
    base.userID = row.friendUserID;
    base.userName = row.userName;
    base.middleName = row.middleName;
    base.lastName = row.lastName;
    base.face = row.face;
    base.faceURL = row.faceURL;
    base.nickName = row.nickName;
    base.signature = row.signature;
    base.homeLocation = row.homeLocation;
    DBContactInfo::DB_SNS_SaveSingleFriendInfo(OwnSysID(), base);
    out.m_strSectionID = QString::fromLatin1(kDefaultSection);
    out.m_strSysID = row.friendSysID;
    out.m_strUserID = row.friendUserID;
    out.m_strNickName = row.nickName;
    out.m_strSignature = row.signature;
    out.m_iHomeLocation = row.homeLocation;
    if (row.homeLocation == 1)
        out.SetPresence(10);
    // FaceColumns has already split the picture value for this row, so the two columns are copied
    // as they are.
    out.m_strFace = row.face;
    out.m_strFaceURL = row.faceURL;
    out.GetFacePath();
}
