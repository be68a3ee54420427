// The progress overlay: the download percentage read from the registry (never 100), the
// simulated upload steps and their slowing intervals, the real upload progress continuing from the
// simulated value, one chain per label however often a percentage is set, and a failure or empty
// text ending the chain.
#include "client/UI/Widget/Video/SnapProgressLabel.h"
#include "tests/client/UI/Widget/Video/VideoTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

using KOVXU::SnapProgressLabel;

namespace {

class SnapProgressLabelTest : public VideoFixture
{
protected:
    void SetUp() override
    {
        VideoFixture::SetUp();
        label.resize(260, 240);
        label.setMsgId(QStringLiteral("m1"));
    }
    SnapProgressLabel label;
};

}  // namespace

TEST_F(SnapProgressLabelTest, DownloadShowsTheRegistryPercentageBelowOneHundred)
{
    const struct
    {
        bool known;
        float percent;
        const char* shown;
    } cases[] = {{true, 99.7f, "99%"},
                 {true, 100.0f, "99%"},
                 {true, 0.0f, "0%"},
                 {true, 42.5f, "42%"},
                 {false, 0.0f, "0%"}};
    for (const auto& c : cases) {
        services.downloads.clear();
        if (c.known)
            services.downloads.insert(QStringLiteral("m1"), c.percent);
        label.setText(QStringLiteral("0%"), true);
        EXPECT_EQ(label.progressInterval(), 200);
        label.onDownLoadProgress();
        EXPECT_EQ(label.shownText(), QString::fromUtf8(c.shown)) << c.percent;
        EXPECT_TRUE(label.progressPending());
    }
    // The chain follows the registry by itself.
    services.downloads.insert(QStringLiteral("m1"), 63.2f);
    EXPECT_TRUE(mireltest::WaitFor([&] { return label.shownText() == QStringLiteral("63%"); }));
    // The centred text: ((W - w) / 2, (H - h) / 2).
    const QLabel* text = label.textLabel();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->objectName(), QStringLiteral("_labelText"));
    EXPECT_EQ(text->x(), (260 - text->width()) / 2);
    EXPECT_EQ(text->y(), (240 - text->height()) / 2);
}

TEST_F(SnapProgressLabelTest, SimulatedUploadClimbsAndSlowsDown)
{
    label.setText(QStringLiteral("1%"));
    EXPECT_EQ(label.progressInterval(), 500);
    const struct
    {
        int ticks;
        const char* shown;
        int interval;
    } steps[] = {{1, "2%", 500},    {18, "20%", 4000},  {29, "49%", 4000}, {1, "50%", 6000},
                 {20, "70%", 9000}, {20, "90%", 12000}, {9, "99%", 12000}};
    for (const auto& s : steps) {
        for (int i = 0; i < s.ticks; ++i)
            label.onUpdateProgress();
        EXPECT_EQ(label.shownText(), QString::fromUtf8(s.shown));
        EXPECT_EQ(label.progressInterval(), s.interval) << s.shown;
    }
    // At 99 the next step would reach 100: the text stays and the chain ends.
    label.onUpdateProgress();
    EXPECT_EQ(label.shownText(), QStringLiteral("99%"));
}

TEST_F(SnapProgressLabelTest, RealUploadProgressContinuesFromTheSimulatedBase)
{
    label.setText(QStringLiteral("1%"));
    for (int i = 0; i < 29; ++i)
        label.onUpdateProgress();
    ASSERT_EQ(label.shownText(), QStringLiteral("30%"));
    label.setRealProgress(true);
    // No entry yet: still one step per tick, every 500 ms.
    label.onUpdateProgress();
    EXPECT_EQ(label.shownText(), QStringLiteral("31%"));
    EXPECT_EQ(label.progressInterval(), 500);
    services.uploads.insert(QStringLiteral("m1"), 0.5f);
    label.onUpdateProgress();
    EXPECT_EQ(label.shownText(), QStringLiteral("65%"));
    // The same value keeps the chain alive in real mode.
    label.onUpdateProgress();
    EXPECT_EQ(label.shownText(), QStringLiteral("65%"));
    EXPECT_TRUE(label.progressPending());
    // Everything sent: the chain stops before showing 100.
    services.uploads.insert(QStringLiteral("m1"), 1.0f);
    label.onUpdateProgress();
    EXPECT_EQ(label.shownText(), QStringLiteral("65%"));
}

TEST_F(SnapProgressLabelTest, OneChainPerLabelHoweverOftenAPercentageIsSet)
{
    for (int i = 0; i < 6; ++i)
        label.setText(QStringLiteral("1%"));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(mireltest::WaitFor([&] { return label.shownText() == QStringLiteral("2%"); }));
    // Six chains would have moved it six steps in the same time; one moves it one.
    QTest::qWait(250);
    if (clock.elapsed() < 900) {
        EXPECT_EQ(label.shownText(), QStringLiteral("2%"));
    }
}

TEST_F(SnapProgressLabelTest, FailureAndEmptyTextsEndTheChain)
{
    label.setText(QStringLiteral("5%"));
    label.setText(QString::fromUtf8("上传视频失败"));
    label.onUpdateProgress();
    EXPECT_EQ(label.shownText(), QString::fromUtf8("上传视频失败"));
    EXPECT_FALSE(label.progressPending());
    label.setText(QString::fromUtf8("下载视频失败"), true);
    label.onDownLoadProgress();
    EXPECT_EQ(label.shownText(), QString::fromUtf8("下载视频失败"));
    EXPECT_FALSE(label.progressPending());

    label.setInfo(QString::fromUtf8("正在下载视频......"));
    ASSERT_NE(label.infoLabel(), nullptr);
    EXPECT_EQ(label.infoLabel()->y(), 240 * 3 / 4);
    label.setText(QString());
    label.setInfo(QString());
    EXPECT_EQ(label.textLabel(), nullptr);
    EXPECT_EQ(label.infoLabel(), nullptr);
    label.setMovie(QStringLiteral("../Resources/Skins_1/Icon/progress.gif"));
    ASSERT_NE(label.movieLabel(), nullptr);
    EXPECT_EQ(label.movieLabel()->geometry(), QRect(105, 95, 50, 50));
    label.setMovie(QString());
    EXPECT_EQ(label.movieLabel(), nullptr);
}
