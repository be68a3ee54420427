#include "client/services/CAB/CABResults.h"

#include "client/core/KovTextFunctions.h"
#include "client/services/CAB/CabJson.h"

using namespace CabJson;

namespace {

const Json::Value kNull;

// The texts a person chose for his own profile (names, signature, introduction and the like), and
// the remarks the server keeps for a friend, are cut where they are read, as those of a presence
// are.
void CutPeerTexts(std::initializer_list<QString*> fields)
{
    for (QString* field : fields)
        *field = BoundedPeerText(*field);
}

// The member as an object (or null), for reading nested keys without type checks at every step.
const Json::Value& Sub(const Json::Value& object, const char* key)
{
    const Json::Value* m = Member(object, key);
    return m ? *m : kNull;
}

// The elements of an array member; an absent member or one of another type has none.
const Json::Value& ArrayOf(const Json::Value& object, const char* key)
{
    static const Json::Value kEmptyArray(Json::arrayValue);
    const Json::Value* m = Member(object, key);
    return (m && m->isArray()) ? *m : kEmptyArray;
}

// Texts of the named keys of every element of the array member, appended in order.
QString JoinedElementTexts(const Json::Value& object, const char* key,
                           std::initializer_list<const char*> inner)
{
    QString joined = QStringLiteral("");
    const Json::Value& array = ArrayOf(object, key);
    for (Json::ArrayIndex i = 0; i < array.size(); ++i)
        for (const char* name : inner) {
            QString part;
            if (TextIfPresent(array[i], name, part))
                joined += part;
        }
    return joined;
}

// Every text element of the array member appended into one text, without separator; false and
// nothing changed when the member is not an array.
bool AppendTexts(const Json::Value& object, const char* key, QString& field)
{
    QStringList texts;
    if (!TextElements(object, key, texts))
        return false;
    field = texts.join(QString());
    if (field.isNull())
        field = QStringLiteral("");
    return true;
}

// A text read in mode always that also takes the first text of an array.
void TextOrFirstElement(const Json::Value& object, const char* key, QString& field)
{
    QStringList texts;
    if (TextElements(object, key, texts)) {
        field = texts.isEmpty() ? QStringLiteral("") : texts.first();
        return;
    }
    TextAlways(object, key, field);
}

// The text elements of a present array member appended to `list`; the first of them, when there
// is one, also goes to `first`.
void AppendElementsAndFirst(const Json::Value* member, QStringList& list, QString& first)
{
    if (!IsPresent(member))
        return;
    const int before = list.size();
    if (TextElements(member, list) && list.size() > before)
        first = list.at(before);
}

// The memo object "M" of a compact profile.
void _Parser_FriendMemoExObj(const Json::Value& memo, FriendMemoEx& out)
{
    if (!memo.isObject() || memo.empty()) {
        Log(Err, "_Parser_FriendMemoExObj", "用户为该好友设置的备注信息");
        return;
    }
    static const char* const kKeys[] = {"DN", "PNs", "Es"};
    const Json::Value* m[3];
    Members(memo, kKeys, 3, m);
    TextIfPresent(m[0], out.DN);
    CutPeerTexts({&out.DN});
    AppendElementsAndFirst(m[1], out.PhoneList, out.PNs);
    AppendElementsAndFirst(m[2], out.EmailList, out.Es);
}

// A compact profile object of the contact-list answers. Its keys are found in one walk over the
// object and then read in the table's order.
bool _Parser_ListProfileObj(const Json::Value* profile, AddingFriendInfo& out)
{
    if (!IsPresent(profile) || !profile->isObject()) {
        Log(Inf, "_Parser_ListProfileObj", "联系人信息为空！");
        return false;
    }
    enum { ID, A, DN, PU, N, M, S, HL, FP, ACF, BL, Count };
    static const char* const kKeys[Count] = {"ID", "A", "DN", "PU", "N", "M", "S", "HL", "FP", "ACF", "BL"};
    const Json::Value* m[Count];
    Members(*profile, kKeys, Count, m);
    if (!TextIfPresent(m[ID], out.ID))
        Log(War, "_Parser_ListProfileObj", "联系人ID为空！");
    TextIfPresent(m[A], out.A);
    TextIfPresent(m[DN], out.DN);
    TextIfPresent(m[PU], out.PU);
    TextIfPresent(m[N], out.N);
    if (m[M] && !m[M]->isNull())
        _Parser_FriendMemoExObj(*m[M], out.M);
    IntegerIfPresent(m[S], out.S);
    TextIfPresent(m[HL], out.HL);
    if (!IntegerIfPresent(m[FP], out.FP))
        Log(Inf, "_Parser_ListProfileObj", "用户被加好友控制策略字段取值说明为空！");
    if (!IntegerIfPresent(m[ACF], out.ACF))
        Log(Inf, "_Parser_ListProfileObj", "用户被加好友确认策略字段取值说明");
    IntegerIfPresent(m[BL], out.BL);
    CutPeerTexts({&out.DN, &out.N});
    return true;
}

// A pending-friend object: the compact profile "LP" and the creation time "CT".
void _Parser_PendingFriendProfileObj(const Json::Value& pending, PendingFriendInfo& out)
{
    const Json::Value* lp = Present(pending, "LP");
    if (!lp)
        Log(War, "_Parser_PendingFriendProfileObj", "待确认好友的个人信息为空！");
    else
        _Parser_ListProfileObj(lp, out.Profile);
    if (!TextIfPresent(pending, "CT", out.CT))
        Log(War, "_Parser_PendingFriendProfileObj", "好友订阅或授权关系的创建时间为空！");
}

// The compact profile of a search answer: most texts in mode always, memo parts as joined arrays.
void ParseSearchProfile(const Json::Value& p, AddingFriendInfo& out)
{
    if (!TextIfPresent(p, "ID", out.ID))
        Log(War, "Msg_CAB2APP_SearchUsers::parser", "即时通信平台分配给用户的系统ID UserID 为空！");
    TextAlways(p, "A", out.A);
    TextAlways(p, "DN", out.DN);
    TextAlways(p, "PU", out.PU);
    TextAlways(p, "N", out.N);
    const Json::Value& memo = Sub(p, "M");
    AppendTexts(memo, "DN", out.M.DN);
    AppendTexts(memo, "PNs", out.M.PNs);
    AppendTexts(memo, "Es", out.M.Es);
    CutPeerTexts({&out.DN, &out.N, &out.M.DN});
    IntegerIfPresent(p, "S", out.S);
    TextAlways(p, "HL", out.HL);
    IntegerIfPresent(p, "FP", out.FP);
    IntegerIfPresent(p, "ACF", out.ACF);
    IntegerIfPresent(p, "BL", out.BL);
}

// The three version texts of the contact-list change answers.
void ReadVersions(const Json::Value& root, QString& addrBook, QString& contacts, QString& contactLists)
{
    TextAlways(root, "AddrBookVersion", addrBook);
    TextAlways(root, "ContactsVersion", contacts);
    TextAlways(root, "ContactListsVersion", contactLists);
}

// The first text of "ContactListIDs", or the empty text.
QString FirstContactListId(const Json::Value& root)
{
    QStringList ids;
    TextElements(root, "ContactListIDs", ids);
    return ids.isEmpty() ? QStringLiteral("") : ids.first();
}

}  // namespace

bool Msg_CAB2APP_GetFriendDetails::parserone(const Json::Value* profile)
{
    static const char* const kWhere = "Msg_CAB2APP_GetFriendDetails::parserone";
    if (!IsPresent(profile) || !profile->isObject()) {
        Log(Inf, kWhere, "获取好友信息为空！");
        return false;
    }
    const Json::Value& p = *profile;
    if (!TextIfPresent(p, "UserID", UserID))
        Log(War, kWhere, "即时通信平台分配给用户的系统ID为空！");
    const Json::Value* name = Present(p, "Name");
    if (name && name->isObject()) {
        QString joined = QStringLiteral("");
        for (const char* part : {"FirstName", "MiddleName", "LastName"}) {
            QString text;
            if (TextIfPresent(*name, part, text))
                joined += text;
        }
        Name = joined;
    }
    TextAlways(p, "Account", Account);
    TextAlways(p, "Birthday", Birthday);
    UnsignedAlways(p, "Gender", Gender);
    IntegerAlways(p, "MarriageStatus", MarriageStatus);
    const Json::Value& address = Sub(p, "Address");
    TextAlways(address, "City", City);
    TextAlways(address, "Province", Province);
    TextAlways(address, "Country", Country);
    TextAlways(p, "PrimaryMobile", PrimaryMobile);
    TextAlways(p, "PrimaryEmail", PrimaryEmail);
    WorkInfo = JoinedElementTexts(p, "WorkInfo", {"Company", "Department", "Title"});
    SchoolInfo = JoinedElementTexts(p, "SchoolInfo", {"School", "Course", "Batch"});
    TextAlways(p, "PhotoURL", PhotoURL);
    TextAlways(p, "Notes", Notes);
    IntegerAlways(p, "Age", Age);
    IntegerAlways(p, "Zodiac", Zodiac);
    IntegerAlways(p, "Astro", Astro);
    IntegerAlways(p, "Blood", Blood);
    TextAlways(p, "Hobby", Hobby);
    UnsignedAlways(p, "Online", Online);
    TextAlways(p, "DisplayName", DisplayName);
    IntegerAlways(p, "Level", Level);
    TextAlways(p, "Trend", Trend);
    TextAlways(p, "Introduction", Introduction);
    TextAlways(p, "HomeLocation", HomeLocation);
    IntegerAlways(p, "FriendPrivacy", FriendPrivacy);
    IntegerAlways(p, "AutoConfirmFriend", AutoConfirmFriend);
    TextAlways(p, "Email", Email);
    CutPeerTexts({&Name, &Birthday, &City, &Province, &Country, &WorkInfo, &SchoolInfo, &Notes, &Hobby,
                  &DisplayName, &Trend, &Introduction});
    return true;
}

bool Msg_CAB2APP_GetFriendDetails::parser(const char* text)
{
    Json::Value root;
    if (!OpenAnswer(text, root, "Msg_CAB2APP_GetFriendDetails::parser", "参数不合法，NULL == json_str！",
                    "好友详细信息为空！"))
        return false;
    ReadEnvelope(root, resultCode, resultDesc);
    return parserone(Present(root, "PublicProfile"));
}

bool struFriendDetiailInfoSet::parser(const char* text)
{
    static const char* const kWhere = "struFriendDetiailInfoSet::parser";
    Json::Value root;
    if (!OpenAnswer(text, root, kWhere, "参数不合法NULL == json_str！",
                    "批量获取好友详细信息Json字符串为空！"))
        return false;
    const Json::Value& result = Sub(root, "Result");
    if (!TextIfPresent(result, "resultCode", resultCode))
        Log(War, kWhere, "批量获取好友详细信息返回值为空！");
    TextAlways(result, "resultDesc", resultDesc);
    const Json::Value& list = ArrayOf(root, "ProfileList");
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        Msg_CAB2APP_GetFriendDetails one;
        one.parserone(&list[i]);
        ProfileList.append(one);
    }
    return true;
}

bool Msg_CAB2APP_SearchUsers::parser(const char* text)
{
    Json::Value root;
    if (!OpenAnswer(text, root, "Msg_CAB2APP_SearchUsers::parser", "参数不合法 NULL == json_str！",
                    "搜索到得用户信息集合为空！"))
        return false;
    IntegerAlways(root, "TotalResults", TotalResults);
    const Json::Value& list = ArrayOf(root, "ProfileList");
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        AddingFriendInfo one;
        ParseSearchProfile(list[i], one);
        ProfileList.append(one);
    }
    return true;
}

bool Msg_CAB2APP_GetSuggest::parser(const char* text)
{
    Json::Value root;
    if (!OpenAnswer(text, root, "Msg_CAB2APP_GetSuggest::parser", "参数不合法 NULL == json_str！",
                    "可能认识的联系人服务器返回Json字串为空！"))
        return false;
    const Json::Value& list = ArrayOf(root, "ProfileList");
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        SuggestItem item;
        const Json::Value& u = Sub(list[i], "U");
        SuggestFriendInfo& f = item.Friend;
        TextAlways(u, "ID", f.ID);
        TextAlways(u, "A", f.A);
        TextAlways(u, "DN", f.DN);
        TextAlways(u, "PU", f.PU);
        TextAlways(u, "N", f.N);
        CutPeerTexts({&f.DN, &f.N});
        const Json::Value& memo = Sub(u, "M");
        TextAlways(memo, "DN", f.Remark.DisplayName);
        CutPeerTexts({&f.Remark.DisplayName});
        AppendTexts(memo, "PNs", f.Remark.PhoneNums);
        QStringList mails;
        if (TextElements(memo, "Es", mails) && !mails.isEmpty())
            f.Remark.Emails = mails.last();
        const Json::Value& reasons = ArrayOf(list[i], "SRs");
        for (Json::ArrayIndex j = 0; j < reasons.size(); ++j) {
            SuggestReason reason;
            UnsignedIfPresent(reasons[j], "T", reason.T);
            TextIfPresent(reasons[j], "V", reason.V);
            TextElements(reasons[j], "CFAs", reason.CFAs);
            item.SRs.append(reason);
        }
        ProfileList.append(item);
    }
    return true;
}

bool Msg_CAB2APP_GetContactLists::parser(const char* text)
{
    static const char* const kWhere = "Msg_CAB2APP_GetContactLists::parser";
    Json::Value root;
    if (!OpenAnswer(text, root, kWhere,
                    "获取所有分组和好友的返回结果(Msg_CAB2APP_GetContactLists),Json字串为空!",
                    "解析获取所有分组和好友的返回结果(Msg_CAB2APP_GetContactLists)失败!"))
        return false;
    ReadEnvelope(root, resultCode, resultDesc);
    const Json::Value& lists = ArrayOf(root, "LMs");
    for (Json::ArrayIndex i = 0; i < lists.size(); ++i) {
        const Json::Value& element = lists[i];
        ContactListItem item;
        if (!TextIfPresent(element, "ContactListID", item.ContactListID))
            LogIndexed(War, kWhere, "联系人列表元素%d,联系人分组ID为空.", static_cast<int>(i));
        const Json::Value& list = Sub(element, "ContactList");
        TextAlways(list, "Name", item.Name);
        TextAlways(list, "Note", item.Note);
        TextElements(element, "FriendIDs", item.FriendIDs);
        TextElements(element, "FriendAccounts", item.FriendAccounts);
        LMs.append(item);
    }
    // Each friend is filled in place in the list, walking the array in order.
    const Json::Value& friends = ArrayOf(root, "FPs");
    FPs.reserve(FPs.size() + static_cast<int>(friends.size()));
    for (auto it = friends.begin(); it != friends.end(); ++it) {
        FPs.append(AddingFriendInfo());
        _Parser_ListProfileObj(&*it, FPs.last());
    }
    for (const auto& pair : {std::make_pair("Subs", &Subs), std::make_pair("Wats", &Wats)}) {
        const Json::Value& pending = ArrayOf(root, pair.first);
        for (Json::ArrayIndex i = 0; i < pending.size(); ++i) {
            PendingFriendInfo one;
            _Parser_PendingFriendProfileObj(pending[i], one);
            pair.second->append(one);
        }
    }
    TextAlways(root, "T", T);
    TextAlways(root, "LV", LV);
    return true;
}

bool Msg_CAB2APP_CreateContaceListRst::parser(const char* text)
{
    Json::Value root;
    if (!OpenAnswer(text, root, "Msg_CAB2APP_CreateContaceListRst::parser",
                    "输入参数不合法 json_str == NULL！", "创建分组消息处理服务器返回Json字串为空！"))
        return false;
    QString code;
    ReadEnvelope(root, code, resultDesc);
    resultCode = DecimalOrZero(code);
    ContactListID = FirstContactListId(root);
    ReadVersions(root, AddrBookVersion, ContactsVersion, ContactListsVersion);
    return true;
}

bool Msg_CAB2APP_UpdateContaceListRst::parser(const char* text)
{
    Json::Value root;
    if (!OpenAnswer(text, root, "Msg_CAB2APP_UpdateContaceListRst::parser", "参数不合法 json_str == NULL！",
                    "修改分组返回结果Json字串解析失败！"))
        return false;
    ContactListID = FirstContactListId(root);
    ReadVersions(root, AddrBookVersion, ContactsVersion, ContactListsVersion);
    return true;
}

bool Msg_CAB2APP_DeleteContaceListRst::parser(const char* text)
{
    Json::Value root;
    if (!OpenAnswer(text, root, "Msg_CAB2APP_DeleteContaceListRst::parser",
                    "输入参数不合法 json_str == NULL！", "删除分组返回结果得Json字串解析失败！"))
        return false;
    ReadVersions(root, AddrBookVersion, ContactsVersion, ContactListsVersion);
    return true;
}

bool Msg_CAB2APP_Move2ContaceListRst::parser(const char* text)
{
    Json::Value root;
    if (!OpenAnswer(text, root, "Msg_CAB2APP_Move2ContaceListRst::parser", "输入参数不合法 json_str == NULL!",
                    "移动联系人归属分组返回结果得Json字串解析失败！"))
        return false;
    ReadVersions(root, AddrBookVersion, ContactsVersion, ContactListsVersion);
    return true;
}

bool Msg_CAB2APP_Add2ContaceListRst::parser(const char* text)
{
    Json::Value root;
    if (!OpenAnswer(text, root, "Msg_CAB2APP_Add2ContaceListRst::parser", "输入参数不合法 json_str == NULL！",
                    "添加联系人至分组返回结果Json字串解析失败！"))
        return false;
    ReadVersions(root, AddrBookVersion, ContactsVersion, ContactListsVersion);
    return true;
}

bool Msg_CAB2APP_EditFriendInfo::parser(const char* text)
{
    Json::Value root;
    if (!OpenAnswer(text, root, "Msg_CAB2APP_EditFriendInfo::parser", "输入参数不合法 NULL == json_str！",
                    "解析编辑好友备注请求响应得Json字串失败！"))
        return false;
    ReadEnvelope(root, resultCode, resultDesc);
    return true;
}

bool CABGetFriendRemarkInfo::parser(const char* text)
{
    static const char* const kWhere = "CABGetFriendRemarkInfo::parser";
    Json::Value root;
    if (!OpenAnswer(text, root, kWhere, "NULL == json_str 输入参数不合法！",
                    "获取好友的备注信息请求响应的Json字串解析失败！"))
        return false;
    ReadEnvelope(root, resultCode, resultDesc);
    const Json::Value& memos = ArrayOf(root, "Friendmemos");
    for (Json::ArrayIndex i = 0; i < memos.size(); ++i) {
        FriendRemarkInfo memo;
        if (!TextIfPresent(memos[i], "UserID", memo.UserID))
            LogIndexed(War, kWhere, "联系人概要信息元素%d，联系人ID为空。", static_cast<int>(i));
        TextAlways(memos[i], "DisplayName", memo.DisplayName);
        CutPeerTexts({&memo.DisplayName});
        // The answer gives single texts; an array (the request's form) gives its first text.
        TextOrFirstElement(memos[i], "PhoneNums", memo.PhoneNums);
        TextOrFirstElement(memos[i], "Emails", memo.Emails);
        Friendmemos.append(memo);
    }
    return true;
}

bool Msg_CAB2APP_GetAddrBook::parser(const char* text)
{
    Json::Value root;
    if (!OpenAnswer(text, root, "Msg_CAB2APP_GetAddrBook::parser", "参数不合法 NULL == json_str！",
                    "通讯录的联系人服务器返回Json字串为空！"))
        return false;
    TextAlways(Sub(root, "Result"), "resultCode", resultCode);
    if (DecimalOrZero(resultCode) != 0) {
        Log(Err, "Msg_CAB2APP_GetAddrBook::parser", "获取通讯录的联系人信息失败！");
        return false;
    }
    const Json::Value& contacts = ArrayOf(root, "ContactWithIDs");
    for (Json::ArrayIndex i = 0; i < contacts.size(); ++i) {
        AddrBookContact one;
        TextAlways(contacts[i], "ContactID", one.ContactID);
        const Json::Value& info = Sub(contacts[i], "ContactInfo");
        const Json::Value& name = Sub(info, "Name");
        TextAlways(name, "FirstName", one.FirstName);
        TextAlways(name, "LastName", one.LastName);
        TextAlways(name, "MiddleName", one.MiddleName);
        TextAlways(info, "DisplayName", one.DisplayName);
        TextAlways(info, "PrimaryMobile", one.PrimaryMobile);
        TextAlways(info, "PrimaryEmail", one.PrimaryEmail);
        ContactWithIDs.append(one);
    }
    QString version;
    TextAlways(root, "AddrBookVersion", version);
    CABReqAddrBook::TakeAnswerVersion(version);
    return true;
}

bool Msg_CAB2APP_GetAddrBookUserID::parser(const char* text)
{
    Json::Value root;
    if (!OpenAnswer(text, root, "Msg_CAB2APP_GetAddrBookUserID::parser", "参数不合法 NULL == json_str！",
                    "通讯录UserID的联系人服务器返回Json字串为空！"))
        return false;
    const Json::Value& users = ArrayOf(root, "ContactUsers");
    for (Json::ArrayIndex i = 0; i < users.size(); ++i) {
        ContactUser one;
        TextAlways(users[i], "UserID", one.UserID);
        TextAlways(users[i], "ContactID", one.ContactID);
        TextAlways(users[i], "Account", one.Account);
        UnsignedAlways(users[i], "FP", one.FP);
        ContactUsers.append(one);
    }
    return true;
}

bool Msg_CAB2APP_AppInfo::parser(const char* text)
{
    static const char* const kWhere = "Msg_CAB2APP_AppInfo::parser";
    Json::Value root;
    if (!OpenAnswer(text, root, kWhere, "参数输入不合法 NULL == json_str！",
                    "查询系统应用响应返回的Json字串解析失败！"))
        return false;
    ReadEnvelope(root, resultCode, resultDesc);
    const Json::Value& apps = ArrayOf(root, "AppInfos");
    for (Json::ArrayIndex i = 0; i < apps.size(); ++i) {
        const Json::Value& a = apps[i];
        const int index = static_cast<int>(i);
        AppInfo app;
        if (!TextIfPresent(a, "ID", app.appID))
            LogIndexed(War, kWhere, "查询系统应用响应，元素%d，ID为空！", index);
        if (!TextIfPresent(a, "Name", app.Name))
            LogIndexed(War, kWhere, "查询系统应用响应，元素%d，Name为空！", index);
        quint32 type = 0;
        if (!UnsignedIfPresent(a, "Type", type))
            LogIndexed(War, kWhere, "查询系统应用响应，元素%d，Type为空！", index);
        app.Type = CABTypeToAppKind(static_cast<int>(type));
        TextAlways(a, "Desc", app.Desc);
        if (TextIfPresent(a, "Icon", app.IconURL))
            app.IconURL.replace(QLatin1String("&amp;"), QLatin1String("&"));
        else
            LogIndexed(War, kWhere, "查询系统应用响应，元素%d，Icon为空！", index);
        if (!TextIfPresent(a, "App", app.AppURL))
            LogIndexed(War, kWhere, "查询系统应用响应，元素%d，App为空！", index);
        if (!TextIfPresent(a, "Update", app.UpdateTime))
            LogIndexed(War, kWhere, "查询系统应用响应，元素%d，Update为空！", index);
        if (!TextIfPresent(a, "SSO", app.SSO))
            LogIndexed(War, kWhere, "查询系统应用响应，元素%d，SSO为空！", index);
        AppInfos.insert(app.appID, app);
    }
    TextAlways(root, "V", V);
    return true;
}

bool CABAppResult::parser(const char* text)
{
    Json::Value root;
    if (!OpenAnswer(text, root, "CABAppResult::parser", "参数输入不合法 NULL == json_str！",
                    "查询系统应用响应返回的Json字串解析失败！"))
        return false;
    ReadEnvelope(root, resultCode, resultDesc);
    return true;
}

bool Msg_CAB2APP_UpdateSelfInfoRst::parser(const char* text)
{
    Json::Value root;
    if (!OpenAnswer(text, root, "Msg_CAB2APP_UpdateSelfInfoRst::parser", "参数不合法 NULL == json_str！",
                    "更新个人信息返回的Json字串为空！"))
        return false;
    ReadEnvelope(root, resultCode, resultDesc);
    TextAlways(root, "PhotoURL", PhotoURL);
    TextAlways(root, "LastUpdate", LastUpdate);
    return true;
}

bool Msg_CAB2APP_GetSelfInfoRst::parser(const char* text)
{
    Json::Value root;
    if (!OpenAnswer(text, root, "Msg_CAB2APP_GetSelfInfoRst::parser", "参数不合法 NULL == json_str！",
                    "查询个人信息返回的Json字串为空！"))
        return false;
    UnsignedIfPresent(root, "Privacy", Privacy);
    UnsignedIfPresent(root, "FriendPrivacy", FriendPrivacy);
    UnsignedIfPresent(root, "AutoConfirmFriend", AutoConfirmFriend);
    const Json::Value* profile = Present(root, "PrivateProfile");
    if (!profile)
        return true;
    const Json::Value& p = *profile;
    CABProfile& r = Profile;
    TextIfPresent(p, "Account", r.Account);
    TextIfPresent(Sub(p, "Name"), "FirstName", r.FirstName);
    TextIfPresent(p, "Birthday", r.Birthday);
    UnsignedIfPresent(p, "Gender", r.Gender);
    UnsignedIfPresent(p, "MarriageStatus", r.MarriageStatus);
    const Json::Value& ext = ArrayOf(p, "ExtProperties");
    if (ext.empty())
        r.ToBeBind = QStringLiteral("");
    for (Json::ArrayIndex i = 0; i < ext.size(); ++i) {
        QString name;
        if (TextIfPresent(ext[i], "Name", name) && name == QLatin1String("X-ToBeBindEmail"))
            TextAlways(ext[i], "Value", r.ToBeBind);
    }
    TextAlways(p, "PrimaryMobile", r.PrimaryMobile);
    if (TextAlways(p, "Email", r.Email))
        r.ToBeBind = QStringLiteral("");
    TextIfPresent(p, "PrimaryEmail", r.PrimaryEmail);
    if (Present(p, "WorkInfo"))
        r.Company = JoinedElementTexts(p, "WorkInfo", {"Company"});
    if (Present(p, "SchoolInfo"))
        r.School = JoinedElementTexts(p, "SchoolInfo", {"School"});
    TextIfPresent(p, "PhotoType", r.PhotoType);
    TextIfPresent(p, "PhotoData", r.PhotoData);
    TextIfPresent(p, "PhotoURL", r.PhotoURL);
    TextIfPresent(p, "Notes", r.Notes);
    TextIfPresent(p, "Introduction", r.Introduction);
    UnsignedIfPresent(p, "Age", r.Age);
    UnsignedIfPresent(p, "Zodiac", r.Zodiac);
    UnsignedIfPresent(p, "Astro", r.Astro);
    UnsignedIfPresent(p, "Blood", r.Blood);
    const Json::Value& address = Sub(p, "Address");
    TextIfPresent(address, "Country", r.Country);
    TextIfPresent(address, "Province", r.Province);
    TextIfPresent(address, "City", r.City);
    TextIfPresent(p, "DisplayName", r.DisplayName);
    TextIfPresent(p, "Hobby", r.Hobby);
    TextIfPresent(p, "HomeLocation", r.HomeLocation);
    TextIfPresent(p, "LastUpdate", r.LastUpdate);
    return true;
}

// Stream forms.

QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_GetContactLists& r)
{
    return out << r.LMs << r.FPs << r.T << r.LV << r.resultCode << r.resultDesc << r.Subs << r.Wats;
}
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_GetContactLists& r)
{
    return in >> r.LMs >> r.FPs >> r.T >> r.LV >> r.resultCode >> r.resultDesc >> r.Subs >> r.Wats;
}

QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_GetFriendDetails& r)
{
    return out << r.UserID << r.Account << r.Name << r.Birthday << r.Gender << r.MarriageStatus
               << r.PrimaryMobile << r.PrimaryEmail << r.WorkInfo << r.SchoolInfo << r.PhotoURL << r.Notes
               << r.Age << r.Zodiac << r.Astro << r.Blood << r.Online << r.Country << r.Province << r.City
               << r.Hobby << r.DisplayName << r.Level << r.Trend << r.Introduction << r.HomeLocation
               << r.FriendPrivacy << r.AutoConfirmFriend << r.resultCode << r.resultDesc << r.Email;
}
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_GetFriendDetails& r)
{
    return in >> r.UserID >> r.Account >> r.Name >> r.Birthday >> r.Gender >> r.MarriageStatus >>
           r.PrimaryMobile >> r.PrimaryEmail >> r.WorkInfo >> r.SchoolInfo >> r.PhotoURL >> r.Notes >>
           r.Age >> r.Zodiac >> r.Astro >> r.Blood >> r.Online >> r.Country >> r.Province >> r.City >>
           r.Hobby >> r.DisplayName >> r.Level >> r.Trend >> r.Introduction >> r.HomeLocation >>
           r.FriendPrivacy >> r.AutoConfirmFriend >> r.resultCode >> r.resultDesc >> r.Email;
}

QDataStream& operator<<(QDataStream& out, const struFriendDetiailInfoSet& r)
{
    return out << r.resultCode << r.resultDesc << r.ProfileList << r.Context;
}
QDataStream& operator>>(QDataStream& in, struFriendDetiailInfoSet& r)
{
    return in >> r.resultCode >> r.resultDesc >> r.ProfileList >> r.Context;
}

QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_SearchUsers& r)
{
    return out << r.SearchContext << static_cast<quint32>(r.TotalResults) << r.Status << r.ProfileList
               << r.Filters;
}
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_SearchUsers& r)
{
    quint32 total = 0;
    in >> r.SearchContext >> total >> r.Status >> r.ProfileList >> r.Filters;
    r.TotalResults = static_cast<qint32>(total);
    return in;
}

QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_GetAddrBook& r)
{
    return out << r.resultCode << r.Reserved << r.ContactWithIDs;
}
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_GetAddrBook& r)
{
    return in >> r.resultCode >> r.Reserved >> r.ContactWithIDs;
}

QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_GetAddrBookUserID& r)
{
    return out << r.Reserved << r.ContactUsers;
}
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_GetAddrBookUserID& r)
{
    return in >> r.Reserved >> r.ContactUsers;
}

QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_GetSuggest& r)
{
    return out << r.ProfileList;
}
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_GetSuggest& r)
{
    return in >> r.ProfileList;
}

QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_UpdateSelfInfoRst& r)
{
    return out << r.Request << r.LastUpdate << r.PhotoURL << r.resultCode << r.resultDesc;
}
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_UpdateSelfInfoRst& r)
{
    return in >> r.Request >> r.LastUpdate >> r.PhotoURL >> r.resultCode >> r.resultDesc;
}

QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_GetSelfInfoRst& r)
{
    return out << r.Profile << r.Privacy << r.FriendPrivacy << r.AutoConfirmFriend;
}
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_GetSelfInfoRst& r)
{
    return in >> r.Profile >> r.Privacy >> r.FriendPrivacy >> r.AutoConfirmFriend;
}

// The version of the address book is carried twice in the two contact-list answers below; both
// ends of this in-process form agree on that.
QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_CreateContaceListRst& r)
{
    return out << r.resultCode << r.resultDesc << r.Request << r.ContactListID << r.AddrBookVersion
               << r.AddrBookVersion << r.ContactsVersion << r.ContactListsVersion;
}
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_CreateContaceListRst& r)
{
    return in >> r.resultCode >> r.resultDesc >> r.Request >> r.ContactListID >> r.AddrBookVersion >>
           r.AddrBookVersion >> r.ContactsVersion >> r.ContactListsVersion;
}

QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_UpdateContaceListRst& r)
{
    return out << r.Request << r.ContactListID << r.AddrBookVersion << r.AddrBookVersion << r.ContactsVersion
               << r.ContactListsVersion;
}
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_UpdateContaceListRst& r)
{
    return in >> r.Request >> r.ContactListID >> r.AddrBookVersion >> r.AddrBookVersion >>
           r.ContactsVersion >> r.ContactListsVersion;
}

QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_DeleteContaceListRst& r)
{
    return out << r.Request << r.AddrBookVersion << r.ContactsVersion << r.ContactListsVersion;
}
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_DeleteContaceListRst& r)
{
    return in >> r.Request >> r.AddrBookVersion >> r.ContactsVersion >> r.ContactListsVersion;
}

QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_Move2ContaceListRst& r)
{
    return out << r.Request << r.AddrBookVersion << r.ContactsVersion << r.ContactListsVersion;
}
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_Move2ContaceListRst& r)
{
    return in >> r.Request >> r.AddrBookVersion >> r.ContactsVersion >> r.ContactListsVersion;
}

QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_Add2ContaceListRst& r)
{
    return out << r.Request << r.AddrBookVersion << r.ContactsVersion << r.ContactListsVersion;
}
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_Add2ContaceListRst& r)
{
    return in >> r.Request >> r.AddrBookVersion >> r.ContactsVersion >> r.ContactListsVersion;
}

QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_EditFriendInfo& r)
{
    return out << r.Request << r.resultCode << r.resultDesc;
}
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_EditFriendInfo& r)
{
    return in >> r.Request >> r.resultCode >> r.resultDesc;
}

QDataStream& operator<<(QDataStream& out, const CABGetFriendRemarkInfo& r)
{
    return out << r.resultCode << r.resultDesc << r.Friendmemos << r.Request;
}
QDataStream& operator>>(QDataStream& in, CABGetFriendRemarkInfo& r)
{
    return in >> r.resultCode >> r.resultDesc >> r.Friendmemos >> r.Request;
}

QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_AppInfo& r)
{
    return out << r.resultCode << r.resultDesc << r.Type << r.AppInfos << r.V;
}
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_AppInfo& r)
{
    return in >> r.resultCode >> r.resultDesc >> r.Type >> r.AppInfos >> r.V;
}

QDataStream& operator<<(QDataStream& out, const CABAppResult& r)
{
    return out << r.resultCode << r.resultDesc;
}
QDataStream& operator>>(QDataStream& in, CABAppResult& r)
{
    return in >> r.resultCode >> r.resultDesc;
}
