// 50 feed pictures fetched through CFeed::DownloadMultiMediaFile (the process-wide HTTP client's
// sessions on its thread pool, the completion through the feed manager's signal) from nginx,
// against one curl process fetching the same 50 URLs into files, one after another and in
// parallel. Each run starts with empty folders; prints the best of five runs of each (ms), checks every
// fetched file against its source and prints the ratio feeds / curl; the target is at most 1.5.
// nginx is the file server a login answer names, so the feeds' check that a media address is on one
// of the operator's servers passes as it does for a user's feeds; a run that fails ends the figure.
//
//   feedmedia_bench [--size KB]   (the size of each picture, default 200)
#include "bench/common/LoginServers.h"
#include "bench/common/Targets.h"
#include "client/core/KovAuthMgr.h"
#include "client/core/KovPathFunctions.h"
#include "client/logic/Feed/CFeed.h"
#include "client/logic/Feed/CFeedMgr.h"
#include "client/logic/Login/CUser.h"
#include "client/services/OSE/OSEApi.h"
#include "tests/peers/NginxPeer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kPictures = 50;

QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

QString RootOfData()
{
    return Folder().path() + "/data/";
}

QString Name(int i)
{
    return QStringLiteral("pic%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
}

double Best(const std::function<void()>& prepare, const std::function<bool()>& run, bool* ok)
{
    double best = 1e18;
    for (int i = 0; i < 5 && *ok; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        *ok = run() && *ok;
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int sizeKb = 200;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--size"))
            sizeKb = std::max(1, args[i + 1].toInt());
    QDir().mkpath(RootOfData());
    SetUserDataRootSource(&RootOfData);
    qputenv("HOME", Folder().path().toLocal8Bit());
    CUser::GetInstance()->Init(QStringLiteral("sys-bench"), QStringLiteral("bench"), QStringLiteral("t"), 7);
    KovAuthMgr::GetInstance().SetAuthInfo(QStringLiteral("sys-bench"), QStringLiteral("bench"),
                                          QStringLiteral("t"), 3600);

    // The pictures nginx serves, each with its own bytes.
    const QString served = Folder().path() + "/www/pics";
    QDir().mkpath(served);
    QList<QByteArray> sources;
    for (int i = 0; i < kPictures; ++i) {
        QByteArray bytes(sizeKb * 1024, '\0');
        for (int b = 0; b < bytes.size(); ++b)
            bytes[b] = static_cast<char>((b * 7 + i * 31 + b / 509) & 0xff);
        QFile file(served + "/" + Name(i));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
        sources << bytes;
    }
    mirelpeers::NginxPeer nginx;
    if (!nginx.Start(Folder().path() + "/www")) {
        std::fprintf(stderr, "cannot start nginx\n");
        return 1;
    }
    benchsupport::TakeLoginServers({{"rifurl", nginx.Url("/")}});
    // The feeds' media go with the feed server's authorization: its worker must run.
    OSE_Init(QStringLiteral("http://127.0.0.1:1/"));

    QList<CFeed> feeds;
    QStringList urls;
    for (int i = 0; i < kPictures; ++i) {
        CFeed feed;
        CFeedData& own = feed.OwnPart();
        own.feedID = QStringLiteral("bench%1").arg(i);
        own.feedType = 1;
        CMultiMediaInfo media;
        media.m_eType = MultiMedia_Image;
        media.m_strUUID = own.feedID + QStringLiteral(".jpg");
        media.m_strUrl = nginx.Url("/pics/" + Name(i)) + QStringLiteral("?fileid=") + Name(i);
        own.media = media;
        feeds << feed;
        urls << media.m_strUrl + QStringLiteral("&type=0");
    }
    const QString folder = GetUserMultiMediaFilePath(MultiMedia_Image);

    CFeedMgr* mgr = CFeedMgr::GetInstance();
    int finished = 0;
    int failed = 0;
    QObject::connect(
        mgr, &CFeedMgr::signalFeedDownloadEvent,
        [&](const DownloadFileResult& result, const QString&, const qint32&, const QString&, bool) {
            ++finished;
            failed += result == 0 ? 0 : 1;
        });
    const auto same = [&](const QString& dir, const std::function<QString(int)>& name) {
        for (int i = 0; i < kPictures; ++i) {
            QFile file(dir + "/" + name(i));
            if (!file.open(QIODevice::ReadOnly) || file.readAll() != sources[i])
                return false;
        }
        return true;
    };
    bool feedsOk = true;
    const double ours = Best(
        [&] {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
        },
        [&] {
            finished = 0;
            for (const CFeed& feed : feeds)
                feed.DownloadMultiMediaFile();
            QEventLoop loop;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (finished >= kPictures)
                    loop.quit();
            });
            poll.start(1);
            QTimer::singleShot(30000, &loop, &QEventLoop::quit);
            loop.exec();
            return finished == kPictures && failed == 0 &&
                   same(folder, [&](int i) { return feeds[i].GetOwnPart().feedID + ".jpg"; });
        },
        &feedsOk);

    // curl: one process, the same URLs, one output file each.
    const QString curlDir = Folder().path() + "/curl";
    const QString config = Folder().path() + "/curl.cfg";
    {
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        for (int i = 0; i < kPictures; ++i)
            file.write(
                QStringLiteral("url = \"%1\"\noutput = \"%2/%3\"\n").arg(urls[i], curlDir, Name(i)).toUtf8());
    }
    bool curlOk = true;
    const auto curlRun = [&](const QStringList& extra) {
        return Best(
            [&] {
                QDir(curlDir).removeRecursively();
                QDir().mkpath(curlDir);
            },
            [&] {
                QProcess process;
                process.start(QStringLiteral("curl"), QStringList{"-sS", "-K", config} + extra);
                return process.waitForFinished(120000) && process.exitCode() == 0 && same(curlDir, &Name);
            },
            &curlOk);
    };
    // One after another on one connection, and all at once (as the client's pool fetches them).
    const double curl = curlRun({});
    const double curlParallel = curlRun({"--parallel", "--parallel-max", "50"});

    std::printf("%-10s %12s %12s %12s\n%-10s %12.1f %12.1f %12.2f\n", "measure", "feeds ms", "curl ms",
                "feeds/curl", "pictures", ours, curl, ours / curl);
    std::printf("%-10s %12.1f %12.1f %12.2f (curl --parallel)\n", "pictures", ours, curlParallel,
                ours / curlParallel);
    std::printf("%d pictures of %d KB; files identical: feeds %s, curl %s\n", kPictures, sizeKb,
                feedsOk ? "yes" : "NO", curlOk ? "yes" : "NO");
    std::printf("feeds / curl %.2f (target: at most 1.5) %s\n", ours / curl,
                feedsOk && curlOk ? benchsupport::AtMost(ours / curl, 1.5) : "MISSED");
    OSE_Uninit();
    nginx.Stop();
    SetUserDataRootSource(nullptr);
    return feedsOk && curlOk ? 0 : 1;
}
