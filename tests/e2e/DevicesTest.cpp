// alice (and bob) against one local operator on a machine without a sound card or a camera, as
// new users meet the devices, the update item and the about box: a voice call tells alice that a
// sound device is missing as she places it and goes on calling; with the synthetic camera the
// video-message button opens the video page; "软件升级" whose check gets no answer says that it
// failed; the about box shows the version the build stamped into the program; "微门户" without
// the companion program says that it cannot open; with it, a login opens the companion on the
// mini portal page the local operator serves, and the session's end of the program (SIGTERM) and a
// quit close it and leave each database file whole. callsig writes its own log.
#include "platform/audiodev/AudioStream.h"
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/StoredMessages.h"
#include "tests/e2e/TwoPeople.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include <signal.h>
#include <unistd.h>

#include <algorithm>

namespace {

using e2e::InWindow;
using e2e::Node;
using e2e::OpenChat;
using e2e::Person;
using e2e::U;

class Devices : public e2e::TwoPeople
{
protected:
    // True when this machine's sound layer lists no device at all, as the suite's machines.
    static bool NoSoundCard()
    {
        std::unique_ptr<audiodev::StreamBackend> backend = audiodev::createStreamBackend("portaudio");
        return !backend->initialize() || backend->devices().empty();
    }
    // A node of any of the person's windows that shows `text`, waiting up to `ms`.
    static Node Showing(const Person& who, const QString& text, int ms = 15000)
    {
        return who.WaitNode([&](const Node& n) { return n.name.contains(text) || n.text.contains(text); },
                            ms);
    }
    // Presses the "确定" of the window that shows `box`.
    static void Confirm(const Person& who, const Node& box)
    {
        const Node ok = who.WaitNode([&](const Node& n) {
            return n.windowIndex == box.windowIndex && n.role == "push button" && n.name == U("确定");
        });
        ASSERT_FALSE(ok.role.isEmpty()) << e2e::Describe(who.Tree()).toStdString();
        who.Raise(ok);
        e2e::input::Click(ok.Centre());
    }
    static void Press(const Person& who, const Node& button)
    {
        ASSERT_FALSE(button.role.isEmpty()) << e2e::Describe(who.Tree()).toStdString();
        who.Raise(button);
        e2e::input::Click(button.Centre());
    }
    // The process id of the companion program the person's Mirel started; 0 while none runs.
    static qint64 CompanionPid(const Person& who) { return who.ChildNamed("MirelLite"); }
    // bob's installation has the companion program, which his login opens on the mini portal; bob
    // starts and logs in. Ten seconds after his login the companion shows its window (waited for
    // here, so that it does not come up under alice's clicks). Its process id; it writes what it
    // loaded into `report`.
    qint64 BobWithCompanion(const QString& report)
    {
        const QByteArray companion = QFile::encodeName(bob->ProgramFolder() + "/MirelLite");
        EXPECT_EQ(::link(QFile::encodeName(mireltest::BinaryPath("bin/MirelLite")).constData(),
                         companion.constData()),
                  0);
        qputenv("MIREL_LITE_REPORT", QFile::encodeName(report));
        const bool bobStarted = bob->Start();
        qunsetenv("MIREL_LITE_REPORT");
        EXPECT_TRUE(bobStarted) << bob->Error().toStdString();
        bob->Arrange(1);
        EXPECT_TRUE(bobStarted && bob->LogIn()) << bob->Error().toStdString();
        qint64 pid = 0;
        EXPECT_TRUE(
            mireltest::WaitFor([&] { return (pid = CompanionPid(*bob)) != 0; }, 30000 * e2e::Slowdown()))
            << bob->Logs().toStdString();
        return pid;
    }
    // The write-ahead logs the person's databases have left beside them.
    static QStringList DatabaseLogs(const Person& who)
    {
        QStringList logs;
        for (const QString& folder : {who.UserFolder() + "DB", who.DataRoot() + "Public/DB"})
            for (const QString& name : QDir(folder).entryList({"*-wal", "*-shm"}, QDir::Files))
                logs << folder + "/" + name;
        return logs;
    }
    // The lines of the person's logs that hold `warning`, each with the lines before it (empty when
    // no log holds it).
    static QString LogLinesWith(const Person& who, const QString& warning)
    {
        QString found;
        QDir folder(who.DataRoot() + "Log");
        for (const QString& name : folder.entryList({"*.log"}, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
            for (int i = 0; i < lines.size(); ++i)
                if (lines[i].contains(warning))
                    found += "---- " + name + "\n" + lines.mid(std::max(0, i - 12), 13).join('\n') + "\n";
        }
        return found;
    }
    // alice starts her program without a sound device of the suite's own and logs in.
    void AliceLogsInWithoutSound()
    {
        qunsetenv("MIREL_AUDIO_DEVICE");
        ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
        alice->Arrange(0);
        ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    }
    // Opens the main panel's menu and walks it with the keys, as a person does with the arrows.
    static void MenuKeys(const Person& who, const QStringList& keys)
    {
        Press(who, who.WaitNode([](const Node& n) {
            return n.role == "push button" && n.description == U("主菜单") && n.windowIndex == 0;
        }));
        QThread::msleep(500 * e2e::Slowdown());
        for (const QString& key : keys) {
            e2e::input::Key(key);
            QThread::msleep(150 * e2e::Slowdown());
        }
    }
};

TEST_F(Devices, WithoutASoundDeviceTheCallerIsToldAsShePlacesTheCallWhichGoesOn)
{
    if (!NoSoundCard())
        GTEST_SKIP() << "this machine has a sound device";
    ASSERT_NO_FATAL_FAILURE(AliceLogsInWithoutSound());
    ASSERT_TRUE(bob->Start()) << bob->Error().toStdString();
    bob->Arrange(1);
    ASSERT_TRUE(bob->LogIn()) << bob->Error().toStdString();
    const Node chat = OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    Press(*alice, InWindow(*alice, chat, [](const Node& n) {
        return n.role == "push button" && n.description == U("语音通话");
    }));
    const Node box = Showing(*alice, U("请检测您的音频设备是否可用！"));
    ASSERT_FALSE(box.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    ASSERT_NO_FATAL_FAILURE(Confirm(*alice, box));
    // The call goes on: the panel connects or calls, and bob's program rings.
    const Node calling = InWindow(
        *alice, chat, [](const Node& n) { return n.name == U("正在连接……") || n.name == U("正在呼叫……"); },
        30000);
    EXPECT_FALSE(calling.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    const Node ring = bob->WaitNode(
        [](const Node& n) { return n.role == "push button" && n.name == U("接听") && n.window == U("语音"); },
        60000);
    EXPECT_FALSE(ring.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    // Told once: no second box came with the ringing.
    QThread::msleep(1000);
    EXPECT_TRUE(Showing(*alice, U("请检测您的音频设备是否可用！"), 1000).role.isEmpty());
    // callsig, which ran the call's SIP stack, keeps its own log beside the program's.
    QFile callsigLog(alice->DataRoot() + "Log/callsig.log");
    ASSERT_TRUE(callsigLog.open(QIODevice::ReadOnly)) << callsigLog.fileName().toStdString();
    EXPECT_TRUE(callsigLog.readAll().contains("Open log sucess"));
}

// Without a microphone the voice-clip button says so and is not left ticked as if it recorded.
TEST_F(Devices, WithoutAMicrophoneTheVoiceClipButtonTellsSoAndStaysUnticked)
{
    if (!NoSoundCard())
        GTEST_SKIP() << "this machine has a sound device";
    ASSERT_NO_FATAL_FAILURE(AliceLogsInWithoutSound());
    const Node chat = OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    const auto voiceButton = [&] {
        return alice->WaitNode([&](const Node& n) {
            return n.window == chat.name && n.role == "check box" && n.description == U("发送录音");
        });
    };
    for (int round = 0; round < 2; ++round) {
        Press(*alice, voiceButton());
        const Node box = Showing(*alice, U("请检测您的音频设备是否可用！"));
        ASSERT_FALSE(box.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
        ASSERT_NO_FATAL_FAILURE(Confirm(*alice, box));
        ASSERT_TRUE(mireltest::WaitFor(
            [&] { return Showing(*alice, U("请检测您的音频设备是否可用！"), 200).role.isEmpty(); },
            5000 * e2e::Slowdown()));
        const Node button = voiceButton();
        ASSERT_FALSE(button.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
        EXPECT_FALSE(button.Has("checked")) << "round " << round;
    }
}

TEST_F(Devices, BobsLoginOpensTheMiniPortalAndAlicesVideoButtonTheSyntheticCamera)
{
    qputenv("MIREL_VIDEO_DEVICE", "synthetic");
    const bool started = alice->Start();
    qunsetenv("MIREL_VIDEO_DEVICE");
    ASSERT_TRUE(started) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    const QString report = bob->Home() + "/companion-report";
    qint64 pid = 0;
    ASSERT_NO_FATAL_FAILURE(pid = BobWithCompanion(report));
    e2e::Nodes window;
    EXPECT_TRUE(mireltest::WaitFor(
        [&] {
            window = bob->ScreenOf().Tree(pid);
            return std::any_of(window.begin(), window.end(),
                               [](const Node& n) { return n.depth == 1 && n.name == U("Mirel微门户"); });
        },
        20000 * e2e::Slowdown()))
        << e2e::Describe(window).toStdString();
    // The page that loaded is the mini portal's, not an error page.
    QByteArray loaded;
    EXPECT_TRUE(mireltest::WaitFor(
        [&] {
            QFile file(report);
            loaded = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return loaded.contains("title ");
        },
        20000 * e2e::Slowdown()));
    EXPECT_EQ(QString::fromUtf8(loaded).split('\n').value(0), U("title Mirel微门户"));

    const Node chat = OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    Press(*alice, InWindow(*alice, chat, e2e::Tip(U("发送视频"))));
    const Node record = InWindow(*alice, chat, e2e::Role("push button", U("开始录制")), 20000);
    EXPECT_FALSE(record.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_TRUE(Showing(*alice, U("请检测您的视频设备是否可用！"), 1000).role.isEmpty());
}

// With the synthetic camera and no microphone a video recording cannot start: the window says why
// and goes back to its preview with the start button, and no empty video stays in her folder.
TEST_F(Devices, WithoutAMicrophoneARefusedVideoRecordingSaysWhyAndTheWindowRecordsNoFile)
{
    if (!NoSoundCard())
        GTEST_SKIP() << "this machine has a sound device";
    qputenv("MIREL_VIDEO_DEVICE", "synthetic");
    ASSERT_NO_FATAL_FAILURE(AliceLogsInWithoutSound());
    qunsetenv("MIREL_VIDEO_DEVICE");
    const Node chat = OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    Press(*alice, InWindow(*alice, chat, e2e::Tip(U("发送视频"))));
    const auto startButton = [&](int ms) {
        return InWindow(
            *alice, chat,
            [](const Node& n) {
                return n.role == "push button" && n.name == U("开始录制") && n.Has("enabled");
            },
            ms);
    };
    for (int round = 0; round < 2; ++round) {
        const Node record = startButton(20000);
        ASSERT_FALSE(record.role.isEmpty()) << "round " << round << "\n"
                                            << e2e::Describe(alice->Tree()).toStdString();
        Press(*alice, record);
        const Node box = Showing(*alice, U("视频录制失败，请检测您的音频设备是否可用！"));
        ASSERT_FALSE(box.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
        ASSERT_NO_FATAL_FAILURE(Confirm(*alice, box));
        // The window is as before: the start button again, no countdown and no stop button.
        EXPECT_FALSE(startButton(10000).role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
        EXPECT_TRUE(Showing(*alice, U("剩余60秒"), 500).role.isEmpty());
        EXPECT_TRUE(InWindow(*alice, chat, e2e::Role("push button", U("停止录制")), 500).role.isEmpty());
    }
    EXPECT_EQ(QDir(alice->UserFolder() + "Video").entryList({"*.mp4"}, QDir::Files), QStringList());
}

TEST_F(Devices, TheUpdateItemTheAboutBoxAndTheMiniPortalTellWhatTheyFound)
{
    // Nobody answers at the version server's address, and there is no updater and no companion
    // program in alice's program folder.
    QFile config(alice->ProgramFolder() + "/conf/config.ini");
    ASSERT_TRUE(config.open(QIODevice::Append));
    config.write("[VersionServer]\nVersionServer=127.0.0.1:1\n");
    config.close();
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();

    // "软件升级", the fifth entry of the main menu.
    MenuKeys(*alice, {"Down", "Down", "Down", "Down", "Down", "Return"});
    const Node failed = Showing(*alice, U("检测升级失败，请检查您的网络连接后再试！"), 60000);
    ASSERT_FALSE(failed.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_TRUE(Showing(*alice, U("已经是最新版本"), 1000).role.isEmpty());
    ASSERT_NO_FATAL_FAILURE(Confirm(*alice, failed));

    // "帮助", then its "关于Mirel".
    MenuKeys(*alice, {"Down", "Down", "Down", "Down", "Right", "Down", "Return"});
    const Node about = alice->WaitNode(e2e::Role("dialog", U("关于Mirel")), 20000);
    ASSERT_FALSE(about.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    const Node version =
        InWindow(*alice, about, e2e::Role("label", QString::fromLatin1(MIREL_BUILD_VERSION)));
    EXPECT_FALSE(version.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    Press(*alice, InWindow(*alice, about, e2e::Role("push button", U("确定"))));

    // "微门户" without the companion program.
    Press(*alice, alice->WaitNode([](const Node& n) { return n.description == U("微门户"); }));
    const Node missing = Showing(*alice, U("无法打开微门户"));
    ASSERT_FALSE(missing.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    ASSERT_NO_FATAL_FAILURE(Confirm(*alice, missing));
}

TEST_F(Devices, TheSessionsEndAndAQuitCloseTheCompanionAndLeaveWholeDatabases)
{
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    qint64 companion = 0;
    ASSERT_NO_FATAL_FAILURE(companion = BobWithCompanion(bob->Home() + "/companion-report"));
    const Node chat = OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    const QString text = "the last words";
    ASSERT_NO_FATAL_FAILURE(e2e::SendText(*alice, chat, text));
    ASSERT_TRUE(
        mireltest::WaitFor([&] { return e2e::StoredMessages(*bob, text) == 1; }, 30000 * e2e::Slowdown()));
    // Receiving and storing it warned of nothing.
    for (const char* warning : {"dbkeyfield error", "未能找到对应的记录"})
        EXPECT_EQ(LogLinesWith(*bob, U(warning)), QString()) << warning;

    // The desktop session ends bob's program: it ends by itself, its companion with it, and each
    // database file holds what was stored without a log beside it.
    EXPECT_TRUE(bob->Terminate(60000)) << bob->Error().toStdString();
    EXPECT_TRUE(mireltest::WaitFor([&] { return ::kill(static_cast<pid_t>(companion), 0) != 0; }, 20000))
        << "the companion was left running";
    EXPECT_EQ(DatabaseLogs(*bob), QStringList());
    EXPECT_EQ(e2e::StoredMessages(*bob, text), 1);
    // The same after a quit from the menu.
    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
    EXPECT_EQ(DatabaseLogs(*alice), QStringList());
    EXPECT_EQ(e2e::StoredMessages(*alice, text), 1);
}

}  // namespace
