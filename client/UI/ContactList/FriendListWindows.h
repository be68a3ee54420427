// What the friends tab and the address-book tab ask of the rest of the program: the windows of other
// parts (the one-to-one chat window, the short-message window, the add-friend, find-friend,
// profile and invitation dialogs, the incoming-call tip), the call controls of the VoIP client and
// the media devices, the desktop, and running a modal question. The tabs ask for them through one
// replaceable object, so they can be built and tested without a session. Each window answer is a
// window of that kind, or null while the program has none yet (the tab then opens nothing).
// Windows made here have no parent unless a parent is passed, and delete themselves when they close.
#pragma once

#include "client/logic/Friend/FriendRecords.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

class QDialog;
class QWidget;

namespace KOVXU {

class KovChatDlg;

class FriendListWindows
{
public:
    virtual ~FriendListWindows();

    // The object in use, which the program's wiring installs (a window that finds none stops
    // the program). The caller keeps ownership of what it sets; null removes it.
    static FriendListWindows* instance();
    static void setInstance(FriendListWindows* windows);

    // A new add-friend dialog filled with the answer to one of the user's own friend requests. The
    // tab connects its signals openChatDlg(QString) and sig_openFriendProInfo(QString,QString) when
    // it has them.
    virtual QWidget* CreateAddFriendDlg(const AddingFriendInfo& info, E_ADD_RESPONES_TYPE type);
    // A new add-friend dialog, not yet filled, and the two ways of filling it: the answer to the
    // user's own request, another user's request (accept, refuse, ignore).
    virtual QWidget* CreateEmptyAddFriendDlg();
    virtual void FillAddFriendDlg(QWidget* dlg, const AddConfirmResult& result);
    virtual void FillAddFriendDlg(QWidget* dlg, const PSAddFriendRequest& request);
    // The find-friend dialog (one for the program) on its person page, raised; null when the
    // program has none. Its signal sig_toInviteRegister(QString) is the caller's to connect.
    virtual QWidget* ShowFindFriendDlg();
    // Connects the find dialog's profile request for every dialog the program opens, from the
    // friends tab or the group tab; once per program, later calls do nothing.
    static void ConnectFindDialogs();
    // A new one-to-one chat window for the peer, not shown (the real window by default).
    virtual KovChatDlg* CreateChatDlg(const QString& userID);
    // A new short-message window for one receiver (name, id), not shown; the real window by
    // default.
    virtual QWidget* CreateShortMessageDlg(const QString& name, const QString& id);
    // A new profile dialog of a user: type 0 a friend's, 1 a user who is not a friend; text is the
    // caller's note (may be empty), headPath a picture to show for a non-friend. Not shown.
    virtual QWidget* CreateProfileDlg(const QString& userID, const QString& text, int type,
                                      const QString& headPath);
    // The invitation-to-register dialog with a fixed number, shown.
    virtual void ShowInviteRegisterDlg(const QString& number);
    // The incoming-call tip, a child of parent with the signals sgnl_ButtonAcceptClick() and
    // sgnl_ButtonRejectClick(); SetCallTipText puts the caller line in, StopCallTipRing stops its
    // ring once.
    virtual QWidget* CreateVoipCallTip(QWidget* parent);
    virtual void SetCallTipText(QWidget* tip, const QString& text);
    virtual void StopCallTipRing(QWidget* tip);

    // The VoIP client: stop the ring tone; hang up, reject or cancel the call of a session.
    virtual void StopVoipRing();
    virtual void CloseVoipCall(int sessionID);
    // The media devices: recording or previewing now; false locks them for a call, true frees them.
    virtual bool MediaRecordingOrPreviewing();
    virtual void SetMediaUnlocked(bool unlocked);
    // Asks the window that holds the devices to close its running audio or video.
    virtual void CloseRunningMedia();
    // Cancels a running file transfer of the chat file-transfer manager.
    virtual void CancelFileTransfer(const QString& sessionID);

    // Opens an address with the desktop's default handler.
    virtual void OpenUrl(const QUrl& url);
    // Runs a prepared dialog modally and gives its result (1 for the left button).
    virtual int Exec(QDialog* dialog);
};

using DefaultFriendListWindows = FriendListWindows;

}  // namespace KOVXU
