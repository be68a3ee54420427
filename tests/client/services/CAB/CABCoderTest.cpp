// Request bodies of the address-book REST protocol: compact, keys in byte order, raw UTF-8, one
// final line feed, and only the fields the caller set.
#include "client/services/CAB/CABResults.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct BodyCase
{
    const char* name;
    std::function<QString()> body;
    const char* expected;
};

SearchFilter Filter(quint32 field, quint32 mode, const QString& value)
{
    SearchFilter f;
    f.Field = field;
    f.Mode = mode;
    f.Value = value;
    return f;
}

class CABCoder : public ::testing::TestWithParam<BodyCase>
{
};

TEST_P(CABCoder, WritesTheCanonicalBody)
{
    EXPECT_EQ(GetParam().body().toStdString(), std::string(GetParam().expected)) << GetParam().name;
}

const BodyCase kBodies[] = {
    {"search by account",
     [] {
         CABRequestSearchUser r;
         r.Filters << Filter(11, 1, QStringLiteral("user01"));
         r.SortMode = {0, 1};
         return r.coder();
     },
     "{\"Filters\":[{\"Field\":11,\"Mode\":1,\"Value\":\"user01\"}],\"SortMode\":{\"Field\":0,\"Order\":1}}"
     "\n"},
    {"filter without value leaves the key out",
     [] {
         CABRequestSearchUser r;
         r.Filters << Filter(0, 0, QStringLiteral("x")) << Filter(4, 0, QString());
         return r.coder();
     },
     "{\"Filters\":[{\"Field\":0,\"Mode\":0,\"Value\":\"x\"},{\"Field\":4,\"Mode\":0}],"
     "\"SortMode\":{\"Field\":0,\"Order\":0}}\n"},
    {"no filters", [] { return CABRequestSearchUser().coder(); },
     "{\"SortMode\":{\"Field\":0,\"Order\":0}}\n"},
    {"profiles by id",
     [] {
         CABRequestGetInfoByUserID r;
         r.AccountIDs = QStringList{"a", "", "b"};
         return r.coder();
     },
     "{\"AccountIDs\":[\"a\",\"\",\"b\"]}\n"},
    {"profiles by id, empty list", [] { return CABRequestGetInfoByUserID().coder(); }, "null\n"},
    {"own profile with only the gender",
     [] {
         CABRequestUpdateSelfInfo r;
         r.Profile.Gender = 1;
         return r.coder();
     },
     "{\"PrivateProfile\":{\"Gender\":1,\"Introduction\":\"\"}}\n"},
    {"own profile: empty company, city only, privacy values",
     [] {
         CABRequestUpdateSelfInfo r;
         r.Profile.Company = QStringLiteral("");
         r.Profile.School = QStringLiteral("S");
         r.Profile.City = QStringLiteral("C");
         r.Profile.FirstName = QStringLiteral("F");
         r.Profile.Account = QStringLiteral("never");
         r.Profile.Email = QStringLiteral("never");
         r.Profile.Trend = QStringLiteral("t");
         r.Privacy = 2;
         r.AutoConfirmFriend = 1;
         return r.coder();
     },
     "{\"AutoConfirmFriend\":1,\"Privacy\":2,\"PrivateProfile\":{\"Address\":{\"City\":\"C\"},"
     "\"Introduction\":\"\",\"Name\":{\"FirstName\":\"F\"},\"SchoolInfo\":[{\"School\":\"S\"}],\"Trend\":"
     "\"t\","
     "\"WorkInfo\":[]}}\n"},
    {"create list",
     [] {
         CreateContactList r;
         r.Name = QStringLiteral("n");
         r.FriendIDs = QStringList{"1", "2"};
         return r.coder();
     },
     "{\"ContactListWithContactIDs\":[{\"ContactList\":{\"Name\":\"n\"},\"FriendIDs\":[\"1\",\"2\"]}]}\n"},
    {"create list: unset middle id is null, unset last id left out",
     [] {
         CreateContactList r;
         r.Note = QStringLiteral("x");
         r.FriendIDs = QStringList{QStringLiteral("1"), QString(), QStringLiteral("3"), QString()};
         return r.coder();
     },
     "{\"ContactListWithContactIDs\":[{\"ContactList\":{\"Note\":\"x\"},\"FriendIDs\":[\"1\",null,\"3\"]}]}"
     "\n"},
    {"create list with nothing", [] { return CreateContactList().coder(); }, "null\n"},
    {"change list",
     [] {
         UpdateContactList r;
         r.Name = QStringLiteral("n");
         r.ContactListID = QStringLiteral("7");
         r.FriendAccounts = QStringList{"acc"};
         return r.coder();
     },
     "{\"ContactListWithBothIDs\":[{\"ContactList\":{\"Name\":\"n\"},\"ContactListID\":\"7\","
     "\"FriendAccounts\":[\"acc\"]}]}\n"},
    {"delete list",
     [] {
         DeleteContactList r;
         r.ContactListID = QStringLiteral("7");
         return r.coder();
     },
     "{\"ContactListIDs\":[\"7\"],\"DelMode\":0}\n"},
    {"delete list with a bad mode",
     [] {
         DeleteContactList r;
         r.ContactListID = QStringLiteral("7");
         r.DelMode = 2;
         return r.coder();
     },
     "{\"ContactListIDs\":[\"7\"]}\n"},
    {"memos",
     [] {
         CABFriendInfoSet r;
         FriendRemarkInfo first;
         first.UserID = QStringLiteral("u");
         first.DisplayName = QStringLiteral("d");
         first.PhoneNums = QStringLiteral("p");
         first.Emails = QStringLiteral("e");
         FriendRemarkInfo second;
         second.UserID = QStringLiteral("v");
         r.Friendmemos << first << second << FriendRemarkInfo();
         return r.coder();
     },
     "{\"Friendmemos\":[{\"DisplayName\":\"d\",\"Emails\":[\"e\"],\"PhoneNums\":[\"p\"],\"UserID\":\"u\"},"
     "{\"UserID\":\"v\"}]}\n"},
    {"memos, none set", [] { return CABFriendInfoSet().coder(); }, "null\n"},
    {"move friends",
     [] {
         Move2ContactList r;
         r.DestListID = QStringLiteral("2");
         r.SrcListID = QStringLiteral("1");
         r.FriendIDs = QStringList{"9"};
         return r.coder();
     },
     "{\"DestListID\":\"2\",\"FriendIDs\":[\"9\"],\"SrcListID\":\"1\"}\n"},
    {"add to list",
     [] {
         Add2ContactList r;
         r.FriendIDs = QStringList{"9"};
         return r.coder();
     },
     "{\"FriendIDs\":[\"9\"]}\n"},
    {"applications",
     [] {
         CABAppIDs r;
         r.AppIDs = QStringList{QStringLiteral("a"), QString()};
         return r.coder();
     },
     "{\"AppIDs\":[\"a\",\"\"]}\n"},
    {"applications, empty list", [] { return CABAppIDs().coder(); }, "null\n"},
    {"suggestions",
     [] {
         CABRequestSuggest r;
         r.NeedReason = 1;
         return r.coder();
     },
     "{\"NeedReason\":1}\n"},
    {"friend list", [] { return CABRequestGetContactList().coder(); }, "{}"},
    {"own profile read", [] { return CABRequestGetSelfInfo().coder(); }, "{}"},
    {"memo read has an empty body", [] { return CABReqGetFriendRemarkInfo().coder(); }, ""},
    {"raw UTF-8, control characters escaped",
     [] {
         CABRequestSearchUser r;
         r.Filters << Filter(0, 0, QString::fromUtf8("张三\"\n\xF0\x9F\x98\x80"));
         return r.coder();
     },
     "{\"Filters\":[{\"Field\":0,\"Mode\":0,\"Value\":\"张三\\\"\\n\xF0\x9F\x98\x80\"}],"
     "\"SortMode\":{\"Field\":0,\"Order\":0}}\n"},
};

INSTANTIATE_TEST_SUITE_P(Bodies, CABCoder, ::testing::ValuesIn(kBodies));

TEST(CABCoderAddrBook, VersionBodyHasNoLineFeedAndCannotBreakOut)
{
    CABReqAddrBook::ResetShared();
    CABReqAddrBook r;
    EXPECT_EQ(r.coder(), QStringLiteral("{}"));
    CABReqAddrBook::SetLastAddrBookVersion(QStringLiteral("12"));
    EXPECT_EQ(r.coder(), QStringLiteral("{\"AddrBookVersion\":\"12\"}"));
    CABReqAddrBook::SetLastAddrBookVersion(QStringLiteral("1\",\"x\":\"2"));
    EXPECT_EQ(r.coder(), QStringLiteral("{\"AddrBookVersion\":\"1\\\",\\\"x\\\":\\\"2\"}"));
    CABReqAddrBook::ResetShared();
}

TEST(CABKinds, ApplicationKindsAndTypes)
{
    const int kinds[][2] = {{1, 1}, {2, 2}, {4, 3}, {3, 0}, {0, 0}};
    for (const auto& k : kinds)
        EXPECT_EQ(AppKindToCABType(k[0]), k[1]) << k[0];
    const int types[][2] = {{1, 1}, {2, 2}, {3, 4}, {4, 0}, {0, 0}};
    for (const auto& t : types)
        EXPECT_EQ(CABTypeToAppKind(t[0]), t[1]) << t[0];
}

TEST(CABShowName, FirstNonEmptyNameElseMobile)
{
    AddrBookContact c;
    c.MiddleName = QStringLiteral("M");
    c.PrimaryMobile = QStringLiteral("138");
    EXPECT_EQ(CABProfileShowName(c), QStringLiteral("M"));
    c.LastName = QStringLiteral("L");
    EXPECT_EQ(CABProfileShowName(c), QStringLiteral("L"));
    AddrBookContact only;
    only.PrimaryMobile = QStringLiteral("138");
    EXPECT_EQ(CABProfileShowName(only), QStringLiteral("138"));
    only.Account = QStringLiteral("acc");
    EXPECT_EQ(CABProfileShowName(only), QStringLiteral("acc"));
}

}  // namespace
