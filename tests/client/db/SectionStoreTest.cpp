// The contact section store, the own application store and the search store.
#include "client/db/DBAccount.h"
#include "client/db/DBContactInfo.h"
#include "client/db/DBMyApp.h"
#include "client/db/DBSearch.h"
#include "client/db/DBSection.h"
#include "client/db/DBSysConfig.h"

#include "DbTestSupport.h"

#include <gtest/gtest.h>

namespace {

class SectionStore : public dbtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        ASSERT_EQ(DBAPI::init("u1"), 1);
    }

    static std::string Value(const std::string& sql) { return dataDBCon->execute_string(sql); }
    static int Number(const std::string& sql) { return dataDBCon->execute_int(sql); }

    static ContactSectionMemberInfo Member(const QString& section, const QString& contact,
                                           const QString& user, const QString& sys)
    {
        ContactSectionMemberInfo m;
        m.contactSectionID = section;
        m.contactID = contact;
        m.friendUserID = user;
        m.friendSysID = sys;
        return m;
    }
};

TEST_F(SectionStore, SectionsAreReplacedWhole)
{
    ASSERT_EQ(
        DBSection::DB_Section_SaveSection("sysKey", {{"3", "ignored", "Work", "w"}, {"5", "", "Family", ""}}),
        1);
    EXPECT_EQ(dbAccount, "sysKey");
    QList<ContactSectionInfo> sections{{"a", "x", "b", "c"}, {"d", "y", "e", "f"}};
    ASSERT_EQ(DBSection::DB_Section_GetSectionInfo("sysKey", sections), 1);
    ASSERT_EQ(sections.size(), 4);
    EXPECT_EQ(sections[2].contactSectionID, "3");
    EXPECT_EQ(sections[2].name, "Work");
    EXPECT_EQ(sections[2].notes, "w");
    EXPECT_EQ(sections[2].spare, "");
    EXPECT_EQ(sections[3].name, "Family");

    // A repeated id fails at its second insert and leaves the stored sections as they were.
    EXPECT_EQ(DBSection::DB_Section_SaveSection("sysKey", {{"9", "", "A", ""}, {"9", "", "B", ""}}), 0);
    EXPECT_EQ(Value("select group_concat(contactSectionID) from ContactSection"), "3,5");

    dbAccount = "before";
    EXPECT_EQ(DBSection::DB_Section_CheckSectionExistByName("other", "Work"), 1);
    EXPECT_EQ(DBSection::DB_Section_CheckSectionExistByName("other", "Nobody"), 0);
    EXPECT_EQ(DBSection::DB_Section_CheckSectionExistByContactSectionID("other", "5"), 1);
    EXPECT_EQ(dbAccount, "before");

    ASSERT_EQ(DBSection::DB_Section_SetSectionBasicInfo("k", {"5", "", "Kin", "n"}), 1);
    QList<ContactSectionInfo> byValue;
    ASSERT_EQ(DBSection::DB_Section_GetSectionInfoByValue("k", "name", "Kin", byValue), 1);
    ASSERT_EQ(byValue.size(), 1);
    EXPECT_EQ(byValue[0].contactSectionID, "5");
    EXPECT_EQ(DBSection::DB_Section_GetSectionInfoByValue("k", "1=1 or name", "x", byValue), 0);
    EXPECT_EQ(byValue.size(), 1);

    EXPECT_EQ(DBSection::DB_Section_SaveSection("k", {}), 0);
    EXPECT_EQ(Number("select count(*) from ContactSection"), 0);
}

TEST_F(SectionStore, MembersAndSectionDelete)
{
    ASSERT_EQ(DBSection::DB_Section_SaveSection("k", {{"5", "", "Five", ""}, {"3", "", "Three", ""}}), 1);
    ASSERT_EQ(DBSection::DB_Section_SaveSectionMemberList(
                  "k", {Member("5", "cA", "userA", "sysA"), Member("5", "cB", "userB", "sysB"),
                        Member("3", "cC", "userC", "sysC")}),
              1);
    // Each column lands in the field of its name.
    QList<ContactSectionMemberInfo> members;
    ASSERT_EQ(DBSection::DB_Section_GetSectionMemberList("k", members), 1);
    ASSERT_EQ(members.size(), 3);
    EXPECT_EQ(members[0].contactSectionID, "5");
    EXPECT_EQ(members[0].contactID, "cA");
    EXPECT_EQ(members[0].friendUserID, "userA");
    EXPECT_EQ(members[0].friendSysID, "sysA");

    ASSERT_EQ(DBSection::DB_Section_DeleteSection("k", "5"), 1);
    EXPECT_EQ(Number("select count(*) from ContactSection where contactSectionID = '5'"), 0);
    EXPECT_EQ(Value("select group_concat(friendSysID||'='||contactSectionID) from ContactSectionMember"),
              "sysA=0,sysB=0,sysC=3");

    ASSERT_EQ(DBSection::DB_Section_SetSectionMember("k", "sysA", "3"), 1);
    ASSERT_EQ(DBSection::DB_Section_SetSectionMember("k", "nobody", "3"), 1);
    ASSERT_EQ(DBSection::DB_Section_DeleteSectionMember("k", "sysC", "0"), 1);  // wrong pair: kept
    ASSERT_EQ(DBSection::DB_Section_DeleteSectionMember("k", "sysC", "3"), 1);
    EXPECT_EQ(Value("select group_concat(friendSysID||'='||contactSectionID) from ContactSectionMember"),
              "sysA=3,sysB=0");

    // One refused member is skipped; the list answers for its last member.
    dataDBCon->execute_nonquery(
        "create trigger refuse_member before insert on ContactSectionMember when new.contactID = 'bad' begin "
        "select raise(abort, 'refused'); end;");
    EXPECT_EQ(DBSection::DB_Section_SaveSectionMemberList(
                  "k", {Member("1", "x", "ux", "sx"), Member("1", "bad", "", "")}),
              0);
    EXPECT_EQ(DBSection::DB_Section_SaveSectionMemberList(
                  "k", {Member("1", "bad", "", ""), Member("1", "y", "uy", "sy")}),
              1);
    EXPECT_EQ(Value("select group_concat(contactID) from ContactSectionMember"), "y");
    EXPECT_EQ(DBSection::DB_Section_SaveSectionMemberList("k", {}), 0);
    EXPECT_EQ(Number("select count(*) from ContactSectionMember"), 0);
}

TEST_F(SectionStore, SectionedFriendList)
{
    QList<SectionedFriendInfo> empty;
    EXPECT_EQ(DBSection::DB_Section_getSectionedFriendListInfo("k", empty), 1);
    EXPECT_TRUE(empty.isEmpty());

    FriendBaseInfo a;
    a.sysID = "sysA";
    a.userID = "userA";
    a.nickName = "Anna";
    FriendBaseInfo b = a;
    b.sysID = "sysB";
    b.userID = "userB";
    b.nickName = "Ben";
    ASSERT_EQ(DBContactInfo::DB_SNS_SaveFriendInfo("u1", {a, b}), 1);
    ASSERT_EQ(DBSection::DB_Section_SaveSection(
                  "k", {{"1", "", "One", ""}, {"2", "", "Two", ""}, {"3", "", "Three", ""}}),
              1);
    // Each section's friends in the order of its memberships; a member without a contact row and
    // a membership of a section not stored show nowhere.
    ASSERT_EQ(DBSection::DB_Section_SaveSectionMemberList(
                  "k", {Member("2", "cB", "userB", "sysB"), Member("1", "cZ", "userZ", "sysZ"),
                        Member("1", "cB", "userB", "sysB"), Member("1", "cA", "userA", "sysA"),
                        Member("9", "cA", "userA", "sysA"), Member("3", "cZ", "userZ", "sysZ")}),
              1);
    QList<SectionedFriendInfo> list;
    ASSERT_EQ(DBSection::DB_Section_getSectionedFriendListInfo("k", list), 1);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].name, "One");
    ASSERT_EQ(list[0].friends.size(), 2);
    EXPECT_EQ(list[0].friends[0].nickName, "Ben");
    EXPECT_EQ(list[0].friends[1].nickName, "Anna");
    EXPECT_EQ(list[0].friends[1].userID, "userA");
    ASSERT_EQ(list[1].friends.size(), 1);
    EXPECT_EQ(list[1].friends[0].sysID, "sysB");
    EXPECT_TRUE(list[2].friends.isEmpty());

    ResetConnections();
    QList<ContactSectionInfo> none;
    EXPECT_EQ(DBSection::DB_Section_GetSectionInfo("k", none), 1);
    EXPECT_EQ(DBSection::DB_Section_DeleteSection("k", "1"), 1);
    EXPECT_EQ(DBSection::DB_Section_SaveSection("k", {{"1", "", "", ""}}), 0);
    EXPECT_EQ(DBSection::DB_Section_SaveSectionMemberList("k", {Member("1", "", "", "")}), 0);
    EXPECT_EQ(DBSection::DB_Section_CheckSectionExistByName("k", "x"), 1);
    EXPECT_TRUE(none.isEmpty());
}

class AppStore : public SectionStore
{
protected:
    void SetUp() override
    {
        SectionStore::SetUp();
        DBAccount::init();
        ASSERT_NE(sysDBCon, nullptr);
    }

    void TearDown() override
    {
        delete accountDBCon;
        accountDBCon = nullptr;
        delete sysDBCon;
        sysDBCon = nullptr;
        SectionStore::TearDown();
    }

    static QStringList Ids()
    {
        QStringList ids;
        DBMyAppClass::DB_MYAPP_GetMyAppIDVec(ids);
        return ids;
    }
};

TEST_F(AppStore, OwnApplicationIds)
{
    ASSERT_EQ(DBMyAppClass::DB_MYAPP_AddMyAppId({"a", "b", "a"}), 1);
    EXPECT_EQ(Ids(), QStringList({"a", "b", "a"}));
    EXPECT_EQ(DBMyAppClass::DB_MYAPP_AddMyAppId({}), 0);
    ASSERT_EQ(DBMyAppClass::DB_MYAPP_UpdateMyAppId("a", "c"), 1);
    EXPECT_EQ(Ids(), QStringList({"c", "b", "c"}));
    EXPECT_EQ(DBMyAppClass::DB_MYAPP_UpdateMyAppId("missing", "d"), 0);
    EXPECT_EQ(DBMyAppClass::DB_MYAPP_DelMyAppId(""), 0);
    EXPECT_EQ(DBMyAppClass::DB_MYAPP_DelMyAppId("missing"), 1);
    EXPECT_EQ(DBMyAppClass::DB_MYAPP_DelMyAppId("c"), 1);
    EXPECT_EQ(Ids(), QStringList({"b"}));

    QStringList many;
    for (int i = 0; i < 60; ++i)
        many.append(QString::number(i));
    ASSERT_EQ(DBMyAppClass::DB_MYAPP_ReplaceMyAppIds(many), 1);
    EXPECT_EQ(Ids(), many);

    // Replacing the list with a failing insert keeps the stored list whole.
    dataDBCon->execute_nonquery(
        "create trigger refuse_app before insert on MyApp when new.appID = 'bad' begin select raise(abort, "
        "'x'); "
        "end;");
    EXPECT_EQ(DBMyAppClass::DB_MYAPP_ReplaceMyAppIds({"new", "bad"}), 0);
    EXPECT_EQ(Ids(), many);
    ASSERT_EQ(DBMyAppClass::DB_MYAPP_ReplaceMyAppIds({}), 1);
    EXPECT_TRUE(Ids().isEmpty());

    // The join with the system applications skips ids without a description.
    AppInfo eleven;
    eleven.appID = "11";
    eleven.Name = "Mail";
    ASSERT_EQ(DBSysConfig::DB_Config_SaveSysAPPInfo({eleven}), 1);
    ASSERT_EQ(DBMyAppClass::DB_MYAPP_AddMyAppId({"10", "11"}), 1);
    QList<AppInfo> apps;
    ASSERT_EQ(DBMyAppClass::DB_MYAPP_GetMySysAppVec(apps), 1);
    ASSERT_EQ(apps.size(), 1);
    EXPECT_EQ(apps[0].Name, "Mail");

    ResetConnections();
    EXPECT_EQ(DBMyAppClass::DB_MYAPP_DelMyAppAll(), 1);
    EXPECT_EQ(DBMyAppClass::DB_MYAPP_AddMyAppId({"x"}), 0);
    EXPECT_EQ(DBMyAppClass::DB_MYAPP_ReplaceMyAppIds({"x"}), 0);
    EXPECT_TRUE(Ids().isEmpty());
}

class SearchStore : public SectionStore
{
protected:
    static SearchInfoRecord Entry(const QString& id, const QString& time, const QString& name = "n")
    {
        SearchInfoRecord r;
        r.userId = id;
        r.searchTime = time;
        r.name = name;
        r.userType = "2";
        return r;
    }

    // `count` rows u1..u<count> with search times t0001.. in that order.
    static void Fill(int count)
    {
        dataDBCon->execute_nonquery(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
            std::to_string(count) +
            ") insert into SearchInfo(searchTime, userId) select printf('t%04d', i), 'u' || i from n");
    }
};

TEST_F(SearchStore, PruningKeepsTheTableNearAThousand)
{
    const struct
    {
        int before;
        int after;
        const char* oldestLeft;
    } cases[] = {
        {1000, 1001, "t0001"},  // at the limit: nothing removed
        {1001, 952, "t0051"},   // over it: the 50 oldest go before the insert
    };
    for (const auto& c : cases) {
        dataDBCon->execute_nonquery("delete from SearchInfo");
        Fill(c.before);
        ASSERT_EQ(DBSearch::AddOneS(Entry("fresh", "t9999")), 1);
        EXPECT_EQ(DBSearch::GetDataCount(), c.after) << c.before;
        EXPECT_EQ(Value("select min(searchTime) from SearchInfo"), c.oldestLeft) << c.before;
    }
    EXPECT_EQ(DBSearch::DeleteLots(0), 0);
    EXPECT_EQ(DBSearch::GetDataCount(), 952);
}

TEST_F(SearchStore, AddsRewritesAndReads)
{
    ASSERT_EQ(DBSearch::AddOneS(Entry("g1", "t1", "Group")), 1);
    ASSERT_EQ(DBSearch::AddOneS(Entry("g1", "t2", QString::fromUtf8("群组"))), 1);
    EXPECT_EQ(DBSearch::GetDataCount(), 1);
    SearchInfoRecord one;
    ASSERT_EQ(DBSearch::GetOne("g1", one), 1);
    EXPECT_EQ(one.searchTime, "t2");
    EXPECT_EQ(one.name, QString::fromUtf8("群组"));
    EXPECT_EQ(one.userType, "2");

    SearchInfoRecord untouched = Entry("keep", "k");
    EXPECT_EQ(DBSearch::GetOne("missing", untouched), 0);
    EXPECT_EQ(untouched.userId, "keep");
    EXPECT_EQ(DBSearch::GetOne("", untouched), 0);

    EXPECT_EQ(DBSearch::AddOneS(Entry("", "t")), 0);
    EXPECT_EQ(DBSearch::AddOne(Entry("", "t")), 0);
    EXPECT_EQ(DBSearch::UpdateWhole(Entry("", "t")), 0);
    EXPECT_EQ(DBSearch::UpdateWhole(Entry("absent", "t")), 0);
    EXPECT_EQ(DBSearch::AddLots({Entry("", "t"), Entry("g2", "t3")}), 1);
    EXPECT_EQ(DBSearch::AddLots({}), 0);

    QList<SearchInfoRecord> all;
    ASSERT_EQ(DBSearch::GetAll(all), 1);
    EXPECT_EQ(all.size(), 2);
    EXPECT_EQ(DBSearch::DeleteOne("g1"), 1);
    EXPECT_EQ(DBSearch::GetDataCount(), 1);
    EXPECT_EQ(DBSearch::DeleteAll(), 1);
    all.clear();
    EXPECT_EQ(DBSearch::GetAll(all), 0);
    EXPECT_EQ(DBSearch::UpdateOne(), 0);

    ResetConnections();
    EXPECT_EQ(DBSearch::GetDataCount(), -1);
    EXPECT_EQ(DBSearch::AddOneS(Entry("g3", "t")), 0);
}

}  // namespace
