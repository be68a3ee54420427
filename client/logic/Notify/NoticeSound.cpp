/*
 * Decides whether a notice is heard and which file is played. Play reads the settings anew on each
 * call, so a changed switch or file works from the next notice on. The two flags and the timer
 * form the quiet window that Play opens and Slot_SetPlaySound closes.
 */
#include "client/logic/Notify/NoticeSound.h"

#include "client/logic/Notify/NoticeEnvironment.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTimer>

namespace {

struct FamilyKeys
{
    const char* switchKey;
    const char* fileKey;
    const char* defaultFile;
};

// Indexed by the Family enum, so the rows must stay in the order of its values.
const FamilyKeys kFamilies[] = {
    {"FriendMsgSoundOption", "FriendMsgSoundFile", "friendmsg.wav"},
    {"FriendOnlineSoundOption", "FriendOnlineSoundFile", "friendonline.wav"},
    {"GroupMessageSoundOption", "GroupMessageSoundFile", "groupmsg.wav"},
    {"SystemMessageSoundOption", "SystemMessageSoundFile", "system.wav"},
};

const int kQuietWindowMs = 3000;

}  // namespace

SoundPlayer::~SoundPlayer() = default;

NoticeSound::NoticeSound(SoundPlayer* player, QObject* parent)
    : QObject(parent), soundTimer(new QTimer(this)), m_player(player)
{
    connect(soundTimer, &QTimer::timeout, this, &NoticeSound::Slot_SetPlaySound);
}

QString NoticeSound::ResourcePath(Family family)
{
    return QStringLiteral("../Resources/Audio/") + QLatin1String(kFamilies[family].defaultFile);
}

void NoticeSound::Play(Family family)
{
    const NoticeEnvironment& env = NoticeEnvironment::Get();
    const FamilyKeys& keys = kFamilies[family];
    if (env.UserInt(QStringLiteral("CloseAllSounds"), 0) != 0)
        return;
    if (env.UserInt(QLatin1String(keys.switchKey), 1) == 0)
        return;
    const QString resource = ResourcePath(family);
    QString file = env.UserString(QLatin1String(keys.fileKey), QLatin1String(keys.defaultFile));
    // The bare default name stands for the resource; another value is used as a path as it is.
    if (file == QLatin1String(keys.defaultFile))
        file = resource;
    if (!m_bPlaySoundAllowed)
        return;
    // A chosen file that is gone falls back to the family's resource. Without a player the quiet
    // window below still opens.
    if (m_player)
        m_player->play(QFileInfo::exists(file) ? file : resource);
    if (m_bQuietWindowArmed) {
        m_bPlaySoundAllowed = false;
        m_bQuietWindowArmed = false;
        soundTimer->start(kQuietWindowMs);
    }
}

void NoticeSound::Slot_SetPlaySound()
{
    m_bPlaySoundAllowed = true;
    // The timer repeats by default, so it is stopped here to fire once per window.
    soundTimer->stop();
}
