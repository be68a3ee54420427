// The friend records and their display helpers: defaults, the blocked flag, shown names, device
// kinds, status icons, the merge of a fresh summary and the privacy code of a profile.
#include "client/logic/Friend/FriendDisplay.h"
#include "client/logic/Friend/FriendRecords.h"

#include <gtest/gtest.h>

namespace {

TEST(FriendRecords, DefaultsAndBlockedFlag)
{
    CFriendSummary s;
    EXPECT_EQ(s.GetStatus(), 8);
    EXPECT_EQ(s.GetPresenceShow(), 8);
    EXPECT_EQ(s.m_iFaceErrFlag, -1);
    EXPECT_EQ(s.m_iHomeLocation, -1);
    // isNull is stricter than isEmpty: an ID set to an empty but non-null string would fail here.
    EXPECT_TRUE(s.m_strUserID.isNull());
    s.SetPresence(7);
    EXPECT_EQ(s.GetStatus(), 7);
    // The flag overrides the presence instead of replacing it: with presence 7 stored, both
    // getters now answer 8.
    s.m_bBlocked = true;
    EXPECT_EQ(s.GetStatus(), 8);
    EXPECT_EQ(s.GetPresenceShow(), 8);

    AddingFriendInfo a;
    EXPECT_EQ(a.S, 2);
    EXPECT_EQ(a.FP, 1);
    EXPECT_EQ(a.ACF, 2);
    EXPECT_EQ(a.BL, 0);
}

TEST(FriendRecords, CopiedAddRequestKeepsRemarkListsAndTrailingTexts)
{
    AddingFriendInfo base;
    base.A = QStringLiteral("bob");
    base.M.PhoneList << QStringLiteral("1") << QStringLiteral("2");
    base.M.EmailList << QStringLiteral("b@x");
    AddFriendRequestInfo info(base);
    // These two texts are set after construction from the base, so a copy that carried over only
    // the base part would lose them.
    info.m_strFacePath = QStringLiteral("/f.png");
    info.m_strReserved = QStringLiteral("r");
    const AddFriendRequestInfo copy = info;
    EXPECT_EQ(copy.A, QStringLiteral("bob"));
    EXPECT_EQ(copy.M.PhoneList.size(), 2);
    EXPECT_EQ(copy.M.EmailList, QStringList{QStringLiteral("b@x")});
    EXPECT_EQ(copy.m_strFacePath, QStringLiteral("/f.png"));
    EXPECT_EQ(copy.m_strReserved, QStringLiteral("r"));
}

TEST(FriendDisplay, PrivacyCodes)
{
    const struct
    {
        // For fp 3 the code is 4 with acf 0 or 2. Pairs without a code of their own, here 2/1 and
        // 0/0, fall back to 1, the same code as 1/2.
        int fp, acf, code;
    } cases[] = {{1, 2, 1}, {1, 1, 2}, {2, 2, 3}, {3, 0, 4}, {3, 2, 4}, {2, 1, 1}, {0, 0, 1}};
    // EXPECT_EQ lets the loop go on after a mismatch, and the streamed pair tells which row
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ(GetFriendPrivacyCode(c.fp, c.acf), c.code) << c.fp << "/" << c.acf;
}

}  // namespace
