// The video message dialog: the send button follows the network, a recorder closed without a
// recording is rejected with no paths, a recording hands both paths over, and the shared player
// is hidden, not destroyed, when closed, and destroyed when the event loop ends.
#include "client/UI/Chat/MakeVideo.h"
#include "tests/client/UI/Chat/ChatTestSupport.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>

using KOVXU::MakeVideo;

TEST_F(ChatFixture, MakeVideoFollowsTheNetworkAndHandsOverARecording)
{
    services.myStatus = 8;
    QPointer<MakeVideo> recorder = new MakeVideo(nullptr);
    EXPECT_FALSE(recorder->widget->sendVideoButtonEnabled());
    EXPECT_EQ(services.listeners, 1);
    services.myStatus = 1;
    recorder->NetStatusChange(1);
    EXPECT_TRUE(recorder->widget->sendVideoButtonEnabled());
    services.myStatus = 0;
    recorder->NetStatusChange(-1);
    EXPECT_FALSE(recorder->widget->sendVideoButtonEnabled());

    recorder->setAttribute(Qt::WA_DeleteOnClose, false);
    recorder->prepareRecordMode();
    recorder->open();
    recorder->reject();
    EXPECT_EQ(recorder->result(), QDialog::Rejected);
    EXPECT_TRUE(recorder->getVideoFilePath().isEmpty());
    EXPECT_TRUE(recorder->getVideoFramePath().isEmpty());

    recorder->open();
    emit recorder->widget->signalSendRecordedVideoFile(QStringLiteral("/v/a.jpg"), QStringLiteral("/v/a.mp4"),
                                                       QStringLiteral("a"));
    EXPECT_EQ(recorder->result(), QDialog::Accepted);
    EXPECT_EQ(recorder->getVideoFilePath(), QStringLiteral("/v/a.mp4"));
    EXPECT_EQ(recorder->getVideoFramePath(), QStringLiteral("/v/a.jpg"));
    delete recorder.data();
    EXPECT_EQ(services.listeners, 0);

    // The shared player: closing hides it and stops what plays; the same window comes back.
    QPointer<MakeVideo> shared = MakeVideo::instance();
    shared->show();
    shared->startPlayVideo(QStringLiteral("/v/b.mp4"), {QStringLiteral("b")});
    const int fitted = shared->widget->height() + 14;
    shared->slotVideoWidgetSnapLabelClicked();
    EXPECT_EQ(shared->minimumHeight(), fitted);
    EXPECT_EQ(shared->maximumHeight(), fitted);
    // What it plays stops with it.
    shared->startPlayVideo(QStringLiteral("/v/own.mp4"), {});
    ASSERT_EQ(videoMedia.playFile, QStringLiteral("/v/own.mp4"));
    shared->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(shared.isNull());
    EXPECT_FALSE(shared->isVisible());
    EXPECT_TRUE(videoMedia.playFile.isEmpty());
    EXPECT_EQ(shared->widget->videoState(), 8);
    EXPECT_EQ(MakeVideo::instance(), shared.data());
    delete shared.data();
}

// The shared player goes when the event loop ends, while the application object is whole (a
// session's end of the program with the player open must not delete a window after it).
TEST_F(ChatFixture, TheSharedPlayerGoesWhenTheEventLoopEnds)
{
    QPointer<MakeVideo> shared = MakeVideo::instance();
    shared->show();
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    QCoreApplication::exec();
    EXPECT_TRUE(shared.isNull());
    // A later call makes a new one.
    QPointer<MakeVideo> again = MakeVideo::instance();
    ASSERT_FALSE(again.isNull());
    delete again.data();
}
