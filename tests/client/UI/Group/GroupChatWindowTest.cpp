// The group chat window over scripted services and a real message view page: the settings menu by
// role and group type, the message-policy marks and icons, waiting and unread messages shown in
// order without blocking, the introduction and chat-bar differences, the right-hand panel's
// widths, the refusals while offline, the recording length, and hostile view links, which open or
// play nothing of their own choosing.
#include "client/UI/Group/KovChatGroupDlg.h"
#include "client/logic/Group/CGroupMgr.h"
#include "tests/client/UI/Chat/ChatTestSupport.h"
#include "tests/client/UI/Group/FakeGroupChatServices.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>

#include <QtCore/QElapsedTimer>
#include "tests/client/UI/common/GroupWindowServicesForTests.h"

using KOVXU::KovChatGroupDlg;

namespace {

// The windows these suites open find the program's own services (fixtures install doubles over them).
const bool kWindowServices = uitest::InstallBeforeEveryTest(uitest::InstallGroupWindowServices);

// Decodes the literal explicitly as UTF-8, so the expected Chinese texts do not depend on the
// locale.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// Builds a message as the group "club" would deliver it: from the member sender to the own user
// "me", with the group id set on both partners. The time is the same for all, so order in the
// tests comes from the order of handing over, not from the time.
CMessage GroupMessage(const QString& id, const QString& sender, const QString& body, int mediaType = 0)
{
    CMessage m;
    m.m_strMsgID = id;
    m.m_strBody = body;
    m.m_strTime = QStringLiteral("2026-12-01 10:00:00:000");
    m.m_eType = MessageKind_Group;
    m.m_fromMessagePartner = CMessagePartner(sender, Partner_GroupMember, QStringLiteral("club"));
    CMessagePartner own(QStringLiteral("me"), Partner_User);
    own.SetGroupID(QStringLiteral("club"));
    m.m_toMessagePartner = own;
    m.m_multiMediaInfo.m_eType = mediaType;
    // The media file is named after the message id: "a1" with audio gives "a1.amr", "v1" with
    // video gives "v1.mp4". The link tests depend on this, because a link leads back to its
    // message through that base name.
    if (mediaType == MultiMedia_Audio || mediaType == MultiMedia_Video)
        m.m_multiMediaInfo.m_strUUID = id + (mediaType == MultiMedia_Audio ? ".amr" : ".mp4");
    m.m_bNewArrival = false;
    return m;
}

}  // namespace

// Gives each test scripted services, a private data folder and at most one tracked window. A test
// sets up group first, calls Open to bind the window, and calls Show only when it needs the loaded
// page, since many slots can be driven on a hidden window.
class GroupChatWindowTest : public ChatFixture
{
protected:
    void SetUp() override
    {
        ChatFixture::SetUp();
        CMessage::SetMyID(QStringLiteral("me"));
        // The data root is set before GetImageFolder is asked below, so the scripted folder
        // belongs to this test's temporary directory.
        CMessage::SetUserDataRoot(dir.filePath(QStringLiteral("data")));
        group.names.insert(QStringLiteral("club"), QStringLiteral("Club"));
        group.imageFolder = CMessage::GetImageFolder();
    }
    void TearDown() override
    {
        // The window goes first, while the group manager, the own id and the fake services are
        // still in place for its destructor. If a test has already deleted it, or it deleted
        // itself, the QPointer is null and the delete does nothing.
        delete window.data();
        CGroupMgr::GetInstance()->Reset();
        CMessage::SetMyID(QString());
        CMessage::SetUserDataRoot(QString());
        ChatFixture::TearDown();
    }
    // Creates a window without a parent and binds it to the group. Role, type and unread messages
    // must be scripted before this call, because binding reads them. The previous window is not
    // deleted here, only forgotten, so a test that opens several deletes each one before the next.
    KovChatGroupDlg* Open(const QString& groupId = QStringLiteral("club"))
    {
        window = new KovChatGroupDlg(nullptr);
        window->setChatIdAndType(groupId, 1);
        window->setChatID(groupId);
        window->setFGroupID(groupId);
        return window;
    }
    // Shows the window and waits for the first page load of its view.
    void Show()
    {
        // The spy is connected before show(), otherwise a load that finishes early would be missed
        // and the wait below would run into its timeout.
        QSignalSpy loaded(window->xLeftChatWidget, &KOVXU::MsgChatWidget::signalLoadFinished);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(mireltest::WaitFor([&] { return loaded.count() > 0; }));
    }
    // Waits until the window has shown every queued message.
    bool Drained()
    {
        // Waiting runs the event loop, which is what empties the queue; without it the count would
        // not fall.
        return mireltest::WaitFor([&] { return window->queuedCount() == 0; });
    }
    KOVXU::MsgListWidget* view() const { return window->xLeftChatWidget->msgListWidget; }
    QStringList MenuTexts() const
    {
        QStringList texts;
        for (QAction* action : window->settingsMenu()->actions())
            texts << action->text();
        return texts;
    }

    FakeGroupChatServices group;
    // Becomes null by itself when the window is deleted, which lets TearDown and the Escape test
    // tell that it is gone.
    QPointer<KovChatGroupDlg> window;
};

// Each case compares the complete list of entry texts, so an extra, missing or misplaced entry
// fails. The policy entry is in every case, while the others depend on affiliation and group type
// together.
TEST_F(GroupChatWindowTest, SettingsMenuOffersWhatTheRoleAndTheGroupTypeAllowInMenuOrder)
{
    struct Case
    {
        int affiliation;
        int type;
        QStringList entries;
    };
    const QString policy = U("群消息设置");
    const QList<Case> cases = {
        {3, 4, {U("设置_群公告"), U("修改我的群名片"), policy}},
        {4,
         1,
         {U("查看/修改群资料"), U("修改我的群名片"), U("更换群头像"), policy, U("成员管理"), U("解散该群")}},
        {1, 5, {U("查看/修改群资料"), policy}},
        {1, 2, {U("查看/修改群资料"), U("修改我的群名片"), policy, U("退出该群")}},
    };
    for (const Case& c : cases) {
        group.affiliation = c.affiliation;
        group.groupType = c.type;
        Open();
        // Managers start at affiliation 3: the cases with 3 and 4 expect true, the two with 1
        // expect false.
        EXPECT_EQ(window->isManager(), c.affiliation >= 3);
        // Opened twice: the one menu stays the same.
        for (int i = 0; i < 2; ++i) {
            // The second pass would show doubled entries if the menu were filled again without
            // being emptied.
            window->onClickTitleBarFunctionButton(1, QStringLiteral("club"));
            EXPECT_EQ(MenuTexts(), c.entries) << c.affiliation << " " << c.type;
        }
        EXPECT_EQ(group.menus.last(), window->settingsMenu());
        // A click that names another group does nothing.
        const int menus = group.menus.size();
        window->onClickTitleBarFunctionButton(1, QStringLiteral("other"));
        EXPECT_EQ(group.menus.size(), menus);
        delete window.data();
    }
    // The role is read when the window is bound: a member made admin later keeps the member's menu.
    group.affiliation = 1;
    group.groupType = 1;
    Open();
    group.affiliation = 3;
    window->onClickTitleBarFunctionButton(1, QStringLiteral("club"));
    EXPECT_EQ(MenuTexts().last(), U("退出该群"));
}

TEST_F(GroupChatWindowTest, SettingsEntriesAskTheOpenerOrAreRefusedWhileOffline)
{
    // Set before Open, because the role is read at binding. With 4 and the default group type 1
    // the menu has both the head-picture and the dissolve entry used below.
    group.affiliation = 4;
    Open();
    QSignalSpy details(window.data(), &KovChatGroupDlg::signalLookFGrpDetails);
    QSignalSpy dissolve(window.data(), &KovChatGroupDlg::signalAdmDeleteFGrpFromDlg);
    window->onFGrpSettingMenu(window->settingsAction("actionChangeFGrpHeadPicFromDlg"));
    ASSERT_EQ(details.count(), 1);
    // The head-picture and the details entry share this signal, and its arguments tell the
    // receiver which was chosen.
    EXPECT_EQ(details.at(0).at(1).toInt(), 2);
    EXPECT_TRUE(details.at(0).at(2).toBool());
    window->onFGrpSettingMenu(window->settingsAction("actionDeleteFGrpFromDlg"));
    EXPECT_EQ(dissolve.count(), 1);

    // The flag is set before the status change is announced, so that IsOffline already answers
    // true when the window updates its entries.
    group.offline = true;
    window->NetStatusChange(8);
    EXPECT_FALSE(window->settingsAction("actionDeleteFGrpFromDlg")->isEnabled());
    EXPECT_FALSE(window->msgPolicyMenu()->isEnabled());
    EXPECT_TRUE(window->settingsAction("actionLookFGrpDetailsFromDlg")->isEnabled());
    EXPECT_TRUE(window->settingsAction("actionSetNotice")->isEnabled());
    window->onFGrpSettingMenu(window->settingsAction("actionSetNotice"));
    window->onFGrpSettingMenu(window->settingsAction("actionDeleteFGrpFromDlg"));
    window->onFGrpSettingMenu(window->settingsAction("actionLookFGrpDetailsFromDlg"));
    // Three entries are triggered but only two boxes appear. The notice entry stays enabled and is
    // refused with the member-management text, dissolving has its own text, and looking at the
    // details is still allowed, which is why the details count rises to 2.
    EXPECT_EQ(group.boxes, (QStringList{U("您已经处于离线状态，暂时无法进行成员管理，请上线后再次尝试！"),
                                        U("您已经处于离线状态，暂时无法解散群，请上线后再次尝试！")}));
    // The slot was called directly with a disabled action and still sent no signal, so the refusal
    // does not rest on the greyed-out entry alone.
    EXPECT_EQ(dissolve.count(), 1);
    EXPECT_EQ(details.count(), 2);

    // Sending is refused too, and an empty send says so near the input.
    window->onClickSendMsgPushButton(QStringLiteral("l1"), QStringLiteral("hi"), QString());
    window->onClickSendMsgPushButton(QStringLiteral("l2"), QString(), QString());
    EXPECT_TRUE(group.sent.isEmpty());
    EXPECT_EQ(group.boxes.last(), U("您已经处于离线状态，暂时无法发送消息，请上线后再次尝试！"));
    // Only the empty send "l2" leaves a tool tip; "l1" had text and was answered with a box.
    EXPECT_EQ(group.tips, QStringList{U("发送内容不能为空，\n请重新输入！")});
}

TEST_F(GroupChatWindowTest, PolicyMarksAndIconsFollowTheStoredPolicyAndAChoiceIsSubmitted)
{
    Open();
    struct Case
    {
        int policy;
        int marked;
        const char* icon;
    };
    // The order of the cases matters. Policy 0 marks 2, policy 4 marks 4, and policy 6 has no mark
    // of its own, so it must follow 4 to show that the old mark is kept. The icon for 6 is
    // nevertheless the rejecting one.
    for (const Case& c :
         {Case{0, 2, "icon_ShieldOrReceive"}, Case{4, 4, "icon_RejectMsg"}, Case{6, 4, "icon_RejectMsg"}}) {
        group.policy = c.policy;
        // Opening the menu refreshes the mark, while the icon is refreshed by the group detail
        // passed in below, so each case drives both paths.
        window->onmsgSetButtonClicked();
        // 6 marks nothing: the mark of before stays.
        EXPECT_EQ(window->markedPolicy(), c.marked) << c.policy;
        CGroupDetail detail;
        detail.m_strGroupID = QStringLiteral("club");
        detail.m_nMsgPolicy = c.policy;
        window->slotChangeMsgIcon(detail);
        EXPECT_TRUE(window->policyIconPath().contains(QLatin1String(c.icon))) << c.policy;
    }
    EXPECT_EQ(group.menus.last(), window->msgPolicyMenu());
    // Another group's policy changes nothing.
    CGroupDetail other;
    other.m_strGroupID = QStringLiteral("other");
    other.m_nMsgPolicy = 1;
    window->slotChangeMsgIcon(other);
    EXPECT_TRUE(window->policyIconPath().contains(QLatin1String("icon_RejectMsg")));

    // The entry at index 2 submits policy 3: the value sent is not the position in the list.
    window->onFGroupMsgSettingMenu(window->policyActions().at(2));
    ASSERT_EQ(group.policyRequests.size(), 1);
    EXPECT_EQ(group.policyRequests.first(), qMakePair(QStringLiteral("club"), 3));
    group.offline = true;
    window->onFGroupMsgSettingMenu(window->policyActions().at(0));
    // Still one request: offline, the choice is stopped before it reaches the service.
    EXPECT_EQ(group.policyRequests.size(), 1);
    EXPECT_EQ(group.boxes.last(), U("您已经处于离线状态，暂时无法设置，请上线后再次尝试！"));
}

TEST_F(GroupChatWindowTest, UnreadAndWaitingMessagesShowOnceInOrderAfterTheFirstShow)
{
    group.memberNames.insert(QStringLiteral("bob"), QStringLiteral("Bob"));
    // "bob" has a scripted display name and "carol" has none, so both the name lookup and its
    // fallback to the id are used.
    group.unread = {GroupMessage(QStringLiteral("u1"), QStringLiteral("bob"), QStringLiteral("first")),
                    GroupMessage(QStringLiteral("u2"), QStringLiteral("bob"), QStringLiteral("second")),
                    GroupMessage(QStringLiteral("u3"), QStringLiteral("carol"), QStringLiteral("third"))};
    Open();
    // The group is marked read at binding, before anything is visible. The check at the end of the
    // test makes sure that showing the messages does not mark it a second time.
    EXPECT_EQ(group.markedRead, QStringList{QStringLiteral("club")});
    // Pending messages wait for the first show, queued ones for their turn in the event loop. Here
    // pending goes from 3 to 4 with the appended message and to 0 once the window has been shown
    // and drained.
    EXPECT_EQ(window->pendingCount(), 3);
    // A message for the window that was never shown waits as well.
    window->appendMessage(
        GroupMessage(QStringLiteral("u4"), QStringLiteral("bob"), QStringLiteral("fourth")));
    EXPECT_EQ(window->pendingCount(), 4);
    Show();
    ASSERT_TRUE(Drained());
    EXPECT_EQ(window->pendingCount(), 0);
    for (const char* id : {"msg_u1", "msg_u2", "msg_u3", "msg_u4"})
        EXPECT_EQ(Js(view(),
                     QStringLiteral("document.querySelectorAll('[id=\"%1\"]').length").arg(QLatin1String(id)))
                      .toInt(),
                  1)
            << id;
    // The text of the whole page is taken once, so all positions compared below refer to the same
    // state.
    const QString text = Js(view(), QStringLiteral("document.body.textContent")).toString();
    // Starting at -1 makes a missing text fail as well: indexOf would return -1, which is not
    // greater than -1. After that each text must begin later than the one before it.
    int at = -1;
    for (const char* body : {"first", "second", "third", "fourth"}) {
        const int next = text.indexOf(QLatin1String(body));
        EXPECT_GT(next, at) << body;
        at = next;
    }
    EXPECT_TRUE(TextOf(view(), QStringLiteral("msg_u1")).contains(QLatin1String("first")));
    EXPECT_TRUE(text.contains(QLatin1String("Bob")));
    EXPECT_EQ(group.markedRead.size(), 1);
}

TEST_F(GroupChatWindowTest, ManyMessagesAreQueuedWithoutBlockingAndKeepTheirOrder)
{
    Open();
    Show();
    // Started only after the page has loaded, so the limit below measures the handing over alone.
    QElapsedTimer clock;
    clock.start();
    // 100: the view keeps its newest 110 messages.
    const int before = Messages(view());
    for (int i = 0; i < 100; ++i)
        window->appendMessage(
            GroupMessage(QStringLiteral("q%1").arg(i), QStringLiteral("bob"), QStringLiteral("n%1;").arg(i)));
    // Handing over 100 messages returns at once; they show one per turn of the event loop.
    EXPECT_LT(clock.elapsed(), 1000);
    // No event loop has run since the first append, so messages must still be waiting. Zero here
    // would mean that appendMessage shows them itself and blocks its caller.
    EXPECT_GT(window->queuedCount(), 0);
    ASSERT_TRUE(Drained());
    // The exact sum holds only while nothing is trimmed: with a limit of 110, the page may hold at
    // most 10 messages before the 100 are added.
    EXPECT_EQ(Messages(view()), before + 100);
    const QString text = Js(view(), QStringLiteral("document.body.textContent")).toString();
    // The semicolon ends each number, so a search for one cannot match the beginning of a longer
    // one, as "n5" would in "n50;".
    EXPECT_LT(text.indexOf(QLatin1String("n0;")), text.indexOf(QLatin1String("n50;")));
    EXPECT_LT(text.indexOf(QLatin1String("n50;")), text.indexOf(QLatin1String("n99;")));
}

TEST_F(GroupChatWindowTest, ChatInfoIntroductionAndTheChatBarsPanel)
{
    Open();
    // The list is positional: group id, name, a third text left empty here, and the introduction.
    window->setChatInfo(
        {QStringLiteral("club"), QStringLiteral("Club"), QString(), QStringLiteral("We meet on Fridays")});
    EXPECT_TRUE(window->labelPublicNotice->text().contains(QLatin1String("Fridays")));
    // Fewer than three texts change nothing; exactly three show the placeholder.
    window->setChatInfo({QStringLiteral("x"), QStringLiteral("y")});
    // The short list named group "x", so the id is checked too: a list that is refused must not be
    // applied in part.
    EXPECT_EQ(window->groupId(), QStringLiteral("club"));
    EXPECT_TRUE(window->labelPublicNotice->text().contains(QLatin1String("Fridays")));
    window->setChatInfo({QStringLiteral("club"), QStringLiteral("Club"), QString()});
    EXPECT_TRUE(window->labelPublicNotice->text().isEmpty());
    // A QLabel holds either text or a pixmap. An empty text together with a pixmap therefore means
    // that the placeholder has replaced the introduction.
    EXPECT_FALSE(window->labelPublicNotice->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Club"));

    // A submitted or received configuration shows its introduction, not its bulletin.
    CGroupDetail detail;
    detail.m_strGroupID = QStringLiteral("club");
    detail.m_strGroupName = QStringLiteral("Club");
    detail.m_nGroupType = 1;
    detail.m_strGroupDesc = QStringLiteral("Now on Mondays");
    // The bulletin is filled with different words, so a window that took the wrong field would
    // fail the checks for the weekday.
    detail.m_strBulletin = QStringLiteral("Bring a friend");
    window->onAlterFGroupInfo(QString(), detail);
    EXPECT_TRUE(window->labelPublicNotice->text().contains(QLatin1String("Mondays")));
    detail.m_strGroupDesc = QStringLiteral("Now on Tuesdays");
    window->onRecvGroupUpdateInfomation(detail);
    EXPECT_TRUE(window->labelPublicNotice->text().contains(QLatin1String("Tuesdays")));
    // An emptied introduction must bring the placeholder back instead of leaving the Tuesday text
    // in place.
    detail.m_strGroupDesc.clear();
    window->onRecvGroupUpdateInfomation(detail);
    EXPECT_FALSE(window->labelPublicNotice->pixmap(Qt::ReturnByValue).isNull());
    delete window.data();

    // A chat bar: no introduction panel, its own member label, no group-settings button.
    CGroupSummary bar;
    bar.m_strGroupID = QStringLiteral("bar");
    bar.m_nGroupType = 3;
    // Inserted before the window is created, because the type 3 is given only here; the fake still
    // answers its default 1. The manager is a singleton, and the Reset in TearDown removes the
    // entry before the next test.
    CGroupMgr::GetInstance()->InsertGroupSummary(bar);
    group.online = 3;
    group.total = 12;
    window = new KovChatGroupDlg(nullptr);
    window->setChatIdAndType(QStringLiteral("bar"), 0);
    window->setFGroupID(QStringLiteral("bar"));
    EXPECT_TRUE(window->rightTopWidget->isHidden());
    EXPECT_EQ(window->FGroupMemberNumberLabel->text(), U("聊吧成员(3/12)"));
    EXPECT_TRUE(window->form().FGrpSetPushButton->isHidden());
    // Neither the summary nor the fake has a name for this group, so the title falls back to the
    // group id.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("bar"));
}

// The window's width follows from the left part plus the panel, with a lower bound, and is capped
// by the screen. The expected values are computed from measured widths because the left part
// depends on layout and platform.
TEST_F(GroupChatWindowTest, RightPanelWidensForHistoryAndNarrowsWhenTheLastTabCloses)
{
    Open();
    Show();
    window->resize(580, 500);
    // Gives the resize and the layout time to settle, since the width measured next is the basis
    // of the expected result.
    QTest::qWait(50);
    const int available = QGuiApplication::primaryScreen()->availableGeometry().width();
    const int left = window->widgetLLeft->width();
    window->onXLeftChatWidgetFunctionButtonClicked(8, true);
    // The 282 is the panel's 280 plus 2. A left part of 450 gives 732, one of 400 gives 682 and is
    // raised to 700, and a narrower screen lowers either to its own width.
    EXPECT_EQ(window->width(), std::min(std::max(left + 282, 700), available));
    EXPECT_EQ(window->xRightWidget->width(), 280);
    EXPECT_FALSE(window->msgHistoryPushButton->isHidden());
    EXPECT_EQ(window->stackedWidget->currentIndex(), 1);
    EXPECT_FALSE(window->elidesNoticeOnResize());

    QTest::qWait(50);
    // Measured again, because widening the window may have changed the left part and narrowing
    // starts from the current width.
    const int wideLeft = window->widgetLLeft->width();
    window->onRightButtonClickedX(false, window->msgHistoryPushButton);
    EXPECT_EQ(window->stackedWidget->currentIndex(), 0);
    // The same rule with a panel of 160 plus 2 and a lower bound of 580: 500 on the left gives
    // 662, 400 gives 562 and is raised to 580.
    EXPECT_EQ(window->width(), std::min(std::max(wideLeft + 162, 580), available));
    EXPECT_EQ(window->xRightWidget->width(), 160);
    EXPECT_EQ(window->property("RightPushButtonRightX").toInt(), 1);
}

TEST_F(GroupChatWindowTest, SendsCarryTheirMediaAndARecordingsLengthIsClamped)
{
    Open();
    // The third argument is a picture's path. It alone turns the send into an image message, even
    // though there is text as well.
    window->onClickSendMsgPushButton(QStringLiteral("l1"), QStringLiteral("hello"),
                                     QStringLiteral("/tmp/p.png"));
    window->onSendEmojiFile(QStringLiteral("l2"), QStringLiteral("[smile]"), QStringLiteral("7"));
    ASSERT_EQ(group.sent.size(), 2);
    EXPECT_EQ(group.sent.at(0).groupId, QStringLiteral("club"));
    EXPECT_EQ(group.sent.at(0).media.m_eType, MultiMedia_Image);
    EXPECT_EQ(group.sent.at(0).media.m_strSrcFile, QStringLiteral("/tmp/p.png"));
    EXPECT_EQ(group.sent.at(1).media.m_eType, MultiMedia_Emoji);
    EXPECT_EQ(group.sent.at(1).media.m_strEmojiTtid, QStringLiteral("7"));

    // Milliseconds become whole seconds between 1 and 60: 400 is raised to 1, 75000 is cut to 60,
    // and 12500 loses its fraction and gives 12. The last case also supplies the length expected
    // in the video send below.
    for (const auto& c : {qMakePair(400, 1), qMakePair(75000, 60), qMakePair(12500, 12)}) {
        window->slotMediaEvent(4, 3, QStringLiteral("/v/rec.mp4"));
        // A finish report for a different file must be ignored. If it were accepted, its 5000 ms
        // could end the recording before the report for the right file arrives.
        window->slotMediaRecordFinished(QStringLiteral("/v/other.mp4"), 3, 5000);
        window->slotMediaRecordFinished(QStringLiteral("/v/rec.mp4"), 3, c.first);
        EXPECT_EQ(window->recordSeconds(), c.second) << c.first;
    }
    window->onSendRecordVideoFile(QStringLiteral("/v/rec.jpg"), QStringLiteral("/v/rec.mp4"),
                                  QStringLiteral("l3"));
    ASSERT_EQ(group.sent.size(), 3);
    EXPECT_EQ(group.sent.last().media.m_eType, MultiMedia_Video);
    // The length is not passed to the send; it comes from the recording that finished last, 12500
    // ms in the loop above.
    EXPECT_EQ(group.sent.last().media.m_iPlayTime, 12);
    // Length and file are cleared after the send, so a later video cannot inherit them.
    EXPECT_EQ(window->recordSeconds(), 0);
    EXPECT_TRUE(window->recordingFile().isEmpty());
    EXPECT_EQ(window->videoUploadState(), 1);
}

TEST_F(GroupChatWindowTest, ARefusedSendIsToldAndWordedByMembership)
{
    Open();
    // Any value but 0 refuses. The window stays open for both cases, and only the affiliation
    // changes between them.
    group.sendResult = -1;
    const struct
    {
        int affiliation;
        const char* warning;
    } cases[] = {{1, "消息发送失败，请稍后再试。"}, {0, "您已不在该群中，消息未能发送。"}};
    for (const auto& c : cases) {
        // Changed after binding and still decisive for the wording: with 0 the user is told of no
        // longer being in the group, so membership is asked at the time of the refusal, unlike the
        // role behind the settings menu.
        group.affiliation = c.affiliation;
        window->onClickSendMsgPushButton(QStringLiteral("l1"), QStringLiteral("hello"), QString());
        EXPECT_TRUE(window->xLeftChatWidget->warningText().contains(QString::fromUtf8(c.warning)))
            << window->xLeftChatWidget->warningText().toStdString();
    }
}

// A link's text comes out of a displayed message, so its path is treated as a claim. Pictures are
// checked by where the file really lies and what it is, voice and video only by the message id,
// which is looked up in the store.
TEST_F(GroupChatWindowTest, HostileLinksOpenOrPlayNothingAndSayWhy)
{
    Open();
    const QString images = group.imageFolder;
    const QString picture = images + QStringLiteral("m1.png");
    QImage(4, 4, QImage::Format_RGB32).save(picture);
    const QString outside = dir.filePath(QStringLiteral("outside.png"));
    // A real picture, so its refusal comes from its place and not from a missing or unreadable
    // file.
    QImage(4, 4, QImage::Format_RGB32).save(outside);
    const QString program = images + QStringLiteral("run.sh");
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        // Lies in the image folder and can be executed, so the folder check alone would let it
        // through.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    const QString entry = images + QStringLiteral("start.desktop");
    {
        QFile f(entry);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nExec=sh\n");
    }
    const QString linked = images + QStringLiteral("linked.png");
    // The link's own name is inside the image folder while its target is outside. Only resolving
    // the path, not comparing its beginning, reveals that.
    ASSERT_TRUE(QFile::link(outside, linked));

    const QString gone = U("该图片已被您删除！");
    // Between them the links leave the folder by an absolute path, by "..", and through a symbolic
    // link, or stay inside it but name a program, a desktop entry or nothing at all. All get the
    // same text as a deleted picture.
    for (const QString& link : {outside, images + QStringLiteral("../outside.png"), program, entry, linked,
                                images + QStringLiteral("missing.png"), QStringLiteral("/etc/passwd")}) {
        // Cleared for each link, so that every one has to produce exactly one box of its own.
        group.boxes.clear();
        window->onClickedLinkUrl_toOpenImage(QStringLiteral("ChatImageFileUrl"), link);
        EXPECT_EQ(group.boxes, QStringList{gone}) << link.toStdString();
    }
    EXPECT_TRUE(group.opened.isEmpty());
    window->onClickedLinkUrl_toOpenImage(QStringLiteral("ChatImageFileUrl"), picture);
    // The path handed to the system is the resolved one, so the expectation is resolved in the
    // same way; the temporary directory may itself be reached through a link.
    EXPECT_EQ(group.opened, QStringList{QFileInfo(picture).canonicalFilePath()});
    // A picture the user sent from the window opens from where it was chosen.
    window->onClickSendMsgPushButton(QStringLiteral("l9"), QString(), outside);
    // The very path refused in the loop above is accepted now, because the send in between has
    // made it known to the window.
    window->onClickedLinkUrl_toOpenImage(QStringLiteral("ChatImageFileUrl"), outside);
    EXPECT_EQ(group.opened.last(), QFileInfo(outside).canonicalFilePath());

    // Voice and video: a message the store does not know plays nothing; a known one plays its own
    // stored file whatever the link's path says.
    group.stored.insert(QStringLiteral("a1"), GroupMessage(QStringLiteral("a1"), QStringLiteral("bob"),
                                                           QString(), MultiMedia_Audio));
    // The part from "____" on is not in the message id. What remains is "unknown", which is not in
    // stored, so StoredMessage answers false and a tip is all that happens.
    window->onClickedLinkUrl_toPalyAudio(QStringLiteral("ChatAudioFileUrl"),
                                         QStringLiteral("file:///tmp/unknown.amr____audio_0"));
    EXPECT_EQ(group.tips, QStringList{U("非常抱歉，将要播放的音频资源加载失败了！")});
    window->onClickedLinkUrl_toPalyAudio(
        QStringLiteral("ChatAudioFileUrl"),
        QStringLiteral("file:///home/x/Videos/Audio/../../evil/a1.amr____audio_0"));
    // Only "a1" was taken from the link. The folder comes from the data root and the file name
    // from the stored message, so the "../../evil" part has no influence.
    EXPECT_EQ(group.played, QStringList{CMessage::GetAudioFolder() + QStringLiteral("a1.amr")});
    // The clip that plays, clicked again, stops and starts nothing.
    window->onClickedLinkUrl_toPalyAudio(QStringLiteral("ChatAudioFileUrl"),
                                         QStringLiteral("file:///tmp/a1.amr____audio_0"));
    EXPECT_EQ(group.played.size(), 1);
    // PlayAudio has set playingCode to 1 and the fake names a1.amr as the playing file. The click
    // finds the same clip although the link has another folder, and so it stops.
    EXPECT_EQ(group.stops, 1);

    group.boxes.clear();
    window->onClickedLinkUrl_toPalyVideo(QStringLiteral("ChatVideoFileUrl"),
                                         QStringLiteral("file:///tmp/v9.mp4"));
    EXPECT_EQ(group.boxes, QStringList{U("此视频已被您删除，无法进行播放")});
    group.stored.insert(QStringLiteral("v1"), GroupMessage(QStringLiteral("v1"), QStringLiteral("bob"),
                                                           QString(), MultiMedia_Video));
    group.offline = true;
    window->onClickedLinkUrl_toPalyVideo(QStringLiteral("ChatVideoFileUrl"),
                                         QStringLiteral("file:///elsewhere/v1.mp4"));
    // The message is known but this test never puts its clip on disk, so it would have to be
    // downloaded first, and being offline prevents that.
    EXPECT_EQ(group.tips.last(), U("您已经处于离线状态，暂时无法进行下载"));
    // Other schemes are not this handler's.
    group.tips.clear();
    // The id "a1" is known and would be playable, so the scheme name is the only reason for
    // nothing to happen.
    window->onClickedLinkUrl_toPalyAudio(QStringLiteral("ChatVideoFileUrl"),
                                         QStringLiteral("file:///tmp/a1.amr"));
    EXPECT_TRUE(group.tips.isEmpty());
}

TEST_F(GroupChatWindowTest, GroupMessageTextsAndTheLinkMessageId)
{
    CMessage voice =
        GroupMessage(QStringLiteral("m_7"), QStringLiteral("bob"), QStringLiteral("b"), MultiMedia_Audio);
    voice.m_multiMediaInfo.m_iPlayTime = 9;
    voice.m_bNewArrival = true;
    // Turns a message into the positional list of texts for the page. It is static, so it is
    // tested without a window, and the display name is passed in by the caller.
    const QStringList fields = KovChatGroupDlg::GroupMessageFields(voice, QStringLiteral("Bob"));
    // An ASSERT, because the at() calls below need these positions to exist. Adding or moving a
    // field shifts the meaning of every later index.
    ASSERT_EQ(fields.size(), 15);
    EXPECT_EQ(fields.at(0), QStringLiteral("Bob"));
    // Empty for a voice message, although this one does have a body, "b".
    EXPECT_TRUE(fields.at(3).isEmpty());
    EXPECT_EQ(fields.at(4), CMessage::GetAudioFolder() + QStringLiteral("m_7.amr"));
    EXPECT_EQ(fields.at(6), QStringLiteral("9"));
    EXPECT_EQ(fields.at(7), QStringLiteral("m_7"));
    EXPECT_EQ(fields.at(12), QStringLiteral("true"));
    EXPECT_EQ(fields.at(13), QStringLiteral("2"));
    // The id is the media file's base name, even when a folder on the way is called "Video".
    EXPECT_EQ(KovChatGroupDlg::LinkMessageId(QStringLiteral("file:///home/u/Videos/Users/me/Video/id_1.mp4")),
              QStringLiteral("id_1"));
    // Here the marker after the extension has to go as well: "id_2.amr____audio_3" becomes "id_2".
    // The single underscore inside the id must survive, so cutting at the first underscore would
    // be wrong.
    EXPECT_EQ(KovChatGroupDlg::LinkMessageId(QStringLiteral("file:///d/Audio/id_2.amr____audio_3")),
              QStringLiteral("id_2"));
}

TEST_F(GroupChatWindowTest, EscapeAsksOnlyWhenTheInputBoxHoldsText)
{
    Open();
    Show();
    window->xLeftChatWidget->richTextWidget->textEdit->setPlainText(QStringLiteral("draft"));
    // The scripted "no" keeps the window open, so the same window can be used for the second half
    // of the test.
    group.answer = false;
    QTest::keyClick(window.data(), Qt::Key_Escape);
    EXPECT_EQ(group.boxes, QStringList{U("您按下ESC键，确认关闭聊天窗口吗？")});
    EXPECT_TRUE(window->isVisible());

    window->xLeftChatWidget->richTextWidget->textEdit->clear();
    QTest::keyClick(window.data(), Qt::Key_Escape);
    // Still one box: with the input empty, Escape closes the window without asking.
    EXPECT_EQ(group.boxes.size(), 1);
    // The window closed and deleted itself (its deletion waits for the event loop).
    EXPECT_TRUE(mireltest::WaitFor([&] {
        // Deferred deletions are not carried out by every kind of event processing, so they are
        // sent explicitly on each turn of the wait. The QPointer becomes null once the window is
        // destroyed, and TearDown then has nothing left to delete.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }));
}
