// The windows that the friends tab opens and that belong to other parts of the program: the
// add-friend answer dialog, the find-friend dialog, the one-to-one chat window and the short-message
// window. The tab asks
// for them through one replaceable object; each answer is a window of that kind, or null while the
// program has none yet (the tab then opens nothing). Windows made here have no parent and delete
// themselves when they close.
#pragma once

#include "client/logic/Friend/FriendRecords.h"

#include <QtCore/QString>

class QWidget;

namespace KOVXU {

class FriendListWindows
{
public:
    virtual ~FriendListWindows();

    // The object in use; the default until one is set. Setting null restores the default. The
    // caller keeps ownership of what it sets.
    static FriendListWindows* instance();
    static void setInstance(FriendListWindows* windows);

    // A new add-friend dialog filled with the answer to one of the user's own friend requests. The
    // tab connects its signals openChatDlg(QString) and sig_openFriendProInfo(QString,QString) when
    // it has them.
    virtual QWidget* CreateAddFriendDlg(const AddingFriendInfo& info, E_ADD_RESPONES_TYPE type) = 0;
    // The find-friend dialog (one for the program) on its person page, raised.
    virtual void ShowFindFriendDlg() = 0;
    // A new chat window with a friend, shown and raised.
    virtual QWidget* CreateChatDlg(const QString& userID) = 0;
    // A short message to an address-book contact: a mobile number (kinds 1 and 2) or a friend's
    // user id (kind 3), with the contact's shown name.
    virtual void ShowShortMessageDlg(const QString& number, const QString& name, int kind) = 0;
};

class DefaultFriendListWindows : public FriendListWindows
{
public:
    QWidget* CreateAddFriendDlg(const AddingFriendInfo&, E_ADD_RESPONES_TYPE) override { return nullptr; }
    void ShowFindFriendDlg() override {}
    QWidget* CreateChatDlg(const QString&) override { return nullptr; }
    void ShowShortMessageDlg(const QString&, const QString&, int) override {}
};

}  // namespace KOVXU
