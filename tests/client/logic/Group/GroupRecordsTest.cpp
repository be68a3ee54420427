// The group records' codes, copies and the logo rule of a summary, and the file-name part made of
// a server id.
#include "client/core/KovPathFunctions.h"
#include "client/logic/Group/GroupRecords.h"
#include "tests/client/logic/Group/GroupTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QImage>

namespace {

using grouptest::GroupFixture;

// The table pairs each code with its text and its stored number, and the loops run the converters
// in both directions, so a code must survive the trip there and back.
TEST(GroupCodesTest, TextAndStoredFormsMapBothWaysAndUnknownValuesGiveTheirMarker)
{
    struct Case
    {
        int code;
        const char* type;
        int typeDb;
    };
    // The stored numbers do not follow the codes: 1 is stored as 2, 2 as 1 and 3 as 0, while 4 and
    // 5 are stored one lower. Codes 0 and 6 lie just outside the range, one at each end.
    const Case cases[] = {{1, "open", 2},           {2, "close", 1},  {3, "session", 0}, {4, "preassign", 3},
                          {5, "tree_preassign", 4}, {0, "error", -1}, {6, "error", -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(GroupTypeToString(c.code), QLatin1String(c.type)) << c.code;
        EXPECT_EQ(GroupTypeToDBValue(c.code), c.typeDb) << c.code;
        // The marker rows are checked one way only. Codes 0 and 6 both give "error" and -1, so the
        // way back cannot tell them apart.
        if (c.typeDb >= 0) {
            EXPECT_EQ(StringToGroupType(QLatin1String(c.type)), c.code);
            EXPECT_EQ(DBValueToGroupType(c.typeDb), c.code);
        }
    }
    EXPECT_EQ(StringToGroupType(QStringLiteral("fixed")), 0);
    // 5 is the first number past the stored range 0 to 4. The marker -1, fed back in, also ends as
    // 0 and not as a valid type.
    EXPECT_EQ(DBValueToGroupType(5), 0);
    EXPECT_EQ(DBValueToGroupType(-1), 0);

    const char* const affiliations[] = {"none", "member", "admin", "owner"};
    // Codes start at 1 and the array at 0, so code 4 reads entry 3, "owner". The order of the
    // array is therefore part of the check.
    for (int code = 1; code <= 4; ++code) {
        EXPECT_EQ(AffiliationToString(code), QLatin1String(affiliations[code - 1]));
        EXPECT_EQ(StringToAffiliation(QLatin1String(affiliations[code - 1])), code);
    }
    EXPECT_EQ(AffiliationToString(0), QStringLiteral("error"));
    // Matching is case-sensitive, so a role spelled with capitals cannot be passed in as it is.
    EXPECT_EQ(StringToAffiliation(QStringLiteral("Owner")), 0);

    EXPECT_EQ(SearchModeToString(2), QStringLiteral("fuzzy"));
    EXPECT_EQ(StringToSearchMode(QStringLiteral("sort")), 3);
    EXPECT_EQ(SearchModeToString(4), QStringLiteral("error"));
    EXPECT_EQ(StringToSearchMode(QStringLiteral("Exact")), 0);

    // A policy is stored as its code less one: 1 becomes 0 and 6 becomes 5. Stored 0 is thus a
    // valid policy while code 0 is not. The Int pair leaves a number in range unchanged and turns
    // others, such as 7 and -3, into 0.
    for (int policy = 1; policy <= 6; ++policy) {
        EXPECT_EQ(MsgPolicyToDBValue(policy), policy - 1);
        EXPECT_EQ(DBValueToMsgPolicy(policy - 1), policy);
        EXPECT_EQ(GroupMsgPolicyToInt(policy), policy);
        EXPECT_EQ(IntToGroupMsgPolicy(policy), policy);
    }
    EXPECT_EQ(MsgPolicyToDBValue(0), -1);
    EXPECT_EQ(DBValueToMsgPolicy(-1), 0);
    EXPECT_EQ(GroupMsgPolicyToInt(7), 0);
    EXPECT_EQ(IntToGroupMsgPolicy(-3), 0);
}

TEST(GroupRecordsTest, DefaultsCopiesAndConversionsKeepEveryField)
{
    const CGroupDetail empty;
    // -1 keeps a number that was never set apart from a real zero.
    EXPECT_EQ(empty.m_nGroupSort, -1);
    EXPECT_EQ(empty.m_nMaxMembers, -1);
    EXPECT_EQ(empty.m_nMemberCount, -1);
    EXPECT_EQ(CGroupMemberDetail().m_nPresence, 8);

    CGroupDetail detail;
    detail.m_strGroupID = QStringLiteral("g1");
    detail.m_strGroupName = QStringLiteral("组");
    detail.m_strLogoURL = QStringLiteral("http://logo");
    detail.m_strLogoPath = QStringLiteral("/p");
    detail.m_nGroupType = 2;
    detail.m_nAffiliation = 4;
    detail.m_nMaxMembers = 200;
    detail.m_strCreateTime = QStringLiteral("2026-01-01");
    detail.m_strMemberType = QStringLiteral("vip");
    detail.m_strBulletin = QStringLiteral("dropped by the summary");
    CGroupDetail copy(detail);
    // Assigning a record to itself must leave it intact. The member limit is checked right here
    // because the summary checks below do not cover it.
    copy = copy;
    EXPECT_EQ(copy.m_nMaxMembers, 200);
    const CGroupSummary summary = ToGroupSummary(copy);
    // Assigning over a default summary brings its assignment operator into the chain. The checks
    // read this last object, so a field lost in the copy, the conversion or the assignment shows
    // up.
    CGroupSummary assigned;
    assigned = summary;
    EXPECT_EQ(assigned.m_strGroupID, QStringLiteral("g1"));
    EXPECT_EQ(assigned.m_strGroupName, QStringLiteral("组"));
    EXPECT_EQ(assigned.m_strLogoURL, QStringLiteral("http://logo"));
    EXPECT_EQ(assigned.m_strLogoPath, QStringLiteral("/p"));
    EXPECT_EQ(assigned.m_nGroupType, 2);
    EXPECT_EQ(assigned.m_nAffiliation, 4);
    EXPECT_EQ(assigned.m_strCreateTime, QStringLiteral("2026-01-01"));
    EXPECT_EQ(assigned.m_strMemberType, QStringLiteral("vip"));

    CGroupMemberDetail member;
    member.m_strUserID = QStringLiteral("bob");
    member.m_strNick = QStringLiteral("Bob");
    member.m_strDesc = QStringLiteral("not in the summary");
    member.m_strLogoURL = QStringLiteral("u");
    member.m_strLogoPath = QStringLiteral("p");
    // 1 differs from the default presence of 8, so a conversion that skipped the field would fail.
    member.m_nPresence = 1;
    member.m_nAffiliation = 3;
    const CGroupMemberSummary m = ToGroupMemberSummary(member);
    EXPECT_EQ(m.m_strUserID, QStringLiteral("bob"));
    EXPECT_EQ(m.m_strNick, QStringLiteral("Bob"));
    EXPECT_EQ(m.m_strLogoURL, QStringLiteral("u"));
    EXPECT_EQ(m.m_strLogoPath, QStringLiteral("p"));
    EXPECT_EQ(m.m_nPresence, 1);
    EXPECT_EQ(m.m_nAffiliation, 3);
}

TEST(GroupRecordsTest, SafeFileNamePartRefusesWhatCouldLeaveTheFolder)
{
    // A refusal is a null string, which is stricter than an empty one. Both kinds of slash are
    // refused, and control characters are refused too instead of being encoded.
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "x\ty", "nul\x01"})
        EXPECT_TRUE(SafeFileNamePart(QString::fromLatin1(bad)).isNull()) << bad;
    // The zero character needs a QString of its own, because a C string in the loop above would
    // end at it.
    EXPECT_TRUE(SafeFileNamePart(QString(QChar(0)) + "x").isNull());
    EXPECT_EQ(SafeFileNamePart(QStringLiteral("g-100_a.b@c")), QStringLiteral("g-100_a.b@c"));
    // Every other character is percent-encoded, the percent sign too, so distinct ids stay distinct.
    EXPECT_EQ(SafeFileNamePart(QStringLiteral("a b%")), QStringLiteral("a%20b%25"));
    // Only the exact names "." and ".." are refused. Leading dots followed by other text, with no
    // separator, make an ordinary file name.
    EXPECT_EQ(SafeFileNamePart(QStringLiteral("..x")), QStringLiteral("..x"));
}

class GroupLogoTest : public GroupFixture
{
protected:
    // QImage::save does not create folders, so the parent is made first. The suffix of the path
    // selects the format, which lets one helper write both png and jpg. A failed ASSERT leaves
    // only this helper: the test is marked failed but runs on.
    static void WriteImage(const QString& path)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QImage image(4, 4, QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels until it is filled.
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(path));
    }
    static QString Skin() { return GetClientPath(kPathSkinBackground); }
};

TEST_F(GroupLogoTest, EmptyPathGivesTheDefaultHeadOfTheGroupsKind)
{
    CGroupSummary tree;
    tree.m_nGroupType = GroupType_PreassignedTree;
    EXPECT_EQ(tree.GetLogoPath(), Skin() + "PGroup_DefaultHead_0.png");
    CGroupSummary closed;
    closed.m_nGroupType = GroupType_Closed;
    EXPECT_EQ(closed.GetLogoPath(), Skin() + "FGroup_DefaultHead_0.png");
    // GetLogoPath also writes its answer into the record, so a second call on the same summary
    // starts from a path that is already set.
    EXPECT_EQ(closed.m_strLogoPath, Skin() + "FGroup_DefaultHead_0.png");
}

TEST_F(GroupLogoTest, BuiltInPortraitIsRewrittenToPngAndUsedWhenItLoads)
{
    const QString portraits = GetClientPath(kPathGroupPortrait);
    WriteImage(portraits + "PortraitID_7.png");
    CGroupSummary summary;
    // A path is already present, yet the portrait named by the URL must win over it.
    summary.m_strLogoPath = QStringLiteral("old");
    summary.m_strLogoURL = QStringLiteral("PortraitID_7.jpg");
    EXPECT_EQ(summary.GetLogoPath(), portraits + "PortraitID_7.png");
    EXPECT_EQ(summary.m_strLogoURL, QStringLiteral("PortraitID_7.png"));

    // Missing, or a name that would leave the portrait folder: the default head.
    summary.m_strLogoURL = QStringLiteral("PortraitID_8");
    EXPECT_EQ(summary.GetLogoPath(), Skin() + "FGroup_DefaultHead_0.png");
    // The next URL contains the portrait mark but also climbs with "..". The mark alone must not
    // be enough to have it used as a portrait.
    WriteImage(GetClientPath(kPathResources) + "Face/x.png");
    summary.m_strLogoURL = QStringLiteral("../PortraitID_/../../x.png");
    EXPECT_EQ(summary.GetLogoPath(), Skin() + "FGroup_DefaultHead_0.png");
}

TEST_F(GroupLogoTest, FaceFolderPictureIsFoundInExtensionOrder)
{
    const QString folder = GetClientPath(kPathUserGroupFace, QStringLiteral("me"), QStringLiteral("g1"));
    WriteImage(folder + "GroupLogo.png");
    // The jpg is written second and still wins, so the result follows the order of extensions and
    // not which file was there first.
    WriteImage(folder + "GroupLogo.jpg");
    CGroupSummary summary;
    summary.m_strGroupID = QStringLiteral("g1");
    summary.m_strLogoPath = QStringLiteral("stale");
    summary.m_strLogoURL = QStringLiteral("http://server/logo");
    EXPECT_EQ(summary.GetLogoPath(), folder + "GroupLogo.jpg");

    // A group id that is not one folder name never reaches a folder outside the user's.
    summary.m_strGroupID = QStringLiteral("../g1");
    // The path is set again because the call above can have replaced it with the picture it found.
    summary.m_strLogoPath = QStringLiteral("stale");
    EXPECT_EQ(summary.GetLogoPath(), Skin() + "FGroup_DefaultHead_0.png");
}

}  // namespace
