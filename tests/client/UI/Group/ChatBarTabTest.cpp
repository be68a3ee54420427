// The chat-bar list and the group tab frame over the group manager and the user's database: the
// automatic chat-bar name cut on GBK character boundaries; the chat-bar rows, their order and
// marks, the menu by role, dissolving the right-clicked row, the answers' tips (names escaped),
// renames; the chat windows, unread marks and blinking; the frame's create limits, the creation
// answer, the network status, the rejection text and the error-code table.
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Group/ChoiceGroupMembers.h"
#include "client/UI/Group/GroupSessionWidget.h"
#include "client/UI/Group/KovChatGroupDlg.h"
#include "client/UI/Group/SessionListWidget.h"
#include "client/UI/Group/SessionListWidgetForm.h"
#include "client/UI/Group/SplitTempGroupName.h"
#include "client/UI/Group/ui_GroupListWidget.h"
#include "client/core/GbkText.h"
#include "client/logic/Group/CGroup.h"
#include "tests/client/UI/Group/GroupUiFake.h"
#include "tests/client/logic/Group/GroupTestSupport.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/compframe/ScriptHost.h"

#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QMenu>
#include "tests/client/UI/common/GroupWindowServicesForTests.h"

using namespace KOVXU;

namespace {

// The windows these suites open find the program's own services (fixtures install doubles over them).
const bool kWindowServices = uitest::InstallBeforeEveryTest(uitest::InstallGroupWindowServices);

// Literals in this file are UTF-8 bytes, so they are decoded explicitly. The Chinese texts then
// compare equal to what the widgets hold, whatever the system's locale is.
QString T8(const char* text)
{
    return QString::fromUtf8(text);
}

// SplitTempGroupName cuts a GBK byte string in place. The table walks the edges around the limit.
// "聊吧:ab，张三，李四" is 4+1+2+2+4+2+4 = 19 bytes and stays, and one more ASCII letter makes exactly 20,
// which also stays. A further full-width comma on the 19-byte text makes 21, so its second byte
// lies past the limit and the whole comma goes.
TEST(SplitTempGroupNameTest, CutsOnCharacterBoundaries)
{
    struct Case
    {
        const char* name;
        const char* text;
        // The limit counts GBK bytes, not characters: a Chinese character or full-width sign takes
        // two, an ASCII letter one. The result may therefore end one byte short of it.
        std::size_t limit;
        const char* kept;
    } cases[] = {
        {"19 bytes stay", "聊吧:ab，张三，李四", 20, "聊吧:ab，张三，李四"},
        {"20 bytes stay", "聊吧:abc，张三，李四", 20, "聊吧:abc，张三，李四"},
        {"a double-byte character across the cut goes", "聊吧:ab，张三，李四，", 20, "聊吧:ab，张三，李四"},
        {"ASCII is cut at the byte", "abcdefghijklmnopqrstuvwxyz", 20, "abcdefghijklmnopqrst"},
        {"full-width spaces stay whole", "　　　　　　　　　　　", 20, "　　　　　　　　　　"},
        {"odd limit in full-width spaces", "　　　　　　　　　　　", 19, "　　　　　　　　　"},
    };
    // The full-width space is the byte A1 twice in GBK, so its lead byte and its trail byte look
    // the same. Looking at the last byte alone cannot tell whether a cut falls between two
    // characters; the position has to be counted from the start. Eleven spaces are 22 bytes: limit
    // 20 keeps ten of them, limit 19 keeps nine, or 18 bytes.
    for (const Case& c : cases) {
        std::string bytes = GbkText::ToBytes(T8(c.text));
        SplitTempGroupName(bytes, c.limit);
        EXPECT_LE(bytes.size(), c.limit) << c.name;
        // Decoding the cut bytes again shows a split character, since half of one would not turn
        // back into the expected text. The size check before it would not notice that.
        EXPECT_EQ(GbkText::FromBytes(bytes), T8(c.kept)) << c.name;
    }
}

// MakeTempGroupName builds "聊吧:" (5 bytes), the user's own name, then a full-width comma and a
// nick for each member.
TEST(SplitTempGroupNameTest, AutomaticNameTakesMembersWhileTheyFit)
{
    // Two ASCII letters and two two-character nicks make 19 bytes; a third nick would need the
    // next comma, which does not fit, so the name stays without him.
    EXPECT_EQ(MakeTempGroupName("ab", {T8("张三"), T8("李四")}), T8("聊吧:ab，张三，李四"));
    // After 李四 the name holds 19 of its 20 bytes, and the two-byte comma before 王五 would make 21.
    EXPECT_EQ(MakeTempGroupName("ab", {T8("张三"), T8("李四"), T8("王五")}), T8("聊吧:ab，张三，李四"));
    // A friend without a nick adds only the comma.
    EXPECT_EQ(MakeTempGroupName("ab", {QString(), T8("李四")}), T8("聊吧:ab，，李四"));
    // A long own name ends the name after it, cut to 20 bytes on a character boundary.
    const QString cut = MakeTempGroupName(T8("一二三四五六七八九十"), {T8("张三")});
    // The prefix takes 5 bytes and leaves 15 for the own name, which is seven two-byte characters
    // and one byte that cannot be used. The result has 19 bytes, and 张三 is not reached at all.
    EXPECT_EQ(cut, T8("聊吧:一二三四五六七"));
    EXPECT_LE(GbkText::ToBytes(cut).size(), kTempGroupNameBytes);
}

// Fixture for the chat-bar list and the tab frame. The base class supplies the group manager and
// the database, services records the message boxes and answers them, and host records the commands
// sent to the group service. A test stores its groups first and opens the widget afterwards,
// because the rows are built from what the manager has loaded.
class ChatBarTabTest : public grouptest::ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        // Install gets a pointer to a member of this fixture, so TearDown has to take it out again
        // before the fixture object is destroyed.
        GroupUiServices::Install(&services);
    }
    void TearDown() override
    {
        // Widgets are deleted while the services and the manager are still installed, because
        // their destructors may still use both. A top-level window can be owned by another one and
        // die with it. The QPointer is null by then, and deleting null does nothing. A frame that
        // a test keeps on its stack is already gone when TearDown runs.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!qobject_cast<QMenu*>(w))
                windows.append(w);
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        GroupUiServices::Install(nullptr);
        ManagerFixture::TearDown();
    }
    // Writes a group and the user's own membership to the database, then has the manager load its
    // summaries again. The role goes into both records, so the group and its member list agree on
    // it. A policy of 0 means that none is stored, which the list treats as 2. The assertions only
    // leave this helper, not the test that calls it. A list that is already open does not gain a
    // row from this call alone.
    void Store(const QString& id, const QString& name, int type, int myRole, int policy = 0)
    {
        CGroupDetail group;
        group.m_strGroupID = id;
        group.m_strGroupName = name;
        group.m_nGroupType = type;
        group.m_nAffiliation = myRole;
        ASSERT_TRUE(CGroup::Save2DB(group));
        CGroupMemberDetail self;
        self.m_strUserID = QStringLiteral("me");
        self.m_nAffiliation = myRole;
        ASSERT_TRUE(CGroup::SaveGroupMembers2DB(group.m_strGroupID, {self}));
        // The reload comes before the policy is set, so that the manager already knows the group
        // whose policy changes.
        ASSERT_TRUE(mgr->LoadGroupSummaryMapFromDB());
        if (policy)
            mgr->SetGroupMsgPolicy(group.m_strGroupID, policy);
    }
    // Opens a list in its normal working state: shown, filled and connected. An empty result
    // string means that the list request succeeded, and that makes the list build its rows. The
    // list has no parent; TearDown finds it among the top-level widgets and deletes it.
    SessionListWidget* List()
    {
        auto* list = new SessionListWidget;
        // The list needs a real size and must be shown, since MenuFor asks the view for the
        // rectangle of a row and clicks in its centre.
        list->resize(300, 500);
        list->show();
        list->onGetTmpGroupListResult(QString());
        list->slot_NetworkStatus(1);
        return list;
    }
    // Opens the context menu as a right click on the row would, and returns the texts of its
    // actions. The call also has a lasting effect: the row becomes the one that later menu actions
    // work on, so some tests call it and ignore the result.
    QStringList MenuFor(SessionListWidget& list, const QString& id)
    {
        QStandardItem* item = list.onFindItem(id);
        // ASSERT cannot be used in a function that returns a value, so a missing row is reported
        // here and the function then returns early, before the item is dereferenced.
        EXPECT_TRUE(item) << id.toStdString();
        if (!item)
            return {};
        list.onSessionTreeViewCustomContextMenuRequested(list.treeView()->visualRect(item->index()).center());
        // The popup is closed at once so that it does not stay open over the next steps. Its
        // actions remain in the menu and can still be read or triggered.
        list.contextMenu()->hide();
        QStringList texts;
        // An entry that opens a submenu is read by the title of that submenu, as with "聊吧消息设置".
        for (QAction* a : list.contextMenu()->actions())
            texts << (a->menu() ? a->menu()->title() : a->text());
        return texts;
    }
    // Returns the inputs of the recorded group service calls with this command number, oldest
    // first. In these tests 402 is sent when a group or chat bar is created, 405 when members are
    // added and 420 when a chat bar is dissolved.
    std::vector<std::string> Sent(int command) const
    {
        std::vector<std::string> out;
        for (const auto& call : host.CallsOf("ExecuteCommand"))
            if (call.name == kGroupServiceId && call.id == command)
                out.push_back(call.input);
        return out;
    }
    // Finds the chat windows of one group, hidden ones included, since Qt lists top-level widgets
    // whether they are visible or not. The tests use the count to show that no second window was
    // made.
    static QList<KovChatGroupDlg*> Windows(const QString& groupId)
    {
        QList<KovChatGroupDlg*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* chat = qobject_cast<KovChatGroupDlg*>(w))
                if (chat->groupId() == groupId)
                    found << chat;
        return found;
    }

    compframe::ScriptHost host;
    groupui::FakeGroupServices services;
};

// The names are chosen so that sorting by name alone would give another order: 阿 (a) comes before
// 波 (bo), yet the owned 波 has to stand first.
TEST_F(ChatBarTabTest, RowsAreChatBarsOwnedFirstWithMarksAndPolicies)
{
    Store("fixed", T8("群"), GroupType_Open, Affiliation_Owner);
    Store("bar-b", T8("波"), GroupType_ChatBar, Affiliation_Owner);
    Store("bar-a", T8("阿"), GroupType_ChatBar, Affiliation_Member, 4);
    Store("bar-c", QStringLiteral("c"), GroupType_ChatBar, Affiliation_Member, 6);
    SessionListWidget* list = List();
    // Only chat bars; the owned one before the others, which follow in pinyin order.
    EXPECT_EQ(list->rowIds(), (QStringList{"bar-b", "bar-a", "bar-c"}));
    // The list keeps its row state in numbered item roles. As checked in this file, 33 is the
    // name, 35 the unread mark, 36 whether the user owns the bar, 37 the message policy, 39 the
    // policy's mark, 49 the owner icon and 50 the blinking phase. A changed role number has to be
    // changed here too.
    QStandardItem* owned = list->onFindItem("bar-b");
    EXPECT_TRUE(owned->data(36).toBool());
    EXPECT_TRUE(owned->data(49).toString().endsWith("FGroup_Owner.png"));
    EXPECT_EQ(owned->data(37).toInt(), 2);  // none stored counts as "receive and notify"
    EXPECT_TRUE(owned->data(39).toString().isEmpty());
    QStandardItem* member = list->onFindItem("bar-a");
    EXPECT_FALSE(member->data(36).toBool());
    EXPECT_TRUE(member->data(49).toString().isEmpty());
    EXPECT_TRUE(member->data(38).toString().startsWith("1"));
    EXPECT_EQ(member->data(37).toInt(), 4);
    // Policies 4 and 6 both put a mark on the row, while the default 2 leaves it empty.
    EXPECT_FALSE(member->data(39).toString().isEmpty());
    EXPECT_FALSE(list->onFindItem("bar-c")->data(39).toString().isEmpty());
    EXPECT_EQ(list->onFindItem("fixed"), nullptr);

    // A failed list answer keeps the rows.
    list->onGetTmpGroupListResult(QStringLiteral("500"));
    EXPECT_EQ(list->rowIds().size(), 3);
}

// An owner can rename, add members and dissolve; a plain member can only quit.
TEST_F(ChatBarTabTest, MenuByRoleAndNetworkStatus)
{
    Store("mine", T8("我的"), GroupType_ChatBar, Affiliation_Owner);
    Store("theirs", T8("他的"), GroupType_ChatBar, Affiliation_Member, 3);
    SessionListWidget* list = List();
    EXPECT_EQ(MenuFor(*list, "mine"), (QStringList{T8("发送聊吧消息"), T8("聊吧消息设置"), T8("修改聊吧名称"),
                                                   T8("添加成员"), T8("解散聊吧")}));
    // No policy was stored for "mine", so the default's entry is ticked. "theirs" has policy 3.
    // The actions belong to the form and are reused for every row, so opening the second menu must
    // also clear the tick of the first.
    EXPECT_TRUE(list->form()->action_recvAndTiTmp->isChecked());
    EXPECT_EQ(MenuFor(*list, "theirs"),
              (QStringList{T8("发送聊吧消息"), T8("聊吧消息设置"), T8("退出聊吧")}));
    EXPECT_TRUE(list->form()->action_recvNoTiTmp->isChecked());
    EXPECT_FALSE(list->form()->action_recvAndTiTmp->isChecked());

    // Statuses 3 and -1 both disable the whole menu. The actions looked at are those that the last
    // MenuFor call left in it.
    for (int status : {3, -1}) {
        list->slot_NetworkStatus(status);
        for (QAction* a : list->contextMenu()->actions())
            EXPECT_FALSE(a->isEnabled()) << status << a->text().toStdString();
    }
    list->slot_NetworkStatus(1);
    for (QAction* a : list->contextMenu()->actions())
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
}

// Dissolving passes three gates in turn: the connection, the confirmation, then the command. The
// row itself stays until the server's answer arrives.
TEST_F(ChatBarTabTest, DissolveAndQuitActOnTheRightClickedRowAndAnswersTellEscapedNames)
{
    Store("bar-1", T8("阿"), GroupType_ChatBar, Affiliation_Owner);
    Store("bar-2", QStringLiteral("<b>B</b>"), GroupType_ChatBar, Affiliation_Owner);
    SessionListWidget* list = List();
    // The view's current row is another one: the right-clicked row is dissolved.
    list->treeView()->setCurrentIndex(list->onFindItem("bar-1")->index());
    // Called for its effect only: it makes bar-2 the right-clicked row while bar-1 stays the
    // view's current row.
    MenuFor(*list, "bar-2");
    services.offline = true;
    list->onRightKeyMenuTriggered(list->form()->actionDeleteTmpSession);
    EXPECT_TRUE(services.boxes.last().startsWith("tip2 " + T8("您已经处于离线状态，暂时无法解散聊吧")));
    services.offline = false;
    // The answer is what the fake returns for the confirmation box: 0 declines and 1 agrees. The
    // empty command list that follows covers both the offline attempt and the declined one.
    services.answer = 0;
    list->onRightKeyMenuTriggered(list->form()->actionDeleteTmpSession);
    EXPECT_TRUE(Sent(420).empty());
    services.answer = 1;
    list->onRightKeyMenuTriggered(list->form()->actionDeleteTmpSession);
    ASSERT_EQ(Sent(420).size(), 1u);
    EXPECT_NE(Sent(420)[0].find("bar-2"), std::string::npos) << Sent(420)[0];

    // The dissolve answer: the row goes and the tip sets the name escaped.
    list->onDeleteATmpFGroupResult(QString(), mgr->GetGroupSummary("bar-2"));
    EXPECT_EQ(list->onFindItem("bar-2"), nullptr);
    EXPECT_EQ(services.boxes.last(), "message0 " + T8("您已成功解散聊吧:") +
                                         "<span style=\" font-weight:600;\">&lt;b&gt;B&lt;/b&gt;</span>");
    // A result string that is not empty is an error: the user sees the failure and the row stays.
    list->onDeleteATmpFGroupResult(QStringLiteral("1"), mgr->GetGroupSummary("bar-1"));
    EXPECT_TRUE(services.boxes.last().startsWith("message2 " + T8("解散聊吧")));
    EXPECT_NE(list->onFindItem("bar-1"), nullptr);

    // Another member left: the owner is told, with the nick escaped.
    CGroupDetail detail = CGroup("bar-1").GetDetail();
    CGroupMemberDetail who;
    who.m_strUserID = QStringLiteral("bob");
    who.m_strNick = QStringLiteral("<img src=x>");
    list->onOtherFGrpMemberReceiveXXXExitTmpFGroup(detail, who);
    // The nick is escaped first and then passed through IsolatePeerText, with the user id in
    // brackets after it. The next check makes sure that the raw tag appears nowhere else in the
    // box.
    EXPECT_TRUE(
        services.boxes.last().contains(IsolatePeerText(QStringLiteral("&lt;img src=x&gt;")) + "(bob)"))
        << services.boxes.last().toStdString();
    EXPECT_FALSE(services.boxes.last().contains("<img"));
}

// A rename answer with an error leaves the old text. A successful one changes the text and sorts
// again, so "z" moves behind "b".
TEST_F(ChatBarTabTest, RenameAnswersChangeTheRowAndPushedRenamesKeepItsPlace)
{
    Store("bar-1", QStringLiteral("a"), GroupType_ChatBar, Affiliation_Owner);
    Store("bar-2", QStringLiteral("b"), GroupType_ChatBar, Affiliation_Owner);
    SessionListWidget* list = List();
    CGroupDetail renamed = CGroup("bar-1").GetDetail();
    renamed.m_strGroupName = QStringLiteral("z");
    list->onSetTmpFGroupName(QStringLiteral("7"), renamed);
    EXPECT_EQ(list->onFindItem("bar-1")->text(), QStringLiteral("a"));
    list->onSetTmpFGroupName(QString(), renamed);
    EXPECT_EQ(list->onFindItem("bar-1")->text(), QStringLiteral("z"));
    EXPECT_EQ(list->rowIds(), (QStringList{"bar-2", "bar-1"}));
    // Pushed by the server: the text changes, the place waits for the next sort.
    CGroupDetail pushed = CGroup("bar-2").GetDetail();
    pushed.m_strGroupName = QStringLiteral("zz");
    list->onRcvTmpFGroupName(pushed);
    // By name "zz" belongs after "z", so a sort at this point would give bar-1, bar-2. The
    // unchanged order shows that a pushed rename does not move rows.
    EXPECT_EQ(list->onFindItem("bar-2")->data(33).toString(), QStringLiteral("zz"));
    EXPECT_EQ(list->rowIds(), (QStringList{"bar-2", "bar-1"}));
}

TEST_F(ChatBarTabTest, WindowsUnreadMarksAndBlinking)
{
    Store("bar", T8("吧"), GroupType_ChatBar, Affiliation_Owner);
    Store("bar-2", T8("二"), GroupType_ChatBar, Affiliation_Member);
    SessionListWidget* list = List();
    // The signal carries a pointer to a window, and QSignalSpy looks up its argument types when it
    // is constructed. The type must therefore be registered before the spies are made, under the
    // name the signal uses.
    qRegisterMetaType<KovChatGroupDlg*>("KOVXU::KovChatGroupDlg*");
    QSignalSpy shown(list, &SessionListWidget::onDoubleClickedSessionViewItem);
    QSignalSpy read(list, &SessionListWidget::signalSessionMsgReaded2RecentSession);

    list->setTmpGroupUnreadCount("bar");
    // The mark is set even though no unread message is stored, hence the count of 0.
    EXPECT_EQ(list->onFindItem("bar")->data(35).toString(), T8("未读消息(0)"));
    // An id without a row is ignored, and the read notice with true as its second argument leaves
    // the mark in place.
    list->setTmpGroupUnreadCount("none");
    list->onRecentTmpGrpMsgAlreadyReaded("bar", true);
    EXPECT_FALSE(list->onFindItem("bar")->data(35).toString().isEmpty());

    // The first double click makes the window and clears the mark; a second one names the same window.
    list->onDoubleClickedViewItem(list->onFindItem("bar")->index());
    ASSERT_EQ(shown.size(), 1);
    KovChatGroupDlg* window = list->isCatDlgContains("bar");
    ASSERT_NE(window, nullptr);
    // The second argument of the signal is the chat window, which is how the receiver learns what
    // to show.
    EXPECT_EQ(shown[0][1].value<KovChatGroupDlg*>(), window);
    EXPECT_TRUE(list->onFindItem("bar")->data(35).toString().isEmpty());
    EXPECT_EQ(read.size(), 1);
    // The window asks for what was held for its chat bar: the list passes the request on.
    int asked = 0;
    QObject::connect(list, &SessionListWidget::signalGroupGetBlockedMsg, list,
                     [&asked](const QString& id, QList<CMessage>&) { asked += id == QLatin1String("bar"); });
    QList<CMessage> held;
    // The signal is emitted in the window's name. The list of messages goes by reference, so the
    // receiver at the end of the chain can fill it for the window.
    emit window->signalGroupGetBlockedMsg(QStringLiteral("bar"), held);
    EXPECT_EQ(asked, 1);
    list->setTmpGroupUnreadCount("bar");
    list->onDoubleClickedViewItem(list->onFindItem("bar")->index());
    // When the window already exists, the double click only names it again: the mark set just
    // before stays. Opening from a notice, tested next, does clear it.
    EXPECT_EQ(shown[1][1].value<KovChatGroupDlg*>(), window);
    EXPECT_EQ(Windows("bar").size(), 1);
    EXPECT_FALSE(list->onFindItem("bar")->data(35).toString().isEmpty());
    // Opening from a notice raises the open window and makes none.
    list->onShowReceivedSessionMsg("bar");
    EXPECT_EQ(Windows("bar").size(), 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(list->onFindItem("bar")->data(35).toString().isEmpty());
    delete window;
    // The list must forget a window that is destroyed elsewhere; otherwise the next message for
    // this chat bar would use a dangling pointer.
    EXPECT_EQ(list->isCatDlgContains("bar"), nullptr);

    // A held message makes a hidden window holding it; showing it is up to currentCatDlgShow.
    CMessage message;
    message.m_strMsgID = QStringLiteral("m1");
    message.m_strBody = QStringLiteral("hello");
    message.m_strTime = QStringLiteral("2026-12-01 10:00:00:000");
    message.m_eType = MessageKind_Group;
    // Both partners carry the group id: the sender as a member of bar-2, the user through
    // SetGroupID.
    message.m_fromMessagePartner =
        CMessagePartner(QStringLiteral("bob"), Partner_GroupMember, QStringLiteral("bar-2"));
    CMessagePartner own(QStringLiteral("me"), Partner_User);
    own.SetGroupID(QStringLiteral("bar-2"));
    message.m_toMessagePartner = own;
    list->onReceiveFGroupMsg(message);
    ASSERT_NE(list->isCatDlgContains("bar-2"), nullptr);
    EXPECT_FALSE(list->isCatDlgContains("bar-2")->isVisible());
    list->currentCatDlgShow("bar-2");
    EXPECT_TRUE(list->isCatDlgContains("bar-2")->isVisible());

    // Blinking: -1, 0, 1, 0 for every blinking row; removing an id puts its row back to 0; the
    // cycle stops while the list is hidden and starts again when it shows.
    list->appendOneFlicker("bar");
    list->appendOneFlicker("bar-2");
    QList<int> phases{list->onFindItem("bar")->data(50).toInt()};
    for (int i = 0; i < 3; ++i) {
        // The slot is called directly. No event loop runs between the calls, so the list's own
        // timer cannot add a step of its own.
        list->slotFlicker();
        phases << list->onFindItem("bar")->data(50).toInt();
    }
    EXPECT_EQ(phases, (QList<int>{-1, 0, 1, 0}));
    list->slotFlicker();
    // The fourth step wraps back to -1, and bar-2 follows the same phase as bar. The phase is
    // static and thus common to all blinking rows.
    EXPECT_EQ(list->onFindItem("bar-2")->data(50).toInt(), -1);
    list->removeOneFlicker("bar-2");
    EXPECT_EQ(list->onFindItem("bar-2")->data(50).toInt(), 0);
    list->hide();
    const int before = SessionListWidget::flickerPhase();
    list->slotFlicker();
    EXPECT_EQ(SessionListWidget::flickerPhase(), before);
    list->show();
    // "bar" is still blinking, so the timer has something to do once the list shows again. The
    // wait ends as soon as the phase moves.
    EXPECT_TRUE(mireltest::WaitFor([&] { return SessionListWidget::flickerPhase() != before; }, 5000));
}

// Asking twice for one chat bar gives the same picker; another chat bar gets its own.
TEST_F(ChatBarTabTest, AddingMembersRaisesOnePickerPerChatBarAndRefusesTooMany)
{
    Store("bar", T8("吧"), GroupType_ChatBar, Affiliation_Owner);
    Store("bar-2", T8("二"), GroupType_ChatBar, Affiliation_Owner);
    SessionListWidget* list = List();
    list->selectFriendAsTmpGroupMember("bar");
    ChoiceGroupMembers* first = list->memberPicker("bar");
    ASSERT_NE(first, nullptr);
    list->selectFriendAsTmpGroupMember("bar");
    EXPECT_EQ(list->memberPicker("bar"), first);
    list->selectFriendAsTmpGroupMember("bar-2");
    EXPECT_NE(list->memberPicker("bar-2"), first);

    // The chat bar already holds the user, so twenty more would make 21 members. The whole choice
    // is refused and nothing is sent, instead of inviting only as many as fit.
    QMap<QString, QStringList> many;
    for (int i = 0; i < 20; ++i)
        many.insert(QStringLiteral("u%1").arg(i), {});
    list->onSelectFriensAsTmpFGroupMember(many, "bar");
    EXPECT_EQ(services.boxes.last(), "message1 " + T8("聊吧成员已超过20个，请重新选择。"));
    EXPECT_TRUE(Sent(405).empty());
    list->onSelectFriensAsTmpFGroupMember({{"u1", {}}}, "bar");
    EXPECT_EQ(Sent(405).size(), 1u);
}

// Walks the frame through a refused creation, a creation with its answer, a loss of connection and
// the page switch.
TEST_F(ChatBarTabTest, FrameLimitsCreationAnswerAndNetworkStatus)
{
    // Five open and five closed groups, all owned, reach the limit of ten together, so both kinds
    // count.
    for (int i = 0; i < 10; ++i)
        Store(QStringLiteral("g%1").arg(i), QStringLiteral("g%1").arg(i),
              i % 2 ? GroupType_Open : GroupType_Closed, Affiliation_Owner);
    Store("joined", QStringLiteral("j"), GroupType_Closed, Affiliation_Admin);
    GroupSessionWidget frame;
    frame.show();
    frame.onButtonMenuTriggered(frame.groupListWidget()->form()->actionCreateGroupGroup);
    EXPECT_EQ(services.boxes.last(), "message1 " + T8("您最多可以创建10个群组"));
    // Chat bars have a limit of their own.
    frame.onButtonMenuTriggered(frame.sessionListWidget()->createAction());
    // Still one box: the ten groups did not make the chat-bar action refuse.
    EXPECT_EQ(services.boxes.size(), 1);
    EXPECT_EQ(frame.createMenu()->actions(),
              (QList<QAction*>{frame.groupListWidget()->form()->actionCreateGroupGroup,
                               frame.sessionListWidget()->createAction()}));

    // A chat bar picked with members: created with the automatic name; the answer adds its row,
    // opens its window and invites the members.
    frame.onCreateTmpGroup({{"alice", {}}, {"bob", {}}}, QString(), QString());
    // The members come without nicks, so each adds only a comma to the name: "聊吧:Me，，".
    ASSERT_EQ(Sent(402).size(), 1u);
    EXPECT_NE(Sent(402)[0].find(T8("聊吧:Me").toStdString()), std::string::npos) << Sent(402)[0];
    // The creation answer carries only an id. The new chat bar must be in the database and loaded
    // before the answer is handled, or there would be nothing to build its row from.
    Store("bar-new", T8("聊吧:Me，，"), GroupType_ChatBar, Affiliation_Owner);
    frame.onSucceedCreateFGroupReturn(QString(), "bar-new");
    EXPECT_NE(frame.sessionListWidget()->onFindItem("bar-new"), nullptr);
    EXPECT_NE(frame.sessionListWidget()->isCatDlgContains("bar-new"), nullptr);
    ASSERT_EQ(Sent(405).size(), 1u);
    EXPECT_NE(Sent(405)[0].find("alice"), std::string::npos);
    EXPECT_NE(Sent(405)[0].find("bob"), std::string::npos);
    // The members wait in the frame between the request and the answer. They are cleared once
    // invited, so that a later creation does not invite them again. Both went out in a single
    // command.
    EXPECT_TRUE(frame.pendingMembers().isEmpty());
    frame.onSucceedCreateFGroupReturn(QStringLiteral("500"), QString());
    EXPECT_EQ(services.boxes.last(), "message2 " + T8("创建失败！"));

    // A group name of blanks only is not sent.
    frame.onGetUiDataToCreateFGroup({T8("　　"), QString(), QString(), "1"});
    // The count is still the one from the chat bar created above.
    EXPECT_EQ(Sent(402).size(), 1u);

    // The status reaches both the buttons and the actions of the create menu, so no way to create
    // is left while offline.
    frame.slot_NetworkStatus(3);
    EXPECT_FALSE(frame.pButtonCreate->isEnabled());
    EXPECT_FALSE(frame.pushButtonSearch->isEnabled());
    EXPECT_TRUE(frame.pButtonCreate->styleSheet().contains("gray"));
    for (QAction* a : frame.createMenu()->actions())
        EXPECT_FALSE(a->isEnabled());
    frame.slot_NetworkStatus(1);
    EXPECT_TRUE(frame.pButtonCreate->isEnabled());
    EXPECT_TRUE(frame.pButtonCreate->styleSheet().contains("#F46F2C"));

    // The page buttons: the current page's button does nothing; a switch slides once.
    frame.on_gsTopButtonGroup_clicked(0);
    EXPECT_TRUE(frame.slideIdle());
    frame.on_gsTopButtonGroup_clicked(1);
    // The index changes at once while the slide is still running. Going back in the middle of a
    // slide must also set the index at once and let the animation come to rest.
    EXPECT_EQ(frame.stackedWidget->currentIndex(), 1);
    EXPECT_FALSE(frame.slideIdle());
    frame.on_gsTopButtonGroup_clicked(0);
    EXPECT_EQ(frame.stackedWidget->currentIndex(), 0);
    EXPECT_TRUE(mireltest::WaitFor([&] { return frame.slideIdle(); }, 5000));
}

TEST_F(ChatBarTabTest, TheChatBarLimitRefusesTheMenuAndTheFriendPath)
{
    // Nine owned and one joined make ten chat bars in all, yet the picker still opens, because
    // only owned ones count.
    for (int i = 0; i < 9; ++i)
        Store(QStringLiteral("b%1").arg(i), QStringLiteral("b%1").arg(i), GroupType_ChatBar,
              Affiliation_Owner);
    Store("joined", QStringLiteral("j"), GroupType_ChatBar, Affiliation_Member);
    GroupSessionWidget frame;
    // Nine owned chat bars: the picker opens.
    frame.onButtonMenuTriggered(frame.sessionListWidget()->createAction());
    QList<ChoiceGroupMembers*> pickers;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* picker = qobject_cast<ChoiceGroupMembers*>(w))
            pickers << picker;
    ASSERT_EQ(pickers.size(), 1);
    EXPECT_EQ(pickers[0]->usedType(), 3);
    EXPECT_TRUE(services.boxes.isEmpty());
    // Ten: both ways are refused with the limit named; the chat bar the user only joined does not count.
    Store("b9", QStringLiteral("b9"), GroupType_ChatBar, Affiliation_Owner);
    frame.onButtonMenuTriggered(frame.sessionListWidget()->createAction());
    EXPECT_EQ(services.boxes.last(), "message1 " + T8("您最多可以创建10个聊吧"));
    // Counts the dialogs that are run modally. It staying 0 shows that the friend path checks the
    // limit before it opens anything.
    int runs = 0;
    services.onExec = [&runs](QDialog*) { return ++runs, QDialog::Rejected; };
    frame.onCreateTmpFGroupRequest("bob");
    EXPECT_EQ(services.boxes.size(), 2);
    EXPECT_EQ(runs, 0);
}

// Both functions are static and depend only on their arguments, so no fixture is needed. An empty
// reason leaves out the whole line for it.
TEST(GroupSessionWidgetTextTest, RejectionAndErrorTexts)
{
    EXPECT_EQ(GroupSessionWidget::RejectionText("g1", QString()), T8("群g1群主已拒绝了您的加群请求。"));
    EXPECT_EQ(GroupSessionWidget::RejectionText("g1", "full"),
              T8("群g1群主已拒绝了您的加群请求。\n拒绝理由: full"));
    using Kind = GroupSessionWidget::ErrorKind;
    struct Case
    {
        // The text depends on the action as well as on the code: 206100110 means a dissolved group
        // for an application but gets the general text for an invitation. The chatBar flag swaps
        // the word 群组 for 聊吧.
        Kind kind;
        uint code;
        bool chatBar;
        const char* text;
    } cases[] = {
        {Kind::Apply, 206100101, false, "群组已被解散，请重新搜索！"},
        {Kind::Apply, 206100110, false, "群组已被解散，请重新搜索！"},
        {Kind::Apply, 206100108, false, "群组成员已达到最大值，不能再申请！"},
        {Kind::Invite, 206100107, false, "服务器内部错误，请稍后重试！"},
        {Kind::Invite, 206100108, false, "群组成员已达到最大值，不能再邀请！"},
        {Kind::Invite, 206100108, true, "聊吧成员已达到最大值，不能再邀请！"},
        {Kind::Invite, 206100127, false, "用户加入的群组总个数超过上限！"},
        {Kind::Invite, 206100127, true, "用户加入的聊吧总个数超过上限！"},
        {Kind::AcceptInvite, 206100101, false, "您同意加入的群已不存在!"},
        {Kind::Quit, 206100111, false, "群组类型不支持退出！"},
        {Kind::ChangeNick, 206100120, false, "您没有权限进行该操作！"},
        // Codes the table does not name for the answer get the general text.
        {Kind::Invite, 206100110, false, "服务器内部错误，请稍后重试！"},
        {Kind::Quit, 42, false, "服务器内部错误，请稍后重试！"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GroupSessionWidget::ErrorText(c.kind, c.code, c.chatBar), T8(c.text)) << c.code;
}

}  // namespace
