// What the call panel and the incoming-call tip ask of the rest of the program: the VoIP client
// (calls, volumes, the ring tone), the friend list's record of running calls, the friend manager
// (names, the hermit display during a call), the media manager (whether it records or previews,
// and asking its current owner to let the devices go) and the resource folder. The windows reach
// them through one replaceable object, so they can be built and tested without a session; the
// default object calls the program's managers. The friend list lies above these windows, so it
// hands its three call-record operations in itself (setFriendListHooks).
//
// GUI thread only.
#pragma once

#include <QtCore/QString>

class QWidget;

#include <functional>

namespace KOVXU {

class VoipCallServices
{
public:
    virtual ~VoipCallServices();

    // The services in use, which the program's wiring installs (a window that finds none stops
    // the program). The caller keeps ownership of what it sets; null removes them.
    static VoipCallServices* instance();
    static void setInstance(VoipCallServices* services);

    // ---- The VoIP client ----
    // A new call to the peer; the session id, negative when refused.
    virtual int CallNew(const QByteArray& peerId);
    virtual int AcceptCall(int sessionId);
    // Hangs up, rejects or cancels the call of the session.
    virtual void CloseCall(int sessionId);
    virtual void SetSpeakerVolume(int volume);
    virtual void SetMicVolume(int volume);
    // The volumes, -1 while the VoIP service is not started.
    virtual int SpeakerVolume();
    virtual int MicVolume();
    // Plays the ring tone from the file (its path as the file system spells it) until stopped.
    virtual int StartRing(const QByteArray& path);
    virtual void StopRing();

    // ---- The friend list's record of calls (by session id) ----
    using SessionHook = std::function<void(int sessionId, const QString& peerId)>;
    using RemoveHook = std::function<void(int sessionId)>;
    using CallerHook = std::function<void(int sessionId, const QString& peerId, int role)>;
    // Set by the friend list while it exists; empty functions clear them.
    static void setFriendListHooks(SessionHook add, RemoveHook remove, CallerHook caller);
    virtual void AddSessionToFriendList(int sessionId, const QString& peerId);
    virtual void RemoveSessionFromFriendList(int sessionId);
    virtual void CallerInitVoipData(int sessionId, const QString& peerId, int role);

    // ---- The friend manager ----
    // The peer's display name (memo name, else nickname, else user id).
    virtual QString PeerShowName(const QString& peerId);
    virtual void MarkFriendHermit(const QString& peerId);
    virtual void StartFriendHermitTimer(const QString& peerId);

    // ---- The media manager ----
    // It records or previews now.
    virtual bool MediaRecordingOrPreviewing();
    // Asks the window that holds the devices to give them up.
    virtual void CloseRunningMedia();
    // Whether the media component knows a sound input and a sound output device.
    virtual bool HasSoundDevices();
    // Tells the user that a sound device is missing: "请检测您的音频设备是否可用！" in a message box
    // over `parent` (title "提示", failure picture).
    virtual void WarnNoSoundDevice(QWidget* parent);

    // ---- Files ----
    // The resource folder with "/" separators, ending with "/".
    virtual QString ResourceFolder();
};

// The ring tone both windows play: the resource folder's "Audio/voip_ring.wav". Started only when
// the file exists (true then); the path goes over as the file system spells it, so an install
// folder with characters outside Latin-1 rings too.
bool StartVoipRingTone();

}  // namespace KOVXU
