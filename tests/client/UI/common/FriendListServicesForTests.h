// The program's own services of the chat windows and the friends tab's windows
// (mirel_ui_contactlist), for suites that open them without checking them (see
// ChatWindowServicesForTests.h).
#pragma once

#include "tests/client/UI/common/ChatWindowServicesForTests.h"

#include "client/UI/ContactList/FriendListWindows.h"
#include "client/UI/Dialog/FSendDlg/SendDialogServices.h"

namespace uitest {

inline void InstallFriendListWindowServices()
{
    using namespace KOVXU;
    InstallChatWindowServices();
    static FriendListWindows friendList;
    static SendDialogServices sendDialogs;
    FriendListWindows::setInstance(&friendList);
    SendDialogServices::Install(&sendDialogs);
}

}  // namespace uitest
