// The windows of this library that other parts ask for through their seams: the group details
// window's search-result view and the join request window of the find dialog (FindFriendWindows) and the send
// dialogs' member picker (SendDialogServices::SetMemberPicker). The program installs them once for the life
// of its main window.
#pragma once

#include "client/UI/Friend/FindFriendWindows.h"
#include "client/logic/Friend/FriendRecords.h"

#include <QtCore/QList>

namespace KOVXU {

class GroupFindWindows : public FindFriendWindows
{
public:
    QWidget* CreateSearchedGroupDlg(const GroupSearchItem& item) override;
    void SetGroupLogo(QWidget* details, const CGroupDetail& group) override;
    QWidget* CreateJoinRequestDlg(QWidget* parent, const QString& groupId, const QString& prompt,
                                  const QString& creator) override;
};

// Runs the contact picker for a send dialog: recipients for instant messages, or (smsMode) the
// short-message candidates with `selected` recipients already chosen. False when the user cancelled.
bool PickMembersForSend(QWidget* parent, bool smsMode, int selected, QList<CFriendSummary>* picked);

// Installs both seams, and removes them again.
void InstallGroupWindows();
void RemoveGroupWindows();

}  // namespace KOVXU
