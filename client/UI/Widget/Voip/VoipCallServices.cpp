/*
 * Gives the call panel one place to reach the VoIP client, the friend manager, the media manager
 * and the message box. The panel gets the installed object through instance(), and most methods
 * pass the call straight on. Friend-list updates go instead through three hooks registered from
 * outside, and a hook that is not set is skipped. StartVoipRingTone joins the resource folder and
 * the ring call, and tells the panel whether a tone was there to start.
 */
#include "client/UI/Widget/Voip/VoipCallServices.h"

#include "client/core/MissingServices.h"

#include "client/UI/Base/XMessageBox.h"
#include "client/api/MediaManager.h"
#include "client/api/MediaObserver.h"
#include "client/core/KovPathFunctions.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/voip/RcsVoIP.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace KOVXU {

namespace {

// Only a pointer to the installed object: setInstance replaces it and deletes nothing, so whoever
// installs an object must keep it alive while it is in use.
VoipCallServices* g_services = nullptr;

struct FriendListHooks
{
    VoipCallServices::SessionHook add;
    VoipCallServices::RemoveHook remove;
    VoipCallServices::CallerHook caller;
};

FriendListHooks& Hooks()
{
    // Created on first use, so hooks can be registered at any point of start-up, whatever the
    // order of static initialisation.
    static FriendListHooks hooks;
    return hooks;
}

}  // namespace

VoipCallServices::~VoipCallServices() = default;

VoipCallServices* VoipCallServices::instance()
{
    return &InstalledServices(g_services, "KOVXU::VoipCallServices");
}

void VoipCallServices::setInstance(VoipCallServices* services)
{
    g_services = services;
}

int VoipCallServices::CallNew(const QByteArray& peerId)
{
    // The pointer is valid only as long as peerId lives, which covers this call.
    return rcsVoIPCallNew(peerId.constData());
}

int VoipCallServices::AcceptCall(int sessionId)
{
    return rcsVoIPAcceptCall(sessionId);
}

void VoipCallServices::CloseCall(int sessionId)
{
    rcsVoIPCloseCall(sessionId);
}

void VoipCallServices::SetSpeakerVolume(int volume)
{
    rcsVoIPSetSpeakerVal(volume);
}

void VoipCallServices::SetMicVolume(int volume)
{
    rcsVoIPSetMicVal(volume);
}

int VoipCallServices::SpeakerVolume()
{
    return rcsVoIPGetSpkVolume();
}

int VoipCallServices::MicVolume()
{
    return rcsVoIPGetMicVolume();
}

int VoipCallServices::StartRing(const QByteArray& path)
{
    return rcsStartVoIPRingMusic(path.constData());
}

void VoipCallServices::StopRing()
{
    rcsStopVoIPRingMusic();
}

void VoipCallServices::setFriendListHooks(SessionHook add, RemoveHook remove, CallerHook caller)
{
    // All three hooks are replaced together; passing an empty one switches that notification off.
    Hooks() = {std::move(add), std::move(remove), std::move(caller)};
}

void VoipCallServices::AddSessionToFriendList(int sessionId, const QString& peerId)
{
    if (Hooks().add)
        Hooks().add(sessionId, peerId);
}

void VoipCallServices::RemoveSessionFromFriendList(int sessionId)
{
    if (Hooks().remove)
        Hooks().remove(sessionId);
}

void VoipCallServices::CallerInitVoipData(int sessionId, const QString& peerId, int role)
{
    if (Hooks().caller)
        Hooks().caller(sessionId, peerId, role);
}

QString VoipCallServices::PeerShowName(const QString& peerId)
{
    return CFriendMgr::GetInstance()->GetFriendSummaryInfo(peerId).GetShowName();
}

void VoipCallServices::MarkFriendHermit(const QString& peerId)
{
    CFriendMgr::GetInstance()->MarkFriendHermit(peerId);
}

void VoipCallServices::StartFriendHermitTimer(const QString& peerId)
{
    CFriendMgr::GetInstance()->StartFriendHermitTimer(peerId);
}

bool VoipCallServices::MediaRecordingOrPreviewing()
{
    MediaManager* media = MediaManager::GetInstance();
    return media->IsRecording() || media->IsPreviewing();
}

void VoipCallServices::CloseRunningMedia()
{
    // With no current holder there is nothing to close, and the call does nothing.
    if (MediaObserver* holder = MediaManager::GetInstance()->GetAuVedioOrVoIPDlg())
        holder->CloseAudioOrVedioOrVoIP();
}

bool VoipCallServices::HasSoundDevices()
{
    // The counts start at -1, so a query that leaves them unset does not pass. Both kinds are
    // needed: one input and no output gives false.
    int inputs = -1;
    int outputs = -1;
    QStringList inputNames;
    QStringList outputNames;
    return MediaManager::GetInstance()->GetAudioCaps(inputs, outputs, inputNames, outputNames) == 0 &&
           inputs > 0 && outputs > 0;
}

void VoipCallServices::WarnNoSoundDevice(QWidget* parent)
{
    XMessageBox::showMessage(parent, QStringLiteral("提示"), QStringLiteral("请检测您的音频设备是否可用！"),
                             2);
}

QString VoipCallServices::ResourceFolder()
{
    // Backslashes become slashes so that the result can be joined with names written with "/".
    return GetClientPath(kPathResources).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

bool StartVoipRingTone()
{
    VoipCallServices* services = VoipCallServices::instance();
    // The file name is appended without a separator, so the folder text must already end in one.
    const QString path = services->ResourceFolder() + QStringLiteral("Audio/voip_ring.wav");
    // A missing file, or a folder of that name, returns false, and the panel then does not mark
    // itself as ringing.
    if (!QFileInfo(path).isFile())
        return false;
    // encodeName turns the path into the 8-bit form the system uses for file names. True means
    // that the file was found and the ring was requested.
    services->StartRing(QFile::encodeName(path));
    return true;
}

}  // namespace KOVXU
