// The incoming-call tip: its place in the work area's corner at every show, the ring at every
// show and its stop at either button or a close, and the caller's text as wrapped plain text.
#include "client/UI/Widget/Voip/VoipCallTipDlg.h"

#include "tests/client/UI/Widget/Voip/FakeVoipServices.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

using KOVXU::VoipCallTipDlg;

class CallTip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(resources.isValid());
        services.resources = resources.path() + "/";
        ASSERT_TRUE(QDir().mkpath(resources.path() + "/Audio"));
        QFile ring(resources.path() + "/Audio/voip_ring.wav");
        ASSERT_TRUE(ring.open(QIODevice::WriteOnly));
        ring.close();
    }
    QTemporaryDir resources;
    FakeVoipServices services;
};

TEST_F(CallTip, ShowsInTheCornerAndRingsAtEveryShow)
{
    VoipCallTipDlg tip;
    QSignalSpy accepted(&tip, &VoipCallTipDlg::sgnl_ButtonAcceptClick);
    QSignalSpy rejected(&tip, &VoipCallTipDlg::sgnl_ButtonRejectClick);
    EXPECT_TRUE(tip.isHidden());
    EXPECT_TRUE(tip.windowFlags() & Qt::WindowStaysOnTopHint);
    for (int round = 0; round < 2; ++round) {
        tip.move(10, 10);
        tip.show();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_EQ(tip.size(), QSize(280, 140));
        EXPECT_EQ(tip.pos(), QPoint(area.bottomRight().x() - 280, area.bottomRight().y() - 140)) << round;
        EXPECT_TRUE(tip.ringing());
        EXPECT_EQ(services.Calls("ring ").size(), round + 1);
        QTest::mouseClick(tip.findChild<QPushButton*>(round == 0 ? "AcceptButton" : "RejectButton"),
                          Qt::LeftButton);
        EXPECT_TRUE(tip.isHidden());
        EXPECT_FALSE(tip.ringing());
        EXPECT_EQ(services.Calls("stopring").size(), round + 1);
    }
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(rejected.count(), 1);
}

TEST_F(CallTip, ClosingRejectsAndStopsTheRing)
{
    VoipCallTipDlg tip;
    QSignalSpy rejected(&tip, &VoipCallTipDlg::sgnl_ButtonRejectClick);
    tip.show();
    ASSERT_TRUE(tip.ringing());
    tip.close();
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(tip.ringing());
    EXPECT_EQ(services.Calls("stopring").size(), 1);
    // Without a ring file the tip shows but plays nothing.
    QFile::remove(resources.path() + "/Audio/voip_ring.wav");
    tip.show();
    EXPECT_FALSE(tip.ringing());
    EXPECT_EQ(services.Calls("ring ").size(), 1);
}

TEST_F(CallTip, CallerTextIsWrappedPlainText)
{
    VoipCallTipDlg tip;
    const QString text = QString::fromUtf8("<b>bob</b> with a rather long display name 来电……");
    tip.SetLabelText(text);
    auto* label = tip.findChild<QLabel*>(QStringLiteral("TextTipLabel"));
    ASSERT_TRUE(label);
    EXPECT_EQ(tip.labelText(), text);
    EXPECT_EQ(label->text(), text);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(label->wordWrap());
    tip.show();
    EXPECT_LE(label->width(), tip.width());
    EXPECT_GT(label->heightForWidth(label->width()), label->fontMetrics().height());
}

}  // namespace
