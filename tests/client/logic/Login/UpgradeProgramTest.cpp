// The version check of the program: the updater's argument list, the wait for the updater, and the
// program's own version-check request when there is no updater.
#include "client/core/DirectoryLayout.h"
#include "client/logic/Login/UpgradeProgram.h"
#include "operator/auth/HttpPeerServer.h"
#include "operator/version/VersionServer.h"
#include "tests/client/db/SettingsTestSupport.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace upgradetest {

class UpgradeProgramTest : public settingstest::SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        ASSERT_TRUE(http.Start([this](const mirelpeers::HttpPeerRequest& r) { return version.Handle(r); }));
    }
    void TearDown() override
    {
        http.Stop();
        qunsetenv("MIREL_FAKE_UPGRADE_DIR");
        SettingsFixture::TearDown();
    }
    void PointAtVersionServer(const QByteArray& extra = QByteArray())
    {
        WriteConfig("[VersionServer]\nVersionServer=127.0.0.1:" + QByteArray::number(http.Port()) + "\n" +
                    extra);
    }
    // Puts the stand-in updater into the program folder; it writes its arguments to "args" in the
    // temporary folder and ends at once (the "release" mark is there already).
    void InstallUpdater()
    {
        ASSERT_TRUE(QDir(programDir).mkpath("upgrade"));
        ASSERT_TRUE(
            QFile::copy(mireltest::BinaryPath("testbin/fake_upgrade"), programDir + "upgrade/upgrade"));
        QFile release(tmp.path() + "/release");
        ASSERT_TRUE(release.open(QIODevice::WriteOnly));
        qputenv("MIREL_FAKE_UPGRADE_DIR", tmp.path().toLocal8Bit());
    }

    mirelpeers::VersionServer version;
    mirelpeers::HttpPeerServer http;
};

TEST_F(UpgradeProgramTest, ArgumentsInTheirOrderWithTheUrlInQuotes)
{
    WriteConfig("[OUSUrl]\nOUSUrl=http://ous.test:8080/OUS/web Service/checkVersion.action\n");
    const QStringList automatic = BuildUpgradeArguments(1);
    EXPECT_EQ(automatic,
              (QStringList{"-a:server_type:TEVLO_OMNI", "-a:check_time:30",
                           "-a:local_version:" + GetProgramVersion(),
                           "-a:server_url:\"http://ous.test:8080/OUS/web Service/checkVersion.action\"",
                           "-a:upgrade_style:auto"}));
    for (int style : {0, 2, -1})
        EXPECT_EQ(BuildUpgradeArguments(style).value(4), "-a:upgrade_style:manual") << style;
}

TEST_F(UpgradeProgramTest, UpdaterGetsTheArgumentListAndIsWaitedFor)
{
    PointAtVersionServer("[OUSUrl]\nOUSUrl=http://ous.test/a b;$(touch x)\n");
    InstallUpdater();
    EXPECT_FALSE(StartUpgradeProgram(1));
    // The stand-in wrote its arguments before it ended, one per line: a URL with a blank and
    // shell characters arrives as one argument, unchanged.
    QFile args(tmp.path() + "/args");
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLocal8Bit(args.readAll()), BuildUpgradeArguments(1).join("\n") + "\n");
    EXPECT_TRUE(BuildUpgradeArguments(1).value(3).endsWith("a b;$(touch x)\""));
    EXPECT_TRUE(version.Checks().isEmpty());  // the updater checks on its own
}

TEST_F(UpgradeProgramTest, TheWaitOnTheApplicationsThreadKeepsServingItsEvents)
{
    PointAtVersionServer();
    InstallUpdater();
    const QString release = tmp.path() + "/release";
    QFile::remove(release);
    // Only a timer of this thread lets the stand-in end: it fires only while the wait serves events.
    QTimer::singleShot(200, [release] {
        QFile mark(release);
        mark.open(QIODevice::WriteOnly);
    });
    // Should the wait not serve them, the stand-in is let go after 15 s and the test fails.
    std::thread guard([release] {
        for (int i = 0; i < 1500 && !QFile::exists(release); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QFile mark(release);
        mark.open(QIODevice::WriteOnly);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(StartUpgradeProgram(0));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    guard.join();
}

volatile sig_atomic_t g_programHandlerSaw = 0;

TEST_F(UpgradeProgramTest, TerminationSignalEndsTheWaitAndReachesTheProgramsHandler)
{
    PointAtVersionServer();
    InstallUpdater();
    QFile::remove(tmp.path() + "/release");
    struct sigaction programHandler = {};
    programHandler.sa_handler = [](int signalNumber) { g_programHandlerSaw = signalNumber; };
    sigemptyset(&programHandler.sa_mask);
    struct sigaction before;
    ASSERT_EQ(sigaction(SIGTERM, &programHandler, &before), 0);
    const QString started = tmp.path() + "/started";
    std::thread terminator([started] {
        while (!QFile::exists(started))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        kill(getpid(), SIGTERM);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(StartUpgradeProgram(1));  // the stand-in would wait for ever
    terminator.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(g_programHandlerSaw, SIGTERM);
    struct sigaction now;
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, programHandler.sa_handler);
    sigaction(SIGTERM, &before, nullptr);
    QFile release(tmp.path() + "/release");
    ASSERT_TRUE(release.open(QIODevice::WriteOnly));
    release.close();
    // The stand-in looks for the mark every 10 ms; it must see it before the folder goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

TEST_F(UpgradeProgramTest, WithoutUpdaterOneFixedVersionCheckIsSent)
{
    PointAtVersionServer();
    bool failed = true;
    EXPECT_TRUE(StartUpgradeProgram(0, &failed));
    EXPECT_FALSE(failed) << "the server answered";
    ASSERT_EQ(http.Requests().size(), 1u);
    const mirelpeers::HttpPeerRequest request = http.Requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/OUS/webService/checkVersion.action");
    EXPECT_EQ(request.body,
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><rule name=\"DeviceName\">PC</rule>"
              "<rule name=\"OSVersion\">Windows</rule><rule name=\"Version\">2.0.1\"</rule></root>");
    EXPECT_FALSE(request.headers.contains("content-type"));
    EXPECT_EQ(version.Checks().size(), 1);
}

TEST_F(UpgradeProgramTest, FailedOrRefusedChecksAreToldAsFailures)
{
    // Nobody listens: the start still reports that no update ran, and that the check failed.
    const int port = http.Port();
    http.Stop();
    WriteConfig("[VersionServer]\nVersionServer=127.0.0.1:" + QByteArray::number(port) + "\n");
    bool failed = false;
    EXPECT_TRUE(StartUpgradeProgram(1, &failed));
    EXPECT_TRUE(failed);

    // A setting that would change the request's path or scheme sends nothing.
    ASSERT_TRUE(http.Start([this](const mirelpeers::HttpPeerRequest& r) { return version.Handle(r); }));
    for (const QByteArray& value : {QByteArray("127.0.0.1:%1/other"), QByteArray("127.0.0.1:%1?x=1"),
                                    QByteArray("user@127.0.0.1:%1")}) {
        WriteConfig("[VersionServer]\nVersionServer=" +
                    QByteArray(value).replace("%1", QByteArray::number(http.Port())) + "\n");
        failed = false;
        EXPECT_TRUE(StartUpgradeProgram(1, &failed)) << value.constData();
        EXPECT_TRUE(failed) << value.constData();
    }
    EXPECT_TRUE(http.Requests().empty());
    // An answer that is no success is no version either.
    http.Stop();
    ASSERT_TRUE(http.Start([](const mirelpeers::HttpPeerRequest&) {
        mirelpeers::HttpPeerAnswer answer;
        answer.status = 503;
        return answer;
    }));
    WriteConfig("[VersionServer]\nVersionServer=127.0.0.1:" + QByteArray::number(http.Port()) + "\n");
    failed = false;
    EXPECT_TRUE(StartUpgradeProgram(1, &failed));
    EXPECT_TRUE(failed);
}

TEST_F(UpgradeProgramTest, DefaultVersionServerIsTheHostOfTheDefaultCheckUrl)
{
    RemoveConfig();
    EXPECT_EQ(GetVersionServer(), "ous.norvane.example:8080");
}

}  // namespace upgradetest
