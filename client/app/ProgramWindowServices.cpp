#include "client/app/ProgramWindowServices.h"

#include "client/UI/Chat/ChatWindowServices.h"
#include "client/UI/Chat/MakeVideo.h"
#include "client/UI/ContactList/FriendListWindows.h"
#include "client/UI/Dialog/FSendDlg/SendDialogServices.h"
#include "client/UI/Dialog/XInPutDlg.h"
#include "client/UI/Feed/BroadcastShare.h"
#include "client/UI/Feed/FeedUiServices.h"
#include "client/UI/Group/GroupChatWindowServices.h"
#include "client/UI/Group/GroupUiServices.h"
#include "client/UI/MainWindow/LoginPageServices.h"
#include "client/UI/MainWindow/MainWindowServices.h"
#include "client/UI/MainWindow/PanelWindows.h"
#include "client/UI/Settings/SettingsDlgServices.h"
#include "client/UI/Widget/MsgHistoryListWidget/HistoryViewServices.h"
#include "client/UI/Widget/Video/VideoServices.h"
#include "client/UI/Widget/Voip/VoipCallServices.h"
#include "client/app/ProgramRichInputServices.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Friend/FriendServices.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Panel/SessionPanelServices.h"

namespace {

// The friend manager's address-book and presence requests as the default sends them; whether the
// group list is in is the group manager's answer.
class ProgramFriendServices : public FriendServices
{
public:
    bool GroupListArrived() override { return CGroupMgr::GetInstance()->IsGroupListReceived(); }
};

// The program's implementation of every window's services. Made once and kept to the end of the
// process: windows that the application object deletes at exit (the shared video player, chat
// windows still open) still ask their services while they go.
struct ProgramObjects
{
    // The group chat windows' services relay the chat windows' media and network events: those
    // are installed first.
    ProgramObjects()
    {
        KOVXU::ChatWindowServices::setInstance(chat.get());
        groupChat = KOVXU::GroupChatWindowServices::makeProgramServices();
    }

    ProgramFriendServices friends;
    std::unique_ptr<KOVXU::ChatWindowServices> chat = KOVXU::ChatWindowServices::makeProgramServices();
    std::unique_ptr<KOVXU::GroupChatWindowServices> groupChat;
    KOVXU::DefaultMainWindowServices mainWindow;
    KOVXU::LoginPageServices loginPage;
    KOVXU::DefaultPanelWindows panelWindows;
    KOVXU::FriendListWindows friendListWindows;
    KOVXU::SendDialogServices sendDialogs;
    KOVXU::GroupUiServices groupWindows;
    KOVXU::HistoryViewServices history;
    KOVXU::VoipCallServices calls;
    std::unique_ptr<KOVXU::VideoServices> video = KOVXU::VideoServices::makeProgramServices();
    ::FeedUiServices feeds;
    KOVXU::BroadcastShareServices broadcastShare;
    KOVXU::SessionSettingsDlgServices settings;
    SessionPanelServices panel;
    ProgramRichInputServices input;
};

ProgramObjects& Program()
{
    static ProgramObjects* objects = new ProgramObjects;  // lives as long as the process
    return *objects;
}

QStringList SectionNames()
{
    QStringList names;
    const QMap<QString, FriendSectionInfo> sections = CFriendMgr::GetInstance()->GetFriendSectionList();
    for (const FriendSectionInfo& section : sections)
        names.append(section.m_strName);
    return names;
}

// The send-to-many dialog's recorder: the chat windows' video recorder, window-modal over the
// dialog; the recorded file once the user sends it, empty when he closes the recorder.
QString RecordVideoForSend(QWidget* parent)
{
    KOVXU::MakeVideo recorder(parent);
    recorder.setObjectName(QStringLiteral("sendVideoRecorder"));
    recorder.setAttribute(Qt::WA_DeleteOnClose, false);
    recorder.setWindowModality(Qt::WindowModal);
    recorder.prepareRecordMode();
    if (recorder.exec() != QDialog::Accepted)
        return QString();
    return recorder.getVideoFilePath();
}

}  // namespace

ProgramWindowServices::ProgramWindowServices()
{
    using namespace KOVXU;
    ProgramObjects& program = Program();
    FriendServices::Set(&program.friends);
    ChatWindowServices::setInstance(program.chat.get());
    GroupChatWindowServices::setInstance(program.groupChat.get());
    MainWindowServices::setInstance(&program.mainWindow);
    LoginPageServices::setInstance(&program.loginPage);
    PanelWindows::setInstance(&program.panelWindows);
    FriendListWindows::setInstance(&program.friendListWindows);
    SendDialogServices::Install(&program.sendDialogs);
    GroupUiServices::Install(&program.groupWindows);
    HistoryViewServices::Install(&program.history);
    VoipCallServices::setInstance(&program.calls);
    VideoServices::setInstance(program.video.get());
    ::FeedUiServices::setInstance(&program.feeds);
    BroadcastShareServices::setInstance(&program.broadcastShare);
    SettingsDlgServices::setInstance(&program.settings);
    PanelServices::setInstance(&program.panel);
    RichInputServices::setInstance(&program.input);

    XInPutDlg::setSectionNameSource(&SectionNames);
    SendDialogServices::SetVideoRecorder(&RecordVideoForSend);
}

ProgramWindowServices::~ProgramWindowServices()
{
    // The services stay installed (see ProgramObjects); the hooks into other windows go.
    KOVXU::SendDialogServices::SetVideoRecorder(nullptr);
    KOVXU::XInPutDlg::setSectionNameSource(nullptr);
}
