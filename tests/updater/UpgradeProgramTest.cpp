// The updater as the program runs it, under a private X server with a window manager: a copy of
// Mirel starts, its version check against the local operator finds a newer version, and it runs
// bin/upgrade/upgrade and waits for it. The person presses "下一步" on the wizard's start page and
// confirms the notice; the updater ends the running copies of this installation (a copy of the
// binary in another folder runs on), downloads the installer the operator offers with its
// signature, and on the download page's "下一步" starts the installer only when the signature holds.
// Started by hand for a check the user asked for, against a version server that does not answer,
// the updater says that the check failed. A forced update whose installer is not there says on its
// download page why the download failed, read as a screen reader reads it, and lets the person leave.
//
// This process is the subreaper of what it starts, so the updater, orphaned when the copy that
// started it ends, becomes its child and its exit status can be read.
#include "tests/common/OperatorProcess.h"
#include "tests/common/ProgramCopy.h"
#include "tests/common/TestSupport.h"
#include "tests/e2e/Desktop.h"
#include "tests/updater/InstallerFixture.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <string>

namespace {

QString Tool(const QStringList& arguments)
{
    QProcess process;
    process.start("xdotool", arguments);
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class UpgradeProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qgetenv("DISPLAY").isEmpty()) << "this suite runs under tests/run-under-xvfb-wm";
        ASSERT_TRUE(root.isValid());
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        ASSERT_TRUE(QDir().mkpath(root.filePath("cache")));
        QFile::setPermissions(root.filePath("cache"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QDir().mkpath(root.filePath("run")));
        QFile::setPermissions(root.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void TearDown() override
    {
        for (pid_t pid : running) {
            ::kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        op.reset();
    }

    // Starts the operator with a version answer that offers version 9.9.9 with the installer
    // below `folder` ("" or "tampered/", or one that is not there) of its download folder (the
    // updater adds "full/Setup.exe" to the answer's url); a forced update with `forced`.
    void StartOperator(const QString& folder, bool forced = false)
    {
        const QString data = root.filePath("operator");
        // A first start gives the version server its port, which the next start takes again.
        op.reset(new mireltest::OperatorProgram(data));
        ASSERT_TRUE(op->Start()) << op->Output().constData();
        const QString version = op->Printed("version");
        ASSERT_FALSE(version.isEmpty()) << op->Output().constData();
        op->Stop();

        ASSERT_TRUE(installers.Make(data + "/installers", Marker()));
        QJsonObject accounts = QJsonDocument::fromJson(ReadAll(data + "/accounts.json")).object();
        QJsonObject offer;
        offer.insert("status", "0");
        offer.insert("version", "9.9.9");
        offer.insert("description", QStringLiteral("新的版本"));
        offer.insert("url", "http://" + version + "/OUS/download/" + folder);
        offer.insert("forcedupdate", forced ? "1" : "0");
        accounts.insert("version", offer);
        QFile file(data + "/accounts.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(accounts).toJson());
        file.close();

        op.reset(new mireltest::OperatorProgram(data));
        ASSERT_TRUE(op->Start()) << op->Output().constData();
        ASSERT_EQ(op->Printed("version"), version);
        versionServer = version;
    }

    // A program folder below root/name pointed at the operator; with the updater beside it when
    // `withUpdater`, configured with the key that signed the operator's installers.
    QString ProgramFolder(const QString& name)
    {
        const QString bin = mireltest::MakeProgramFolder(root.filePath(name));
        EXPECT_FALSE(bin.isEmpty());
        QFile::link(mireltest::BinaryPath("Resources"), root.filePath(name + "/Resources"));
        QFile notice(bin + "/mirel-crash-notice");
        EXPECT_TRUE(notice.open(QIODevice::WriteOnly));
        notice.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/crash-notice-shown\"\n");
        notice.close();
        notice.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile config(bin + "/conf/config.ini");
        EXPECT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QString("[LogConfig]\nLogLevel=9\n[UserDataSet]\nUserDataPath=%1/\n")
                         .arg(root.filePath(name + "/data"))
                         .toUtf8());
        config.write(op->AuthConfig());
        config.write("[OUSUrl]\nOUSUrl=http://" + versionServer.toUtf8() +
                     "/OUS/webService/checkVersion.action\n");
        return bin;
    }

    void InstallUpdater(const QString& bin)
    {
        ASSERT_TRUE(QDir().mkpath(bin + "/upgrade"));
        ASSERT_TRUE(QFile::copy(mireltest::BinaryPath("bin/upgrade/upgrade"), bin + "/upgrade/upgrade"));
        QFile settings(bin + "/upgrade/upgrade.ini");
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[Signature]\nPublicKey=" + QByteArray::fromStdString(installers.Path("pub.pem")) +
                       "\n");
    }

    // The copy's windows (and so its updater's) go on the accessibility bus when `readable`.
    pid_t Start(const QString& bin, bool readable = false)
    {
        std::vector<std::pair<std::string, QString>> environment = {
            {"XDG_CACHE_HOME", root.filePath("cache")}};
        if (readable)
            environment.push_back({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"});
        const pid_t pid = mireltest::StartProgramCopy(bin, root.filePath("run"), environment);
        if (pid > 0)
            running.insert(pid);
        return pid;
    }

    // The exit status once the process ended; -1 when it still runs after the bound.
    int WaitEnd(pid_t pid, int timeoutMs = 60000)
    {
        int status = -1;
        if (!mireltest::WaitChildEnd(pid, timeoutMs, &status))
            return -1;
        running.erase(pid);
        return status;
    }

    bool StillRuns(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

    // The process running `program` (a child of this one); 0 when none came within the bound.
    pid_t ProcessOf(const QString& program)
    {
        const QString wanted = QFileInfo(program).canonicalFilePath();
        pid_t found = 0;
        mireltest::WaitFor(
            [&] {
                for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
                    bool number = false;
                    const pid_t pid = entry.toInt(&number);
                    if (number && QFileInfo("/proc/" + entry + "/exe").canonicalFilePath() == wanted) {
                        found = pid;
                        return true;
                    }
                }
                return false;
            },
            60000);
        if (found)
            running.insert(found);
        return found;
    }

    // The visible window of `pid` whose title is `title` (any title when empty), once it shows;
    // empty when none came.
    QString Window(pid_t pid, const QString& title, int timeoutMs = 60000)
    {
        QString window;
        mireltest::WaitFor(
            [&] {
                for (const QString& id :
                     Tool({"search", "--onlyvisible", "--pid", QString::number(pid)}).split('\n')) {
                    if (!id.isEmpty() && (title.isEmpty() || Tool({"getwindowname", id}) == title)) {
                        window = id;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return window;
    }

    // Activates the window (when there is one) and presses Return in it, then gives it a moment.
    void ReturnIn(const QString& window)
    {
        if (!window.isEmpty()) {
            Tool({"windowactivate", "--sync", window});
            Tool({"key", "--clearmodifiers", "Return"});
        }
        mireltest::WaitFor([] { return false; }, 700);
    }

    // Presses Return in the window of `updater` titled `from` until a window titled `to` shows
    // (or, with an empty `to`, until `from` is gone); the window that showed, "-" for gone, or
    // empty when nothing changed within the bound. A key pressed before the window took the focus
    // is lost, so it is pressed again while the window stays.
    QString Press(pid_t updater, const QString& from, const QString& to)
    {
        QString reached;
        mireltest::WaitFor(
            [&] {
                if (!to.isEmpty()) {
                    reached = Window(updater, to, 1);
                    if (!reached.isEmpty())
                        return true;
                }
                const QString window = Window(updater, from, 1);
                if (window.isEmpty() && to.isEmpty()) {
                    reached = "-";
                    return true;
                }
                ReturnIn(window);
                return false;
            },
            60000);
        return reached;
    }

    // Drives the wizard as a person does: "下一步" on the start page, "确定" on the notice that the
    // program will be closed, then "下一步" on the download page once the download ended. The
    // updater's exit status, or -1.
    int GoThroughTheWizard(pid_t updater)
    {
        const QString begin = QStringLiteral("在线升级 - 起始页");
        const QString download = QStringLiteral("在线升级 - 文件下载");
        if (Window(updater, begin).isEmpty()) {
            ADD_FAILURE() << "no start page\n" << Log().constData();
            return -1;
        }
        if (Press(updater, begin, QStringLiteral("提示")).isEmpty() ||
            Press(updater, QStringLiteral("提示"), QString()).isEmpty()) {
            ADD_FAILURE() << "the notice did not come and go\n" << Log().constData();
            return -1;
        }
        // "下一步" is enabled once the download ended; a Return before that does nothing. The
        // updater ends after it.
        int status = -1;
        mireltest::WaitFor(
            [&] {
                int raw = 0;
                if (waitpid(updater, &raw, WNOHANG) == updater) {
                    status = mireltest::ExitStatusOf(raw);
                    running.erase(updater);
                    return true;
                }
                const QString window = Window(updater, download, 1);
                ReturnIn(window);
                return false;
            },
            90000);
        EXPECT_NE(status, -1) << Log().constData();
        return status;
    }

    QString Marker() const { return root.filePath("installer-started"); }
    QByteArray Log() const { return ReadAll(updaterFolder + "/UpgradeTrace.log"); }

    QTemporaryDir root;
    std::unique_ptr<mireltest::OperatorProgram> op;
    InstallerFixture installers;
    QString versionServer;
    QString updaterFolder;
    std::set<pid_t> running;
};

TEST_F(UpgradeProgram, EndsThisInstallationsCopiesAndStartsTheSignedInstaller)
{
    ASSERT_NO_FATAL_FAILURE(StartOperator(""));
    const QString bin = ProgramFolder("installed");
    const QString other = ProgramFolder("elsewhere");
    ASSERT_FALSE(bin.isEmpty() || other.isEmpty());
    updaterFolder = bin + "/upgrade";

    // A copy of this installation runs (started before its updater was there), and a copy of the
    // same binary in another folder, started one after the other as a person does.
    const pid_t first = Start(bin);
    ASSERT_FALSE(Window(first, QString()).isEmpty());
    const pid_t elsewhere = Start(other);
    ASSERT_FALSE(Window(elsewhere, QString()).isEmpty());
    ASSERT_NO_FATAL_FAILURE(InstallUpdater(bin));

    // The next start runs the updater, which finds the newer version.
    const pid_t second = Start(bin);
    const pid_t updater = ProcessOf(bin + "/upgrade/upgrade");
    ASSERT_NE(updater, 0);
    EXPECT_EQ(GoThroughTheWizard(updater), 0) << Log().constData();

    // Both copies of this installation ended cleanly; the other one runs on.
    EXPECT_EQ(WaitEnd(first), 0);
    EXPECT_EQ(WaitEnd(second), 0);
    EXPECT_TRUE(StillRuns(elsewhere));
    EXPECT_FALSE(QFile::exists(bin + "/crash-notice-shown"));

    // The verified installer was started from the private folder, with no arguments.
    ASSERT_TRUE(mireltest::WaitFor([&] { return QFile::exists(Marker()); }, 10000)) << Log().constData();
    EXPECT_EQ(ReadAll(Marker()).trimmed(),
              QFileInfo(root.filePath("cache/mirel-upgrade/Setup.exe")).absoluteFilePath().toUtf8() + " 0");
}

TEST_F(UpgradeProgram, TamperedInstallerIsNeverStarted)
{
    ASSERT_NO_FATAL_FAILURE(StartOperator("tampered/"));
    const QString bin = ProgramFolder("installed");
    ASSERT_FALSE(bin.isEmpty());
    updaterFolder = bin + "/upgrade";
    ASSERT_NO_FATAL_FAILURE(InstallUpdater(bin));

    const pid_t copy = Start(bin);
    const pid_t updater = ProcessOf(bin + "/upgrade/upgrade");
    ASSERT_NE(updater, 0);
    // "下一步" on the download page ends the updater with 0 whether the installer started or not.
    EXPECT_EQ(GoThroughTheWizard(updater), 0) << Log().constData();
    EXPECT_EQ(WaitEnd(copy), 0);

    mireltest::WaitFor([] { return false; }, 2000);
    EXPECT_FALSE(QFile::exists(Marker()));
    EXPECT_TRUE(Log().contains("signature")) << Log().constData();
}

// A forced update whose installer the version server does not have: the download fails at its first
// step, the signature. The download page says so in words, Next stays off, and the way out the page
// offers instead of its hidden Cancel ("退出", or Escape) ends the updater with -1.
TEST_F(UpgradeProgram, AForcedUpdatesFailedDownloadSaysWhyOnItsPageAndLetsThePersonLeave)
{
    e2e::Screen screen;
    ASSERT_TRUE(screen.Ready()) << screen.Error().toStdString();
    ASSERT_NO_FATAL_FAILURE(StartOperator("missing/", true));
    const QString bin = ProgramFolder("installed");
    ASSERT_FALSE(bin.isEmpty());
    updaterFolder = bin + "/upgrade";
    ASSERT_NO_FATAL_FAILURE(InstallUpdater(bin));

    const pid_t copy = Start(bin, true);
    const pid_t updater = ProcessOf(bin + "/upgrade/upgrade");
    ASSERT_NE(updater, 0);
    const QString begin = QStringLiteral("在线升级 - 起始页");
    const QString download = QStringLiteral("在线升级 - 文件下载");
    ASSERT_FALSE(Window(updater, begin).isEmpty()) << Log().constData();
    ASSERT_FALSE(Press(updater, begin, QStringLiteral("提示")).isEmpty()) << Log().constData();
    ASSERT_FALSE(Press(updater, QStringLiteral("提示"), download).isEmpty()) << Log().constData();
    EXPECT_EQ(WaitEnd(copy), 0) << "the copy was ended on the way to the download page";

    // What the page shows, once the download has failed.
    e2e::Nodes page;
    const auto named = [&](const QString& name) {
        for (const e2e::Node& node : page)
            if (node.name == name && node.Has("showing"))
                return &node;
        return static_cast<const e2e::Node*>(nullptr);
    };
    const QString failure = QStringLiteral("下载失败：无法下载安装程序的签名");
    const bool failed = mireltest::WaitFor(
        [&] {
            page = screen.Tree(updater);
            return named(failure) != nullptr;
        },
        60000 * e2e::Slowdown());
    QStringList shown;
    for (const e2e::Node& node : page)
        shown << node.role + ": " + node.name;
    ASSERT_TRUE(failed) << shown.join('\n').toStdString() << "\n" << Log().constData();
    EXPECT_NE(named(QStringLiteral("此次更新是关键更新，请稍后重试。")), nullptr)
        << shown.join('\n').toStdString();
    const e2e::Node* leave = named(QStringLiteral("退出"));
    ASSERT_NE(leave, nullptr) << shown.join('\n').toStdString();
    EXPECT_TRUE(leave->Has("enabled"));
    for (const e2e::Node& node : page) {
        if (node.role == "push button" && node.name.startsWith(QStringLiteral("下一步"))) {
            EXPECT_FALSE(node.Has("enabled")) << "Next stays off after a failed download";
        }
    }
    EXPECT_TRUE(StillRuns(updater)) << "the page waits for the person";

    e2e::input::Click(leave->Centre());
    EXPECT_EQ(WaitEnd(updater), 255) << Log().constData();
    EXPECT_FALSE(QFile::exists(Marker()));
}

// A check the user asked for ("软件升级" passes "manual") whose version server does not answer: the
// updater says that the check failed, in a box titled "提示", and ends with 0 once it is closed.
TEST_F(UpgradeProgram, AManualCheckWithoutAnAnswerShowsItsFailure)
{
    const QString folder = root.filePath("alone/upgrade");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(mireltest::BinaryPath("bin/upgrade/upgrade"), folder + "/upgrade"));
    updaterFolder = folder;
    const QByteArray program = QFile::encodeName(folder + "/upgrade");
    const QByteArray runtime = QFile::encodeName(root.filePath("run"));
    const pid_t updater = fork();
    if (updater == 0) {
        setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
        unsetenv("QT_QPA_PLATFORM");
        // Nobody listens on port 1 of this machine.
        execl(program.constData(), program.constData(), "-a:server_type:TEVLO_OMNI", "-a:check_time:30",
              "-a:local_version:2.0.1",
              "-a:server_url:\"http://127.0.0.1:1/OUS/webService/checkVersion.action\"",
              "-a:upgrade_style:manual", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(updater, 0);
    running.insert(updater);
    const QString box = Window(updater, QStringLiteral("提示"), 30000);
    ASSERT_FALSE(box.isEmpty()) << "no box\n" << Log().constData();
    EXPECT_TRUE(StillRuns(updater)) << "the box waits for the user";
    EXPECT_EQ(Press(updater, QStringLiteral("提示"), QString()), "-") << Log().constData();
    EXPECT_EQ(WaitEnd(updater), 0);
    EXPECT_TRUE(Log().contains("版本检测失败")) << Log().constData();
}

}  // namespace
