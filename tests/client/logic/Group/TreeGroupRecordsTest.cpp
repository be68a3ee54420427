// Tree groups stored in the GroupBusiness table and read back, and tree-group members as group
// members.
#include "client/db/DBAPI.h"
#include "client/logic/Group/TreeGroupRecords.h"
#include "tests/client/logic/Group/GroupTestSupport.h"

#include <gtest/gtest.h>

namespace {

using TreeGroupRecordsTest = grouptest::GroupFixture;

// Nineteen fields go through the row, the table and back. Each one holds a different text, so two
// fields that trade columns on the way fail the comparison instead of passing unseen.
TEST_F(TreeGroupRecordsTest, StoredRowReadsBackEveryFieldFromItsColumn)
{
    CTreeGroupItem item;
    QString* fields[] = {&item.groupid,         &item.groupname,   &item.ownerid,      &item.orgname,
                         &item.grouprelationid, &item.ifhasson,    &item.fatherid,     &item.membernumer,
                         &item.userarea,        &item.ifmsisdnset, &item.logourl,      &item.groupdesc,
                         &item.groupbulletin,   &item.ownerchat,   &item.ownernick,    &item.ownerjid,
                         &item.adminnick,       &item.adminjid,    &item.localLogoPath};
    int n = 0;
    // The fields become "v1 '部门'" to "v19 '部门'". The quotes must survive the SQL write, and the
    // Chinese text must survive the encoding.
    for (QString* field : fields)
        *field = QStringLiteral("v%1 '部门'").arg(++n);
    // The ID is replaced by a plain one because GetOne looks the row up by it below.
    item.groupid = QStringLiteral("t1");

    const GroupBusinessRow row = TreeGroupToBusinessRow(item);
    EXPECT_EQ(row.strUserType, item.userarea);
    EXPECT_EQ(row.strSmArea, item.ifmsisdnset);
    EXPECT_TRUE(row.strRealMsisdn.isEmpty());
    EXPECT_EQ(row.strIntrodu, item.groupdesc);
    EXPECT_EQ(row.strExplain, item.groupbulletin);
    EXPECT_EQ(row.strPicPath, item.localLogoPath);

    ASSERT_EQ(DBAPI::init("sys-me"), 1);
    ASSERT_EQ(DBBusiness::AddOne(QString(), row), 1);
    GroupBusinessRow stored;
    ASSERT_EQ(DBBusiness::GetOne(QStringLiteral("t1"), stored), 1);
    const CTreeGroupItem back = TreeGroupFromBusinessRow(stored);
    // Same order as the fields array above, because the loop compares the two by index. A field
    // added to one list must go at the same place in the other, and the count of 19 must follow.
    const QString* backFields[] = {
        &back.groupid,  &back.groupname, &back.ownerid,       &back.orgname,      &back.grouprelationid,
        &back.ifhasson, &back.fatherid,  &back.membernumer,   &back.userarea,     &back.ifmsisdnset,
        &back.logourl,  &back.groupdesc, &back.groupbulletin, &back.ownerchat,    &back.ownernick,
        &back.ownerjid, &back.adminnick, &back.adminjid,      &back.localLogoPath};
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(*backFields[i], *fields[i]) << "field " << i + 1;
}

// Matching is by exact upper-case text: "MEMBER" gives 2 while "member" is refused. Code 0 in the
// table stands for a refused conversion.
TEST_F(TreeGroupRecordsTest, MembersConvertByTheirAffiliationText)
{
    const struct
    {
        const char* affiliation;
        int code;
    } cases[] = {{"OWNER", 4}, {"ADMIN", 3}, {"MEMBER", 2}, {"member", 0}, {"", 0}, {"NONE", 0}};
    for (const auto& c : cases) {
        CTreeGroupMemberItem item;
        item.gpmemid = QStringLiteral("bob");
        item.affiliation = QString::fromLatin1(c.affiliation);
        item.nick = QStringLiteral("鲍");
        item.desc = QStringLiteral("d");
        item.logo = QStringLiteral("l");
        CGroupMemberDetail member;
        // A marker value: a refused conversion must return false and leave the output's user ID as
        // it was.
        member.m_strUserID = QStringLiteral("untouched");
        EXPECT_EQ(TreeMemberToGroupMember(item, member), c.code != 0) << c.affiliation;
        if (c.code == 0) {
            EXPECT_EQ(member.m_strUserID, QStringLiteral("untouched"));
            continue;
        }
        EXPECT_EQ(member.m_nAffiliation, c.code);
        EXPECT_EQ(member.m_strUserID, QStringLiteral("bob"));
        EXPECT_EQ(member.m_strNick, QStringLiteral("鲍"));
        EXPECT_EQ(member.m_strDesc, QStringLiteral("d"));
        EXPECT_EQ(member.m_strLogoURL, QStringLiteral("l"));
    }
}

}  // namespace
