#include "client/UI/Group/GroupWindows.h"

#include "client/UI/Dialog/FSendDlg/SendDialogServices.h"
#include "client/UI/Group/ASkEnterFGeoupDlg.h"
#include "client/UI/Group/ChoiceGroupMembers.h"
#include "client/UI/Group/FGroupDetailsDlg.h"
#include "client/UI/Group/GroupUiServices.h"

#include <memory>

namespace KOVXU {

QWidget* GroupFindWindows::CreateSearchedGroupDlg(const GroupSearchItem& item)
{
    auto* dlg = new FGroupDetailsDlg();
    dlg->setApplyMode(1);
    dlg->showSearchedGroup(item);
    dlg->setEditable(false);
    return dlg;
}

void GroupFindWindows::SetGroupLogo(QWidget* details, const CGroupDetail& group)
{
    if (auto* dlg = qobject_cast<FGroupDetailsDlg*>(details))
        dlg->setGroupLogo(group);
}

QWidget* GroupFindWindows::CreateJoinRequestDlg(QWidget* parent, const QString& groupId,
                                                const QString& prompt, const QString& creator)
{
    auto* dlg = new ASkEnterFGeoupDlg(parent);
    dlg->setGroupText(prompt, creator);
    dlg->setGroupID(groupId);
    dlg->setGroupKind(0);
    return dlg;
}

bool PickMembersForSend(QWidget* parent, bool smsMode, int selected, QList<CFriendSummary>* picked)
{
    std::unique_ptr<ChoiceGroupMembers> picker(smsMode ? new ChoiceGroupMembers(parent, 1)
                                                       : new ChoiceGroupMembers(parent));
    if (smsMode)
        picker->setSelectedCount(selected);
    picker->setWindowModality(Qt::WindowModal);
    picker->setAttribute(Qt::WA_DeleteOnClose, false);
    picker->setKeepOnClose(true);
    picker->setUsedType(0);
    if (GroupUiServices::Get().Exec(picker.get()) != QDialog::Accepted)
        return false;
    if (picked)
        *picked = picker->getSelectedMembers();
    return true;
}

namespace {

GroupFindWindows& FindWindows()
{
    static GroupFindWindows windows;
    return windows;
}

}  // namespace

void InstallGroupWindows()
{
    FindFriendWindows::setInstance(&FindWindows());
    SendDialogServices::SetMemberPicker(&PickMembersForSend);
}

void RemoveGroupWindows()
{
    if (FindFriendWindows::instance() == &FindWindows())
        FindFriendWindows::setInstance(nullptr);
    SendDialogServices::SetMemberPicker(nullptr);
}

}  // namespace KOVXU
