// A sound player that records the files it is asked to play, in order, and plays nothing: window
// suites put it in place of Qt Multimedia's player, whose loader thread starts Qt's network and
// D-Bus threads even without an audio device.
#pragma once

#include "client/logic/Notify/NoticeSound.h"

#include <QtCore/QStringList>

namespace fakes {

class FakeSoundPlayer : public SoundPlayer
{
public:
    void play(const QString& path) override { played << path; }
    QStringList played;
};

}  // namespace fakes
