// The friend manager's application events: the address-book results (friend list, profiles,
// search, address book, suggestions, remark edits), the presence notifications and the hermit and
// black-list events, each decoded here and handed to its handler.
#include "client/logic/Friend/CFriendMgr.h"

#include "client/core/ClientConfig.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/MsgHeader.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBAddrBook.h"
#include "client/db/DBContactInfo.h"
#include "client/db/DbUserBatch.h"
#include "client/logic/Friend/AddFriendReq.h"
#include "client/logic/Friend/FriendDisplay.h"
#include "client/logic/Friend/FriendHermitTimer.h"
#include "client/logic/Friend/FriendResultText.h"
#include "client/logic/Friend/FriendServices.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginManager.h"
#include "client/services/CAB/CABMessageIds.h"
#include "client/services/CAB/FaceManager.h"
#include "xml/CXML.h"

#include <QtCore/QPair>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QVector>

namespace {

const char kEventsFn[] = "CFriendMgr";
#define EVENT_LOG(level, ...) RCS_LOG((level), kEventsFn, __VA_ARGS__)

constexpr int kEventLogErr = 0;
constexpr int kEventLogInfo = 2;

const char kNetworkErrorText[] = "网络异常，请稍后重试！";

// Context types of the same profile answers that other receivers asked for.
constexpr qint32 kOtherReceiverA = 21;
constexpr qint32 kOtherReceiverB = 22;

// Text that is empty or not a number gives 0, which the handlers take as success. An answer
// without a result code therefore passes as good unless customEvent has written "-1" into it.
int DecimalCode(const QString& text)
{
    return text.toInt(nullptr, 10);
}

// An empty body skips the decoding and gives a record with its default values, so a handler still
// runs and has to judge the record by its fields.
template <typename T>
T DecodeRecord(const QByteArray& body)
{
    T record;
    if (!body.isEmpty())
        ObjectFromByteStream(body.constData(), body.size(), &record);
    return record;
}

// A user ID from the sender address of a presence notification: the part before "@".
QString FromUserJid(const QString& jid)
{
    // "bob@host" gives "bob". Without an "@" indexOf returns -1 and the whole text is kept.
    const int at = jid.indexOf(QLatin1Char('@'));
    return at < 0 ? jid : jid.left(at);
}

template <typename T>
T ParsePresence(const QByteArray& body)
{
    T record;
    CXML document;
    // An ill-formed document is read as far as it goes; the readers leave out what is missing.
    document.SetDoc(body.constData());
    record.parser(&document);
    // The handlers look the sender up in maps keyed by plain user ID, so the address is cut down
    // here, once for every kind of notice.
    record.m_strFrom = FromUserJid(record.m_strFrom);
    return record;
}

// Accepts 11 digits beginning with 13, 15 or 18, with "+86", "86" or "+" allowed in front.
// "13800000000" and "+8613800000000" match; "17000000000" does not, nor does a number written with
// spaces or dashes.
bool IsChinaMobile(const QString& number)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\+?(86)?)?(13[0-9]|15[0-9]|18[0-9])\\d{8}$"));
    return pattern.match(number).hasMatch();
}

// Starts the picture downloads of a list, each {user ID, address}.
void RequestFaces(const QList<QPair<QString, QString>>& faces)
{
    for (const auto& face : faces)
        CFaceManager::GetInstance()->RequestFace(face.first, face.second, CFaceManager::kPersonAvatar);
}

}  // namespace

// Decodes the event's body by message id and passes the record to its handler. The event's own
// result flag is separate from the result code inside the body, so several cases fold a false flag
// into the record before handing it on.
void CFriendMgr::customEvent(QEvent* event)
{
    // Address-book result events of the person objects (KovCABEvent) and every other event that
    // is not a plain application event are not ours.
    auto* base = dynamic_cast<KovBaseEvent*>(event);
    if (!base)
        return;
    const qint32 id = base->GetMsgId();
    const QByteArray body = base->GetBody();
    const bool ok = base->GetResult();
    switch (id) {
        case kMsgCABGetContactLists: {
            auto record = DecodeRecord<Msg_CAB2APP_GetContactLists>(body);
            // A failed event may bring an empty body, whose empty code would read as 0. With "-1"
            // the handler sees a failure: the list counts as unchanged and the stored friends are
            // kept.
            if (!ok)
                record.resultCode = QStringLiteral("-1");
            Process_MsgCAB2APP_GetFriendsList(record);
            break;
        }
        case kMsgCABGetFriendDetails: {
            auto record = DecodeRecord<Msg_CAB2APP_GetFriendDetails>(body);
            if (!ok)
                record.resultCode = QStringLiteral("-1");
            Process_MsgCAB2APP_GetFriendDetails(record);
            break;
        }
        case kMsgCABGetFriendInfoByUserID: {
            auto record = DecodeRecord<struFriendDetiailInfoSet>(body);
            if (!ok)
                record.resultCode = QStringLiteral("-1");
            OnProfilesByUserID(record);
            break;
        }
        case kMsgCABSearchUsers: {
            auto record = DecodeRecord<Msg_CAB2APP_SearchUsers>(body);
            if (!ok)
                record.Status = QStringLiteral("-1");
            Process_MsgCAB2APP_SearchUsers(record);
            break;
        }
        case kMsgCABRequestAddrBook:
            // A failed answer carries no address book: the one held and stored stays as it is.
            if (!ok) {
                emit signalEndLoading(false);
                break;
            }
            Process_MsgCAB2APP_GetAddrBook(DecodeRecord<Msg_CAB2APP_GetAddrBook>(body));
            break;
        case kMsgCABRequestAddrBookUserID:
            Process_MsgCAB2APP_GetAddrBookUserID(DecodeRecord<Msg_CAB2APP_GetAddrBookUserID>(body));
            break;
        case kMsgCABRequestSuggest:
            Process_MsgCAB2APP_SuggestPeople(DecodeRecord<Msg_CAB2APP_GetSuggest>(body));
            break;
        case kMsgCABEditFriendInfo: {
            const auto record = DecodeRecord<Msg_CAB2APP_EditFriendInfo>(body);
            if (ok) {
                Process_MsgCAB2APP_EditFriend(record);
            } else {
                // A code from the server is turned into its own text; without one the failure is
                // put down to the network.
                const QString text = record.resultCode.isEmpty()
                                         ? QString::fromUtf8(kNetworkErrorText)
                                         : FriendResultText(DecimalCode(record.resultCode));
                ReportMemoEditFailed(record, text);
            }
            break;
        }
        case PS_EVENT_FRIEND_STATUS:
            Process_MsgPS2APP_FriendStatus_changed(ParsePresence<PSFriendStatus>(body));
            break;
        case PS_EVENT_ADD_FRIEND:
            Process_MsgPS2APP_AddFriend_Request(ParsePresence<PSAddFriendRequest>(body));
            break;
        case PS_EVENT_ADD_RESPONSE:
            Process_MsgPS2APP_AddFriend_Respones(ParsePresence<PSOperateResult>(body));
            break;
        case PS_EVENT_AUTH_REQUEST:
            Process_MsgPS2APP_AddingConfirm_Request(ParsePresence<PSAuthFriendRequest>(body));
            break;
        case PS_EVENT_CONFIRM_RESPONSE:
            Process_MsgPS2APP_AddingConfirm_Respones(ParsePresence<PSOperateResult>(body));
            break;
        case PS_EVENT_DEL_FRIEND:
            Process_MsgPS2APP_DelFriend_Request(ParsePresence<PSDelFriendRequest>(body));
            break;
        case PS_EVENT_DEL_RESPONSE:
            Process_MsgPS2APP_DelFriend_Respones(ParsePresence<PSOperateResult>(body));
            break;
        case kMsgSetBlackList:
            // An answer without a body is a failed change: its retCode is empty.
            Process_MsgSetBlackList(DecodeRecord<eLum::RespSetBlackdata>(body));
            break;
        case kMsgGetBlackList:
            Process_MsgGetBlackList(DecodeRecord<eLum::RespGetBlackList>(body));
            break;
        case kMsgFriendHermit:
            if (auto* hermit = dynamic_cast<KovHermitEvent*>(base))
                OnHermitEvent(*hermit);
            break;
        default:
            break;
    }
}

// Returns 1 when the held list stays as it is and 0 when it was stored and reloaded. Both ways
// mark the list as ready and try to publish the user's presence, so an unchanged list does not
// hold the login back.
int CFriendMgr::Process_MsgCAB2APP_GetFriendsList(const Msg_CAB2APP_GetContactLists& answer)
{
    ReqToGetBlackList();
    if (m_pBlackList) {
        for (const AddingFriendInfo& profile : answer.FPs) {
            // This runs before the check for an unchanged list, so people flagged 1 or 3 are
            // entered in the black list whichever way the method ends.
            if (profile.BL == 1 || profile.BL == 3) {
                BlackListItem item;
                item.name = profile.A;
                item.userID = profile.ID;
                m_pBlackList->AddLocal(item);
            }
        }
    }
    // The list counts as unchanged when the answer has neither time stamp nor version, when both
    // equal the held ones, or when the code is not 0. With "5" and "2" held, an answer of "5" and
    // "3" is a new list.
    const bool unchanged = (answer.T.isEmpty() && answer.LV.isEmpty()) ||
                           (answer.T == m_strTimeStamp && answer.LV == m_strVersion) ||
                           DecimalCode(answer.resultCode) != 0;
    if (unchanged) {
        InitSecretarySmsOnlinePs();
        m_bFriendListReady = true;
        PublishPresenceWhenReady();
        return 1;
    }
    // One look for each friend's picture, and one reading of each setting (the secretary's
    // account, the mail domain), serve the checks, the storage, the reload and the windows'
    // rebuild below.
    const FaceLookupScope faces;
    const ConfigReadPass settings;
    if (!answer.FPs.isEmpty())
        CheckFaceUrlIfChanged(answer.FPs);
    if (!answer.Subs.isEmpty()) {
        // The waiting entries wrap their profiles, so these are taken out to go through the same
        // picture check as the friends.
        QList<AddingFriendInfo> waiting;
        for (const PendingFriendInfo& entry : answer.Subs)
            waiting.append(entry.Profile);
        CheckFaceUrlIfChanged(waiting);
    }
    // The answer has to be stored before LoadFromDB, which fills the friend map from the database.
    UpdateDB(answer);
    // The reload keeps the presence of the friends who stay on the list.
    LoadFromDB(CUser::GetInstance()->GetSysID());
    emit signalFriendListChanged();
    InitSecretarySmsOnlinePs();
    m_bFriendListReady = true;
    PublishPresenceWhenReady();

    // The list is now on show; the full profiles are asked for afterwards, for everyone but the
    // secretary. With the refresh context, OnProfilesByUserID only stores and announces them and
    // takes no further step.
    QStringList ids;
    for (auto it = m_mapFriend.constBegin(); it != m_mapFriend.constEnd(); ++it)
        if (it.key() != SecretaryAccount())
            ids.append(it.key());
    if (!ids.isEmpty())
        ReqToGetUserInfoByUserID(ids, RequestContext{kFriendContextRefresh, 0});
    return 0;
}

// May be called as often as wanted: it publishes only once the group list has arrived and the user
// is logged in, and not again while the presence counts as published.
void CFriendMgr::PublishPresenceWhenReady()
{
    CUser* user = CUser::GetInstance();
    if (FriendServices::Get().GroupListArrived() && !user->IsPresencePublished() &&
        LoginManager::GetInstance()->IsLogined())
        user->PublishPresence(user->GetMyStatus());
}

// Sends an answer on by the context its request carried. Types 21 and 22 are left alone. For the
// others the general handling comes first, and its return value is ignored on purpose of the flow
// below: a failed look-up must still reach OnAddFriendTargetProfile or OnConfirmedRelationProfile,
// which would otherwise leave their request waiting.
void CFriendMgr::OnProfilesByUserID(const struFriendDetiailInfoSet& answer)
{
    const qint32 type = answer.Context.type;
    if (type == kOtherReceiverA || type == kOtherReceiverB)
        return;
    Process_MsgCAB2APP_GetFriendInfoByUserID(answer);
    if (type == kFriendContextAddTarget)
        OnAddFriendTargetProfile(answer);
    else if (type == kFriendContextConfirmed)
        OnConfirmedRelationProfile(answer);
}

// Works in two passes: friends are stored first and announced after that, then the remaining
// profiles are announced as those of other users. Returns 1 for a failed or empty answer, else 0.
int CFriendMgr::Process_MsgCAB2APP_GetFriendInfoByUserID(const struFriendDetiailInfoSet& answer)
{
    if (DecimalCode(answer.resultCode) != 0 || answer.ProfileList.isEmpty()) {
        EVENT_LOG(kEventLogErr, "%s", "Request failed!");
        return 1;
    }
    // The friends' rows are committed together, before anything about them is announced, and
    // their pictures are looked for in one listing of the folder: a login brings every friend's
    // profile in a few answers.
    QVector<QPair<const Msg_CAB2APP_GetFriendDetails*, CFriendSummary>> stored;
    // Holds the addresses of elements in answer.ProfileList. They stay valid because the list is
    // const and is not changed during the call.
    QSet<const Msg_CAB2APP_GetFriendDetails*> friends;
    {
        const DbUserBatch batch;
        const FaceLookupScope faces;
        for (const Msg_CAB2APP_GetFriendDetails& profile : answer.ProfileList) {
            CFriendSummary changed;
            // A friend whose details StoreFriendDetail turns down is not put into the set, so the
            // last loop announces that profile like one of a stranger.
            if (m_mapFriend.contains(profile.Account) && StoreFriendDetail(profile, changed)) {
                stored.append({&profile, changed});
                friends.insert(&profile);
            }
        }
    }
    for (const auto& s : stored) {
        emit signalFriendSummaryChanged(s.first->Account, s.second);
        emit signalGetFriendDetailInfoResult(s.first->UserID, s.first->Account);
    }
    for (const Msg_CAB2APP_GetFriendDetails& profile : answer.ProfileList) {
        const QString userID = profile.Account;
        if (friends.contains(&profile))
            continue;
        if (!profile.PhotoURL.isEmpty() && IsWebFace(profile.PhotoURL)) {
            // OnFaceUrl completes the address in place, so it gets a copy and the profile in the
            // signal keeps the value the server sent.
            QString url = profile.PhotoURL;
            OnFaceUrl(url, profile.UserID);
            CFaceManager::GetInstance()->RequestFace(userID, url, CFaceManager::kPersonAvatar);
        }
        emit signalGetUserInfoByUserIDResult(userID, true, profile);
    }
    return 0;
}

// Carries an add request on once the target's profile has been looked up. A profile that fits
// leads to the choice by privacy code; without one the request moves from m_mapAddSending to
// m_mapAddSended and the command is sent.
void CFriendMgr::OnAddFriendTargetProfile(const struFriendDetiailInfoSet& answer)
{
    // The number names the request only once: a second answer, or one for a request that is
    // gone, finds nothing.
    AddFriendReq* request = TakeAddContext(answer.Context.value);
    if (!request) {
        EVENT_LOG(kEventLogInfo, "%s", "add friend answer for a request that is gone");
        return;
    }
    // The answer is here, so the request must not time out any more while it is handled below.
    request->StopTimer();
    const QString target = request->GetUserID();
    if (m_mapAddSending.value(target) != request) {
        // The request timed out (a later one may be on its way): this late answer ends it.
        bool held = false;
        // The request may still be held by m_mapAddSended. It is deleted only when no entry there
        // points to it, as the map would otherwise keep a dangling pointer.
        for (AddFriendReq* kept : m_mapAddSended)
            held = held || kept == request;
        if (!held)
            delete request;
        return;
    }
    for (const Msg_CAB2APP_GetFriendDetails& profile : answer.ProfileList) {
        if (profile.Account != target)
            continue;
        request->SetFriendDetails(profile);
        AddingFriendInfo info;
        FillAddingFriendInfo(profile, info);
        // The privacy code picks the next step: a profile with the values 1 and 1 gives 2, one
        // with 2 and 2 gives 3.
        ChooseHandleByFriendPrivacy(info,
                                    GetFriendPrivacyCode(profile.FriendPrivacy, profile.AutoConfirmFriend));
        return;
    }
    // No profile of the target (a failed look-up, say): the presence service decides.
    m_mapAddSending.remove(target);
    auto old = m_mapAddSended.find(target);
    // The map owns its requests, so an older one for the same target is deleted before its place
    // is taken. The comparison keeps the request in hand from being deleted when it is already the
    // stored one.
    if (old != m_mapAddSended.end()) {
        if (old.value() != request)
            delete old.value();
        m_mapAddSended.erase(old);
    }
    // Stored before the command goes out, because Process_MsgPS2APP_AddFriend_Respones ignores an
    // answer whose sender is not in m_mapAddSended.
    m_mapAddSended.insert(target, request);
    SendPsAddFriendRequest(target, request->GetText());
}

// Completes a relation both sides agreed to. The friend record is built from the looked-up profile
// or, when the answer has none for this user, from the row kept in the context, so a failed
// look-up still gives a friend.
void CFriendMgr::OnConfirmedRelationProfile(const struFriendDetiailInfoSet& answer)
{
    PendingFriendContext context;
    if (!TakePendingContext(answer.Context.value, context)) {
        EVENT_LOG(kEventLogInfo, "%s", "confirmed relation answer without its context");
        return;
    }
    const QString friendUserID = context.row.friendUserID;
    CFriendSummary s;
    const Msg_CAB2APP_GetFriendDetails* match = nullptr;
    for (const Msg_CAB2APP_GetFriendDetails& profile : answer.ProfileList) {
        if (profile.Account == friendUserID) {
            match = &profile;
            break;
        }
    }
    if (match) {
        AddFriend(*match, s);
        emit signalToRefreshRecentSessionList(s.m_strUserID);
        CContactSectionMgr::GetInstance()->AddFriendToSection(QStringLiteral("0"), s.m_strUserID,
                                                              s.m_strSysID);
    } else {
        AddFriend(context, s);
    }
    auto stored = m_mapFriend.find(s.m_strUserID);
    if (stored != m_mapFriend.end()) {
        // The bare record put in at the confirmation may have received a presence notice in the
        // meantime. A visible online state is carried over, so that the update does not put the
        // friend back offline.
        const int shown = stored.value().m_iStatus;
        if (IsVisibleOnlineStatus(shown))
            s.SetPresence(shown);
        UpdateFriend(s);
        // UpdateFriend merges into the stored record, so the merged one is read back for the
        // signals below.
        if (match)
            s = m_mapFriend.value(s.m_strUserID);
    } else {
        m_mapFriend.insert(s.m_strUserID, s);
    }
    // The user is a friend now, so the row that held the data of the pending request is no longer
    // wanted.
    DBContactInfo::DB_SNS_DeleteSingleOtherContactInfo(OwnSysID(), s.m_strUserID);
    emit signalNewFriendAdded(s);
    // Kind 3 comes from Process_MsgPS2APP_AddingConfirm_Request, where the other side accepted,
    // and the user is told so. Kind 5 follows the user's own acceptance and needs no such message.
    if (context.kind == 3) {
        AddConfirmResult result;
        result.m_strUserID = s.m_strUserID;
        result.m_strNickName = s.m_strNickName;
        result.m_strFacePath = s.m_strFacePath;
        result.m_iType = 3;
        result.m_strOccasion = s.m_strOccasion;
        emit signalConfirmRequest(result);
    }
}

// Handles a single profile. For a friend it is saved and the signal names only the two IDs; for
// anybody else nothing is stored and the profile travels in the signal. An empty UserID counts as
// a failure like a bad code.
int CFriendMgr::Process_MsgCAB2APP_GetFriendDetails(const Msg_CAB2APP_GetFriendDetails& profile)
{
    if (DecimalCode(profile.resultCode) != 0 || profile.UserID.isEmpty())
        return 1;
    if (m_mapFriend.contains(profile.Account)) {
        SaveFriendDetailToFriendDB(profile);
        emit signalGetFriendDetailInfoResult(profile.UserID, profile.Account);
    } else {
        emit signalGetUserInfoByUserIDResult(profile.Account, true, profile);
    }
    return 0;
}

// Rebuilds the address book in memory and in the database from a changed answer. At this point no
// contact is matched to an account; Process_MsgCAB2APP_GetAddrBookUserID does that with the next
// answer.
void CFriendMgr::Process_MsgCAB2APP_GetAddrBook(const Msg_CAB2APP_GetAddrBook& answer)
{
    if (DecimalCode(answer.resultCode) != 0 || !CABReqAddrBook::AddrBookChanged()) {
        emit signalEndLoading(false);
        return;
    }
    const bool smsDefault = CUser::GetInstance()->IsMyNumRNSection();
    m_mapAddrBook.clear();
    QList<AddrBookInfoRecord> rows;
    for (const AddrBookContact& contact : answer.ContactWithIDs) {
        // Contacts without an ID or without a mobile number IsChinaMobile accepts go neither into
        // the map nor into the table, so the matching never sees them.
        if (contact.ContactID.isEmpty() || contact.PrimaryMobile.isEmpty() ||
            !IsChinaMobile(contact.PrimaryMobile))
            continue;
        AddrBookFriend entry;
        entry.m_strHeadPath = DefaultFriendFacePath();
        entry.m_contact = contact;
        entry.m_contact.FriendMark = smsDefault;
        m_mapAddrBook.insert(contact.ContactID, entry);
        AddrBookInfoRecord row;
        row.contactID = contact.ContactID;
        row.email = contact.PrimaryEmail;
        row.Mobile = contact.PrimaryMobile;
        // Stands until the user ID answer brings the real value for a contact who has an account.
        row.addfriendPrivacy = -1;
        rows.append(row);
    }
    ReqToGetAddrBookUserID();
    // Emptying the table first removes the rows of contacts who are no longer in the address book.
    DBAddrBook::DB_ClearAddrBookInfoVec();
    DBAddrBook::DB_SaveAddrBookInfoVec(rows);
}

// Sorts the address book into friends, users who are not friends, and contacts without an account.
// With five contacts, of whom the answer names three and two of those are friends, the lists get
// 2, 1 and 2 entries.
void CFriendMgr::Process_MsgCAB2APP_GetAddrBookUserID(const Msg_CAB2APP_GetAddrBookUserID& answer)
{
    if (!CABReqAddrBook::AddrBookChanged()) {
        EVENT_LOG(kEventLogInfo, "%s", "通讯录版本没有变化。");
        return;
    }
    // A working copy that shrinks as contacts are matched. A contact named twice is skipped the
    // second time, and what is left at the end are the contacts without an account.
    AddrBookInfoMap working = m_mapAddrBook;
    const bool smsDefault = CUser::GetInstance()->IsMyNumRNSection();
    m_listAddrBookFriend.clear();
    m_listAddrBookUser.clear();
    for (const ContactUser& user : answer.ContactUsers) {
        if (!working.contains(user.ContactID))
            continue;
        AddrBookFriend entry = m_mapAddrBook.value(user.ContactID);
        entry.m_contact.Account = user.Account;
        entry.m_contact.UserID = user.UserID;
        entry.m_contact.FP = static_cast<qint32>(user.FP);
        if (isFriend(user.Account)) {
            // When the mark is not set for everyone, a friend whose home location is 1 still gets
            // it.
            if (!smsDefault && GetFriendSummaryInfo(user.Account).m_iHomeLocation == 1)
                entry.m_contact.FriendMark = true;
            entry.m_contact.IsFriend = true;
            entry.m_contact.Kind = 3;
            // The name to show is looked up only for a contact whose Reserved field is empty.
            if (entry.m_contact.Reserved.isEmpty())
                GetDispalyNameByUserID(user.Account, entry.m_contact.UserShowName);
            m_listAddrBookFriend.append(entry);
        } else {
            entry.m_contact.IsFriend = false;
            entry.m_contact.Kind = 2;
            m_listAddrBookUser.append(entry);
        }
        working.remove(user.ContactID);
        // The entry was taken out by value, so the matched version has to be written back for the
        // map to agree with the lists.
        m_mapAddrBook.insert(user.ContactID, entry);
        AddrBookInfoRecord row;
        row.contactID = user.ContactID;
        row.email = entry.m_contact.PrimaryEmail;
        row.Mobile = entry.m_contact.PrimaryMobile;
        row.contactSysID = user.UserID;
        row.contactUserID = user.Account;
        row.addfriendPrivacy = static_cast<qint32>(user.FP);
        DBAddrBook::DB_UpdateSingleAddrBookInfo(user.ContactID, QList<AddrBookInfoRecord>{row});
    }
    m_listAddrBookOther = working.values();
    emit signalAddrbookInfo(m_listAddrBookFriend, m_listAddrBookUser, m_listAddrBookOther);
}

// Gives each suggestion a picture that can be shown at once and asks for the missing ones. The map
// is keyed by the position in the answer, so a user suggested twice keeps both entries.
void CFriendMgr::Process_MsgCAB2APP_SuggestPeople(const Msg_CAB2APP_GetSuggest& answer)
{
    SuggestFriendMap map;
    QList<QPair<QString, QString>> faces;
    for (int i = 0; i < answer.ProfileList.size(); ++i) {
        const SuggestEntry& suggestion = answer.ProfileList[i];
        const QString url = suggestion.Friend.PU;
        const QString userID = suggestion.Friend.A;
        SuggestFriendShow shown;
        shown.m_strFacePath = DefaultFriendFacePath();
        shown.m_entry = suggestion;
        if (!url.isEmpty() && IsWebFace(url)) {
            QString found;
            // A picture already downloaded is used without asking again. Otherwise the default
            // picture stays for now and the completed address is queued for download.
            if (FindContactFace(userID, found)) {
                shown.m_strFacePath = found;
            } else {
                QString completed = url;
                OnFaceUrl(completed, suggestion.Friend.ID);
                faces.append(qMakePair(userID, completed));
            }
        } else if (IsPortraitFace(url)) {
            shown.m_strFacePath = FriendPortraitFolder() + url + QStringLiteral(".png");
        }
        map.insert(i, shown);
    }
    RequestFaces(faces);
    emit signalGetSuggestFriend(map);
}

// Announces the users found. An answer without profiles either starts a search by mobile number or
// is announced as an empty result; the return value is 0 in each case.
int CFriendMgr::Process_MsgCAB2APP_SearchUsers(const Msg_CAB2APP_SearchUsers& answer)
{
    if (!answer.ProfileList.isEmpty()) {
        CFriendMap map;
        QMap<QString, QString> faces;  // user ID -> address, the last profile of a user wins
        for (const AddingFriendInfo& profile : answer.ProfileList) {
            CFriendSummary s;
            s.m_strSysID = profile.ID;
            s.m_strUserID = profile.A;
            s.m_strNickName = profile.DN;
            s.m_strSignature = profile.N;
            s.m_strFaceURL = profile.PU;
            QString completed = profile.PU;
            OnFaceUrl(completed, profile.ID);
            s.GetFacePath();
            QString found;
            // A web address is requested even when a file is there, since the picture may have
            // changed. For any other value a request is made only when no downloaded file is
            // found.
            if (IsWebFace(completed) || !FindContactFace(s.m_strUserID, found))
                faces.insert(s.m_strUserID, s.m_strFaceURL);
            // Keyed by user ID, so of two profiles of the same user the later one is shown.
            map.insert(s.m_strUserID, s);
        }
        QList<QPair<QString, QString>> requests;
        for (auto it = faces.constBegin(); it != faces.constEnd(); ++it)
            requests.append(qMakePair(it.key(), it.value()));
        RequestFaces(requests);
        emit signalSearchUsersResult(map, answer.SearchContext);
        return 0;
    }
    for (const SearchFilter& filter : answer.Filters) {
        // A filter on field 15 means the search can go on by mobile number: its value is passed on
        // and no empty result is announced.
        if (filter.Field == 15) {
            emit signalSearchUsersByMobile(filter.Value);
            return 0;
        }
    }
    EVENT_LOG(kEventLogInfo, "%s", "search result is none.");
    emit signalSearchUsersResult(CFriendMap(), answer.SearchContext);
    return 0;
}

// The answer names the friends by system ID while the signal needs the user ID.
// GetFriendSummaryBySysID returns 0 when it knows the person; items it does not know are passed
// over without a signal.
void CFriendMgr::ReportMemoEditFailed(const Msg_CAB2APP_EditFriendInfo& answer, const QString& text)
{
    for (const FriendRemarkInfo& item : answer.Request.Friendmemos) {
        CFriendSummary known;
        if (GetFriendSummaryBySysID(item.UserID, known) == 0)
            emit signalEditFriendRst(known.m_strUserID, false, CFriendMemoInfo(), text);
    }
}

// Writes accepted remark edits into the stored rows and the friend map. Returns 1 after a failure
// or for an answer without items, else 0.
int CFriendMgr::Process_MsgCAB2APP_EditFriend(const Msg_CAB2APP_EditFriendInfo& answer)
{
    if (DecimalCode(answer.resultCode) != 0 || answer.Request.Friendmemos.isEmpty()) {
        ReportMemoEditFailed(answer, FriendResultText(DecimalCode(answer.resultCode)));
        return 1;
    }
    for (const FriendRemarkInfo& item : answer.Request.Friendmemos) {
        // The stored row is read first, so that fields the edit did not touch are saved back
        // unchanged. Null means untouched, while an empty text that is not null clears the remark.
        ContactBaseRow row;
        DBContactInfo::DB_SNS_GetSingleFriendBaseInfo(OwnSysID(), item.UserID, row);
        // A null item field left the remark's value as it was.
        if (!item.DisplayName.isNull())
            row.memoName = item.DisplayName;
        if (!item.PhoneNums.isNull())
            row.memoPhone = item.PhoneNums;
        if (!item.Emails.isNull())
            row.memoEmail = item.Emails;
        DBContactInfo::DB_SNS_SaveSingleFriendInfo(OwnSysID(), row);
        // The item carries the system ID; the row read above supplies the user ID that the map is
        // keyed by. Somebody missing from the map gets the row saved but no signal.
        auto stored = m_mapFriend.find(row.userID);
        if (stored == m_mapFriend.end())
            continue;
        CFriendMemoInfo memo;
        memo.m_strMemoName = row.memoName;
        memo.m_strPhoneNums = row.memoPhone;
        memo.m_strEmails = row.memoEmail;
        // Only the remark name is copied into the record here; the phone numbers and mail
        // addresses go out in the memo of the signal.
        stored.value().m_strMemoName = row.memoName;
        emit signalEditFriendRst(row.userID, true, memo, QStringLiteral(""));
        emit signalFriendSummaryChanged(row.userID, stored.value());
    }
    return 0;
}

// Copies the three lists sorted by the last user ID answer. When all three are empty the caller's
// lists are left untouched, and the return value tells whether the address book has been
// requested, not whether anything was copied.
bool CFriendMgr::GetPureAddrBookSectionList(QList<AddrBookFriend>& friends, QList<AddrBookFriend>& users,
                                            QList<AddrBookFriend>& others) const
{
    if (!m_listAddrBookFriend.isEmpty() || !m_listAddrBookUser.isEmpty() || !m_listAddrBookOther.isEmpty()) {
        friends = m_listAddrBookFriend;
        users = m_listAddrBookUser;
        others = m_listAddrBookOther;
    }
    return m_bAddrBookRequested;
}
