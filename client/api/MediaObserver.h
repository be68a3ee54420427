// What the media manager knows of a window that uses the media devices (the audio and video
// message windows, the call window): it can be told to stop its recording, playback or call, and
// it is told which kind of media use it has claimed. The manager keeps one pointer to the current
// observer and never owns or deletes it; an observer that is destroyed while it is the current one
// is forgotten by every media manager, so none calls it afterwards.
#pragma once

class MediaObserver
{
public:
    virtual ~MediaObserver();

    // Stops the window's recording, playback or call.
    virtual void CloseAudioOrVedioOrVoIP() = 0;

    // The kind of media use: 0 none, 1 audio, 2 video.
    void setState(int state) { m_iState = state; }

protected:
    int m_iState = 0;
};
