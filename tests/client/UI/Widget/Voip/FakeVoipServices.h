// The VoIP services of the call windows' suites: every call into the VoIP client, the friend list
// and the managers is recorded as a line ("call bob", "accept 7", "close 7", "speaker 0",
// "mic 40", "ring <path>", "stopring", "add 7 bob", "remove 7", "caller 7 bob 1", "hermit bob",
// "hermittimer bob", "closemedia", "nosound"); the answers are the fields below.
#pragma once

#include "client/UI/Widget/Voip/VoipCallServices.h"

#include <QtCore/QRegExp>
#include <QtCore/QStringList>

class FakeVoipServices : public KOVXU::VoipCallServices
{
public:
    FakeVoipServices() { setInstance(this); }
    ~FakeVoipServices() override { setInstance(nullptr); }

    int CallNew(const QByteArray& peerId) override
    {
        calls << "call " + QString::fromUtf8(peerId);
        return nextSession;
    }
    int AcceptCall(int sessionId) override
    {
        calls << QStringLiteral("accept %1").arg(sessionId);
        return 1;
    }
    void CloseCall(int sessionId) override { calls << QStringLiteral("close %1").arg(sessionId); }
    void SetSpeakerVolume(int volume) override { calls << QStringLiteral("speaker %1").arg(volume); }
    void SetMicVolume(int volume) override { calls << QStringLiteral("mic %1").arg(volume); }
    int SpeakerVolume() override { return speakerVolume; }
    int MicVolume() override { return micVolume; }
    int StartRing(const QByteArray& path) override
    {
        calls << "ring " + QString::fromUtf8(path);
        ringBytes = path;
        return 1;
    }
    void StopRing() override { calls << QStringLiteral("stopring"); }
    void AddSessionToFriendList(int sessionId, const QString& peerId) override
    {
        calls << QStringLiteral("add %1 %2").arg(sessionId).arg(peerId);
    }
    void RemoveSessionFromFriendList(int sessionId) override
    {
        calls << QStringLiteral("remove %1").arg(sessionId);
    }
    void CallerInitVoipData(int sessionId, const QString& peerId, int role) override
    {
        calls << QStringLiteral("caller %1 %2 %3").arg(sessionId).arg(peerId).arg(role);
    }
    QString PeerShowName(const QString& peerId) override { return showName.isEmpty() ? peerId : showName; }
    void MarkFriendHermit(const QString& peerId) override { calls << "hermit " + peerId; }
    void StartFriendHermitTimer(const QString& peerId) override { calls << "hermittimer " + peerId; }
    bool MediaRecordingOrPreviewing() override { return mediaBusy; }
    void CloseRunningMedia() override { calls << QStringLiteral("closemedia"); }
    bool HasSoundDevices() override { return soundDevices; }
    void WarnNoSoundDevice(QWidget*) override { calls << QStringLiteral("nosound"); }
    QString ResourceFolder() override { return resources; }

    // The recorded calls that start with `prefix`.
    QStringList Calls(const QString& prefix) const
    {
        return calls.filter(QRegExp("^" + QRegExp::escape(prefix)));
    }

    QStringList calls;
    int nextSession = 7;
    int speakerVolume = 60;
    int micVolume = 40;
    bool mediaBusy = false;
    bool soundDevices = true;
    QString showName;
    QString resources;
    QByteArray ringBytes;
};
