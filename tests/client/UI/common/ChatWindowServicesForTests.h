// The program's own services for the windows that a suite opens without checking what they ask
// of the rest of the program, made once per test program like the program's. A suite installs
// them before every test (InstallBeforeEveryTest); its fixtures install their own doubles over
// them. This one: the chat window's, its call panel's, its history view's, its input's (a user who
// is online) and its video widget's (mirel_ui_chat), with the message manager's of a session that
// is not logged in.
#pragma once

#include "tests/client/UI/common/InputServicesForTests.h"
#include "tests/client/UI/common/ServicesBeforeEveryTest.h"
#include "tests/client/logic/fakes/OfflineMessageServices.h"

#include "client/UI/Chat/ChatWindowServices.h"
#include "client/UI/Widget/MsgHistoryListWidget/HistoryViewServices.h"
#include "client/UI/Widget/Video/VideoServices.h"
#include "client/UI/Widget/Voip/VoipCallServices.h"

namespace uitest {

inline void InstallChatWindowServices()
{
    using namespace KOVXU;
    static ChatWindowServices* chat = ChatWindowServices::makeProgramServices().release();
    static HistoryViewServices history;
    static VoipCallServices calls;
    static VideoServices* video = VideoServices::makeProgramServices().release();
    static OnlineInputServices input;
    static OfflineMessageServices messages;
    ChatWindowServices::setInstance(chat);
    VideoServices::setInstance(video);
    RichInputServices::setInstance(&input);
    MessageManagerServices::Set(&messages);
    HistoryViewServices::Install(&history);
    VoipCallServices::setInstance(&calls);
}

}  // namespace uitest
