#include "client/UI/ContactList/FriendListWindows.h"

#include "client/UI/Chat/KovChatDlg.h"
#include "client/UI/Dialog/FSendDlg/FSendDlg.h"
#include "client/UI/Friend/AddFriendDlg.h"
#include "client/UI/Friend/FindFriendDlg.h"
#include "client/UI/Friend/FriendProfileDlg.h"
#include "client/UI/Friend/InviteRegisterDlg.h"
#include "client/api/MediaManager.h"
#include "client/api/MediaObserver.h"
#include "client/logic/Friend/CFriendMgr.h"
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

QWidget* FriendListWindows::CreateAddFriendDlg(const AddingFriendInfo& info, E_ADD_RESPONES_TYPE type)
{
    auto* dlg = new AddFriendDlg(nullptr);
    dlg->setData(info, type);
    return dlg;
}

QWidget* FriendListWindows::CreateEmptyAddFriendDlg()
{
    return new AddFriendDlg(nullptr);
}

void FriendListWindows::FillAddFriendDlg(QWidget* dlg, const AddConfirmResult& result)
{
    if (auto* add = qobject_cast<AddFriendDlg*>(dlg))
        add->setData(result);
}

void FriendListWindows::FillAddFriendDlg(QWidget* dlg, const PSAddFriendRequest& request)
{
    if (auto* add = qobject_cast<AddFriendDlg*>(dlg))
        add->setData(request);
}

void FriendListWindows::ShowFindFriendDlg()
{
    FindFriendDlg* dlg = FindFriendDlg::GetInstance();
    // A new dialog is connected once: the found person's profile and the invitation of a number
    // nobody has go to the windows in use.
    if (!dlg->property("mirelConnected").toBool()) {
        dlg->setProperty("mirelConnected", true);
        QObject::connect(
            dlg, &FindFriendDlg::sig_openFriendProInfo, dlg,
            [](const QString& userID, const QString& headPath) {
                FriendListWindows* windows = FriendListWindows::instance();
                const int type = CFriendMgr::GetInstance()->isFriend(userID) ? 0 : 1;
                if (QWidget* profile = windows->CreateProfileDlg(userID, QString(), type, headPath))
                    profile->show();
            });
        QObject::connect(dlg, &FindFriendDlg::sig_toInviteRegister, dlg, [](const QString& number) {
            FriendListWindows::instance()->ShowInviteRegisterDlg(number);
        });
    }
    if (dlg->isHidden())
        dlg->setSearchType(0);
    dlg->showNormal();
    dlg->raise();
    dlg->activateWindow();
}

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

QWidget* FriendListWindows::CreateProfileDlg(const QString& userID, const QString& text, int type,
                                             const QString& headPath)
{
    auto* dlg = new FriendProfileDlg(nullptr);
    if (type == 1) {
        dlg->loadUserInfo(userID, headPath);
        dlg->setProfileType(1);
    } else {
        dlg->loadFriendInfo(userID);
    }
    if (!text.isEmpty())
        dlg->setProfileInfo(text, userID);
    return dlg;
}

void FriendListWindows::ShowInviteRegisterDlg(const QString& number)
{
    auto* dlg = new InviteRegisterDlg(nullptr);
    dlg->setNumbers(number);
    dlg->setNumbersEnabled(false);
    dlg->show();
}

// The incoming-call tip belongs to the VoIP windows the program does not have yet: nothing opens.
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
