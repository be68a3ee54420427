// The companion windows that the main panel opens and that belong to other parts of the program:
// network settings, invitation, short messages, share-target picker, broadcast composer, own
// profile and system settings. The panel asks for them through one replaceable object; each
// answer is a window of that kind, or null while the program has none yet (the panel then opens
// nothing). Windows made here have no parent and delete themselves when they close.
#pragma once

#include "client/logic/Friend/FriendRecords.h"
#include "client/logic/Message/CMessage.h"

#include <QtCore/QList>

class QDialog;
class QWidget;

namespace KOVXU {

class PanelWindows
{
public:
    virtual ~PanelWindows();

    // The object in use, which the program's wiring installs (a window that finds none stops
    // the program). The caller keeps ownership of what it sets; null removes it.
    static PanelWindows* instance();
    static void setInstance(PanelWindows* windows);

    // A new network and proxy settings dialog (run modally by the panel).
    virtual QDialog* CreateNetWorkSetDlg() = 0;
    // A new invitation dialog; its number box is a QTextEdit.
    virtual QWidget* CreateInviteRegisterDlg() = 0;
    // A new short-message window, in short-message mode with the user's real-name section flag.
    virtual QWidget* CreateShortMessageDlg() = 0;
    // A new send-to-many window for instant messages (text, picture, voice, video) to the friends
    // given; null in the base.
    virtual QWidget* CreateSendToManyDlg(const QList<CFriendSummary>& receivers);
    // A new share-target picker titled "选择分享对象" that will send message with media.
    virtual QWidget* CreateSharePicker(const CMessage& message, const CMultiMediaInfo& media) = 0;
    // The broadcast window (one for the program), told first whether the user's microblog is
    // bound and its list reloaded when it is not showing yet. It has a slot
    // slotShareMessage2Broadcast(QString key, QString source) that takes a shared chat message.
    virtual QWidget* BroadcastWindow() = 0;
    // The own-profile dialog (one for the program), filled from the current user; and giving it
    // the user's head picture.
    virtual QWidget* ProfileDialog() = 0;
    virtual void SetProfileHeadPicture(QWidget* profile, const QString& path) = 0;
    // The system settings dialog (one for the program), filled anew and on its first page when
    // it is hidden.
    virtual QWidget* SystemSettingsDialog(bool refill) = 0;
};

// The program's windows: the network, invitation, short-message, share-target picker, broadcast,
// own-profile and system settings windows.
class DefaultPanelWindows : public PanelWindows
{
public:
    QDialog* CreateNetWorkSetDlg() override;
    QWidget* CreateInviteRegisterDlg() override;
    QWidget* CreateShortMessageDlg() override;
    QWidget* CreateSendToManyDlg(const QList<CFriendSummary>& receivers) override;
    QWidget* CreateSharePicker(const CMessage& message, const CMultiMediaInfo& media) override;
    QWidget* BroadcastWindow() override;
    QWidget* ProfileDialog() override;
    void SetProfileHeadPicture(QWidget* profile, const QString& path) override;
    QWidget* SystemSettingsDialog(bool refill) override;
};

}  // namespace KOVXU
