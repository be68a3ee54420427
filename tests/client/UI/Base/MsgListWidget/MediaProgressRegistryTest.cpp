// The download progress registry: the notice rules, both lists, and what the readers copy out.
#include "client/UI/Base/MsgListWidget/MediaProgressRegistry.h"

#include <gtest/gtest.h>

namespace {

class MediaProgressRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    void Reset()
    {
        r->Clear();
        while (!r->VideoEntries().isEmpty())
            r->RemoveVideo(r->VideoEntries().first().key);
    }
    void Send(int value, const char* state, const char* key, int type = -1)
    {
        DownloadProgressData notice;
        notice.m_iValue = value;
        notice.m_strStep = QString::fromLatin1(state);
        notice.m_strTransferId = QString::fromLatin1(key);
        notice.m_iNumber = type;
        r->Update(notice);
    }

    MediaProgressRegistry* r = MediaProgressRegistry::GetInstance();
};

TEST_F(MediaProgressRegistryTest, ADownloadFromLengthToEnd)
{
    EXPECT_EQ(MediaProgressRegistry::GetInstance(), r);
    Send(1, "SUCESS", "k");  // no entry yet
    Send(200, "50000000", "k");
    Send(1, "BEGIN", "k");
    EXPECT_EQ(r->GetPercent(QStringLiteral("k")), 0.0f);
    Send(25000000, "SUCESS", "k");
    EXPECT_FLOAT_EQ(r->GetPercent(QStringLiteral("k")), 50.0f);
    Send(0, "ERROR", "k");
    EXPECT_FLOAT_EQ(r->GetPercent(QStringLiteral("k")), 50.0f);
    Send(1, "END", "k");
    EXPECT_TRUE(r->Entries().isEmpty());
    EXPECT_EQ(r->GetPercent(QStringLiteral("k")), 0.0f);
}

TEST_F(MediaProgressRegistryTest, ABlockNoticeOfTwoHundredBytesIsNoLengthNotice)
{
    Send(200, "1000", "k");
    Send(200, "SUCESS", "k");
    ASSERT_EQ(r->Entries().size(), 1);
    EXPECT_FLOAT_EQ(r->GetPercent(QStringLiteral("k")), 20.0f);
}

TEST_F(MediaProgressRegistryTest, UnreadableLengthsTrackNothing)
{
    Send(200, "abc", "a");
    Send(200, "99999999999", "b");
    ASSERT_EQ(r->Entries().size(), 2);
    Send(10, "SUCESS", "a");
    Send(10, "SUCESS", "b");
    EXPECT_EQ(r->GetPercent(QStringLiteral("a")), 0.0f);
    EXPECT_EQ(r->Entries().at(1).total, 0);
    EXPECT_EQ(r->GetPercent(QStringLiteral("b")), 0.0f);
}

TEST_F(MediaProgressRegistryTest, TwoLengthNoticesMakeTwoEntriesAndTheLaterWinsInCollect)
{
    Send(200, "100", "k");
    Send(200, "400", "k");
    Send(50, "SUCESS", "k");  // 50% of the first, 12.5% of the second
    QMap<QString, int> watched{{QStringLiteral("k"), 7}, {QStringLiteral("w"), 3}};
    QMap<QString, int> totals;
    r->CollectProgress(watched, totals);
    EXPECT_EQ(watched.value(QStringLiteral("k")), 12);
    EXPECT_EQ(watched.value(QStringLiteral("w")), 3);  // no entry: left as it was
    EXPECT_EQ(totals, (QMap<QString, int>{{QStringLiteral("k"), 400}}));
    Send(1, "END", "k");
    ASSERT_EQ(r->Entries().size(), 1);
    r->CollectProgress(watched, totals);
    EXPECT_EQ(watched.value(QStringLiteral("k")), 12);
    EXPECT_EQ(totals.value(QStringLiteral("k")), 400);
}

TEST_F(MediaProgressRegistryTest, VideoDownloadsAreInBothLists)
{
    Send(200, "1000", "v", 3);
    Send(200, "1000", "p", -1);
    Send(500, "SUCESS", "v", 3);
    Send(500, "SUCESS", "p", -1);
    EXPECT_FLOAT_EQ(r->GetVideoPercent(QStringLiteral("v")), 50.0f);
    EXPECT_EQ(r->GetVideoPercent(QStringLiteral("p")), 0.0f);
    EXPECT_FLOAT_EQ(r->GetPercent(QStringLiteral("v")), 50.0f);
    Send(1, "END", "v", 3);
    EXPECT_TRUE(r->VideoEntries().isEmpty());
    EXPECT_EQ(r->Entries().size(), 1);
    EXPECT_FALSE(r->Remove(QStringLiteral("v")));
    EXPECT_TRUE(r->Remove(QStringLiteral("p")));
}

TEST_F(MediaProgressRegistryTest, PurgeAndClear)
{
    for (const char* key : {"a", "b", "c"}) {
        Send(200, "10", key);
        Send(10, "SUCESS", key);
    }
    Send(200, "10", "d");
    EXPECT_EQ(r->PurgeFinished(), 3);
    EXPECT_EQ(r->Entries().size(), 1);
    Send(200, "10", "v", 3);
    EXPECT_EQ(r->Clear(), 0);
    EXPECT_TRUE(r->Entries().isEmpty());
    EXPECT_EQ(r->VideoEntries().size(), 1);
}

}  // namespace
