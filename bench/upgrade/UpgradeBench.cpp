// The updater's installer download (HEAD, then GET into the private folder with a progress report
// per block) of a 200 MB file that nginx serves on loopback, beside `curl -o` of the same file in
// the same run. Each side runs three times, alternating; the best time of each counts. Prints both
// and the ratio (target: at most 1.2 times curl's).
#include "bench/common/Targets.h"
#include "updater/Download.h"

#include "tests/peers/NginxPeer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Times the updater's DownloadUrl against a curl process fetching the same URL, with the files of
// both kept under one temporary directory. main writes the installer, starts nginx on its folder,
// redirects the cache variable and only then asks for the private folder. A download that fails or
// has the wrong size ends the program with 1, so only complete transfers reach the printed
// figures.
constexpr qint64 kBytes = 200LL * 1000 * 1000;
constexpr int kRounds = 3;

// Repeats one pseudo-random 1 MiB block and cuts the last write short to land exactly on kBytes:
// 190 whole blocks give 199,229,440 bytes and the last write adds 770,560.
bool MakeInstaller(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, '\0');
    quint32 state = 12345;
    for (int i = 0; i < block.size(); ++i) {
        state = state * 1103515245u + 12345u;
        block[i] = static_cast<char>(state >> 24);
    }
    for (qint64 written = 0; written < kBytes;) {
        const qint64 n = std::min<qint64>(block.size(), kBytes - written);
        if (file.write(block.constData(), n) != n)
            return false;
        written += n;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    if (!tmp.isValid() || !QDir().mkpath(tmp.path() + "/www/full") ||
        !MakeInstaller(tmp.path() + "/www/full/Setup.exe")) {
        std::fprintf(stderr, "upgrade_bench: cannot write the installer\n");
        return 1;
    }
    mirelpeers::NginxPeer nginx;
    if (!nginx.Start(tmp.path() + "/www")) {
        std::fprintf(stderr, "upgrade_bench: nginx did not start\n");
        return 1;
    }
    QDir().mkpath(tmp.path() + "/cache");
    // Must come before PrivateDownloadFolder, so that a cache path taken from this variable lies
    // in the temporary directory and not in the user's own cache.
    setenv("XDG_CACHE_HOME", (tmp.path() + "/cache").toLocal8Bit().constData(), 1);
    std::string reason;
    const std::string folder = PrivateDownloadFolder(&reason);
    if (folder.empty()) {
        std::fprintf(stderr, "upgrade_bench: %s\n", reason.c_str());
        return 1;
    }
    const QString url = nginx.Url("/full/Setup.exe");
    // No separator is added here, so the returned folder has to end in one.
    const std::string ours = folder + "Setup.exe";
    const QString theirs = tmp.path() + "/curl-Setup.exe";

    qint64 bestOurs = -1, bestCurl = -1;
    int reports = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        // Reset in each round: the printed count is that of the last round, not a sum.
        reports = 0;
        if (DownloadUrl(url.toStdString(), ours, [&](int) { ++reports; }) != 1 ||
            QFileInfo(QString::fromStdString(ours)).size() != kBytes) {
            std::fprintf(stderr, "upgrade_bench: the updater's download failed\n");
            return 1;
        }
        const qint64 ourTime = timer.nsecsElapsed();
        // Removed after the clock is read, so the deletion is not timed and the next round creates
        // the file anew.
        QFile::remove(QString::fromStdString(ours));

        timer.restart();
        // With -f curl exits with an error on an HTTP failure instead of saving the error page.
        // Its time includes starting the process.
        if (QProcess::execute("curl", {"-s", "-f", "-o", theirs, url}) != 0 ||
            QFileInfo(theirs).size() != kBytes) {
            std::fprintf(stderr, "upgrade_bench: curl failed\n");
            return 1;
        }
        const qint64 curlTime = timer.nsecsElapsed();
        QFile::remove(theirs);
        // -1 means no round has been timed yet; a plain std::min would keep the -1 for good.
        bestOurs = bestOurs < 0 ? ourTime : std::min(bestOurs, ourTime);
        bestCurl = bestCurl < 0 ? curlTime : std::min(bestCurl, curlTime);
    }
    std::printf("installer download, 200 MB from nginx on loopback (best of %d)\n", kRounds);
    std::printf("  updater's downloader  %8.1f ms  (%d progress reports)\n", bestOurs / 1e6, reports);
    std::printf("  curl -o               %8.1f ms\n", bestCurl / 1e6);
    std::printf("ratio updater / curl: %.2f (target: at most 1.20) %s\n", double(bestOurs) / double(bestCurl),
                benchsupport::AtMost(double(bestOurs) / double(bestCurl), 1.2));
    // A ratio above the target shows only in the printed text; the exit status stays 0.
    return 0;
}
