// The notice sounds through Qt Multimedia: each file is played by a sound effect of its own,
// kept for the next time the file plays. Nothing is started as a separate program; without an
// audio device nothing is heard.
#pragma once

#include "client/logic/Notify/NoticeSound.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

class QSoundEffect;

namespace KOVXU {

class NoticeSoundPlayer : public QObject, public SoundPlayer
{
public:
    explicit NoticeSoundPlayer(QObject* parent = nullptr);
    void play(const QString& path) override;
    // The effect of a file once it has played (null before).
    QSoundEffect* effect(const QString& path) const { return m_effects.value(path); }

private:
    QHash<QString, QSoundEffect*> m_effects;
};

}  // namespace KOVXU
