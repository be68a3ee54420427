/*
 * Replays a notice sound from its beginning on request, reusing one QSoundEffect per path.
 */
#include "client/UI/MainWindow/NoticeSoundPlayer.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtMultimedia/QSoundEffect>

namespace KOVXU {

NoticeSoundPlayer::NoticeSoundPlayer(QObject* parent) : QObject(parent) {}

void NoticeSoundPlayer::play(const QString& path)
{
    // The reference writes a new effect into the map's slot.
    QSoundEffect*& effect = m_effects[path];
    if (!effect) {
        effect = new QSoundEffect(this);
        effect->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    }
    effect->stop();
    effect->play();
}

}  // namespace KOVXU
