// The notice sound rule (switches, files and their fall-back, the quiet window after a login) and
// the placement of the message box by the tray icon.
#include "client/logic/Notify/MessageBoxPlacement.h"
#include "client/logic/Notify/NoticeSound.h"

#include "tests/client/logic/Notify/NotifyTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>

namespace {

using notifytest::RecordingPlayer;

TEST(NoticeSound, SwitchesAndFiles)
{
    mireltest::TempFolder folder;
    const QString existing = folder.FilePath(QStringLiteral("mine.wav"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString resource = QStringLiteral("../Resources/Audio/friendmsg.wav");
    struct Case
    {
        int closeAll;
        int option;
        QString file;    // empty: not set
        QString played;  // empty: nothing
    };
    const Case cases[] = {
        {0, 1, QString(), resource},
        {1, 1, QString(), QString()},                       // master switch off
        {0, 0, QString(), QString()},                       // family off
        {0, 1, existing, existing},                         // own file
        {0, 1, QStringLiteral("/no/such.wav"), resource},   // missing file falls back
        {0, 1, QStringLiteral("friendmsg.wav"), resource},  // the bare default name
    };
    for (const Case& c : cases) {
        fakes::FakeNoticeEnvironment env;
        env.ints.insert(QStringLiteral("CloseAllSounds"), c.closeAll);
        env.ints.insert(QStringLiteral("FriendMsgSoundOption"), c.option);
        if (!c.file.isEmpty())
            env.strings.insert(QStringLiteral("FriendMsgSoundFile"), c.file);
        RecordingPlayer player;
        NoticeSound sound(&player);
        sound.Play(NoticeSound::FriendMessage);
        EXPECT_EQ(player.played, c.played.isEmpty() ? QStringList() : QStringList{c.played})
            << c.closeAll << c.option << c.file.toStdString();
    }
}

TEST(NoticeSound, FamiliesReadTheirOwnKeys)
{
    fakes::FakeNoticeEnvironment env;
    env.ints.insert(QStringLiteral("GroupMessageSoundOption"), 0);
    RecordingPlayer player;
    NoticeSound sound(&player);
    sound.m_bQuietWindowArmed = false;
    sound.Play(NoticeSound::GroupMessage);
    sound.Play(NoticeSound::FriendOnline);
    sound.Play(NoticeSound::SystemMessage);
    EXPECT_EQ(player.played, (QStringList{QStringLiteral("../Resources/Audio/friendonline.wav"),
                                          QStringLiteral("../Resources/Audio/system.wav")}));
}

TEST(NoticeSound, QuietWindowAfterEachLogin)
{
    fakes::FakeNoticeEnvironment env;
    RecordingPlayer player;
    NoticeSound sound(&player);
    // Right after login: the first sound opens 3000 ms of quiet, a second one a second later is
    // not heard.
    sound.Play(NoticeSound::FriendMessage);
    EXPECT_TRUE(sound.soundTimer->isActive());
    EXPECT_EQ(sound.soundTimer->interval(), 3000);
    sound.Play(NoticeSound::FriendMessage);
    EXPECT_EQ(player.played.size(), 1);
    // The window ends (the timer's time-out); from then on every sound plays.
    QMetaObject::invokeMethod(sound.soundTimer, "timeout");
    EXPECT_FALSE(sound.soundTimer->isActive());
    sound.Play(NoticeSound::FriendMessage);
    sound.Play(NoticeSound::GroupMessage);
    EXPECT_EQ(player.played.size(), 3);
    EXPECT_FALSE(sound.soundTimer->isActive());
    // The next login arms it again.
    sound.ArmQuietWindow();
    sound.Play(NoticeSound::FriendMessage);
    sound.Play(NoticeSound::FriendMessage);
    EXPECT_EQ(player.played.size(), 4);
}

TEST(MessageBoxPlacement, ShowsByTheTrayAndHidesWhenTheMouseLeaves)
{
    const QRect tray(1200, 990, 24, 24);
    const QRect available(0, 0, 1280, 984);
    const QRect box(0, 0, 240, 300);
    using P = MessageBoxPlacement;
    struct Case
    {
        QPoint cursor;
        bool visible;
        QRect geometry;
        int items;
        P::Action action;
    };
    const QRect shown(1080, 684 - 1, 240, 300);
    const Case cases[] = {
        {QPoint(1210, 1000), false, box, 0, P::Stay},  // no entry: nothing to show
        {QPoint(1210, 1000), false, box, 2, P::Show},
        {QPoint(1200, 990), false, box, 2, P::Show},  // the tray's edge counts
        {QPoint(100, 100), false, box, 2, P::Stay},
        {QPoint(1210, 1000), true, shown, 2, P::Stay},
        {QPoint(1100, 800), true, shown, 2, P::Stay},  // over the box
        {QPoint(100, 100), true, shown, 2, P::Hide},
    };
    for (const Case& c : cases) {
        const P p = P::Decide(tray, c.cursor, available, c.visible, c.geometry, c.items);
        EXPECT_EQ(p.action, c.action) << c.cursor.x() << "," << c.cursor.y() << " visible " << c.visible;
        if (c.action == P::Show) {
            EXPECT_EQ(p.position, QPoint(1200 - 120, available.bottom() - 300));
        }
    }
}

}  // namespace
