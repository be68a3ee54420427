// The one rule by which every notice of the main window makes a sound. Four families (friend
// message, friend online, group message, system message), each with a switch and a file setting;
// the master switch "CloseAllSounds"; and a quiet window: the first sound after each login opens
// 3000 ms in which no other notice sounds, so a burst of offline messages makes one sound.
//
// States: allowed and armed at construction; ArmQuietWindow (each successful login) arms again.
// Play while allowed and armed: the sound plays, both flags drop and the quiet timer starts;
// Slot_SetPlaySound (its time-out) allows sounds again and stops it. After that, sounds are not
// throttled until the next login.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

class QTimer;

// Plays one sound file; the program's player is Qt Multimedia's, tests record the calls.
class SoundPlayer
{
public:
    virtual ~SoundPlayer();
    virtual void play(const QString& path) = 0;
};

class NoticeSound : public QObject
{
    Q_OBJECT
public:
    enum Family { FriendMessage = 0, FriendOnline = 1, GroupMessage = 2, SystemMessage = 3 };

    // `player` is not owned and may be null (nothing is heard).
    explicit NoticeSound(SoundPlayer* player, QObject* parent = nullptr);

    void setPlayer(SoundPlayer* player) { m_player = player; }

    // Plays the family's sound by the rule.
    void Play(Family family);
    // The path played for a family's default file: "../Resources/Audio/<file>".
    static QString ResourcePath(Family family);

    // A successful login: the next sound opens a quiet window again.
    void ArmQuietWindow() { m_bQuietWindowArmed = true; }

    bool m_bPlaySoundAllowed = true;
    bool m_bQuietWindowArmed = true;
    QTimer* soundTimer;

public slots:
    // End of the quiet window.
    void Slot_SetPlaySound();

private:
    SoundPlayer* m_player;
};
