#include "client/UI/Friend/FindFriendWindows.h"

#include "client/core/MissingServices.h"

namespace KOVXU {

namespace {
FindFriendWindows* g_findWindows = nullptr;
}

FindFriendWindows::~FindFriendWindows() = default;

FindFriendWindows* FindFriendWindows::instance()
{
    return &InstalledServices(g_findWindows, "KOVXU::FindFriendWindows");
}

void FindFriendWindows::setInstance(FindFriendWindows* windows)
{
    g_findWindows = windows;
}

// The group details and join request dialogs are the group windows' (GroupFindWindows, which the
// program installs); this base opens none.
QWidget* FindFriendWindows::CreateSearchedGroupDlg(const GroupSearchItem&)
{
    return nullptr;
}

void FindFriendWindows::SetGroupLogo(QWidget*, const CGroupDetail&) {}

QString FindFriendWindows::JoinRequestPrompt(const QString& groupName, const QString& groupId)
{
    return QStringLiteral("您将申请加入群:") + (groupName.isEmpty() ? groupId : groupName);
}

QWidget* FindFriendWindows::CreateJoinRequestDlg(QWidget*, const QString&, const QString&, const QString&)
{
    return nullptr;
}

}  // namespace KOVXU
