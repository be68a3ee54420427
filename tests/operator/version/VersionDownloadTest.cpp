// The version server's installer downloads, fetched with the updater's downloader.
#include "operator/auth/HttpPeerServer.h"
#include "operator/version/VersionServer.h"
#include "updater/Download.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <string>
#include <vector>

// Runs the version server's download handling against a temporary folder, once over real HTTP with
// the updater's downloader and once by calling the handler directly. The first test starts a fresh
// server for each download mode and checks the downloader's result, its last progress report and,
// on success, the saved bytes. The second expects a 404 and no content for paths that lead to no
// file inside the folder.
TEST(VersionDownload, InstallersByModeWithTheUpdatersDownloader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("installers/full"));
    const QByteArray installer(50000, 'i');
    QFile file(dir.filePath("installers/full/Setup.exe"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(installer);
    // Closing flushes the buffered bytes, so the server finds all 50000 on disk.
    file.close();

    struct Case
    {
        QString mode;
        int result;
        int lastReport;
    };
    const Case cases[] = {
        {"", 1, kDownloadDone},         {"head404", 0, -1}, {"oversize", 0, -1},
        {"nolength", 1, kDownloadDone}, {"cut", 0, 50},
    };
    for (const Case& c : cases) {
        mirelpeers::VersionServer version;
        version.Load(QJsonObject{{"version", QJsonObject{{"status", "0"}, {"download", c.mode}}}});
        version.SetDownloadFolder(dir.filePath("installers"));
        mirelpeers::HttpPeerServer http;
        // The handler holds version by reference, so version is declared first and outlives http.
        ASSERT_TRUE(http.Start([&](const mirelpeers::HttpPeerRequest& r) { return version.Handle(r); }));
        // The part after /OUS/download/ is looked up under the download folder: full/Setup.exe
        // becomes installers/full/Setup.exe.
        const std::string url =
            "http://127.0.0.1:" + std::to_string(http.Port()) + "/OUS/download/full/Setup.exe";
        const std::string target = dir.filePath("got").toStdString();
        std::vector<int> reports;
        DownloadOptions options;
        options.tries = 2;
        EXPECT_EQ(DownloadUrl(
                      url, target, [&](int v) { reports.push_back(v); }, options),
                  c.result)
            << c.mode.toStdString();
        // With no report at all the value is -1, as head404 and oversize expect; cut must stop
        // after reporting 50.
        EXPECT_EQ(reports.empty() ? -1 : reports.back(), c.lastReport) << c.mode.toStdString();
        if (c.result == 1) {
            QFile got(QString::fromStdString(target));
            ASSERT_TRUE(got.open(QIODevice::ReadOnly));
            EXPECT_EQ(got.readAll(), installer);
        }
        http.Stop();
    }
}

TEST(VersionDownload, NamesOutsideTheFolderAreNotServed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("installers"));
    // This file really exists beside the folder, so a 404 for ../secret can't come from a missing
    // file.
    QFile secret(dir.filePath("secret"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("x");
    secret.close();
    mirelpeers::VersionServer version;
    version.SetDownloadFolder(dir.filePath("installers"));
    for (const QByteArray& path :
         {QByteArray("/OUS/download/../secret"), QByteArray("/OUS/download//etc/passwd"),
          QByteArray("/OUS/download/missing")}) {
        mirelpeers::HttpPeerRequest request;
        request.method = "GET";
        request.path = path;
        // Calling Handle directly keeps the path exactly as written, with no HTTP client to tidy
        // the dots or double slash.
        const mirelpeers::HttpPeerAnswer answer = version.Handle(request);
        EXPECT_EQ(answer.status, 404) << path.constData();
        EXPECT_TRUE(answer.raw.isEmpty());
    }
}
