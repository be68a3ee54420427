#include "components/avdeck/MediaPlayer.h"

namespace AVDECK {

CMediaPlayer::~CMediaPlayer()
{
    if (m_thread)
        m_thread->Stop();
}

void CMediaPlayer::SetDateSource(const std::string& path)
{
    m_path = path;
}

void CMediaPlayer::SetWindow(int, int, int, int, int) {}

void CMediaPlayer::SetVolume(int volume)
{
    m_volume = volume;
}

}  // namespace AVDECK
