// alice and bob, friends, each with a Mirel of their own against one local operator, and each
// program's sound card a pair of WAV files (alice's microphone plays a tone). alice opens her chat
// with bob, presses "发送录音", lets the recording bar count three seconds or a little more and sends the
// clip with the bar's own send button; bob's open chat window shows the voice message, and its play sign
// plays it on his speaker: the speaker file holds alice's tone.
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
};

TEST_F(VoiceMessage, ARecordedClipReachesTheFriendAndPlaysOnHisSpeaker)
{
    ASSERT_NO_FATAL_FAILURE(e2e::StartWithTone(*alice, 0, kAliceTone));
    ASSERT_NO_FATAL_FAILURE(e2e::StartWithTone(*bob, 1, 0));
    const Node bobChat = OpenChat(*bob, "Alice");
    ASSERT_FALSE(bobChat.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    const Node chat = OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();

    // alice starts a recording: the bar shows and counts the seconds ("n/60秒").
    const Node record = InWindow(*alice, chat, e2e::Tip(U("发送录音")));
    ASSERT_FALSE(record.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    alice->Raise(record);
    e2e::input::Click(record.Centre());
    // The count changes every second, and a reading of the windows may take longer than that on a
    // busy machine: any count from 3 on will do.
    const Node counted = InWindow(
        *alice, chat,
        [](const Node& n) {
            return n.role == "label" && n.name.endsWith(U("/60秒")) && n.name.section('/', 0, 0).toInt() >= 3;
        },
        30000);
    ASSERT_FALSE(counted.role.isEmpty())
        << e2e::Describe(alice->Tree()).toStdString() << alice->Logs().toStdString();
    const Node send = BarSendButton(*alice, chat);
    ASSERT_FALSE(send.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    e2e::input::Click(send.Centre());
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            return !alice->Showing([&](const Node& n) {
                return n.windowIndex == chat.windowIndex && n.role == "push button" && n.name == U("取消");
            });
        },
        10000 * e2e::Slowdown()))
        << "the recording bar stayed open";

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

    // bob's window shows a voice message (the play sign of a clip in the view).
    const auto his = e2e::WaitCopy(
        *bob, bobChat, [](const QString&, const QString& html) { return html.contains("Broadcastplay_01"); },
        30000);
    ASSERT_TRUE(his.second.contains("Broadcastplay_01"))
        << his.first.toStdString() << his.second.toStdString();

    // bob clicks the play sign; his speaker plays alice's tone. The clip plays once its download is
    // stored, so a click that came too early is repeated.
    const QImage play(QCoreApplication::applicationDirPath() +
                      "/../Resources/Template/images/Broadcastplay_01.png");
    ASSERT_FALSE(play.isNull());
    // The copy left the whole view selected, which hides the sign: a click on the view's empty
    // foot, just over the tool row, clears the selection.
    const Node tools = InWindow(*bob, bobChat, e2e::Tip(U("发送表情")));
    ASSERT_FALSE(tools.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    bob->Raise(tools);
    e2e::input::Click(QPoint(bobChat.rect.x() + 200, tools.rect.top() - 20));
    bool heard = false;
    for (int attempt = 0; attempt < 4 && !heard; ++attempt) {
        QPoint at(-1, -1);
        ASSERT_TRUE(mireltest::WaitFor(
            [&] {
                bob->Raise(bobChat);
                at = e2e::FindPicture(bob->ScreenOf().Grab(bobChat.rect), play);
                return at.x() >= 0;
            },
            10000 * e2e::Slowdown()))
            << "no play sign in bob's chat window";
        e2e::input::Click(bobChat.rect.topLeft() + at + QPoint(play.width() / 2, play.height() / 2));
        heard = mireltest::WaitFor([&] { return e2e::HeardBlocks(*bob, kAliceTone) >= 10; },
                                   10000 * e2e::Slowdown());
    }
    EXPECT_TRUE(heard) << "bob's speaker did not play alice's clip\n" << bob->Logs().toStdString();
}

}  // namespace
