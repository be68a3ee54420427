/*
 * Gives each address-book request its two forms: coder() builds the JSON body, and the stream
 * operators carry the record through the worker's queue. The two do not hold the same fields,
 * since several values travel in the stream and never enter the body. The coders rely on a
 * Json::Value that starts as null and turns into an object or array with its first entry, so
 * isNull() tells whether anything was added. The address-book request stands apart: its version
 * lives in state shared by the threads under one lock, and its stream operators read and write
 * that state.
 */
#include "client/services/CAB/CABRequests.h"

#include "client/services/CAB/CabJson.h"

#include <mutex>

#include <json/writer.h>

using namespace CabJson;

namespace {

// The body of the requests that send no fields.
const QString kEmptyObject = QStringLiteral("{}");

// The class-wide address-book version and changed flag, written by the worker thread and read by
// the GUI thread.
struct SharedAddrBookState
{
    // Guards both fields, so that a version and the flag that belongs to it change together.
    std::mutex lock;
    QString version = QStringLiteral("");
    bool changed = false;
};

SharedAddrBookState& AddrBookState()
{
    // Made on first use; C++ guarantees that this happens once even when both threads arrive
    // together.
    static SharedAddrBookState state;
    return state;
}

// Adds `key` with the text when the text is set.
void PutIfSet(Json::Value& object, const char* key, const QString& text)
{
    // An empty text still adds the key with "", which differs from leaving the key out. When
    // nothing is added, a null object stays null, and callers test for that.
    if (!text.isNull())
        object[key] = Str(text);
}

// Adds `key` with the number when it is not -1 (the profile's "not given").
void PutIfGiven(Json::Value& object, const char* key, qint16 value)
{
    // 0 is a real value and is written: a Gender of 0 gives "Gender":0, a Gender of -1 gives no
    // key.
    if (value != -1)
        object[key] = static_cast<Json::Int>(value);
}

// Adds `key` with the array of set entries when there is one.
void PutSetEntries(Json::Value& object, const char* key, const QStringList& list)
{
    Json::Value array = SetEntriesArray(list);
    if (!array.isNull())
        object[key] = array;
}

// An array of every entry, unset ones as empty strings.
Json::Value AllEntriesArray(const QStringList& list)
{
    // Created as an array so that an empty list gives [] and not null. Positions and duplicates
    // are kept.
    Json::Value array(Json::arrayValue);
    for (const QString& entry : list)
        array.append(Str(entry));
    return array;
}

// The one-element contact-list object of a create or change request.
Json::Value ContactListElement(const char* location, const QString& name, const QString& note,
                               const QStringList& friendIds, const QStringList& friendAccounts)
{
    // Both values start as null. If neither name nor note is set, the ContactList key is left out;
    // if there are no members either, the element itself comes back null and the callers act on
    // that. An empty but set name is enough to give {"ContactList":{"Name":""}}.
    Json::Value element;
    Json::Value list;
    PutIfSet(list, "Name", name);
    PutIfSet(list, "Note", note);
    if (list.isNull())
        Log(War, location, "联系人或好友分组信息(ContactList)为空！");
    else
        element["ContactList"] = list;
    PutSetEntries(element, "FriendIDs", friendIds);
    PutSetEntries(element, "FriendAccounts", friendAccounts);
    return element;
}

// "Company" or "School" work and school entries of the profile update.
void PutInfoArray(Json::Value& profile, const char* key, const char* inner, const QString& value)
{
    // Three cases are kept apart: an unset value adds no key, an empty one adds an empty array,
    // and a text adds one entry. For WorkInfo with inner key Company the text "Abc" gives
    // "WorkInfo":[{"Company":"Abc"}].
    if (value.isNull())
        return;
    Json::Value array(Json::arrayValue);
    if (!value.isEmpty()) {
        Json::Value entry;
        entry[inner] = Str(value);
        array.append(entry);
    }
    profile[key] = array;
}

}  // namespace

// T and LV travel to the worker in the stream form but do not enter the body, which is the same
// for every record.
QString CABRequestGetContactList::coder()
{
    return kEmptyObject;
}

QString CABRequestFriendDetail::coder()
{
    return kEmptyObject;
}

// An empty list is logged but does not stop the request: the root stays null and goes to Write as
// it is. Context appears only in the stream form.
QString CABRequestGetInfoByUserID::coder()
{
    Json::Value root;
    if (AccountIDs.isEmpty())
        Log(Err, "CABRequestGetInfoByUserID::coder", "获取好友资料请求,本地信息为空!");
    else
        root["AccountIDs"] = AllEntriesArray(AccountIDs);
    return Write(root);
}

// The body holds the filters and the sort mode; Count, StartIndex, RstMode and SearchContext stay
// in the stream form.
QString CABRequestSearchUser::coder()
{
    Json::Value root;
    if (Filters.isEmpty()) {
        Log(War, "CABRequestSearchUser::coder", "过滤条件为空！");
    } else {
        Json::Value filters(Json::arrayValue);
        for (const SearchFilter& f : Filters) {
            Json::Value one;
            one["Field"] = static_cast<Json::UInt>(f.Field);
            one["Mode"] = static_cast<Json::UInt>(f.Mode);
            // A filter without a value is still sent with its Field and Mode.
            PutIfSet(one, "Value", f.Value);
            filters.append(one);
        }
        root["Filters"] = filters;
    }
    // Written even when there are no filters, so the root is never null here.
    Json::Value sort;
    sort["Field"] = static_cast<Json::UInt>(SortMode.Field);
    sort["Order"] = static_cast<Json::UInt>(SortMode.Order);
    root["SortMode"] = sort;
    return Write(root);
}

// The body depends on the shared version and on no field of the record. Without a version it is
// {}; with version 12 it is {"AddrBookVersion":"12"}.
QString CABReqAddrBook::coder()
{
    const QString version = LastAddrBookVersion();
    if (version.isEmpty())
        return kEmptyObject;
    // The server's version is written as a JSON string (quotes and backslashes escaped), so a
    // version text cannot change the body's structure; an ordinary version gives the same bytes.
    const std::string quoted = Json::valueToQuotedString(version.toUtf8().constData());
    return QStringLiteral("{\"AddrBookVersion\":") + QString::fromUtf8(quoted.c_str()) + QLatin1Char('}');
}

QString CABReqAddrBook::LastAddrBookVersion()
{
    SharedAddrBookState& s = AddrBookState();
    std::lock_guard<std::mutex> guard(s.lock);
    // A deep copy, so that no text is shared between threads.
    return QString(s.version.constData(), s.version.size());
}

// Replaces the version but leaves the changed flag alone; only TakeAnswerVersion and ResetShared
// set that. A null text is stored as an empty one.
void CABReqAddrBook::SetLastAddrBookVersion(const QString& version)
{
    SharedAddrBookState& s = AddrBookState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.version = version.isNull() ? QStringLiteral("") : QString(version.constData(), version.size());
}

// Tells how the latest answer compared with the version stored before it; a later answer
// overwrites the result.
bool CABReqAddrBook::AddrBookChanged()
{
    SharedAddrBookState& s = AddrBookState();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.changed;
}

// Comparing and storing happen under one lock, so no other thread can change the version in
// between. With "5" stored, an answer "6" stores "6" and sets the flag; a second "6" clears it
// again. Qt compares null and empty texts as equal, so a null version against an empty store
// counts as unchanged.
void CABReqAddrBook::TakeAnswerVersion(const QString& version)
{
    SharedAddrBookState& s = AddrBookState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (version != s.version) {
        s.version = QString(version.constData(), version.size());
        s.changed = true;
    } else {
        s.changed = false;
    }
}

// The state belongs to the process and not to a request object, so it lasts until it is cleared
// here. Afterwards the address-book coder sends {} again.
void CABReqAddrBook::ResetShared()
{
    SharedAddrBookState& s = AddrBookState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.version = QStringLiteral("");
    s.changed = false;
}

QString CABReqAddrBookUserID::coder()
{
    return kEmptyObject;
}

QString CABRequestSuggest::coder()
{
    Json::Value root;
    // Written for 0 as well, so this body always has its one key.
    root["NeedReason"] = static_cast<Json::UInt>(NeedReason);
    return Write(root);
}

// Sends only what the caller filled in: null texts and numbers of -1 are left out. Account, Email,
// ToBeBind, HomeLocation, LastUpdate and Reserved never enter the body, though they travel in the
// stream.
QString CABRequestUpdateSelfInfo::coder()
{
    const CABProfile& p = Profile;
    Json::Value profile(Json::objectValue);
    if (!p.FirstName.isNull()) {
        Json::Value name;
        name["FirstName"] = Str(p.FirstName);
        profile["Name"] = name;
    }
    PutIfSet(profile, "Birthday", p.Birthday);
    PutIfGiven(profile, "Gender", p.Gender);
    PutIfGiven(profile, "MarriageStatus", p.MarriageStatus);
    PutIfSet(profile, "PrimaryMobile", p.PrimaryMobile);
    PutIfSet(profile, "PrimaryEmail", p.PrimaryEmail);
    PutInfoArray(profile, "WorkInfo", "Company", p.Company);
    PutInfoArray(profile, "SchoolInfo", "School", p.School);
    PutIfSet(profile, "PhotoType", p.PhotoType);
    PutIfSet(profile, "PhotoData", p.PhotoData);
    PutIfSet(profile, "PhotoURL", p.PhotoURL);
    PutIfSet(profile, "Notes", p.Notes);
    // Introduction is written in every case, as "" when it was not set, unlike the other texts. A
    // caller that leaves it null therefore sends an empty introduction.
    profile["Introduction"] = Str(p.Introduction.isNull() ? QStringLiteral("") : p.Introduction);
    PutIfGiven(profile, "Age", p.Age);
    PutIfGiven(profile, "Zodiac", p.Zodiac);
    PutIfGiven(profile, "Astro", p.Astro);
    PutIfGiven(profile, "Blood", p.Blood);
    Json::Value address;
    PutIfSet(address, "Country", p.Country);
    PutIfSet(address, "Province", p.Province);
    PutIfSet(address, "City", p.City);
    // Address appears only when at least one of its three parts is set; an empty but set city is
    // enough.
    if (!address.isNull())
        profile["Address"] = address;
    PutIfSet(profile, "DisplayName", p.DisplayName);
    PutIfSet(profile, "Hobby", p.Hobby);
    PutIfSet(profile, "Trend", p.Trend);

    Json::Value root;
    // For the three settings beside the profile 0 means not given, so a caller cannot send 0 for
    // them.
    if (Privacy != 0)
        root["Privacy"] = static_cast<Json::UInt>(Privacy);
    root["PrivateProfile"] = profile;
    if (FriendPrivacy != 0)
        root["FriendPrivacy"] = static_cast<Json::UInt>(FriendPrivacy);
    if (AutoConfirmFriend != 0)
        root["AutoConfirmFriend"] = static_cast<Json::UInt>(AutoConfirmFriend);
    return Write(root);
}

QString CABRequestGetSelfInfo::coder()
{
    return kEmptyObject;
}

QString CreateContactList::coder()
{
    const Json::Value element =
        ContactListElement("CreateContactList::coder", Name, Note, FriendIDs, FriendAccounts);
    // Without this test the array would get a null entry. With only the name "Family" set, the
    // body is {"ContactListWithContactIDs":[{"ContactList":{"Name":"Family"}}]}.
    if (element.isNull())
        return Write(Json::Value());
    Json::Value root;
    root["ContactListWithContactIDs"].append(element);
    return Write(root);
}

QString UpdateContactList::coder()
{
    Json::Value element =
        ContactListElement("UpdateContactList::coder", Name, Note, FriendIDs, FriendAccounts);
    // The id is added before the null test, so an update that has nothing but an id is still
    // written. The array key also differs from that of the create request.
    PutIfSet(element, "ContactListID", ContactListID);
    if (element.isNull())
        return Write(Json::Value());
    Json::Value root;
    root["ContactListWithBothIDs"].append(element);
    return Write(root);
}

QString DeleteContactList::coder()
{
    Json::Value root;
    // Any other mode is logged and its key left out; the rest of the body is still built. A null
    // id is treated the same way, so the result can lack either key.
    if (DelMode == 0 || DelMode == 1)
        root["DelMode"] = static_cast<Json::UInt>(DelMode);
    else
        Log(Err, "DeleteContactList::coder", "删除分组方式不合法！");
    if (!ContactListID.isNull())
        root["ContactListIDs"].append(Str(ContactListID));
    else
        Log(War, "DeleteContactList::coder", "删除分组的ID 为空！");
    return Write(root);
}

QString Add2ContactList::coder()
{
    Json::Value root;
    if (!DestListID.isNull())
        root["DestListID"] = Str(DestListID);
    else
        Log(War, "Add2ContactList::coder", "被添加的联系人或好友分组的ID为空！");
    // The friends are written whether or not the target list id was set.
    PutSetEntries(root, "FriendIDs", FriendIDs);
    return Write(root);
}

QString CABFriendInfoSet::coder()
{
    Json::Value memos(Json::arrayValue);
    for (const FriendRemarkInfo& m : Friendmemos) {
        Json::Value one;
        // A memo without a user id is logged but keeps its other fields and is still sent when it
        // has any.
        if (!m.UserID.isNull())
            one["UserID"] = Str(m.UserID);
        else
            Log(War, "CABFriendInfoSet::coder", "修改好友的备注信息 好友ID(UserID) 为空！");
        PutIfSet(one, "DisplayName", m.DisplayName);
        // The text becomes the single entry of an array and is not split: "1;2" gives ["1;2"].
        // Emails follows the same rule.
        if (!m.PhoneNums.isNull())
            one["PhoneNums"].append(Str(m.PhoneNums));
        if (!m.Emails.isNull())
            one["Emails"].append(Str(m.Emails));
        // A memo with nothing set is dropped, and when none is left the Friendmemos key is missing
        // too.
        if (!one.isNull())
            memos.append(one);
    }
    Json::Value root;
    if (!memos.empty())
        root["Friendmemos"] = memos;
    return Write(root);
}

QString CABAppIDs::coder()
{
    Json::Value root;
    // Unset ids are kept as empty strings; only an empty list leaves the key out.
    if (!AppIDs.isEmpty())
        root["AppIDs"] = AllEntriesArray(AppIDs);
    return Write(root);
}

// The application kinds are single bits (1, 2, 4), while the service numbers its types 1, 2, 3, so
// only the third differs: 4 becomes 3. A set of two kinds such as 1 + 2 = 3 has no single type and
// gives 0.
quint16 AppKindToCABType(int kind)
{
    switch (kind) {
        case 1:
            return 1;
        case 2:
            return 2;
        case 4:
            return 3;
        default:
            return 0;
    }
}

// The reverse of AppKindToCABType: 3 becomes 4, and the kinds 1, 2 and 4 survive the way there and
// back. Every other type gives 0.
quint16 CABTypeToAppKind(int type)
{
    switch (type) {
        case 1:
            return 1;
        case 2:
            return 2;
        case 3:
            return 4;
        default:
            return 0;
    }
}

// Stream forms, in the order the worker reads the fields back.

QDataStream& operator<<(QDataStream& out, const CABRequestGetContactList& r)
{
    return out << r.Reserved << r.TimeOut << r.T << r.LV;
}
QDataStream& operator>>(QDataStream& in, CABRequestGetContactList& r)
{
    return in >> r.Reserved >> r.TimeOut >> r.T >> r.LV;
}

QDataStream& operator<<(QDataStream& out, const CABRequestFriendDetail& r)
{
    return out << r.Reserved << r.TimeOut << r.T << r.UserID;
}
QDataStream& operator>>(QDataStream& in, CABRequestFriendDetail& r)
{
    return in >> r.Reserved >> r.TimeOut >> r.T >> r.UserID;
}

QDataStream& operator<<(QDataStream& out, const CABRequestGetInfoByUserID& r)
{
    return out << r.Reserved << r.TimeOut << r.AccountIDs << r.Context;
}
QDataStream& operator>>(QDataStream& in, CABRequestGetInfoByUserID& r)
{
    return in >> r.Reserved >> r.TimeOut >> r.AccountIDs >> r.Context;
}

QDataStream& operator<<(QDataStream& out, const CABRequestSearchUser& r)
{
    // The two sort fields are written in place because the sort mode has no stream call of its own
    // here. Filters come last as a counted list.
    return out << r.SearchContext << r.Reserved << r.TimeOut << r.Count << r.StartIndex << r.SortMode.Field
               << r.SortMode.Order << r.Reserved2 << r.RstMode << r.Filters;
}
QDataStream& operator>>(QDataStream& in, CABRequestSearchUser& r)
{
    return in >> r.SearchContext >> r.Reserved >> r.TimeOut >> r.Count >> r.StartIndex >> r.SortMode.Field >>
           r.SortMode.Order >> r.Reserved2 >> r.RstMode >> r.Filters;
}

// Writes the shared version as it is at this moment, not a value kept in the record. The two
// numbers travel unsigned: a page of -1 goes out as 4294967295 and the reader's cast makes it -1
// again.
QDataStream& operator<<(QDataStream& out, const CABReqAddrBook& r)
{
    return out << static_cast<quint32>(r.PageStartIndex) << static_cast<quint32>(r.RstMode)
               << CABReqAddrBook::LastAddrBookVersion();
}
QDataStream& operator>>(QDataStream& in, CABReqAddrBook& r)
{
    quint32 page = 0;
    quint32 mode = 0;
    QString version;
    in >> page >> mode >> version;
    r.PageStartIndex = static_cast<qint32>(page);
    r.RstMode = static_cast<qint32>(mode);
    // Reading a request has a side effect: it replaces the version for the whole process, and the
    // coder then takes it from there.
    CABReqAddrBook::SetLastAddrBookVersion(version);
    return in;
}

// TimeOut comes first here, while the suggest request below starts with Reserved. The requests
// share no common prefix, so each pair has to be changed by its own order.
QDataStream& operator<<(QDataStream& out, const CABReqAddrBookUserID& r)
{
    return out << r.TimeOut << r.Reserved << r.Reserved2;
}
QDataStream& operator>>(QDataStream& in, CABReqAddrBookUserID& r)
{
    return in >> r.TimeOut >> r.Reserved >> r.Reserved2;
}

QDataStream& operator<<(QDataStream& out, const CABRequestSuggest& r)
{
    return out << r.Reserved << r.TimeOut << r.NeedReason;
}
QDataStream& operator>>(QDataStream& in, CABRequestSuggest& r)
{
    return in >> r.Reserved >> r.TimeOut >> r.NeedReason;
}

QDataStream& operator<<(QDataStream& out, const CABRequestUpdateSelfInfo& r)
{
    // The profile lies in the middle, in the layout of its own operator, so a change to that
    // operator shifts the two settings after it.
    return out << r.Reserved << r.TimeOut << r.Privacy << r.Profile << r.FriendPrivacy << r.AutoConfirmFriend;
}
QDataStream& operator>>(QDataStream& in, CABRequestUpdateSelfInfo& r)
{
    return in >> r.Reserved >> r.TimeOut >> r.Privacy >> r.Profile >> r.FriendPrivacy >> r.AutoConfirmFriend;
}

QDataStream& operator<<(QDataStream& out, const CABRequestGetSelfInfo& r)
{
    return out << r.Reserved << r.TimeOut << r.LastUpdate;
}
QDataStream& operator>>(QDataStream& in, CABRequestGetSelfInfo& r)
{
    return in >> r.Reserved >> r.TimeOut >> r.LastUpdate;
}

QDataStream& operator<<(QDataStream& out, const CreateContactList& r)
{
    return out << r.TimeOut << r.Reserved << r.Name << r.Note << r.FriendIDs << r.FriendAccounts;
}
QDataStream& operator>>(QDataStream& in, CreateContactList& r)
{
    return in >> r.TimeOut >> r.Reserved >> r.Name >> r.Note >> r.FriendIDs >> r.FriendAccounts;
}

// ContactListID stands between Note and the friend lists, so these bytes cannot be read as a
// create request.
QDataStream& operator<<(QDataStream& out, const UpdateContactList& r)
{
    return out << r.TimeOut << r.Reserved << r.Name << r.Note << r.ContactListID << r.FriendIDs
               << r.FriendAccounts;
}
QDataStream& operator>>(QDataStream& in, UpdateContactList& r)
{
    return in >> r.TimeOut >> r.Reserved >> r.Name >> r.Note >> r.ContactListID >> r.FriendIDs >>
           r.FriendAccounts;
}

QDataStream& operator<<(QDataStream& out, const DeleteContactList& r)
{
    return out << r.TimeOut << r.Reserved << r.DelMode << r.ContactListID;
}
QDataStream& operator>>(QDataStream& in, DeleteContactList& r)
{
    return in >> r.TimeOut >> r.Reserved >> r.DelMode >> r.ContactListID;
}

QDataStream& operator<<(QDataStream& out, const Add2ContactList& r)
{
    return out << r.TimeOut << r.Reserved << r.DestListID << r.FriendIDs;
}
QDataStream& operator>>(QDataStream& in, Add2ContactList& r)
{
    return in >> r.TimeOut >> r.Reserved >> r.DestListID >> r.FriendIDs;
}

QDataStream& operator<<(QDataStream& out, const CABFriendInfoSet& r)
{
    out << r.Reserved << r.Reserved2;
    // Streaming the list directly would compile as well but use the element order with Emails
    // second. All four fields are texts, so the mix-up would cause no stream error.
    WriteMemosInDeclarationOrder(out, r.Friendmemos);
    return out;
}
QDataStream& operator>>(QDataStream& in, CABFriendInfoSet& r)
{
    in >> r.Reserved >> r.Reserved2;
    ReadMemosInDeclarationOrder(in, r.Friendmemos);
    return in;
}

// Reserved2 goes before Reserved here, the reverse of the address-book user id request.
QDataStream& operator<<(QDataStream& out, const CABReqGetFriendRemarkInfo& r)
{
    return out << r.TimeOut << r.Reserved2 << r.Reserved;
}
QDataStream& operator>>(QDataStream& in, CABReqGetFriendRemarkInfo& r)
{
    return in >> r.TimeOut >> r.Reserved2 >> r.Reserved;
}

QDataStream& operator<<(QDataStream& out, const CABGetAppInfo& r)
{
    return out << r.TimeOut << r.Reserved << r.V << r.devtype << r.Type;
}
QDataStream& operator>>(QDataStream& in, CABGetAppInfo& r)
{
    return in >> r.TimeOut >> r.Reserved >> r.V >> r.devtype >> r.Type;
}

QDataStream& operator<<(QDataStream& out, const CABAppIDs& r)
{
    return out << r.TimeOut << r.Reserved << r.AppIDs;
}
QDataStream& operator>>(QDataStream& in, CABAppIDs& r)
{
    return in >> r.TimeOut >> r.Reserved >> r.AppIDs;
}
