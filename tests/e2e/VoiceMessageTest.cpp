// alice and bob, friends, each with a Mirel of their own against one local operator, and each
// program's sound card a pair of WAV files (alice's microphone plays a tone). alice opens her chat
// with bob, presses "发送录音", lets the recording bar count three seconds or a little more and sends the
// clip with the bar's own send button; bob's open chat window shows the voice message, and its play sign
// plays it on his speaker: the speaker file holds alice's tone. When bob's machine has no sound
// device, his click on the clip tells him so.
#include "platform/audiodev/AudioStream.h"
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/ToneSound.h"
#include "tests/e2e/TwoPeople.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

using e2e::InWindow;
using e2e::Node;
using e2e::OpenChat;
using e2e::Person;
using e2e::U;

const double kAliceTone = 700;

class VoiceMessage : public e2e::TwoPeople
{
protected:
    // The voice clips the person recorded, in the user's audio folder.
    static QStringList Clips(const Person& who)
    {
        QStringList clips;
        const QString folder = who.UserFolder() + "Audio/";
        for (const QString& name : QDir(folder).entryList({"*.amr"}, QDir::Files))
            clips << folder + name;
        return clips;
    }

    // The recording bar's send button: the "发送" beside its "取消" (the chat's own send button,
    // also "发送", stands under the input, with no "取消" on its row).
    static Node BarSendButton(const Person& who, const Node& chat)
    {
        const Node cancel = InWindow(who, chat, e2e::Role("push button", U("取消")), 10000);
        if (cancel.role.isEmpty())
            return Node();
        return InWindow(who, chat, [&](const Node& n) {
            return n.role == "push button" && n.name == U("发送") &&
                   qAbs(n.rect.top() - cancel.rect.top()) < 6 && n.rect.right() <= cancel.rect.left();
        });
    }
    // Records a clip of three seconds or a little more in the chat window `chat` and sends it with
    // the recording bar's own send button.
    static void RecordAndSend(const Person& who, const Node& chat)
    {
        // alice starts a recording: the bar shows and counts the seconds ("n/60秒").
        const Node record = InWindow(who, chat, e2e::Tip(U("发送录音")));
        ASSERT_FALSE(record.role.isEmpty()) << e2e::Describe(who.Tree()).toStdString();
        who.Raise(record);
        e2e::input::Click(record.Centre());
        // The count changes every second, and a reading of the windows may take longer than that on a
        // busy machine: any count from 3 on will do.
        const Node counted = InWindow(
            who, chat,
            [](const Node& n) {
                return n.role == "label" && n.name.endsWith(U("/60秒")) &&
                       n.name.section('/', 0, 0).toInt() >= 3;
            },
            30000);
        ASSERT_FALSE(counted.role.isEmpty())
            << e2e::Describe(who.Tree()).toStdString() << who.Logs().toStdString();
        const Node send = BarSendButton(who, chat);
        ASSERT_FALSE(send.role.isEmpty()) << e2e::Describe(who.Tree()).toStdString();
        e2e::input::Click(send.Centre());
        ASSERT_TRUE(mireltest::WaitFor(
            [&] {
                return !who.Showing([&](const Node& n) {
                    return n.windowIndex == chat.windowIndex && n.role == "push button" &&
                           n.name == U("取消");
                });
            },
            10000 * e2e::Slowdown()))
            << "the recording bar stayed open";
    }
    // Waits until the chat window `chat` shows a voice clip and clicks its play sign until `done`
    // (which waits for what the click should bring): the clip plays once its download is stored,
    // so a click that came too early is repeated.
    static void ClickClip(const Person& who, const Node& chat, const std::function<bool()>& done)
    {
        const auto copy = e2e::WaitCopy(
            who, chat, [](const QString&, const QString& html) { return html.contains("Broadcastplay_01"); },
            30000);
        ASSERT_TRUE(copy.second.contains("Broadcastplay_01"))
            << copy.first.toStdString() << copy.second.toStdString();
        const QImage play(QCoreApplication::applicationDirPath() +
                          "/../Resources/Template/images/Broadcastplay_01.png");
        ASSERT_FALSE(play.isNull());
        // The copy left the whole view selected, which hides the sign: a click on the view's empty
        // foot, just over the tool row, clears the selection.
        const Node tools = InWindow(who, chat, e2e::Tip(U("发送表情")));
        ASSERT_FALSE(tools.role.isEmpty()) << e2e::Describe(who.Tree()).toStdString();
        who.Raise(tools);
        e2e::input::Click(QPoint(chat.rect.x() + 200, tools.rect.top() - 20));
        bool happened = false;
        for (int attempt = 0; attempt < 4 && !happened; ++attempt) {
            QPoint at(-1, -1);
            ASSERT_TRUE(mireltest::WaitFor(
                [&] {
                    who.Raise(chat);
                    at = e2e::FindPicture(who.ScreenOf().Grab(chat.rect), play);
                    return at.x() >= 0;
                },
                10000 * e2e::Slowdown()))
                << "no play sign in the chat window";
            e2e::input::Click(chat.rect.topLeft() + at + QPoint(play.width() / 2, play.height() / 2));
            happened = done();
        }
    }
};

TEST_F(VoiceMessage, ARecordedClipReachesTheFriendAndPlaysOnHisSpeaker)
{
    ASSERT_NO_FATAL_FAILURE(e2e::StartWithTone(*alice, 0, kAliceTone));
    ASSERT_NO_FATAL_FAILURE(e2e::StartWithTone(*bob, 1, 0));
    const Node bobChat = OpenChat(*bob, "Alice");
    ASSERT_FALSE(bobChat.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    const Node chat = OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();

    ASSERT_NO_FATAL_FAILURE(RecordAndSend(*alice, chat));

    // The clip on alice's disk: an AMR file of about three seconds (written out as the recording
    // stops).
    QStringList clips;
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            clips = Clips(*alice);
            return clips.size() == 1 && QFileInfo(clips.first()).size() > 1000;
        },
        10000 * e2e::Slowdown()))
        << clips.join(' ').toStdString();
    {
        QFile file(clips.first());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.read(6) == "#!AMR\n");
    }

    // bob clicks the play sign; his speaker plays alice's tone.
    bool heard = false;
    ASSERT_NO_FATAL_FAILURE(ClickClip(*bob, bobChat, [&] {
        return heard = mireltest::WaitFor([&] { return e2e::HeardBlocks(*bob, kAliceTone) >= 10; },
                                          10000 * e2e::Slowdown());
    }));
    EXPECT_TRUE(heard) << "bob's speaker did not play alice's clip\n" << bob->Logs().toStdString();
}

// bob's machine has no sound device: when he clicks alice's clip he is told so, once.
TEST_F(VoiceMessage, WithoutASoundOutputTheFriendIsToldAsHeClicksTheClip)
{
    std::unique_ptr<audiodev::StreamBackend> backend = audiodev::createStreamBackend("portaudio");
    if (backend->initialize() && !backend->devices().empty())
        GTEST_SKIP() << "this machine has a sound device";
    ASSERT_NO_FATAL_FAILURE(e2e::StartWithTone(*alice, 0, kAliceTone));
    qunsetenv("MIREL_AUDIO_DEVICE");
    ASSERT_TRUE(bob->Start()) << bob->Error().toStdString();
    bob->Arrange(1);
    ASSERT_TRUE(bob->LogIn()) << bob->Error().toStdString();
    const Node bobChat = OpenChat(*bob, "Alice");
    ASSERT_FALSE(bobChat.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    const Node chat = OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    ASSERT_NO_FATAL_FAILURE(RecordAndSend(*alice, chat));
    const auto told = [&](int ms) {
        return !bob->WaitNode([](const Node& n) { return n.name == U("请检测您的音频设备是否可用！"); }, ms)
                    .role.isEmpty();
    };
    ASSERT_NO_FATAL_FAILURE(ClickClip(*bob, bobChat, [&] { return told(10000); }));
    EXPECT_TRUE(told(1000)) << e2e::Describe(bob->Tree()).toStdString() << bob->Logs().toStdString();
}

}  // namespace
