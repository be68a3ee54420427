// Writing the friend list and friends' profiles into the user database. A changed friend list is
// stored whole here; the manager then reloads itself from the database before the windows hear of
// it.
#include "client/core/KovPictureFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBContactInfo.h"
#include "client/db/DBMessage.h"
#include "client/db/DBSection.h"
#include "client/db/DBUserConfig.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Friend/FriendDisplay.h"
#include "client/services/CAB/FaceManager.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

namespace {

// Turns address-book answers into database rows along two paths. UpdateDB takes a friend-list
// answer in a fixed order: sections and members, removal of friends no longer listed, profiles,
// waiting requests, then the list's timestamp and version. It reads m_mapFriend and the two
// waiting maps as the state before the answer and does not write to them itself. StoreFriendDetail
// takes the detail answer for one friend and, besides saving rows, changes that friend's live
// entry in m_mapFriend. CheckFaceUrlIfChanged saves no rows: it compares picture addresses with
// m_mapFriend and requests downloads.
const char kStorageFn[] = "CFriendMgr";
#define STORAGE_LOG(level, ...) RCS_LOG((level), kStorageFn, __VA_ARGS__)

const char kProfilePhotoPath[] = "/v1/photos/profiles";

QString FileNameOf(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole text. For "faces/7.png"
    // the slash is at 5 and mid(6) gives "7.png".
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The face columns of a stored profile; both stay null for a profile without a picture.
void ProfileFaceColumns(const AddingFriendInfo& profile, QString& face, QString& faceURL)
{
    // OnFaceUrl gets a local copy, and the kind of address is tested on what that call leaves in
    // it.
    QString url = profile.PU;
    CFriendMgr::OnFaceUrl(url, profile.ID);
    if (IsPortraitFace(url)) {
        face = url + QStringLiteral(".png");
        // Empty, not null: KeepStoredWhereAbsent would take a null for "not in the answer" and
        // bring back the address of an earlier web picture.
        faceURL = QStringLiteral("");
    } else if (IsWebFace(url)) {
        QString found;
        // When no local picture is found, face stays null, so a merge with the stored row keeps
        // the old file name.
        if (FindContactFace(profile.A, found))
            face = FileNameOf(found);
        faceURL = url;
        // The stored address starts with the photo service's path; the host comes from the
        // address-book server each time.
        const int at = url.indexOf(QLatin1String(kProfilePhotoPath));
        // With a 10-character host the path starts at 7 + 10 = 17, and mid(17) drops scheme and
        // host. An address with another scheme, or without the path, is stored whole.
        if (url.startsWith(QLatin1String("http://")) && at >= 0)
            faceURL = url.mid(at);
    } else if (!url.isEmpty()) {
        faceURL = url;
        STORAGE_LOG(1, "unknown faceUrl:userID:%s, faceUrl:%s", profile.A.toUtf8().constData(),
                    url.toUtf8().constData());
    }
}

int DecimalOf(const QString& text)
{
    // toInt gives 0 for null, empty, non-numeric and overflowing text alike. A caller that must
    // tell "absent" from 0 has to test the text itself, as UpdateDB does for HL.
    return text.toInt();
}

// A friend-list profile carries only the keys its answer had: what it left out (a null text, an
// unset number) keeps the stored value, so an answer without a remark or a signature never wipes
// the one stored. An empty text the answer did carry does replace it.
void KeepStoredWhereAbsent(const ContactBaseRow& stored, ContactBaseRow* row)
{
    // Pointers to members let one loop treat all these columns alike. A text column missing from
    // this list is not restored and goes to the update as the caller left it.
    for (QString ContactBaseRow::*text :
         {&ContactBaseRow::userName, &ContactBaseRow::middleName, &ContactBaseRow::lastName,
          &ContactBaseRow::face, &ContactBaseRow::faceURL, &ContactBaseRow::nickName,
          &ContactBaseRow::primaryMobile, &ContactBaseRow::email, &ContactBaseRow::signature,
          &ContactBaseRow::memoEmail, &ContactBaseRow::memoPhone, &ContactBaseRow::memoName,
          &ContactBaseRow::toBeBindPrimaryMobile, &ContactBaseRow::toBeBindEmail, &ContactBaseRow::level,
          &ContactBaseRow::spellName, &ContactBaseRow::initialName, &ContactBaseRow::lastUpdate}) {
        if ((row->*text).isNull())
            row->*text = stored.*text;
    }
    // Here -1 is the unset mark, so a real 0 replaces the stored value. homeLocation is left out
    // because DecimalOf has already turned an absent text into 0; UpdateDB restores it separately.
    for (qint32 ContactBaseRow::*number :
         {&ContactBaseRow::getFaceErrFlag, &ContactBaseRow::friendPrivacy, &ContactBaseRow::autoConfirmFriend,
          &ContactBaseRow::searchPrivacy}) {
        if (row->*number == -1)
            row->*number = stored.*number;
    }
}

}  // namespace

// Splits profiles into inserts and updates by whether the user is in `listed`, which holds only
// users that are both in the answer's lists and already in m_mapFriend. The result is 0 on every
// path.
int CFriendMgr::UpdateDB(const Msg_CAB2APP_GetContactLists& answer)
{
    const QString own = OwnSysID();
    const QString secretary = SecretaryAccount();
    QSet<QString> listed;

    // Without lists `listed` stays empty: no friend is removed and each profile in FPs goes to the
    // inserts. The default section is written only while no timestamp is held.
    if (answer.LMs.isEmpty()) {
        if (m_strTimeStamp.isEmpty()) {
            ContactSectionInfo section;
            section.contactSectionID = QStringLiteral("0");
            section.name = QStringLiteral("我的好友");
            DBSection::DB_Section_SaveSection(own, {section});
        }
    } else {
        QList<ContactSectionInfo> sections;
        QList<ContactSectionMemberInfo> members;
        bool defaultSeen = false;
        // Friends by system id, looked up once per listed member (the first friend holding an
        // id wins, as a walk of the friends would find it).
        QHash<QString, QString> userBySysID;
        userBySysID.reserve(m_mapFriend.size());
        for (auto f = m_mapFriend.constBegin(); f != m_mapFriend.constEnd(); ++f)
            if (!userBySysID.contains(f->m_strSysID))
                userBySysID.insert(f->m_strSysID, f->m_strUserID);
        for (const ContactListItem& list : answer.LMs) {
            for (const QString& sysID : list.FriendIDs) {
                ContactSectionMemberInfo member;
                member.contactSectionID = list.ContactListID;
                member.friendSysID = sysID;
                members.append(member);
                // An id with no match in m_mapFriend is a new friend. Its member row is still
                // saved, but it stays out of `listed`, so its profile is inserted rather than
                // updated.
                const auto known = userBySysID.constFind(sysID);
                if (known != userBySysID.constEnd())
                    listed.insert(known.value());
            }
            const bool isDefault = list.ContactListID == QLatin1String("0");
            // The default section may be listed more than once. Its members were appended above,
            // before this skip, so two "0" lists with 3 and 2 friends give one section row and 5
            // member rows.
            if (isDefault && defaultSeen)
                continue;
            defaultSeen = defaultSeen || isDefault;
            ContactSectionInfo section;
            section.contactSectionID = list.ContactListID;
            section.name = list.Name;
            section.notes = list.Note;
            if (isDefault && list.Name.isEmpty())
                section.name = QStringLiteral("我的好友");
            sections.append(section);
        }
        DBSection::DB_Section_SaveSection(own, sections);
        DBSection::DB_Section_SaveSectionMemberList(own, members);

        // Friends the server no longer lists leave with their conversations.
        for (auto f = m_mapFriend.constBegin(); f != m_mapFriend.constEnd(); ++f) {
            // The secretary sits in m_mapFriend without having to be in the server's lists, so it
            // must be exempted or it would be deleted here.
            if (f.key() == secretary || listed.contains(f.key()))
                continue;
            // The two stores use different keys: the friend row goes by system id, the messages by
            // user id.
            DBContactInfo::DB_SNS_DeleteFriendInfo(own, f->m_strSysID);
            DBMessage::DB_MSG_DeleteOneFriendMsgsRecord(own, f.key());
        }
    }

    if (!answer.FPs.isEmpty()) {
        // The stored rows of the friends that stay, read together.
        QStringList staying;
        for (const AddingFriendInfo& p : answer.FPs)
            if (listed.contains(p.A) && !p.ID.isEmpty())
                staying.append(p.ID);
        QHash<QString, ContactBaseRow> storedRows;
        storedRows.reserve(staying.size());
        // Must run before the loop below, which merges each update with its stored row. One query
        // serves all staying friends.
        DBContactInfo::DB_SNS_GetFriendsBaseInfoBySysID(own, staying, storedRows);
        QList<ContactBaseRow> inserts;
        QList<ContactBaseRow> updates;
        for (const AddingFriendInfo& p : answer.FPs) {
            ContactBaseRow row;
            row.sysID = p.ID;
            row.userID = p.A;
            row.email = p.Reserved;
            row.nickName = p.DN;
            ProfileFaceColumns(p, row.face, row.faceURL);
            row.signature = p.N;
            row.memoName = p.M.DN;
            row.memoPhone = p.M.PNs;
            row.memoEmail = p.M.Es;
            row.homeLocation = DecimalOf(p.HL);
            row.blackMark = p.BL;
            if (listed.contains(p.A)) {
                // A profile without an id has no key to look up, so constEnd stands for "no stored
                // row". Such a row goes to the updates unmerged.
                const auto stored = p.ID.isEmpty() ? storedRows.constEnd() : storedRows.constFind(p.ID);
                if (stored != storedRows.constEnd() && stored->sysID == p.ID) {
                    KeepStoredWhereAbsent(*stored, &row);
                    // Tests the text, not the number: row.homeLocation is already 0 for both an
                    // absent HL and a real "0".
                    if (p.HL.isNull())
                        row.homeLocation = stored->homeLocation;
                }
                updates.append(row);
            } else {
                inserts.append(row);
            }
        }
        DBContactInfo::DB_SNS_SaveFriendInfo(own, inserts);
        DBContactInfo::DB_SNS_UpdateFriendInfo(own, updates);
    }

    // Users waiting in this answer. It is declared outside the block because the clean-up below
    // needs it even when both lists are empty; then each held waiting entry is deleted.
    QSet<QString> pending;
    if (!answer.Subs.isEmpty() || !answer.Wats.isEmpty()) {
        QList<OtherContactInfoRow> rows;
        // Fills `rows` and `pending` together, so a user saved here is not deleted by the
        // clean-up. friendShip is 1 for an entry of Subs and 2 for one of Wats.
        const auto add = [&](const PendingFriendInfo& entry, int friendShip) {
            const AddingFriendInfo& lp = entry.Profile;
            OtherContactInfoRow row;
            row.friendSysID = lp.ID;
            row.friendUserID = lp.A;
            ProfileFaceColumns(lp, row.face, row.faceURL);
            row.addFriendTime = entry.CT;
            row.nickName = lp.DN;
            row.signature = lp.N;
            row.onlineFlag = lp.S;
            row.homeLocation = DecimalOf(lp.HL);
            row.addfriendPrivacy = GetFriendPrivacyCode(lp.FP, lp.ACF);
            row.friendShip = friendShip;
            pending.insert(lp.A);
            rows.append(row);
        };
        for (const PendingFriendInfo& entry : answer.Subs)
            add(entry, 1);
        for (const PendingFriendInfo& entry : answer.Wats)
            add(entry, 2);
        DBContactInfo::DB_SNS_SaveOtherContactInfo(own, rows);
    }
    for (const QString& userID : m_mapNeedSelfConfirm.keys() + m_mapNeedOtherConfirm.keys()) {
        if (!pending.contains(userID))
            DBContactInfo::DB_SNS_DeleteSingleOtherContactInfo(own, userID);
    }

    // Saved after the rows, so a run that ends earlier leaves the old timestamp and version in
    // place. Only values that differ from the held ones are added, and the list may be empty.
    QList<ConfigPair> versions;
    if (answer.T != m_strTimeStamp)
        versions.append(ConfigPair(QStringLiteral("ContactListTimeStamp"), answer.T));
    if (answer.LV != m_strVersion)
        versions.append(ConfigPair(QStringLiteral("ContactListVersion"), answer.LV));
    DBUserConfig::DB_Config_SaveConfig(versions);
    return 0;
}

void CFriendMgr::SaveFriendDetailToFriendDB(const Msg_CAB2APP_GetFriendDetails& profile)
{
    // Filled only when StoreFriendDetail returns true. The signal goes out after the rows and the
    // map entry are updated, so a slot reading the manager finds the new state.
    CFriendSummary changed;
    if (StoreFriendDetail(profile, changed))
        emit signalFriendSummaryChanged(profile.Account, changed);
}

// Returns false and leaves `changed` untouched when the account is not in m_mapFriend; nothing is
// written then.
bool CFriendMgr::StoreFriendDetail(const Msg_CAB2APP_GetFriendDetails& profile, CFriendSummary& changed)
{
    auto stored = m_mapFriend.find(profile.Account);
    if (stored == m_mapFriend.end()) {
        STORAGE_LOG(1, "didn't friend.");
        return false;
    }
    ContactBaseRow c;
    c.sysID = profile.UserID;
    c.friendtype = 0;
    c.userID = profile.Account;
    c.userName = profile.Name;
    c.primaryMobile = profile.PrimaryMobile;
    c.email = profile.Email;
    c.signature = profile.Notes;
    c.nickName = profile.DisplayName;
    c.homeLocation = DecimalOf(profile.HomeLocation);
    c.autoConfirmFriend = profile.AutoConfirmFriend;

    QString url = profile.PhotoURL;
    if (IsWebFace(url)) {
        OnFaceUrl(url, profile.UserID);
        c.faceURL = url;
        QString found;
        // The local file is reused only while the address is unchanged, since a file found under
        // the same account could otherwise show the previous picture.
        if (stored->m_strFaceURL == url && FindContactFace(profile.Account, found)) {
            c.face = FileNameOf(found);
        } else {
            // Writes through the iterator into the live map entry before the request starts. The
            // flag 1 marks a download as running or failed, and CheckFaceUrlIfChanged will request
            // the picture again while it stands.
            stored->m_strFaceURL = url;
            stored->m_iFaceErrFlag = 1;
            c.getFaceErrFlag = 1;
            CFaceManager::GetInstance()->RequestFace(profile.Account, url, CFaceManager::kPersonAvatar);
        }
    } else if (IsPortraitFace(url)) {
        c.face = url + QStringLiteral(".png");
        c.faceURL = QStringLiteral("");
    } else {
        STORAGE_LOG(1, "friend detail, unknown faceUrl.UserID:%s,faceUrl:%s",
                    profile.Account.toUtf8().constData(), url.toUtf8().constData());
    }

    ContactInfoRow d;
    d.friendtype = 0;
    d.sysID = profile.UserID;
    d.userID = profile.Account;
    d.gender = profile.Gender;
    d.birthday = profile.Birthday;
    d.marriageStatus = profile.MarriageStatus;
    d.age = profile.Age;
    d.zodiac = profile.Zodiac;
    d.astro = profile.Astro;
    d.blood = profile.Blood;
    d.hobby = profile.Hobby;
    d.company = profile.WorkInfo;
    d.school = profile.SchoolInfo;
    d.country = profile.Country;
    d.province = profile.Province;
    d.city = profile.City;
    d.primaryMobile = profile.PrimaryMobile;
    d.email = profile.Email;
    d.introduction = profile.Introduction;

    const QString own = OwnSysID();
    DBContactInfo::DB_SNS_SaveSingleFriendDetailInfo(own, d);
    DBContactInfo::DB_SNS_SaveSingleFriendInfo(own, c);

    // Starts from the stored entry so that fields the detail answer lacks, such as section, memo
    // name and presence, survive. Copied after the picture branch, it also carries the new error
    // flag.
    CFriendSummary s = *stored;
    s.m_strSysID = profile.UserID;
    s.m_strUserID = profile.Account;
    s.m_strNickName = profile.DisplayName;
    s.m_strSignature = profile.Notes;
    s.m_strFace = c.face;
    s.m_strFaceURL = c.faceURL;
    s.m_iHomeLocation = c.homeLocation;
    // Called for its side effect of filling m_strFacePath, so it has to follow the assignments of
    // m_strFace and m_strFaceURL.
    s.GetFacePath();
    // Keeps presence in step with homeLocation. A friend shown as 10 whose homeLocation is now 0
    // goes back to 8 and loses the status text. A blocked friend reads as 8 here, so the second
    // branch cannot apply to it.
    const int shown = stored->GetStatus();
    if (c.homeLocation == 1 && !IsVisibleOnlineStatus(shown)) {
        s.SetPresence(10);
    } else if (c.homeLocation != 1 && shown == 10) {
        s.SetPresence(8);
        s.m_strStatusText = QStringLiteral("");
    }
    UpdateFriend(s);
    changed = s;
    return true;
}

void CFriendMgr::CheckFaceUrlIfChanged(const QList<AddingFriendInfo>& profiles)
{
    // Collecting first gives one request per user; if a user occurs twice, the later address wins.
    QMap<QString, QString> requests;  // user id -> address
    for (const AddingFriendInfo& p : profiles) {
        QString url = p.PU;
        if (url.isEmpty() || IsPortraitFace(url))
            continue;
        OnFaceUrl(url, p.ID);
        // Skips the request only for a known friend with the same address, no error flag of 1 and
        // a local file. A user who is not in m_mapFriend is always requested.
        auto f = m_mapFriend.constFind(p.A);
        QString found;
        // The picture file is looked for last, once the cheap checks pass.
        if (f != m_mapFriend.constEnd() && f->m_strFaceURL == url && f->m_iFaceErrFlag != 1 &&
            FindContactFace(p.A, found))
            continue;
        requests.insert(p.A, url);
    }
    for (auto r = requests.constBegin(); r != requests.constEnd(); ++r)
        CFaceManager::GetInstance()->RequestFace(r.key(), r.value(), CFaceManager::kPersonAvatar);
}
