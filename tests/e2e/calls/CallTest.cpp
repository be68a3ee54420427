// alice and bob, friends with a Mirel of their own against one local operator, talk on a voice
// call. alice opens her chat window with bob and presses its voice-call button; her call panel
// shows the connecting and the calling state; bob has no chat window open, so his program rings
// with the incoming-call tip in the bottom-right corner of the screen; he answers there, his chat
// window opens with its panel talking, both panels count the talk time, and each program's speaker
// plays the other's microphone (each a WAV file with a tone of its own). alice mutes her microphone
// for a while (bob hears nothing then) and drags her speaker's volume to the far left for a while
// (she hears nothing then). alice hangs up: both panels close and both conversations keep the call
// note with its duration. In a second call bob turns the call down in the tip: alice's panel closes
// with the refusal note. A SIGTERM to alice's program during a call ends the call and the program
// without a question. When every port alice's SIP stack would bind is taken, her call fails at
// once with the failure note instead of waiting out the call's time. When both press the call
// button at the same moment, they talk on the one call that rings and both panels end with it.
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/StoredMessages.h"
#include "tests/e2e/ToneSound.h"
#include "tests/e2e/TwoPeople.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>

#include <QtCore/QElapsedTimer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <vector>

namespace {

using e2e::Node;
using e2e::Person;
using e2e::Playback;
using e2e::StartWithTone;
using e2e::U;

// UDP ports first, first + 2, ... first + 18 on every local address, held by this process: the ten
// ports a SIP stack that starts at `first` tries. The run starts at a port the system hands out, so
// no port another suite uses is taken; First() is 0 when no free run was found.
class HeldSipPorts
{
public:
    HeldSipPorts()
    {
        for (int attempt = 0; attempt < 50 && m_first == 0; ++attempt) {
            const int start = Bind(0);
            if (start <= 0)
                continue;
            int k = 1;
            for (; k < 10 && start + 2 * k <= 65535; ++k) {
                if (Bind(start + 2 * k) <= 0)
                    break;
            }
            if (k == 10)
                m_first = start;
            else
                Release();
        }
    }
    ~HeldSipPorts() { Release(); }
    HeldSipPorts(const HeldSipPorts&) = delete;
    HeldSipPorts& operator=(const HeldSipPorts&) = delete;
    int First() const { return m_first; }

private:
    // Binds a new socket to `port` (0: one the system picks); the port bound, or 0.
    int Bind(int port)
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return 0;
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons(static_cast<uint16_t>(port));
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ::close(fd);
            return 0;
        }
        m_sockets.push_back(fd);
        return ntohs(address.sin_port);
    }
    void Release()
    {
        for (const int fd : m_sockets)
            ::close(fd);
        m_sockets.clear();
    }
    std::vector<int> m_sockets;
    int m_first = 0;
};

class Call : public e2e::TwoPeople
{
protected:
    // The open chat window with `name`, moved to the person's chat place.
    static Node ChatWindow(Person& who, const QString& name)
    {
        Node placed;
        mireltest::WaitFor(
            [&] {
                const Node dialog = who.WaitNode(e2e::Role("dialog", name), 1000);
                if (dialog.role.isEmpty())
                    return false;
                if (dialog.rect.x() == 300) {
                    placed = dialog;
                    return true;
                }
                who.PlaceChat(dialog);
                return false;
            },
            20000 * e2e::Slowdown());
        return placed;
    }
    static Node OpenChat(Person& who, const QString& name)
    {
        const Node row = who.WaitNode(e2e::Role("table cell", name));
        if (row.role.isEmpty())
            return Node();
        who.Raise(row);
        e2e::input::DoubleClick(row.Centre());
        return ChatWindow(who, name);
    }
    // A node of the window `chat`, waiting up to `ms`.
    static Node InWindow(const Person& who, const Node& chat, const std::function<bool(const Node&)>& match,
                         int ms = 10000)
    {
        return who.WaitNode([&](const Node& n) { return n.windowIndex == chat.windowIndex && match(n); }, ms);
    }
    static void Press(const Person& who, const Node& button)
    {
        ASSERT_FALSE(button.role.isEmpty()) << e2e::Describe(who.Tree()).toStdString();
        who.Raise(button);
        e2e::input::Click(button.Centre());
    }
    // Presses the chat window's voice-call button.
    static void PressCall(const Person& who, const Node& chat)
    {
        Press(who, InWindow(who, chat, [](const Node& n) {
                  return n.role == "push button" && n.description == U("语音通话");
              }));
    }
    // The incoming-call tip's button (a window titled "语音").
    static Node TipButton(const Person& who, const char* name, int ms = 60000)
    {
        return who.WaitNode(
            [&](const Node& n) {
                return n.role == "push button" && n.name == U(name) && n.window == U("语音");
            },
            ms);
    }
    // The talk time a panel shows ("mm:ss"), once it is past `seconds`; empty when it does not get
    // there.
    static bool Counts(const Person& who, const Node& chat, int seconds)
    {
        static const QRegularExpression time(QStringLiteral("^(\\d\\d):(\\d\\d)$"));
        return !InWindow(
                    who, chat,
                    [&](const Node& n) {
                        const QRegularExpressionMatch m = time.match(n.name);
                        return n.role == "label" && m.hasMatch() &&
                               m.captured(1).toInt() * 60 + m.captured(2).toInt() >= seconds;
                    },
                    30000 * e2e::Slowdown())
                    .role.isEmpty();
    }
    static std::function<bool(const Node&)> Button(const char* name)
    {
        return e2e::Role("push button", U(name));
    }
    // Both start with their tones; alice calls bob from her chat window, he answers, and her panel
    // counts two seconds of talk. `chat` is her chat window.
    void AliceCallsBobAndTheyTalk(Node& chat)
    {
        ASSERT_NO_FATAL_FAILURE(StartWithTone(*alice, 0, 1000));
        ASSERT_NO_FATAL_FAILURE(StartWithTone(*bob, 1, 700));
        chat = OpenChat(*alice, "Bob");
        ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
        PressCall(*alice, chat);
        const Node answer = TipButton(*bob, "接听");
        ASSERT_FALSE(answer.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
        Press(*bob, answer);
        ASSERT_FALSE(InWindow(*alice, chat, Button("挂断"), 30000).role.isEmpty())
            << e2e::Describe(alice->Tree()).toStdString();
        ASSERT_TRUE(Counts(*alice, chat, 2)) << e2e::Describe(alice->Tree()).toStdString();
    }
    // The panel's mute buttons keep their state: a screen reader calls them toggle buttons.
    static std::function<bool(const Node&)> Toggle(const char* name)
    {
        const QString text = U(name);
        return [text](const Node& n) {
            return (n.role == "check box" || n.role == "toggle button") && n.name == text;
        };
    }
    // The end of the person's VoIP log, for a failure's message.
    static std::string VoipLog(const Person& who)
    {
        QFile file(who.DataRoot() + "Log/mirelVoIP.log");
        return file.open(QIODevice::ReadOnly) ? file.readAll().right(5000).toStdString() : std::string();
    }
    // The person's VoIP log lines about volumes, for a failure's message.
    static std::string VolumeLines(const Person& who)
    {
        QFile file(who.DataRoot() + "Log/mirelVoIP.log");
        std::string lines;
        if (file.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> all = file.readAll().split('\n');
            for (int i = 0; i < all.size(); ++i)
                if (all[i].contains("音量") || all[i].contains("静音") || all[i].contains("talking"))
                    lines += all.value(i - 2).left(25).toStdString() + " " + all[i].toStdString() + "\n";
        }
        return lines;
    }
    // Which call notes the person's conversations keep, for a failure's message.
    static std::string Notes(const Person& who)
    {
        std::string notes;
        for (const char* note : {"无人接听", "中止了语音通话", "呼叫失败", "您取消了呼叫", "未接来电",
                                 "呼叫超时", "对方不在线", "好友忙"})
            notes += std::string(note) + "=" + std::to_string(e2e::StoredMessages(who, U(note))) + " ";
        return notes;
    }
    // Drags the volume slider beside the panel's speaker button from its middle by `dx` pixels.
    static void DragSpeakerSlider(const Person& who, const Node& speaker, int dx)
    {
        const QPoint from(speaker.rect.right() + 2 + 50, speaker.Centre().y());
        const auto xdo = [](const QStringList& args) { e2e::input::Xdo(args); };
        xdo({"mousemove", QString::number(from.x()), QString::number(from.y())});
        xdo({"mousedown", "1"});
        for (int step = 1; step <= 4; ++step) {
            QThread::msleep(50);
            xdo({"mousemove", QString::number(from.x() + dx * step / 4), QString::number(from.y())});
        }
        xdo({"mouseup", "1"});
        (void)who;
    }
    // Where the tone is heard, a character per 100 ms block, for a failure's message.
    static std::string ToneMap(const std::vector<int16_t>& samples, double frequency)
    {
        std::string map;
        for (size_t begin = 0; begin + 800 <= samples.size(); begin += 800) {
            const std::vector<int16_t> one(samples.begin() + static_cast<long>(begin),
                                           samples.begin() + static_cast<long>(begin + 800));
            map += mireltest::BlocksWithTone(one, frequency) == 1 ? '#' : '.';
        }
        return map;
    }
    // The longest run of 100 ms blocks without the tone between its first and its last block.
    static int LongestSilence(const std::vector<int16_t>& samples, double frequency)
    {
        constexpr size_t kBlock = 800;
        int longest = 0, run = 0;
        bool seen = false;
        for (size_t begin = 0; begin + kBlock <= samples.size(); begin += kBlock) {
            const std::vector<int16_t> one(samples.begin() + static_cast<long>(begin),
                                           samples.begin() + static_cast<long>(begin + kBlock));
            if (mireltest::BlocksWithTone(one, frequency) == 1) {
                if (seen)
                    longest = std::max(longest, run);
                seen = true;
                run = 0;
            } else {
                ++run;
            }
        }
        return longest;
    }
};

TEST_F(Call, AliceCallsBobWhoAnswersInTheTipTheyTalkAndAliceHangsUp)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTone(*alice, 0, 1000));
    ASSERT_NO_FATAL_FAILURE(StartWithTone(*bob, 1, 700));
    const Node chat = OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    PressCall(*alice, chat);
    // The panel connects, then calls while bob's program rings. One wait takes either label: the
    // connecting one is soon gone, and a wait for it alone would outlast the call's time to answer
    // in a slow (sanitizer) build.
    EXPECT_FALSE(InWindow(*alice, chat,
                          [](const Node& n) {
                              return n.role == "label" &&
                                     (n.name == U("正在连接……") || n.name == U("正在呼叫……"));
                          })
                     .role.isEmpty())
        << e2e::Describe(alice->Tree()).toStdString();
    const Node answer = TipButton(*bob, "接听");
    ASSERT_FALSE(answer.role.isEmpty())
        << e2e::Describe(bob->Tree()).toStdString() << alice->Logs().toStdString();
    EXPECT_FALSE(InWindow(*alice, chat, e2e::Role("label", U("正在呼叫……")), 30000).role.isEmpty())
        << e2e::Describe(alice->Tree()).toStdString();
    // The tip sits in the bottom-right corner of the screen, with alice's name.
    QProcess display;
    display.start(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")});
    display.waitForFinished(10000);
    const QStringList size = QString::fromLatin1(display.readAllStandardOutput()).split(' ');
    const QSize screen(size.value(0).toInt(), size.value(1).trimmed().toInt());
    ASSERT_GT(screen.width(), 300);
    const Node tipText = bob->WaitNode([](const Node& n) {
        return n.role == "label" && n.window == U("语音") && n.name.contains(U("来电"));
    });
    EXPECT_EQ(tipText.name, U("Alice 来电……"));
    EXPECT_GT(answer.rect.left(), screen.width() - 300) << answer.rect.x();
    EXPECT_GT(answer.rect.top(), screen.height() - 160) << answer.rect.y();
    bob->ScreenOf().Shot("call-tip");
    Press(*bob, answer);

    // bob's chat window opens talking; both panels count the talk time.
    const Node bobChat = ChatWindow(*bob, "Alice");
    ASSERT_FALSE(bobChat.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    EXPECT_FALSE(InWindow(*bob, bobChat, Button("挂断"), 20000).role.isEmpty())
        << e2e::Describe(bob->Tree()).toStdString();
    const Node hangUp = InWindow(*alice, chat, Button("挂断"), 30000);
    ASSERT_FALSE(hangUp.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_TRUE(Counts(*alice, chat, 6)) << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_TRUE(Counts(*bob, bobChat, 3)) << e2e::Describe(bob->Tree()).toStdString();
    alice->ScreenOf().Shot("call-talking");

    // alice's microphone off for three seconds, then her speaker's volume at the far left.
    const Node mic = InWindow(*alice, chat, Toggle("麦克风"));
    Press(*alice, mic);
    QThread::msleep(3000);
    // The pointer is still on the button: a click where it is (a synchronous move to the same
    // place would wait for a motion that never comes).
    e2e::input::Xdo({"click", "1"});
    QThread::msleep(2000);
    const Node speaker = InWindow(*alice, chat, Toggle("扬声器"));
    ASSERT_FALSE(speaker.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    alice->Raise(speaker);
    DragSpeakerSlider(*alice, speaker, -200);
    QThread::msleep(3000);
    DragSpeakerSlider(*alice, speaker, 200);
    QThread::msleep(3000);

    // alice hangs up: both panels close.
    Press(*alice, InWindow(*alice, chat, Button("挂断")));
    EXPECT_TRUE(mireltest::WaitFor([&] { return !alice->Showing(Button("挂断")); }, 20000 * e2e::Slowdown()));
    EXPECT_TRUE(mireltest::WaitFor([&] { return !bob->Showing(Button("挂断")); }, 30000 * e2e::Slowdown()))
        << e2e::Describe(bob->Tree()).toStdString();

    // Each speaker played the other's microphone, not its own (the files end with the call's media).
    std::vector<int16_t> atAlice, atBob;
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            return audiodev::readWav(Playback(*alice).toStdString(), atAlice) &&
                   audiodev::readWav(Playback(*bob).toStdString(), atBob) && atAlice.size() > 8000 &&
                   atBob.size() > 8000;
        },
        20000 * e2e::Slowdown()));
    EXPECT_GE(mireltest::BlocksWithTone(atAlice, 700), 20);
    EXPECT_GE(mireltest::BlocksWithTone(atBob, 1000), 20);
    EXPECT_LT(mireltest::BlocksWithTone(atAlice, 1000), 5);
    EXPECT_LT(mireltest::BlocksWithTone(atBob, 700), 5);
    // The microphone's mute silenced alice at bob, and the slider at the far left silenced bob at
    // alice for about its three seconds; both came back (the silences lie between tones).
    EXPECT_GE(LongestSilence(atBob, 1000), 20) << ToneMap(atBob, 1000) << "\n" << VolumeLines(*alice);
    EXPECT_LE(LongestSilence(atBob, 1000), 60) << ToneMap(atBob, 1000) << "\n" << VolumeLines(*alice);
    EXPECT_GE(LongestSilence(atAlice, 700), 20);
    EXPECT_LE(LongestSilence(atAlice, 700), 60) << ToneMap(atAlice, 700);

    // Both conversations keep the call's note with its duration (read from the programs' stores
    // once they have ended).
    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
    ASSERT_TRUE(bob->Quit()) << bob->Error().toStdString();
    EXPECT_EQ(e2e::StoredMessages(*alice, U("您中止了语音通话，")), 1) << Notes(*alice);
    EXPECT_EQ(e2e::StoredMessages(*bob, U("对方中止了语音通话，")), 1) << Notes(*bob);
    // The minutes are not checked: under a sanitizer on a busy machine the call can outlast one.
    EXPECT_EQ(e2e::StoredMessages(*alice, U("通话时长：")), 1);
    EXPECT_EQ(e2e::StoredMessages(*bob, U("通话时长：")), 1);
}

TEST_F(Call, SigtermDuringACallEndsTheCallAndTheProgramWithoutAQuestion)
{
    Node chat;
    ASSERT_NO_FATAL_FAILURE(AliceCallsBobAndTheyTalk(chat));

    // The session ends while they talk: alice's program asks nothing, ends the call and goes.
    EXPECT_TRUE(alice->Terminate(20000)) << alice->Error().toStdString();
    EXPECT_TRUE(mireltest::WaitFor([&] { return !bob->Showing(Button("挂断")); }, 30000 * e2e::Slowdown()))
        << e2e::Describe(bob->Tree()).toStdString();
}

TEST_F(Call, AKilledPeersCallEndsAtTheOtherSide)
{
    Node chat;
    ASSERT_NO_FATAL_FAILURE(AliceCallsBobAndTheyTalk(chat));
    ASSERT_FALSE(bob->WaitNode(Button("挂断"), 20000).role.isEmpty());

    // alice's program dies: bob's side hears her go unavailable and no more media, and ends.
    alice->Kill();
    EXPECT_TRUE(mireltest::WaitFor([&] { return !bob->Showing(Button("挂断")); }, 40000 * e2e::Slowdown()))
        << e2e::Describe(bob->Tree()).toStdString() << VoipLog(*bob);
    ASSERT_TRUE(bob->Quit()) << bob->Error().toStdString();
}

TEST_F(Call, BobTurnsTheCallDownInTheTip)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTone(*alice, 0, 1000));
    ASSERT_NO_FATAL_FAILURE(StartWithTone(*bob, 1, 700));
    const Node chat = OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    PressCall(*alice, chat);
    const Node reject = TipButton(*bob, "拒绝");
    ASSERT_FALSE(reject.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    ASSERT_FALSE(InWindow(*alice, chat, e2e::Role("label", U("正在呼叫……")), 30000).role.isEmpty());
    Press(*bob, reject);
    // alice's panel ends the attempt (the peer is reported busy) and closes; nobody talks.
    EXPECT_TRUE(mireltest::WaitFor([&] { return !alice->Showing(e2e::Role("label", U("正在呼叫……"))); },
                                   30000 * e2e::Slowdown()))
        << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_FALSE(alice->Showing(Button("挂断")));
    EXPECT_FALSE(bob->Showing(Button("挂断")));
    EXPECT_FALSE(bob->Showing(Button("拒绝")));
    // alice's conversation notes the refusal: the peer's side turned the call down as busy.
    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
    EXPECT_EQ(e2e::StoredMessages(*alice, U("好友忙")), 1) << Notes(*alice);
    if (HasFailure() && !qEnvironmentVariableIsEmpty("MIREL_E2E_KEEP"))
        QProcess::execute("cp", {"-r", alice->UserFolder(), qEnvironmentVariable("MIREL_E2E_KEEP")});
}

// bob keeps alice's chat window open on its history page, behind his main panel. alice calls: the
// window is not in front, so his program rings with the tip; he answers there, and the window
// comes forward on its call page, where he hangs up.
TEST_F(Call, AnsweredInTheTipAnOpenChatWindowTurnsToItsCallPage)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTone(*alice, 0, 1000));
    ASSERT_NO_FATAL_FAILURE(StartWithTone(*bob, 1, 700));
    const Node bobChat = OpenChat(*bob, "Alice");
    ASSERT_FALSE(bobChat.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    Press(*bob, InWindow(*bob, bobChat, e2e::Tip(U("查看消息记录"))));
    ASSERT_FALSE(InWindow(*bob, bobChat, e2e::Role("check box", U("消息记录"))).role.isEmpty())
        << e2e::Describe(bob->Tree()).toStdString();
    bob->Raise(bob->WaitNode(e2e::Role("table cell", "Alice")));

    const Node chat = OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    PressCall(*alice, chat);
    const Node answer = TipButton(*bob, "接听");
    ASSERT_FALSE(answer.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    Press(*bob, answer);
    const Node shown = ChatWindow(*bob, "Alice");
    ASSERT_FALSE(shown.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    const Node hangUp = InWindow(*bob, shown, Button("挂断"), 20000);
    ASSERT_FALSE(hangUp.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    Press(*bob, hangUp);
    EXPECT_TRUE(mireltest::WaitFor([&] { return !alice->Showing(Button("挂断")); }, 30000 * e2e::Slowdown()))
        << e2e::Describe(alice->Tree()).toStdString();
}

// alice and bob press their call buttons at the same moment, each in a chat window with the
// other. bob answers the call that rings at him; they talk on one call, and when alice hangs up
// both panels close and both conversations note the one call with its duration.
TEST_F(Call, BothCallingAtOnceTalkOnOneCallThatEndsForBothOnTheHangUp)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTone(*alice, 0, 1000));
    ASSERT_NO_FATAL_FAILURE(StartWithTone(*bob, 1, 700));
    const Node chat = OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    const Node bobChat = OpenChat(*bob, "Alice");
    ASSERT_FALSE(bobChat.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    const auto callButton = [](const Node& n) {
        return n.role == "push button" && n.description == U("语音通话");
    };
    const Node aliceCall = InWindow(*alice, chat, callButton);
    const Node bobCall = InWindow(*bob, bobChat, callButton);
    ASSERT_FALSE(aliceCall.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    ASSERT_FALSE(bobCall.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    // Both buttons pressed before either call can reach the other side.
    alice->Raise(aliceCall);
    bob->Raise(bobCall);
    e2e::input::Click(aliceCall.Centre());
    e2e::input::Click(bobCall.Centre());

    // bob answers where his program rings: the tip or his panel.
    const Node answer = bob->WaitNode(Button("接听"), 60000);
    ASSERT_FALSE(answer.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString() << VoipLog(*bob);
    Press(*bob, answer);
    const Node hangUp = alice->WaitNode(Button("挂断"), 30000);
    ASSERT_FALSE(hangUp.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString() << VoipLog(*alice);
    EXPECT_FALSE(bob->WaitNode(Button("挂断"), 30000).role.isEmpty())
        << e2e::Describe(bob->Tree()).toStdString();
    EXPECT_TRUE(Counts(*alice, chat, 3)) << e2e::Describe(alice->Tree()).toStdString();

    // alice hangs up: bob's panel closes too, instead of counting on.
    Press(*alice, alice->WaitNode(Button("挂断")));
    EXPECT_TRUE(mireltest::WaitFor([&] { return !alice->Showing(Button("挂断")); }, 20000 * e2e::Slowdown()))
        << e2e::Describe(alice->Tree()).toStdString();
    EXPECT_TRUE(mireltest::WaitFor([&] { return !bob->Showing(Button("挂断")); }, 30000 * e2e::Slowdown()))
        << e2e::Describe(bob->Tree()).toStdString() << VoipLog(*bob);
    EXPECT_FALSE(alice->Showing(Button("接听")));
    EXPECT_FALSE(bob->Showing(Button("接听")));

    // Each conversation keeps one ended call with its duration.
    ASSERT_TRUE(alice->Quit()) << alice->Error().toStdString();
    ASSERT_TRUE(bob->Quit()) << bob->Error().toStdString();
    EXPECT_EQ(e2e::StoredMessages(*alice, U("您中止了语音通话，")), 1) << Notes(*alice);
    EXPECT_EQ(e2e::StoredMessages(*bob, U("对方中止了语音通话，")), 1) << Notes(*bob);
    EXPECT_EQ(e2e::StoredMessages(*bob, U("通话时长：")), 1) << Notes(*bob);
}

TEST_F(Call, ACallWithoutAFreeSipPortFailsAtOnce)
{
    // alice's installation starts its SIP stack at a run of ports this test holds.
    HeldSipPorts held;
    ASSERT_NE(held.First(), 0);
    QFile config(alice->ProgramFolder() + "/conf/config.ini");
    ASSERT_TRUE(config.open(QIODevice::Append));
    config.write(QString("[LocalSipPort]\nLocalSipPort=%1\n").arg(held.First()).toUtf8());
    config.close();
    ASSERT_NO_FATAL_FAILURE(StartWithTone(*alice, 0, 1000));
    ASSERT_NO_FATAL_FAILURE(StartWithTone(*bob, 1, 700));
    const Node chat = OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    QElapsedTimer timer;
    timer.start();
    PressCall(*alice, chat);
    // The attempt ends within seconds (the call's own time-out is 150 s): the panel closes and the
    // conversation says the call failed.
    const QString failed = U("呼叫失败");
    const std::pair<QString, QString> copy = e2e::WaitCopy(
        *alice, chat, [&](const QString& text, const QString&) { return text.contains(failed); }, 30000);
    EXPECT_TRUE(copy.first.contains(failed)) << copy.first.toStdString() << "\n" << VoipLog(*alice);
    RecordProperty("seconds to the failure", static_cast<int>(timer.elapsed() / 1000));
    EXPECT_FALSE(alice->Showing(e2e::Role("label", U("正在连接……"))));
    EXPECT_FALSE(alice->Showing(e2e::Role("label", U("正在呼叫……"))));
    EXPECT_FALSE(copy.first.contains(U("呼叫超时")));
}

}  // namespace
