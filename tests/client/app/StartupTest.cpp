// In-process parts of the start-up: command line, hot-key message, style sheets, updater start and
// the main window's hot-key slot.
#include "client/UI/MainWindow/KovMainWindow.h"
#include "client/app/MyApp.h"
#include "client/app/ProgramWindowServices.h"
#include "client/app/StartupOptions.h"
#include "client/core/DirectoryLayout.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Login/UpgradeProgram.h"
#include "platform/win/VersionRecord.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextCodec>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>

#include <vector>

namespace {

// Each row is a whole command line with the program name first. Only argv[1] counts and it must
// equal "1" exactly: a space on either side, a leading zero or an empty string leaves automatic
// login on, and so does a "1" in second place, while anything after a matching first argument is
// ignored.
TEST(StartupTest, OnlyAnExactFirstArgumentOneTurnsAutomaticLoginOff)
{
    const struct
    {
        std::vector<const char*> args;
        bool suppressed;
    } cases[] = {
        {{"Mirel", "1"}, true},       {{"Mirel", "1", "x"}, true}, {{"Mirel"}, false},
        {{"Mirel", " 1"}, false},     {{"Mirel", "01"}, false},    {{"Mirel", "1 "}, false},
        {{"Mirel", "x", "1"}, false}, {{"Mirel", ""}, false},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv;
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        // A real argv ends with a null pointer that argc does not count, so the size passed below
        // comes from c.args and not from this longer vector.
        argv.push_back(nullptr);
        EXPECT_EQ(c.suppressed, SuppressesAutoLogin(static_cast<int>(c.args.size()), argv.data()))
            << (c.args.size() > 1 ? c.args[1] : "(none)");
    }
}

TEST(StartupTest, HotKeyMessageFields)
{
    int id = 0;
    uint modifiers = 0, key = 0;
    // The last number packs two fields: the low 16 bits hold the modifiers and the bits above them
    // the key. Here 0x430003 splits into modifiers 3 and key 0x43, while the id passes through
    // unchanged.
    ASSERT_TRUE(MyApp::TranslateHotKey(0x0312, 2000, (0x43 << 16) | 3, &id, &modifiers, &key));
    EXPECT_EQ(2000, id);
    EXPECT_EQ(3u, modifiers);
    EXPECT_EQ(0x43u, key);
    // Any other message number has to be turned down even when the id and the packed value look
    // plausible; the return value alone tells the caller whether the outputs count.
    EXPECT_FALSE(MyApp::TranslateHotKey(0x0100, 2000, 3, &id, &modifiers, &key));
}

TEST(StartupTest, StyleSheetsJoinInOrderAndMissingOnesAreSkipped)
{
    QTemporaryDir dir;
    const QStringList paths = {dir.filePath("a.css"), dir.filePath("missing.css"), dir.filePath("b.css")};
    EXPECT_EQ(QString(), JoinStyleSheets(paths));  // none present: Qt's default style stays

    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    ASSERT_NE(nullptr, gbk);
    QFile a(paths[0]);
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    // The sheet is stored as GBK bytes, so the Chinese comment matches below only if the reader
    // decodes GBK; reading it as UTF-8 would garble it. The second sheet is plain ASCII, which is
    // the same in both encodings.
    a.write(gbk->fromUnicode(QString::fromUtf8("/* 主窗口 */ QWidget { color: red; }")));
    a.close();
    QFile b(paths[2]);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("QLabel { color: blue; }");
    b.close();
    // One newline separates the two sheets that exist; the missing one between them adds neither
    // text nor an empty line.
    EXPECT_EQ(QString::fromUtf8("/* 主窗口 */ QWidget { color: red; }\nQLabel { color: blue; }"),
              JoinStyleSheets(paths));
}

TEST(StartupTest, QtsOwnTextsSpeakTheProgramsLanguage)
{
    ASSERT_TRUE(InstallQtTranslations()) << "Debian's qttranslations5-l10n is missing";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("取消"));
    // Checks only that some translation is found, without fixing its wording.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

TEST(StartupTest, UpdaterArguments)
{
    const QStringList automatic = BuildUpgradeArguments(1);
    ASSERT_EQ(5, automatic.size());
    EXPECT_EQ("-a:server_type:TEVLO_OMNI", automatic[0]);
    EXPECT_EQ("-a:check_time:30", automatic[1]);
    // The version and the address depend on the build and the configuration, so only their
    // prefixes and positions are fixed here.
    EXPECT_TRUE(automatic[2].startsWith("-a:local_version:"));
    EXPECT_TRUE(automatic[3].startsWith("-a:server_url:"));
    EXPECT_EQ("-a:upgrade_style:auto", automatic[4]);
    EXPECT_EQ("-a:upgrade_style:manual", BuildUpgradeArguments(0)[4]);
    // Only 1 selects the automatic style; 2 gives manual just as 0 does, so the parameter is not a
    // plain true or false.
    EXPECT_EQ("-a:upgrade_style:manual", BuildUpgradeArguments(2)[4]);
}

TEST(StartupTest, EveryProgramCarriesTheBuildsVersion)
{
    for (const char* program : {"bin/Mirel", "bin/upgrade/upgrade", "bin/MirelLite"}) {
        win::VersionNumbers v;
        ASSERT_TRUE(win::ReadVersionRecord(mireltest::BinaryPath(program).toStdString(), &v)) << program;
        EXPECT_EQ(QString("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.build), MIREL_BUILD_VERSION) << program;
    }
}

TEST(StartupTest, UpdaterRunsWithItsArgumentsAndIsWaitedFor)
{
    QTemporaryDir dir;
    const QString original = GetProgramDir();
    SetProgramDir(dir.path());
    // No updater: the program's own version check goes to a closed local port and is ignored.
    ASSERT_TRUE(QDir(dir.path()).mkpath("conf"));
    QFile config(dir.filePath("conf/config.ini"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[VersionServer]\nVersionServer=127.0.0.1:1\n");
    config.close();
    EXPECT_TRUE(StartUpgradeProgram(1));

    ASSERT_TRUE(QDir(dir.path()).mkpath("upgrade"));
    ASSERT_TRUE(QFile::copy(mireltest::BinaryPath("testbin/fake_upgrade"), dir.filePath("upgrade/upgrade")));
    // The release file has to exist before the updater starts: the call below waits for the
    // updater, which would otherwise poll for this file forever.
    QFile release(dir.filePath("release"));
    ASSERT_TRUE(release.open(QIODevice::WriteOnly));
    release.close();
    // The updater inherits this variable and learns from it where to write; with it set the fake
    // ends with code 3, without it at once with 0.
    qputenv("MIREL_FAKE_UPGRADE_DIR", dir.path().toLocal8Bit());
    EXPECT_FALSE(StartUpgradeProgram(1));
    qunsetenv("MIREL_FAKE_UPGRADE_DIR");
    // The arguments as this installation's configuration gives them (not the build folder's own).
    const std::string expected = (BuildUpgradeArguments(1).join("\n") + "\n").toStdString();
    // The folder is switched back only after the expected arguments are built, because they depend
    // on the configuration in the temporary folder.
    SetProgramDir(original);

    QFile args(dir.filePath("args"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));  // written before the updater ended
    // The fake writes one argument per line, including the last, hence the newline added to the
    // joined list.
    EXPECT_EQ(expected, args.readAll().toStdString());
}

TEST(StartupTest, MainWindowOpensOnItsLoginPageAndShowsItselfOnHotKey2000)
{
    // The program's answers, as main installs them before the window is made.
    ProgramWindowServices services;
    KOVXU::KovMainWindow window(nullptr);
    EXPECT_EQ(KOVXU::KovMainWindow::kLoginPage, window.CurrentPage());
    QSignalSpy back(&window, &KOVXU::KovMainWindow::signalSetHotKeyBackToSys);
    // The broadcast key while offline shows the offline tip (closed here as a user would) and
    // hands the key back; it does not show the window.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&closer] {
        if (QWidget* tip = QApplication::activeModalWidget()) {
            tip->close();
            closer.stop();
        }
    });
    // Started before the slot is called, so that the timer can fire while the modal tip is open
    // and close it; it stops after the first tip it closes.
    closer.start(10);
    window.slot_HotKeytoggle(4000, 3, 0x54);
    ASSERT_EQ(1, back.count());
    EXPECT_EQ(4000, back.at(0).at(0).toInt());
    EXPECT_FALSE(window.isVisible());
    window.slot_HotKeytoggle(2000, 3, 0x5A);
    // The spy keeps the earlier signal, so the count rises to 2 and the new id is at index 1.
    ASSERT_EQ(2, back.count());
    EXPECT_EQ(2000, back.at(1).at(0).toInt());
    EXPECT_TRUE(window.isVisible());
}

TEST(StartupTest, AutomaticLoginFollowsTheSuppressionFlag)
{
    EXPECT_TRUE(KOVXU::KovMainWindow::AutoLoginAllowed(true));
    EXPECT_FALSE(KOVXU::KovMainWindow::AutoLoginAllowed(false));
    LoginManager::SetAutoLoginSuppressed(true);
    EXPECT_FALSE(KOVXU::KovMainWindow::AutoLoginAllowed(true));
    // The flag is static and outlives this test, so it is cleared for whatever runs later in the
    // process.
    LoginManager::SetAutoLoginSuppressed(false);
}

}  // namespace
