// The view's memory under steady use: received texts and pictures, each picture a file of its own,
// long past the number of messages the view keeps; and views opened and closed again and again.
// Both level off.
#include "tests/client/UI/Base/MsgListWidget/MsgViewFixture.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>

#include <algorithm>

namespace {

// The resident memory of this process, in kB.
qint64 ResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+) kB"))
                                          .match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

class MsgViewMemoryTest : public MsgViewTest
{
protected:
    // A picture of busy pixels (so its file is not tiny) under a name of its own.
    QString BusyPicture(int n)
    {
        QImage image(480, 360, QImage::Format_RGB32);
        quint32 seed = 2654435761u * static_cast<quint32>(n + 1);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                line[x] = 0xff000000u | (seed >> 8);
            }
        }
        const QString path = dir.filePath(QStringLiteral("p%1.png").arg(n));
        image.save(path, "PNG");
        return path;
    }

    // Received messages `from` to `to`, every `pictureEvery`th a picture, each painted as it comes.
    void Receive(int from, int to, int pictureEvery)
    {
        for (int i = from; i < to; ++i) {
            CMessage m = TextMessage(QStringLiteral("m%1").arg(i),
                                     QStringLiteral("text number %1 ").arg(i).repeated(4));
            if (i % pictureEvery == 0) {
                m.m_multiMediaInfo.m_eType = 1;
                m.m_multiMediaInfo.m_strSrcFile = BusyPicture(i);
                m.m_multiMediaInfo.m_bDownloadOk = true;
            }
            view->appendRecvTelMessage(m, QStringLiteral("Ann"));
            view->webView->repaint();
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(MsgViewMemoryTest, ManyReceivedPicturesKeepTheMemoryLevel)
{
    // The view is full after its first messages; what it holds from then on stays about the same.
    // Garbage left uncollected shows as tens of megabytes at some point of the rounds.
    Receive(0, 300, 2);
    QCoreApplication::processEvents();
    const qint64 full = ResidentKb();
    qint64 most = 0;
    for (int r = 0; r < 4; ++r) {
        Receive(300 + r * 200, 500 + r * 200, 2);
        most = std::max(most, ResidentKb() - full);
    }
    // A sanitizer's quarantine of freed blocks doubles the allowance there (uncollected, about 100 MB).
    EXPECT_LT(most, (mireltest::kSlowdown > 1 ? 40 : 20) * 1024) << "full " << full << " kB";
}

// A chat window opened and closed again and again: each closed view's page is given back.
TEST_F(MsgViewMemoryTest, ViewsOpenedAndClosedKeepTheMemoryLevel)
{
    const auto openAndClose = [this] {
        KOVXU::MsgListWidget other;
        other.resize(600, 400);
        other.show();
        QSignalSpy loaded(&other, &KOVXU::MsgListWidget::signalLoadFinished);
        other.clearView();
        ASSERT_TRUE(mireltest::WaitFor([&] { return loaded.count() > 0; }));
        for (int i = 0; i < 30; ++i) {
            other.appendRecvTelMessage(
                TextMessage(QStringLiteral("o%1").arg(i), QStringLiteral("text %1").arg(i)),
                QStringLiteral("Ann"));
            QCoreApplication::processEvents();
        }
    };
    const auto settle = [] {
        QCoreApplication::processEvents();
        QThread::msleep(100);
        QCoreApplication::processEvents();
    };
    // The first ones set up what every view shares.
    for (int i = 0; i < 2; ++i)
        ASSERT_NO_FATAL_FAILURE(openAndClose());
    settle();
    const qint64 before = ResidentKb();
    for (int i = 0; i < 12; ++i) {
        ASSERT_NO_FATAL_FAILURE(openAndClose());
        settle();
    }
    // Under a sanitizer the freed views stay in its quarantine or its shadow memory, so the figure
    // is the sanitizer's holding, not the view's: only the plain build compares it.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_LT(ResidentKb() - before, 2 * 1024) << "before " << before << " kB";
#endif
}

}  // namespace
