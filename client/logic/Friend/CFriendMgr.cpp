/*
 * Keeps the signed-in account's contacts in memory, keyed by user id, and ties them to the contact
 * database, the stored sections and the black list. Init drops the state of the previous account
 * and then calls LoadFromDB, which fills the friend map and the two maps of unconfirmed contacts.
 * The section lists are built from that map and write each member's section id back into it, which
 * RemoveFriend later relies on. The secretary contact has no database row, so its data comes from
 * fixed values wherever a lookup would otherwise go to the database. Requests in flight are kept
 * under numeric ids until their answer takes them out again.
 */
#include "client/logic/Friend/CFriendMgr.h"

#include "client/core/KovEventMgr.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBContactInfo.h"
#include "client/db/DBMessage.h"
#include "client/db/DBUserConfig.h"
#include "client/logic/ContactSection/CContactSectionMgr.h"
#include "client/logic/Friend/AddFriendReq.h"
#include "client/logic/Friend/FriendDisplay.h"
#include "client/logic/Friend/FriendHermitTimer.h"
#include "client/logic/Friend/FriendSettings.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/FriendLoginHooks.h"
#include "client/services/CAB/FaceManager.h"

#include <QtCore/QDateTime>

namespace {

const char kFriendMgrFn[] = "CFriendMgr";
#define FRIEND_LOG(level, ...) RCS_LOG((level), kFriendMgrFn, __VA_ARGS__)

QByteArray Utf8(const QString& text)
{
    return text.toUtf8();
}

const char kDefaultSectionName[] = "我的好友";

// The presence a reload must not lose: the database keeps none of it.
void CarryPresence(const CFriendSummary& from, CFriendSummary& to)
{
    to.m_iPresenceShow = from.m_iPresenceShow;
    to.m_iStatus = from.m_iStatus;
    to.m_strStatusText = from.m_strStatusText;
    to.m_strDeviceType = from.m_strDeviceType;
    to.m_strAudio = from.m_strAudio;
    to.m_strVideo = from.m_strVideo;
    to.m_bHermit = from.m_bHermit;
    to.m_bBlocked = from.m_bBlocked;
    to.m_strSectionID = from.m_strSectionID;
}

// Builds the entry of a contact whose friendship is not confirmed yet. The stored ISO time is
// rewritten for display, for example 2013-05-06T07:08:09 becomes 2013-05-06 07:08:09; a text that
// does not parse gives an empty string.
CFriendSummary WaitingSummary(const OtherContactInfoRow& row)
{
    CFriendSummary s;
    s.m_strSysID = row.friendSysID;
    s.m_strUserID = row.friendUserID;
    s.m_strNickName = row.nickName;
    s.m_strSignature = row.signature;
    s.m_strFace = row.face;
    s.m_strFaceURL = row.faceURL;
    CFriendMgr::OnFaceUrl(s.m_strFaceURL, s.m_strSysID);
    s.GetFacePath();
    s.m_strRequestTime =
        QDateTime::fromString(row.addFriendTime, Qt::ISODate).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return s;
}

// Removes the country prefix only when the length shows that 11 digits follow: "+86" plus 11
// digits is 14 characters, "86" plus 11 digits is 13. An 11-digit number that happens to begin
// with 86 therefore stays whole, and after the first cut the second test can no longer match.
QString StripChinaPrefix(QString mobile)
{
    if (mobile.startsWith(QLatin1String("+86")) && mobile.size() == 14)
        mobile.remove(0, 3);
    if (mobile.startsWith(QLatin1String("86")) && mobile.size() == 13)
        mobile.remove(0, 2);
    return mobile;
}

// The login and the panel reach the friend manager through its entry points: wherever the friend
// manager is part of the program, the login loads the account's friends and asks for the friend
// list, the panel asks for the address book and the suggestions, and the message manager reads a
// friend's home location and asks for the profile of a sender it does not know.
const bool g_loginEntriesInstalled = [] {
    // This runs during static initialization, so the lambdas call GetInstance when they are
    // invoked and not here. The manager and the objects its constructor connects to are thus not
    // created before the program needs them.
    FriendLoginHooks& hooks = FriendLoginHooks::Get();
    hooks.init = [](const QString& sysId) { CFriendMgr::GetInstance()->Init(sysId); };
    hooks.requestFriendList = [] { CFriendMgr::GetInstance()->ReqToGetFriendsList(); };
    hooks.requestAddressBook = [] { return CFriendMgr::GetInstance()->ReqToGetAddrBookInfo(); };
    hooks.requestSuggestions = [] { return CFriendMgr::GetInstance()->ReqToGetMaybeFriend(); };
    hooks.homeLocation = [](const QString& userId) {
        return CFriendMgr::GetInstance()->GetFriendSummaryInfo(userId).m_iHomeLocation;
    };
    hooks.requestProfile = [](const QString& userId) {
        CFriendMgr::GetInstance()->ReqToGetFriendInfo(userId, RequestContext());
    };
    return true;
}();

}  // namespace

CFriendMgr* CFriendMgr::GetInstance()
{
    // Created on the first call and not deleted at program exit. As a QObject it belongs to the
    // thread that makes that first call.
    static CFriendMgr* instance = new CFriendMgr;
    return instance;
}

CFriendMgr::CFriendMgr()
{
    connect(CFaceManager::GetInstance(), &CFaceManager::SignalFacePath, this,
            &CFriendMgr::onFriendHeadPicDownload);
    connect(CUser::GetInstance(), &CUser::SigSetShowStatus, this, &CFriendMgr::onUserStatusChanged);
    KovEventMgr::GetInstance()->Attach(this);
    m_pBlackList = new BlackList;
    // The manager listens to its own two signals. These connections are made in the constructor,
    // ahead of those of outside receivers, so with direct delivery ApplyWaitingPresence has run
    // before a window handles the same signal.
    connect(this, &CFriendMgr::signalNewFriendAdded, this, &CFriendMgr::ApplyWaitingPresence);
    connect(this, &CFriendMgr::signalFriendListChanged, this, &CFriendMgr::ApplyWaitingPresence);
}

CFriendMgr::~CFriendMgr()
{
    // Leaving the event bus comes first, so that no application event is dispatched to a manager
    // whose maps are already being torn down.
    KovEventMgr::GetInstance()->Detach(this);
    {
        RMutexGuard guard(&m_mutexHermit);
        qDeleteAll(m_mapHermitTimer);
        m_mapHermitTimer.clear();
    }
    ClearAddRequests();
    delete m_pBlackList;
    m_pBlackList = nullptr;
}

QString CFriendMgr::SecretaryAccount()
{
    return GetSecretaryAccountSetting();
}

QString CFriendMgr::OwnSysID()
{
    return CUser::GetInstance()->GetSysID();
}

void CFriendMgr::ClearAddRequests()
{
    // One request can sit in both maps and in the registry; each object is deleted once.
    QSet<AddFriendReq*> requests;
    for (AddFriendReq* r : qAsConst(m_mapAddSending))
        requests.insert(r);
    for (AddFriendReq* r : qAsConst(m_mapAddSended))
        requests.insert(r);
    for (AddFriendReq* r : qAsConst(m_mapAddContexts))
        requests.insert(r);
    requests.remove(nullptr);
    // The maps are emptied before the objects are deleted, so no lookup can return a pointer to a
    // freed request. Pending contexts are held by value and need no delete.
    m_mapAddSending.clear();
    m_mapAddSended.clear();
    m_mapAddContexts.clear();
    m_mapPendingContexts.clear();
    qDeleteAll(requests);
}

void CFriendMgr::Init(const QString& sysID)
{
    // The previous account's rows get what its last notices brought.
    FlushStoredTexts();
    m_bFriendListReady = false;
    // LoadFromDB carries presence and the secretary over from whatever this map still holds.
    // Emptying it here is what keeps one account's data out of the next when both have a friend
    // with the same user id.
    m_mapFriend.clear();
    m_mapWaitRelation.clear();
    m_mapConfirmSended.clear();
    m_mapNeedSelfConfirm.clear();
    m_mapNeedOtherConfirm.clear();
    m_mapStrangerPresence.clear();
    m_strTimeStamp = QString();
    m_strVersion = QString();
    // Nothing of the previous account may show in this one: its add requests, address book,
    // hermit timers and pending black-list moves go too.
    ClearAddRequests();
    m_mapAddrBook.clear();
    m_listAddrBookFriend.clear();
    m_listAddrBookUser.clear();
    m_listAddrBookOther.clear();
    m_bAddrBookRequested = false;
    m_listAddOrRestore.clear();
    m_listDelToBlackList.clear();
    {
        RMutexGuard guard(&m_mutexHermit);
        qDeleteAll(m_mapHermitTimer);
        m_mapHermitTimer.clear();
    }
    if (m_pBlackList)
        m_pBlackList->SetLocalList(QList<BlackListItem>());
    LoadFromDB(sysID);
}

// Reloads friends, unconfirmed contacts and the two contact-list marks; the answer is 0 in every
// case. It may also run in the middle of a session, whereas a change of account goes through Init.
// The sections are loaded first because the pass over their members below needs them.
int CFriendMgr::LoadFromDB(const QString& sysID)
{
    CContactSectionMgr::LoadFromDB();

    ConfigPair value;
    m_strTimeStamp = QString();
    // A mark that is not stored stays an empty string, since it was reset just before the read.
    if (DBUserConfig::DB_Config_GetConfig(QStringLiteral("ContactListTimeStamp"), value))
        m_strTimeStamp = value.second;
    value = ConfigPair();
    m_strVersion = QString();
    if (DBUserConfig::DB_Config_GetConfig(QStringLiteral("ContactListVersion"), value))
        m_strVersion = value.second;

    // A reload in the middle of a session keeps what the presence notices told of friends that
    // stay: the database holds no presence, and the next notice may be far away.
    const QMap<QString, CFriendSummary> previous = m_mapFriend;
    // The copy above shares its data with the map, and clearing the map releases only the map's
    // own reference, so `previous` stays complete.
    m_mapFriend.clear();
    m_mapNeedOtherConfirm.clear();
    m_mapNeedSelfConfirm.clear();

    QList<ContactBaseRow> rows;
    DBContactInfo::DB_SNS_GetFriendsInfo(sysID, rows);
    for (const ContactBaseRow& row : qAsConst(rows)) {
        // Rows without either id are unusable as map entries, and a type other than 0 is not a
        // friend: SaveStrangerProfile, for one, stores its rows with type 2.
        if (row.sysID.isEmpty() || row.userID.isEmpty() || row.friendtype != 0)
            continue;
        CFriendSummary s;
        s.m_strSysID = row.sysID;
        s.m_strUserID = row.userID;
        s.m_strNickName = row.nickName;
        s.m_strMemoName = row.memoName;
        s.m_strSignature = row.signature;
        s.m_strFace = row.face;
        s.m_strFaceURL = row.faceURL;
        OnFaceUrl(s.m_strFaceURL, s.m_strSysID);
        s.m_iHomeLocation = row.homeLocation;
        s.m_strMobile = row.primaryMobile;
        s.m_strEmail = GetFriendMirelEmailByUserID(row.userID);
        auto old = previous.find(row.userID);
        // The carried fields include the section id. It is overwritten below if a stored section
        // lists the friend; otherwise the earlier id remains.
        if (old != previous.end())
            CarryPresence(*old, s);
        s.GetFacePath();
        m_mapFriend.insert(s.m_strUserID, s);
    }
    // Each friend stands in the stored section that lists him from the start: the list's rows,
    // which an automatic re-login does not build again, show a friend without a section as one
    // still waiting for confirmation.
    for (const ContactSectionEntry& section : CContactSectionMgr::GetInstance()->GetSections())
        for (auto m = section.members.constBegin(); m != section.members.constEnd(); ++m) {
            // A section may list users who are not in the friend map; they are passed over, not
            // added. Someone listed in two sections ends up with the one visited last.
            auto f = m_mapFriend.find(m.key());
            if (f != m_mapFriend.end())
                f->m_strSectionID = section.id;
        }
    // The secretary contact is not stored; it stays once a section list has added it.
    const QString secretary = SecretaryAccount();
    auto kept = previous.find(secretary);
    if (kept != previous.end() && !m_mapFriend.contains(secretary))
        m_mapFriend.insert(secretary, *kept);

    QList<OtherContactInfoRow> waiting;
    // Type 1 rows are contacts who still have to confirm the user's request, type 2 rows those
    // whose request the user has to confirm. The list is cleared between the two reads so that
    // rows of the first cannot end up in the second map.
    DBContactInfo::DB_SNS_GetOtherContactInfo(sysID, waiting, 1);
    for (const OtherContactInfoRow& row : qAsConst(waiting))
        m_mapNeedOtherConfirm.insert(row.friendUserID, WaitingSummary(row));
    waiting.clear();
    DBContactInfo::DB_SNS_GetOtherContactInfo(sysID, waiting, 2);
    for (const OtherContactInfoRow& row : qAsConst(waiting))
        m_mapNeedSelfConfirm.insert(row.friendUserID, WaitingSummary(row));
    return 0;
}

// Tests membership of the friend map, so the secretary counts as a friend too once a section list
// has added it.
bool CFriendMgr::isFriend(const QString& userID) const
{
    return m_mapFriend.contains(userID);
}

QList<QString> CFriendMgr::GetFriendList() const
{
    return m_mapFriend.keys();
}

// Builds the groups for the contact list, with the secretary and a group of contacts who have not
// confirmed yet. The call also changes the friend map: it stamps section ids and inserts the
// secretary, so it is more than a plain read. The returned groups hold copies of the summaries and
// do not follow later changes.
QMap<QString, FriendSectionInfo> CFriendMgr::GetFriendSectionList()
{
    QMap<QString, FriendSectionInfo> result;
    const QString secretary = SecretaryAccount();
    const QMap<QString, ContactSectionEntry> sections = CContactSectionMgr::GetInstance()->GetSections();
    bool hasDefault = false;
    for (const ContactSectionEntry& section : sections) {
        FriendSectionInfo info;
        info.m_strSectionID = section.id;
        info.m_strName = section.name;
        info.m_strNotes = section.note;
        // The count is the number of stored members, whereas m_mapMembers receives just those
        // found in the friend map. With 5 stored members of whom 4 are friends, the group reports
        // 5 and holds 4; if it is section "0" and lacks the secretary, that becomes 6 and 5.
        info.m_iMemberCount = section.members.size();
        for (auto m = section.members.constBegin(); m != section.members.constEnd(); ++m) {
            auto f = m_mapFriend.find(m.key());
            if (f == m_mapFriend.end())
                continue;
            f->m_strSectionID = section.id;
            info.m_mapMembers.insert(m.key(), *f);
        }
        if (section.id == QLatin1String("0")) {
            hasDefault = true;
            if (!info.m_mapMembers.contains(secretary)) {
                const CFriendSummary s = GetMirelSecretarySummary();
                m_mapFriend.insert(secretary, s);
                info.m_mapMembers.insert(secretary, s);
                ++info.m_iMemberCount;
            }
        }
        result.insert(section.id, info);
    }
    // Without a stored section "0" the secretary would have no place in the list, so a default
    // group is made up for it. An entry already in the friend map is reused and keeps its
    // presence.
    if (!hasDefault) {
        FriendSectionInfo info;
        info.m_strSectionID = QStringLiteral("0");
        info.m_strName = QString::fromUtf8(kDefaultSectionName);
        auto f = m_mapFriend.find(secretary);
        if (f == m_mapFriend.end())
            f = m_mapFriend.insert(secretary, GetMirelSecretarySummary());
        info.m_mapMembers.insert(secretary, *f);
        result.insert(info.m_strSectionID, info);
    }
    // This group is present only while someone is waiting. Its members come from
    // m_mapNeedOtherConfirm and are not entries of the friend map, so isFriend is false for them
    // unless they are also stored as friends.
    if (!m_mapNeedOtherConfirm.isEmpty()) {
        FriendSectionInfo waiting;
        waiting.m_strSectionID = QStringLiteral("");
        waiting.m_strName = tr("等待对方确认");
        waiting.m_iMemberCount = m_mapNeedOtherConfirm.size();
        waiting.m_mapMembers = m_mapNeedOtherConfirm;
        result.insert(waiting.m_strSectionID, waiting);
    }
    return result;
}

// The variant for places that need real friends only: it leaves out the secretary, black-listed
// users and the waiting group. With no stored sections it returns one empty default group, so the
// result is never empty. Like GetFriendSectionList it stamps section ids into the friend map.
QMap<QString, FriendSectionInfo> CFriendMgr::GetPureFriendSectionList()
{
    QMap<QString, FriendSectionInfo> result;
    const QMap<QString, ContactSectionEntry> sections = CContactSectionMgr::GetInstance()->GetSections();
    if (sections.isEmpty()) {
        FriendSectionInfo info;
        info.m_strSectionID = QStringLiteral("0");
        info.m_strName = QString::fromUtf8(kDefaultSectionName);
        result.insert(info.m_strSectionID, info);
        return result;
    }
    const QString secretary = SecretaryAccount();
    for (const ContactSectionEntry& section : sections) {
        FriendSectionInfo info;
        info.m_strSectionID = section.id;
        info.m_strName = section.name;
        info.m_strNotes = section.note;
        // Counts all stored members, including those the loop below leaves out, so it can exceed
        // the size of m_mapMembers.
        info.m_iMemberCount = section.members.size();
        for (auto m = section.members.constBegin(); m != section.members.constEnd(); ++m) {
            if (m.key() == secretary || (m_pBlackList && m_pBlackList->IsInBlackList(m.key())))
                continue;
            auto f = m_mapFriend.find(m.key());
            if (f == m_mapFriend.end())
                continue;
            f->m_strSectionID = section.id;
            info.m_mapMembers.insert(m.key(), *f);
        }
        result.insert(section.id, info);
    }
    return result;
}

// Fills in the fixed profile that stands in for the secretary's missing database rows. Both ids
// are the secretary account. Fields that are not assigned here keep the caller's values, so pass
// fresh rows.
void CFriendMgr::GetMirelSecretaryInfo(ContactBaseRow& base, ContactInfoRow& detail) const
{
    const QString id = SecretaryAccount();
    const QString name = QStringLiteral("Mirel小秘书");
    base.sysID = id;
    base.userID = id;
    base.userName = name;
    base.nickName = name;
    base.signature = QStringLiteral("阳光、热情、自信、大方就是我！");
    detail.sysID = id;
    detail.userID = id;
    detail.gender = 1;
    detail.age = 25;
    detail.birthday = QStringLiteral("1987-8-15");
    detail.zodiac = 4;
    detail.astro = 5;
    detail.blood = 4;
    detail.country = QStringLiteral("中国");
    detail.city = QStringLiteral("北京");
    detail.email = GetServiceMailAddress();
    detail.company = GetOperatorCompanyName();
    detail.hobby = QStringLiteral("阅读、听音乐、聊天、交朋友");
    detail.primaryMobile = QStringLiteral("");
    detail.school = QStringLiteral("");
}

// Sets no presence; GetFriendSummaryInfo supplies it when the entry is read.
CFriendSummary CFriendMgr::GetMirelSecretarySummary() const
{
    ContactBaseRow base;
    ContactInfoRow detail;
    GetMirelSecretaryInfo(base, detail);
    CFriendSummary s;
    s.m_strSectionID = QStringLiteral("0");
    s.m_strSysID = base.sysID;
    s.m_strUserID = base.userID;
    s.m_strNickName = base.nickName;
    s.m_strSignature = base.signature;
    s.GetFacePath();
    s.m_strMobile = GetServiceMailAddress();
    s.m_strEmail = GetServiceMailAddress();
    return s;
}

// Returns a copy, which is a default summary when the user is not in the friend map; callers can
// tell by its empty user id. Reading the secretary can change the map and emit a signal, which is
// why the method is not const.
CFriendSummary CFriendMgr::GetFriendSummaryInfo(const QString& userID)
{
    CFriendSummary copy;
    auto f = m_mapFriend.find(userID);
    if (f == m_mapFriend.end()) {
        FRIEND_LOG(2, "Get %s summary,failed, he/she is not you friend", Utf8(userID).constData());
        return copy;
    }
    copy = *f;
    // While the user is not offline, the secretary has to appear present, so a status that is not
    // visible is replaced on reading.
    if (userID == SecretaryAccount() && !IsVisibleOnlineStatus(copy.GetStatus()) &&
        !CUser::GetInstance()->IsOffline()) {
        // The map entry is changed before the signal goes out, so a receiver that reads the
        // secretary again gets the new presence.
        f->SetPresence(7);
        copy.SetPresence(7);
        emit signalFriendSummaryChanged(userID, *f);
    }
    return copy;
}

namespace {

void StrangerToSummary(const ContactBaseRow& row, CFriendSummary& out)
{
    // A stranger's row holds no presence, so a fixed one is set for every stranger.
    out.SetPresence(7);
    out.m_strSysID = row.sysID;
    out.m_strUserID = row.userID;
    out.m_strNickName = row.nickName;
    out.m_strSignature = row.signature;
    out.m_strFace = row.face;
    out.m_strFaceURL = row.faceURL;
    CFriendMgr::OnFaceUrl(out.m_strFaceURL, out.m_strSysID);
    out.GetFacePath();
}

}  // namespace

// Answers false and leaves `out` untouched when no stored stranger has this id. The row starts
// empty, and testing for an empty id as well as for equality keeps an empty `userID` from matching
// that empty row.
bool CFriendMgr::GetStrangerSummaryInfo(const QString& userID, CFriendSummary& out) const
{
    ContactBaseRow row;
    DBContactInfo::DB_SNS_GetSingleStrangerInfo(userID, row);
    if (row.userID.isEmpty() || row.userID != userID)
        return false;
    StrangerToSummary(row, out);
    return true;
}

// Stores the profile of someone who is not a friend, so that the stranger lookups can find it
// later. Mind the names: the profile's UserID is the system id here, and its Account is the user
// id that keys the maps.
void CFriendMgr::SaveStrangerProfile(const Msg_CAB2APP_GetFriendDetails& profile) const
{
    // Friends are left out because the row below is written with type 2, and LoadFromDB takes only
    // type 0 rows as friends.
    if (profile.UserID.isEmpty() || profile.Account.isEmpty() || m_mapFriend.contains(profile.Account))
        return;
    ContactBaseRow row;
    row.sysID = profile.UserID;
    row.friendtype = 2;
    row.userID = profile.Account;
    row.userName = profile.Name;
    row.nickName = profile.DisplayName.isEmpty() ? profile.Name : profile.DisplayName;
    row.signature = profile.Notes;
    row.faceURL = profile.PhotoURL;
    // Keeps the part after the last slash, so "a/b/c.jpg" gives "c.jpg". Without a slash
    // lastIndexOf is -1, the cut starts at 0 and the whole text is kept.
    row.face = profile.PhotoURL.mid(profile.PhotoURL.lastIndexOf(QLatin1Char('/')) + 1);
    DBContactInfo::DB_SNS_SaveSingleFriendInfo(OwnSysID(), row);
}

// Adds to `out` without clearing it; an entry with the same user id is replaced. When the database
// read fails, `out` is left as it was.
bool CFriendMgr::GetStrangersSummary(QMap<QString, CFriendSummary>& out) const
{
    QList<ContactBaseRow> rows;
    if (!DBContactInfo::DB_SNS_GetStrangersInfo(OwnSysID(), rows))
        return false;
    for (const ContactBaseRow& row : qAsConst(rows)) {
        CFriendSummary s;
        StrangerToSummary(row, s);
        out.insert(s.m_strUserID, s);
    }
    return true;
}

bool CFriendMgr::GetFriendBaseInfo(const QString& userID, CFriendBaseInfo& out) const
{
    ContactBaseRow row;
    if (userID == SecretaryAccount()) {
        ContactInfoRow detail;
        GetMirelSecretaryInfo(row, detail);
    } else {
        DBContactInfo::DB_SNS_GetSingleFriendBaseInfoByUserID(OwnSysID(), userID, row);
        // Success is judged by the row itself: it must carry the id that was asked for. An empty
        // id would equal the id of an unfilled row, hence the second test.
        if (row.userID != userID || userID.isEmpty()) {
            FRIEND_LOG(0, "get %s's info from DB failed", Utf8(userID).constData());
            return false;
        }
    }
    out.m_strSysID = row.sysID;
    out.m_strUserID = row.userID;
    out.m_strNickName = row.nickName;
    out.m_strUserName = row.userName;
    out.m_strFace = row.face;
    out.m_strSignature = row.signature;
    out.m_strMemoName = row.memoName;
    out.m_strMemoPhone = row.memoPhone;
    out.m_strMemoEmail = row.memoEmail;
    // The face path comes from the friend map, not from the row. For a user outside the map the
    // caller's value stays.
    auto f = m_mapFriend.constFind(userID);
    if (f != m_mapFriend.constEnd())
        out.m_strFacePath = f->m_strFacePath;
    return true;
}

// Fills `out` from the fixed profile for the secretary and from the database for a friend. On
// false `out` is untouched. The secretary's branch sets fewer fields, so start with a fresh
// object.
bool CFriendMgr::GetFriendDetailInfo(const QString& userID, CFriendDetailInfo& out) const
{
    if (userID == SecretaryAccount()) {
        ContactBaseRow base;
        ContactInfoRow d;
        GetMirelSecretaryInfo(base, d);
        out.m_iGender = d.gender;
        out.m_iAge = d.age;
        out.m_strBirthday = d.birthday;
        out.m_iZodiac = d.zodiac;
        out.m_iAstro = d.astro;
        out.m_iBlood = d.blood;
        out.m_strCountry = d.country;
        out.m_strCity = d.city;
        out.m_strEmail = d.email;
        out.m_strMobile = d.primaryMobile;
        out.m_strSchool = d.school;
        out.m_strCompany = d.company;
        out.m_strHobby = d.hobby;
        return true;
    }
    ContactInfoRow d;
    auto f = m_mapFriend.constFind(userID);
    // The detail rows are looked up by system id, which the friend map supplies. For a user who is
    // not in the map no query is made, `d` stays empty and the id test below answers false.
    if (f != m_mapFriend.constEnd())
        DBContactInfo::DB_SNS_GetSingleFriendDetailInfo(OwnSysID(), f->m_strSysID, d);
    if (d.userID != userID || userID.isEmpty()) {
        FRIEND_LOG(0, "get %s's info from DB failed", Utf8(userID).constData());
        return false;
    }
    out.m_iGender = d.gender;
    out.m_iMarriageStatus = d.marriageStatus;
    out.m_iAge = d.age;
    out.m_iZodiac = d.zodiac;
    out.m_iAstro = d.astro;
    out.m_iBlood = d.blood;
    out.m_strBirthday = d.birthday;
    out.m_strCountry = d.country;
    out.m_strProvince = d.province;
    out.m_strCity = d.city;
    out.m_strStreet = d.street;
    out.m_strAddress = d.address;
    out.m_strPostalCode = d.postalcode;
    out.m_strBuilding = d.building;
    out.m_strCompany = d.company;
    out.m_strDepartment = d.deparment;
    out.m_strTitle = d.title;
    out.m_strSchool = d.school;
    out.m_strCourse = d.course;
    out.m_strBatch = d.batch;
    out.m_strHobby = d.hobby;
    out.m_strIntroduction = d.introduction;
    out.m_strEmail = d.email;
    out.m_strLastUpdate = d.lastUpdate;
    out.m_strMobile = StripChinaPrefix(d.primaryMobile);
    return true;
}

// Removes a friend from the database, the message records, the stored section and the map; 1 means
// the user was not a friend and nothing was changed. No signal is emitted here, so telling the
// views is up to the caller.
int CFriendMgr::RemoveFriend(const QString& userID)
{
    auto f = m_mapFriend.find(userID);
    if (f == m_mapFriend.end()) {
        FRIEND_LOG(1, "Delete friend, %s didn't in your friend list", Utf8(userID).constData());
        return 1;
    }
    const QString own = OwnSysID();
    DBContactInfo::DB_SNS_DeleteFriendInfo(own, f->m_strSysID);
    DBMessage::DB_MSG_DeleteOneFriendMsgsRecord(own, userID);
    CContactSectionMgr::GetInstance()->RemoveFriendFromSection(f->m_strSectionID, userID);
    // The entry goes last because the steps above still read its system id and section id.
    m_mapFriend.erase(f);
    return 0;
}

// Merges into an existing entry or inserts a new one; 1 means an empty user id. Only the map
// changes: nothing is written to the database and no signal is emitted.
int CFriendMgr::UpdateFriend(const CFriendSummary& summary)
{
    if (summary.m_strUserID.isEmpty()) {
        FRIEND_LOG(0, "friend user ID is null");
        return 1;
    }
    auto f = m_mapFriend.find(summary.m_strUserID);
    if (f != m_mapFriend.end())
        f->MergeFrom(summary);
    else
        m_mapFriend.insert(summary.m_strUserID, summary);
    return 0;
}

// The map is keyed by user id, so a system id needs a walk through all friends. On -1 `out` is
// untouched.
int CFriendMgr::GetFriendSummaryBySysID(const QString& sysID, CFriendSummary& out) const
{
    for (const CFriendSummary& s : m_mapFriend) {
        if (s.m_strSysID == sysID) {
            out = s;
            return 0;
        }
    }
    return -1;
}

// Handles the end of a face download; users outside the friend map are ignored. Success updates
// the entry, tells the views and stores the file name, while failure only raises the error flag in
// memory and in the row.
void CFriendMgr::onFriendHeadPicDownload(const QString& userID, bool ok, const QString& facePath)
{
    auto f = m_mapFriend.find(userID);
    if (f == m_mapFriend.end())
        return;
    ContactBaseRow row;
    row.sysID = f->m_strSysID;
    if (ok) {
        QString path = facePath;
        // An unusable image file ends the handling here, so the friend keeps the previous face and
        // error flag, in the map as well as in the database.
        if (IsImageSuffixRight(path) == -1) {
            FRIEND_LOG(0, "face file is inexistence");
            return;
        }
        f->m_strFace = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        f->m_strFacePath = path;
        f->m_iFaceErrFlag = 0;
        emit signalFriendSummaryChanged(userID, *f);
        row.face = f->m_strFace;
        row.getFaceErrFlag = 0;
    } else {
        f->m_iFaceErrFlag = 1;
        row.getFaceErrFlag = 1;
    }
    DBContactInfo::DB_SNS_UpdateFriendFace(OwnSysID(), row);
}

// Files the request under a new id that can travel with an asynchronous call in place of the
// pointer. The counter is shared with RegisterPendingContext, and Init does not reset it, so a
// late answer from the previous account does not meet a freshly issued id.
qint32 CFriendMgr::RegisterAddContext(AddFriendReq* request)
{
    const qint32 id = m_iNextContextId++;
    if (m_iNextContextId <= 0)
        m_iNextContextId = 1;
    m_mapAddContexts.insert(id, request);
    return id;
}

AddFriendReq* CFriendMgr::TakeAddContext(qint32 id)
{
    // Removes the entry without deleting the request, which the caller must then look after. An
    // unknown or already taken id gives a null pointer, so test the result. Requests not taken are
    // deleted by ClearAddRequests.
    return m_mapAddContexts.take(id);
}

qint32 CFriendMgr::RegisterPendingContext(const PendingFriendContext& context)
{
    const qint32 id = m_iNextContextId++;
    if (m_iNextContextId <= 0)
        m_iNextContextId = 1;
    m_mapPendingContexts.insert(id, context);
    return id;
}

bool CFriendMgr::TakePendingContext(qint32 id, PendingFriendContext& out)
{
    auto it = m_mapPendingContexts.find(id);
    if (it == m_mapPendingContexts.end())
        return false;
    // Copied out before the erase, which invalidates the iterator. Each context can be taken once;
    // a second call with the same id returns false and leaves `out` alone.
    out = *it;
    m_mapPendingContexts.erase(it);
    return true;
}
