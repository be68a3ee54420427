// The program's own services of the chat windows, the group windows and the send-to-many dialog
// (mirel_ui_group), for suites that open them without checking them (see
// ChatWindowServicesForTests.h).
#pragma once

#include "tests/client/UI/common/ChatWindowServicesForTests.h"

#include "client/UI/Dialog/FSendDlg/SendDialogServices.h"
#include "client/UI/Group/GroupChatWindowServices.h"
#include "client/UI/Group/GroupUiServices.h"

namespace uitest {

inline void InstallGroupWindowServices()
{
    using namespace KOVXU;
    InstallChatWindowServices();
    // The group chat windows' services relay the chat windows' events: made after those are in.
    static GroupChatWindowServices* groupChat = GroupChatWindowServices::makeProgramServices().release();
    static SendDialogServices sendDialogs;
    static GroupUiServices groupWindows;
    GroupChatWindowServices::setInstance(groupChat);
    SendDialogServices::Install(&sendDialogs);
    GroupUiServices::Install(&groupWindows);
}

}  // namespace uitest
