// The program's wiring (ProgramWiring) without servers: every window opens on the program's own
// services, and a window that finds none stops the program naming the interface; the windows and
// the managers it connects answer from the real managers. A new section may not take another section's name;
// leaving invisibility forgets the partners that got their read reports, so that the next invisible time
// holds them back again; the own presence waits for the group manager's group list; the
// send-to-many dialog's video button opens the chat windows' recorder; the end of the program
// trims the stored stranger conversations to the configured number.
#include "client/UI/Chat/ChatWindowServices.h"
#include "client/UI/Chat/KovChatDlg.h"
#include "client/UI/Chat/MakeVideo.h"
#include "client/UI/ContactList/FriendListWindows.h"
#include "client/UI/ContactList/FriendsListWidget.h"
#include "client/UI/Dialog/BindMobileDlg.h"
#include "client/UI/Dialog/BindServices.h"
#include "client/UI/Dialog/FSendDlg/FSendDlg.h"
#include "client/UI/Dialog/FSendDlg/SendDialogServices.h"
#include "client/UI/Dialog/XInPutDlg.h"
#include "client/UI/Feed/BroadcastShare.h"
#include "client/UI/Feed/FeedUiServices.h"
#include "client/UI/Feed/SendBrodcast.h"
#include "client/UI/Friend/FindFriendWindows.h"
#include "client/UI/Group/GroupChatWindowServices.h"
#include "client/UI/Group/GroupUiServices.h"
#include "client/UI/Group/GroupWindows.h"
#include "client/UI/Group/KovChatGroupDlg.h"
#include "client/UI/Group/SessionListWidget.h"
#include "client/UI/MainWindow/KovMainWindow.h"
#include "client/UI/MainWindow/LoginPageServices.h"
#include "client/UI/MainWindow/MainWindowServices.h"
#include "client/UI/MainWindow/PanelWindows.h"
#include "client/UI/Settings/SettingsDlgServices.h"
#include "client/UI/Settings/SettingsMicroblog.h"
#include "client/UI/Settings/SystemSettingsDlg.h"
#include "client/UI/Widget/Input/RichInputServices.h"
#include "client/UI/Widget/Input/RichInputWidget.h"
#include "client/UI/Widget/MsgHistoryListWidget/HistoryViewServices.h"
#include "client/UI/Widget/MsgHistoryListWidget/MsgHistoryListWidget.h"
#include "client/UI/Widget/Video/VideoServices.h"
#include "client/UI/Widget/Video/VideoTestDlg.h"
#include "client/UI/Widget/Voip/VoipCallDlg.h"
#include "client/UI/Widget/Voip/VoipCallServices.h"
#include "client/app/ProgramBindServices.h"
#include "client/app/ProgramRichInputServices.h"
#include "client/app/ProgramSettingsMicroblog.h"
#include "client/app/ProgramWiring.h"
#include "client/core/ClientConfig.h"
#include "client/db/DBAccount.h"
#include "client/db/DBMessage.h"
#include "client/db/DBSysConfig.h"
#include "client/logic/Friend/FriendServices.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Login/AccountManager.h"
#include "client/logic/Login/UserMessageServices.h"
#include "client/logic/Message/MessageManager.h"
#include "client/logic/Panel/SessionPanelServices.h"
#include "tests/client/app/wiring/WiringFixture.h"
#include "tests/client/logic/Friend/FriendMgrTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>

#include <functional>
#include <memory>
#include <typeinfo>

namespace {

class ProgramServices : public wiringtest::WiringFixture
{
};

// The dynamic type of the object a window would get now.
template <typename Services>
const std::type_info& InUse(Services* services)
{
    return typeid(*services);
}

TEST_F(ProgramServices, EveryWindowOpensOnTheProgramsOwnServices)
{
    using namespace KOVXU;
    struct Case
    {
        const char* interfaceName;
        std::function<const std::type_info&()> inUse;
        const std::type_info& program;
        std::function<std::unique_ptr<QWidget>()> open;  // a window that asks them, or none
    };
    const auto window = [](auto make) {
        return [make]() -> std::unique_ptr<QWidget> { return std::unique_ptr<QWidget>(make()); };
    };
    const std::unique_ptr<ChatWindowServices> chat = ChatWindowServices::makeProgramServices();
    const std::unique_ptr<GroupChatWindowServices> groupChat = GroupChatWindowServices::makeProgramServices();
    const std::unique_ptr<VideoServices> video = VideoServices::makeProgramServices();
    const Case cases[] = {
        {"ChatWindowServices", [] { return std::cref(InUse(ChatWindowServices::instance())); }, typeid(*chat),
         window([] { return new KovChatDlg(nullptr); })},
        {"GroupChatWindowServices", [] { return std::cref(InUse(GroupChatWindowServices::instance())); },
         typeid(*groupChat), window([] { return new KovChatGroupDlg(nullptr); })},
        {"MainWindowServices", [] { return std::cref(InUse(MainWindowServices::instance())); },
         typeid(DefaultMainWindowServices), window([] { return new KovMainWindow; })},
        {"LoginPageServices", [] { return std::cref(InUse(LoginPageServices::instance())); },
         typeid(LoginPageServices), nullptr},
        {"PanelWindows", [] { return std::cref(InUse(PanelWindows::instance())); },
         typeid(DefaultPanelWindows), nullptr},
        {"FriendListWindows", [] { return std::cref(InUse(FriendListWindows::instance())); },
         typeid(FriendListWindows), window([] { return new FriendsListWidget; })},
        {"SendDialogServices", [] { return std::cref(InUse(&SendDialogServices::Get())); },
         typeid(SendDialogServices), window([] { return new FSendDlg; })},
        {"GroupUiServices", [] { return std::cref(InUse(&GroupUiServices::Get())); }, typeid(GroupUiServices),
         window([] { return new SessionListWidget; })},
        {"HistoryViewServices", [] { return std::cref(InUse(&HistoryViewServices::Get())); },
         typeid(HistoryViewServices), window([] { return new MsgHistoryListWidget; })},
        {"VoipCallServices", [] { return std::cref(InUse(VoipCallServices::instance())); },
         typeid(VoipCallServices), window([] { return new VoipCallDlg; })},
        {"FeedUiServices", [] { return std::cref(InUse(::FeedUiServices::instance())); },
         typeid(::FeedUiServices), window([] { return new SendBrodcast(nullptr); })},
        {"BroadcastShareServices", [] { return std::cref(InUse(BroadcastShareServices::instance())); },
         typeid(BroadcastShareServices), nullptr},
        {"SettingsDlgServices", [] { return std::cref(InUse(SettingsDlgServices::instance())); },
         typeid(SessionSettingsDlgServices), nullptr},
        {"SettingsMicroblog", [] { return std::cref(InUse(SettingsMicroblog::instance())); },
         typeid(ProgramSettingsMicroblog), nullptr},
        {"BindServices", [] { return std::cref(InUse(BindServices::instance())); },
         typeid(ProgramBindServices), window([] { return new BindMobileDlg(nullptr); })},
        {"FindFriendWindows", [] { return std::cref(InUse(FindFriendWindows::instance())); },
         typeid(GroupFindWindows), nullptr},
        {"VideoServices", [] { return std::cref(InUse(VideoServices::instance())); }, typeid(*video),
         window([] { return new VideoTestDlg(nullptr); })},
        {"MessageManagerServices", [] { return std::cref(InUse(&MessageManagerServices::Get())); },
         typeid(UserMessageServices), nullptr},
        {"PanelServices", [] { return std::cref(InUse(PanelServices::instance())); },
         typeid(SessionPanelServices), nullptr},
        {"RichInputServices", [] { return std::cref(InUse(RichInputServices::instance())); },
         typeid(ProgramRichInputServices), window([] { return new RichInputWidget; })},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.inUse(), c.program) << c.interfaceName << " is " << c.inUse().name();
        if (c.open) {
            const std::unique_ptr<QWidget> opened = c.open();
            opened->show();
            QApplication::processEvents();
            // Opening it installed nothing else.
            EXPECT_EQ(c.inUse(), c.program) << c.interfaceName << " after its window opened";
        }
    }
    SystemSettingsDlg* settings = SystemSettingsDlg::GetInstance();
    settings->show();
    QApplication::processEvents();
    EXPECT_EQ(InUse(SettingsDlgServices::instance()), typeid(SessionSettingsDlgServices));
    delete settings;
}

// The input panel asks the signed-in user: offline, the send button leaves the text where it is.
TEST_F(ProgramServices, TheInputPanelSendsNothingWhileTheUserIsOffline)
{
    KOVXU::RichInputWidget input;
    QSignalSpy sent(&input, &KOVXU::RichInputWidget::signalToSendedContent);
    Login(8);
    input.setMsgText(QStringLiteral("kept"));
    input.sendMsgToolButton->click();
    EXPECT_EQ(sent.count(), 0);
    EXPECT_TRUE(input.getSendContent().value(0).contains(QStringLiteral("kept")));
    Login(7);
    input.sendMsgToolButton->click();
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(1).toString(), QStringLiteral("kept"));
}

using ProgramServicesDeathTest = ProgramServices;

TEST_F(ProgramServicesDeathTest, AWindowWithoutServicesStopsTheProgramNamingTheInterface)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(
        {
            KOVXU::VoipCallServices::setInstance(nullptr);
            KOVXU::VoipCallDlg dlg;
        },
        "KOVXU::VoipCallServices: no services installed");
    EXPECT_DEATH(
        {
            KOVXU::VideoServices::setInstance(nullptr);
            KOVXU::VideoTestDlg dlg;
        },
        "KOVXU::VideoServices: no services installed");
    EXPECT_DEATH(
        {
            KOVXU::RichInputServices::setInstance(nullptr);
            KOVXU::RichInputWidget panel;
        },
        "KOVXU::RichInputServices: no services installed");
    EXPECT_DEATH(
        {
            PanelServices::setInstance(nullptr);
            PanelServices::instance()->IsOffline();
        },
        "PanelServices: no services installed");
    EXPECT_DEATH(
        {
            MessageManagerServices::Set(nullptr);
            MessageManagerServices::Get().MyStatus();
        },
        "MessageManagerServices: no services installed");
}

TEST_F(ProgramServices, WithoutAStoredChoiceTheChatInputSendsOnCtrlReturn)
{
    EXPECT_EQ(KOVXU::RichInputServices::instance()->GetShortCutKeyForMsg(), 1);
}

TEST_F(ProgramServices, ANewOrRenamedSectionMayNotTakeTheNameOfAnotherOne)
{
    ContactSectionEntry climbers;
    climbers.id = QStringLiteral("5");
    climbers.name = QStringLiteral("Climbers");
    ASSERT_EQ(CContactSectionMgr::GetInstance()->AddSection(climbers), 0);
    for (const int type : {KOVXU::XInPutDlg::kNewSection, KOVXU::XInPutDlg::kRenameSection}) {
        KOVXU::XInPutDlg dlg(nullptr);
        dlg.setInputType(type == KOVXU::XInPutDlg::kRenameSection ? QStringLiteral("Hikers") : QString(),
                         type, QString());
        dlg.lineEdit->setText(QStringLiteral("Climbers"), false);
        EXPECT_TRUE(dlg.labelWarring->text().contains(QString::fromUtf8("“Climbers”分组已存在！")))
            << type << " " << dlg.labelWarring->text().toStdString();
        dlg.pushButtonOk->click();
        EXPECT_NE(dlg.result(), QDialog::Accepted) << type;
    }
}

TEST_F(ProgramServices, LeavingInvisibilityForgetsThePartnersThatGotTheirReports)
{
    CUser* user = CUser::GetInstance();
    user->Init(friendtest::kOwn, QStringLiteral("me"), QStringLiteral("tok"), 6);
    CMessageMgr* messages = CMessageMgr::GetInstance();
    messages->ReleasePeerReports(QStringLiteral("bob"));
    ASSERT_TRUE(messages->IsInPeerList(QStringLiteral("bob")));
    user->SetShowStatus(7, false);
    EXPECT_FALSE(messages->IsInPeerList(QStringLiteral("bob")));
}

TEST_F(ProgramServices, TheOwnPresenceWaitsForTheGroupList)
{
    CGroupMgr* groups = CGroupMgr::GetInstance();
    groups->Init();
    ASSERT_FALSE(groups->IsGroupListReceived());
    EXPECT_FALSE(FriendServices::Get().GroupListArrived());
    // Without the group service the request cannot go out: the list counts as in.
    groups->Request_GetGroupList(0);
    ASSERT_TRUE(groups->IsGroupListReceived());
    EXPECT_TRUE(FriendServices::Get().GroupListArrived());
}

TEST_F(ProgramServices, TheSendDialogsVideoButtonOpensTheRecorder)
{
    QWidget parent;
    parent.show();
    bool shown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* recorder = parent.findChild<KOVXU::MakeVideo*>(QStringLiteral("sendVideoRecorder"));
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (modal && modal != recorder) {
            // This machine has no camera: the recorder says so before it shows.
            modal->close();
        } else if (recorder && recorder->isVisible()) {
            shown = true;
            recorder->reject();
        }
    });
    watch.start(5);
    // Closed without a recording: nothing to send.
    EXPECT_TRUE(KOVXU::SendDialogServices::Get().RecordVideo(&parent).isEmpty());
    EXPECT_TRUE(shown) << "no recorder opened";
}

TEST_F(ProgramServices, TheEndOfTheProgramTrimsTheStrangerConversations)
{
    for (const char* stranger : {"s1", "s2"}) {
        MessageSessionRow row;
        row.msgID = QStringLiteral("m-") + stranger;
        row.sessionID = QString::fromLatin1(stranger);
        row.IDType = 9;
        row.msgTime = QStringLiteral("2026-12-01 10:00:00");
        row.msgContent = QStringLiteral("hi");
        ASSERT_EQ(DBMessage::DB_MSG_SaveMsgSessionRecord(friendtest::kOwn, row), 1);
    }
    WriteConfigString(QStringLiteral("MaxStrangerCount"), QStringLiteral("MaxStrangerCount"),
                      QStringLiteral("1"));
    KOVXU::MainWindowServices::instance()->TrimStrangerRecords();
    QList<MessageSessionRow> left;
    DBMessage::DB_MSG_GetStrangerMsgSessionRecord(friendtest::kOwn, left);
    EXPECT_EQ(left.size(), 1);
}

}  // namespace
