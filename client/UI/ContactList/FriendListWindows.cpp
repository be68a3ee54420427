#include "client/UI/ContactList/FriendListWindows.h"

#include "client/UI/Chat/KovChatDlg.h"
#include "client/UI/Dialog/FSendDlg/FSendDlg.h"
#include "client/api/MediaManager.h"
#include "client/api/MediaObserver.h"
#include "client/logic/Message/ChatFileTransferManager.h"

#include <QtGui/QDesktopServices>
#include <QtWidgets/QDialog>

namespace KOVXU {

namespace {
FriendListWindows* g_windows = nullptr;
}

FriendListWindows::~FriendListWindows() = default;

FriendListWindows* FriendListWindows::instance()
{
    static FriendListWindows fallback;
    return g_windows ? g_windows : &fallback;
}

void FriendListWindows::setInstance(FriendListWindows* windows)
{
    g_windows = windows;
}

// The add-friend, find-friend, profile and invitation dialogs and the call tip belong to windows
// the program does not have yet: nothing opens.
QWidget* FriendListWindows::CreateAddFriendDlg(const AddingFriendInfo&, E_ADD_RESPONES_TYPE)
{
    return nullptr;
}

QWidget* FriendListWindows::CreateEmptyAddFriendDlg()
{
    return nullptr;
}

void FriendListWindows::FillAddFriendDlg(QWidget*, const AddConfirmResult&) {}

void FriendListWindows::FillAddFriendDlg(QWidget*, const PSAddFriendRequest&) {}

void FriendListWindows::ShowFindFriendDlg() {}

KovChatDlg* FriendListWindows::CreateChatDlg(const QString&)
{
    return new KovChatDlg(nullptr);
}

QWidget* FriendListWindows::CreateShortMessageDlg(const QString& name, const QString& id)
{
    auto* dlg = new FSendDlg(nullptr);
    dlg->setSMSMode();
    dlg->updateRNSectionFlag();
    dlg->addReceiver(name, id);
    return dlg;
}

QWidget* FriendListWindows::CreateProfileDlg(const QString&, const QString&, int, const QString&)
{
    return nullptr;
}

void FriendListWindows::ShowInviteRegisterDlg(const QString&) {}

QWidget* FriendListWindows::CreateVoipCallTip(QWidget*)
{
    return nullptr;
}

void FriendListWindows::SetCallTipText(QWidget*, const QString&) {}

void FriendListWindows::StopCallTipRing(QWidget*) {}

// The VoIP client is not part of the program yet: no call rings or runs, so there is nothing to
// stop or close.
void FriendListWindows::StopVoipRing() {}

void FriendListWindows::CloseVoipCall(int) {}

bool FriendListWindows::MediaRecordingOrPreviewing()
{
    MediaManager* media = MediaManager::GetInstance();
    return media->IsRecording() || media->IsPreviewing();
}

void FriendListWindows::SetMediaUnlocked(bool unlocked)
{
    MediaManager::GetInstance()->SetMediaUnlocked(unlocked);
}

void FriendListWindows::CloseRunningMedia()
{
    if (MediaObserver* holder = MediaManager::GetInstance()->GetAuVedioOrVoIPDlg())
        holder->CloseAudioOrVedioOrVoIP();
}

void FriendListWindows::CancelFileTransfer(const QString& sessionID)
{
    MessageManager::GetInstance()->slotSendCancelFtRequest(sessionID);
}

void FriendListWindows::OpenUrl(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

int FriendListWindows::Exec(QDialog* dialog)
{
    return dialog ? dialog->exec() : 0;
}

}  // namespace KOVXU
