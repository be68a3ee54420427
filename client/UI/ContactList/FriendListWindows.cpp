/*
 * Does the friends tab's outside work by creating or calling the concrete dialogs, the call
 * services and the media manager. Creating and filling are separate steps joined by a plain
 * QWidget pointer, so the filling and tip methods cast it back and do nothing for null or another
 * type. Add-friend dialogs are shown by their caller and so are placed one turn of the event loop
 * later, while the find dialog is shown and placed in the same call. A profile request from a find
 * dialog goes back through the installed object, so a replacement also decides which profile
 * opens.
 */
#include "client/UI/ContactList/FriendListWindows.h"

#include "client/core/MissingServices.h"

#include "client/UI/Base/BDialog.h"
#include "client/UI/Chat/KovChatDlg.h"
#include "client/UI/Dialog/FSendDlg/FSendDlg.h"
#include "client/UI/Friend/AddFriendDlg.h"
#include "client/UI/Friend/FindFriendDlg.h"
#include "client/UI/Friend/FriendProfileDlg.h"
#include "client/UI/Friend/InviteRegisterDlg.h"
#include "client/UI/Widget/Voip/VoipCallServices.h"
#include "client/UI/Widget/Voip/VoipCallTipDlg.h"
#include "client/api/MediaManager.h"
#include "client/api/MediaObserver.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Message/ChatFileTransferManager.h"

#include <QtCore/QTimer>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

#include <functional>

namespace KOVXU {

namespace {
// Not owned: setInstance() stores the pointer as given and nothing here deletes it, so whoever
// installed the object must clear it before the object dies.
FriendListWindows* g_windows = nullptr;

// The main panel: the active window when it is the panel, else the shown panel.
QWidget* MainPanel()
{
    // The class is matched by its meta-object name, which needs no header of the panel. When a
    // dialog is the active window, the visible top-level windows are searched instead.
    QWidget* active = QApplication::activeWindow();
    if (active && active->inherits("KOVXU::KovMainWindow"))
        return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("KOVXU::KovMainWindow"))
            return w;
    return nullptr;
}

// The main panel may stay on top of every other window: a shown dialog opened for it goes
// beside it, where the panel cannot cover it.
void PlaceBesidePanel(QWidget* dlg)
{
    // The panel is looked up inside the callback, so its position is the one at the time the
    // callback runs. Without a panel, or for a window that is no BDialog, this callback moves
    // nothing.
    BDialog::placeOnScreen(dlg, [dlg] {
        auto* frame = qobject_cast<BDialog*>(dlg);
        QWidget* panel = MainPanel();
        if (frame && panel)
            frame->moveBesideRect(panel->frameGeometry());
    });
}

// For a dialog the caller shows after this call returns: placed from the next turn of the event
// loop.
void PlaceBesidePanelOnceShown(QWidget* dlg)
{
    // dlg is also the timer's context object: if it is destroyed before the timer fires, the call
    // is dropped and the captured pointer is not used.
    QTimer::singleShot(0, dlg, [dlg] { PlaceBesidePanel(dlg); });
}
}  // namespace

FriendListWindows::~FriendListWindows() = default;

FriendListWindows* FriendListWindows::instance()
{
    return &InstalledServices(g_windows, "KOVXU::FriendListWindows");
}

void FriendListWindows::setInstance(FriendListWindows* windows)
{
    g_windows = windows;
}

QWidget* FriendListWindows::CreateAddFriendDlg(const AddingFriendInfo& info, E_ADD_RESPONES_TYPE type)
{
    auto* dlg = new AddFriendDlg(nullptr);
    dlg->setData(info, type);
    PlaceBesidePanelOnceShown(dlg);
    return dlg;
}

QWidget* FriendListWindows::CreateEmptyAddFriendDlg()
{
    auto* dlg = new AddFriendDlg(nullptr);
    PlaceBesidePanelOnceShown(dlg);
    return dlg;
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

void FriendListWindows::ConnectFindDialogs()
{
    // Set before the registration below and kept for the whole run; registering twice would answer
    // one profile request with two profile windows.
    static bool connected = false;
    if (connected)
        return;
    connected = true;
    // Every find dialog, wherever it was opened from: the found person's profile goes to the
    // windows in use. The invitation of a number nobody has is left to the caller (the main
    // panel's invitation window).
    FindFriendDlg::ConnectEveryInstance([](FindFriendDlg* dlg) {
        QObject::connect(dlg, &FindFriendDlg::sig_openFriendProInfo, dlg,
                         [dlg](const QString& userID, const QString& headPath) {
                             // Fetched when the request arrives, not when the connection is made,
                             // so an object installed later is the one that answers.
                             FriendListWindows* windows = FriendListWindows::instance();
                             const int type = CFriendMgr::GetInstance()->isFriend(userID) ? 0 : 1;
                             QWidget* profile = windows->CreateProfileDlg(userID, QString(), type, headPath);
                             if (!profile)
                                 return;
                             // Beside the find dialog, whose list stays in view.
                             profile->show();
                             if (auto* frame = qobject_cast<BDialog*>(profile))
                                 BDialog::placeOnScreen(
                                     frame, [frame, dlg] { frame->moveBesideRect(dlg->frameGeometry()); });
                         });
    });
}

QWidget* FriendListWindows::ShowFindFriendDlg()
{
    ConnectFindDialogs();
    FindFriendDlg* dlg = FindFriendDlg::GetInstance();
    // Read before showNormal(), after which isHidden() is false. A dialog that is already open
    // keeps its search type and its place and is just brought to the front.
    const bool opening = dlg->isHidden();
    if (opening)
        dlg->setSearchType(0);
    dlg->showNormal();
    if (opening)
        PlaceBesidePanel(dlg);
    dlg->raise();
    dlg->activateWindow();
    return dlg;
}

KovChatDlg* FriendListWindows::CreateChatDlg(const QString&)
{
    // The peer's id is not passed on, so the new window knows nothing of it yet.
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
    // Type 1 loads by id and picture path; any other value takes the friend's path, which needs
    // the id alone and ignores headPath.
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

QWidget* FriendListWindows::CreateVoipCallTip(QWidget* parent)
{
    return new VoipCallTipDlg(parent);
}

void FriendListWindows::SetCallTipText(QWidget* tip, const QString& text)
{
    if (auto* callTip = qobject_cast<VoipCallTipDlg*>(tip))
        callTip->SetLabelText(text);
}

void FriendListWindows::StopCallTipRing(QWidget* tip)
{
    if (auto* callTip = qobject_cast<VoipCallTipDlg*>(tip))
        callTip->stopRing();
}

void FriendListWindows::StopVoipRing()
{
    VoipCallServices::instance()->StopRing();
}

void FriendListWindows::CloseVoipCall(int sessionID)
{
    VoipCallServices::instance()->CloseCall(sessionID);
}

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
    // Null means that no window holds the devices, so there is nothing to close.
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
    // A missing dialog answers 0, like a rejected one, so callers that test for 1 treat it as a
    // refusal.
    return dialog ? dialog->exec() : 0;
}

}  // namespace KOVXU
