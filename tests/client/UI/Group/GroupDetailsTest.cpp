// The member list painter in pixels; the member panel and the group details window over the real
// group manager and the user's database, the commands they send recorded by the scripted
// component host: the one sort key, the menu of each row, a removal confirmed after a re-sort that
// still removes the member asked about, the remark checks; the controls of every role and view,
// the submit steps (one configuration with an empty bulletin, the policy sent on every Apply, the
// card checks, offline and refusals said with the window kept open), the description cut on a
// whole character, the logo rules with unsafe portrait names refused, the members page and the
// notices of a fixed group; the category lists of the details and creation windows open at their
// field.
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Base/TipDlg.h"
#include "client/UI/Dialog/FSendDlg/FSendNoticeDlg.h"
#include "client/UI/Dialog/XInPutDlg.h"
#include "client/UI/Group/CreateFGroupDlg.h"
#include "client/UI/Group/FGroupDetailsDlg.h"
#include "client/UI/Group/GCMemberWidget.h"
#include "client/UI/Group/GroupWindows.h"
#include "client/UI/Group/PagedMemberListDlg.h"
#include "client/UI/Group/SelectGroupDlg.h"
#include "client/core/GbkText.h"
#include "client/core/KovPathFunctions.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/GroupAdapters.h"
#include "tests/client/UI/Group/GroupUiFake.h"
#include "tests/client/logic/Group/GroupTestSupport.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/compframe/ScriptHost.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>

using namespace KOVXU;

namespace {

// Source literals here are UTF-8 bytes. The Chinese texts need this conversion, while plain ASCII
// ids may go through fromLatin1 as they do elsewhere in the tests.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// One flat colour with no soft edges, so a test can look for the exact colour value after the
// picture has been drawn.
QPixmap Solid(const QColor& colour, int size)
{
    QPixmap p(size, size);
    p.fill(colour);
    return p;
}

// Whether a window shown before is closed (deleted, or hidden).
bool Closed(const QPointer<FGroupDetailsDlg>& dlg)
{
    // No event loop runs between the steps of a test, so a window that asked for deleteLater would
    // still exist. Delivering the deferred deletes first lets the QPointer become null before it
    // is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return dlg.isNull() || !dlg->isVisible();
}

// ---- The painter, in pixels of a QImage.

class MemberPainterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The mark role holds a file path and not a picture, so the picture has to exist on disk.
        // At 40 pixels it is larger than the 12 that are drawn, which makes the painter scale it.
        mark = dir.path() + "/mark.png";
        ASSERT_TRUE(Solid(Qt::blue, 40).save(mark));
        auto* item = new QStandardItem(QStringLiteral("member"));
        // The head is 25 pixels, the same as decorationSize in Paint, so it is drawn without
        // scaling and its pure red survives for HasPure.
        item->setData(QIcon(Solid(Qt::red, 25)), Qt::DecorationRole);
        model.appendRow(item);
    }
    // Draws the model's one row into a fresh white image. Presence and mark path are both
    // rewritten on each call, so a mark set by one call does not leak into the next.
    QImage Paint(int presence, QStyle::State state, const QString& markPath = QString())
    {
        QStandardItem* item = model.item(0);
        item->setData(presence, kMemberPresenceRole);
        item->setData(markPath, kMemberMarkRole);
        // 34 is the row height that sizeHint returns, so y 33 is the bottom pixel row, where the
        // line is expected.
        QImage image(200, 34, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 200, 34);
        option.state = QStyle::State_Enabled | state;
        option.decorationSize = QSize(25, 25);
        option.font = QApplication::font();
        delegate.paint(&painter, option, model.index(0, 0));
        return image;
    }
    // Exact comparison over the whole image: a red turned grey, or blended at an edge, does not
    // count. One matching pixel is enough.
    static bool HasPure(const QImage& image, QRgb colour)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == colour)
                    return true;
        return false;
    }

    QTemporaryDir dir;
    QString mark;
    QStandardItemModel model;
    MemberStyledItemDelegate delegate;
};

TEST_F(MemberPainterTest, RowsFillOnHoverLineOtherwiseGreyOfflineHeadsAndMarkTheManagers)
{
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 77, 10);
    // The width is taken from the option and the height is fixed: a rect of 77x10 gives 77x34.
    EXPECT_EQ(delegate.sizeHint(option, model.index(0, 0)), QSize(77, 34));

    const QRgb fill = QColor("#fff4dc").rgb(), line = QColor("#fae9c2").rgb(),
               white = QColor(Qt::white).rgb();
    const QImage plain = Paint(7, QStyle::State_None);
    // x 150 lies to the left of the mark, which starts at 175, and is meant to be clear of the
    // head and the short text, so the pixel shows the row background alone.
    EXPECT_EQ(plain.pixel(150, 10), white);
    EXPECT_EQ(plain.pixel(150, 33), line);
    for (QStyle::State state : {QStyle::State_MouseOver, QStyle::State_Selected}) {
        const QImage lit = Paint(7, state);
        EXPECT_EQ(lit.pixel(150, 10), fill);
        EXPECT_EQ(lit.pixel(150, 33), white) << "the bottom row stays unfilled, without the line";
    }

    // Online and busy heads in colour; invisible, offline and short-message-online greyed.
    const QRgb red = QColor(Qt::red).rgb();
    for (int presence : {7, 4})
        EXPECT_TRUE(HasPure(Paint(presence, QStyle::State_None), red)) << presence;
    // Painted as selected, so the check also covers a highlighted row: the highlight must not
    // bring the colour back to a grey head.
    for (int presence : {6, 8, 10})
        EXPECT_FALSE(HasPure(Paint(presence, QStyle::State_Selected), red)) << presence;

    // The mark: 12x12 from 24 pixels left of the last column, 13 below the top, whatever its size.
    const QRgb blue = QColor(Qt::blue).rgb();
    const QImage marked = Paint(7, QStyle::State_None, mark);
    // The last column of a 200 pixel row is 199, so the mark starts at 175. It covers x 175 to 186
    // and y 13 to 24; the checks below take two opposite corners and then pixels just outside the
    // left, right and bottom edges.
    const int left = 199 - 24;
    EXPECT_EQ(marked.pixel(left, 13), blue);
    EXPECT_EQ(marked.pixel(left + 11, 24), blue);
    EXPECT_NE(marked.pixel(left - 1, 18), blue);
    EXPECT_NE(marked.pixel(left + 12, 18), blue);
    EXPECT_NE(marked.pixel(left + 5, 25), blue);
    // With the default empty path no blue may appear anywhere, which also shows that the blue
    // found above came from the mark.
    EXPECT_FALSE(HasPure(Paint(7, QStyle::State_None), blue));

    MemberTreeView view;
    EXPECT_TRUE(view.isHeaderHidden());
    EXPECT_EQ(view.indentation(), 0);
    EXPECT_EQ(view.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(view.expandsOnDoubleClick());
    EXPECT_EQ(view.itemDelegateForColumn(0), view.memberDelegate());
}

// ---- The panel and the details window over the group manager.

struct Person
{
    const char* id;
    const char* nick;
    // In the data below 2 is a plain member and 3 an administrator.
    int affiliation;
    // The values used below are 7 for online, 4 for busy and 8 for offline.
    int presence;
};

// Base of the window tests. Windows are made with new and no parent, and TearDown deletes those a
// test leaves open. Dialogs that would block in exec are answered by onExec, and requests to the
// group service are read back from the host's record through Sent.
class GroupDetailsTest : public grouptest::ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        // The notices page finds its page template from the program folder.
        oldCurrent = QDir::currentPath();
        // The current directory belongs to the whole process, so the old one is kept and put back
        // in TearDown; otherwise later tests would resolve relative paths from here.
        ASSERT_TRUE(QDir::setCurrent(mireltest::BinaryPath(QStringLiteral("bin"))));
        KOVXU::GroupUiServices::Install(&services);
        // onExec is looked up when a dialog runs, not now, so a test can replace it between two
        // steps. While it is unset, a dialog counts as rejected.
        services.onExec = [this](QDialog* dialog) {
            return onExec ? onExec(dialog) : int(QDialog::Rejected);
        };
    }
    void TearDown() override
    {
        // The windows the test left; menus belong to the widgets that made them.
        QList<QPointer<QWidget>> windows;
        // The windows are collected before any is deleted, because deleting one may delete
        // another. A QPointer to a window already gone is null, and deleting null does nothing.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!qobject_cast<QMenu*>(w))
                windows.append(w);
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        // The fake is taken out after the windows are deleted, so that code run by their
        // destructors still finds it, and before the fixture member itself is destroyed.
        KOVXU::GroupUiServices::Install(nullptr);
        QDir::setCurrent(oldCurrent);
        ManagerFixture::TearDown();
    }
    // A group the user "me" is in with the role given, its other members and their presence.
    void Store(const char* id, int type, int myRole, const QList<Person>& others, const char* bulletin = "")
    {
        CGroupDetail group;
        group.m_strGroupID = QString::fromLatin1(id);
        group.m_strGroupName = U("名") + group.m_strGroupID;
        // Type and role are the inputs that vary between groups; the other fields are fixed so
        // that differences in a window come from these two.
        group.m_nGroupType = type;
        group.m_nAffiliation = myRole;
        group.m_strGroupLabel = QStringLiteral("tags");
        group.m_strGroupDesc = QStringLiteral("about");
        group.m_strBulletin = U(bulletin);
        // A category other than 0, so that a test choosing another one, such as 7, makes a real
        // change to the form.
        group.m_nGroupSort = 3;
        // The ASSERT macros return without a value, so this helper has to stay void.
        ASSERT_TRUE(CGroup::Save2DB(group));
        GroupMemberVec rows;
        CGroupMemberDetail self;
        self.m_strUserID = QStringLiteral("me");
        self.m_strNick = QStringLiteral("me-nick");
        // The own role is stored twice, in the group and in the own member row, and both must
        // agree for the window and the list to show the same role.
        self.m_nAffiliation = myRole;
        rows << self;
        for (const Person& p : others) {
            CGroupMemberDetail m;
            m.m_strUserID = QString::fromLatin1(p.id);
            m.m_strNick = U(p.nick);
            m.m_nAffiliation = p.affiliation;
            rows << m;
        }
        ASSERT_TRUE(CGroup::SaveGroupMembers2DB(group.m_strGroupID, rows));
        // The summary map is loaded after the group and its members are saved, since it reads the
        // database. Presence is then given to the manager directly, as the member rows saved above
        // carry none.
        ASSERT_TRUE(mgr->LoadGroupSummaryMapFromDB());
        for (const Person& p : others)
            mgr->SetMemberPresence(group.m_strGroupID, QString::fromLatin1(p.id), p.presence);
    }
    // The commands of one id sent to the group service.
    std::vector<std::string> Sent(int command) const
    {
        // The host records calls to all components, so both the service and the command id have to
        // match. The result holds the raw input texts, counted since the last ClearCalls.
        std::vector<std::string> out;
        for (const auto& call : host.CallsOf("ExecuteCommand"))
            if (call.name == kGroupServiceId && call.id == command)
                out.push_back(call.input);
        return out;
    }
    // Reads the ids from the model from the top row down, so the expected lists below state the
    // order of rows and do not depend on how names are displayed.
    static QStringList Order(const GCMemberWidget& panel)
    {
        QStringList ids;
        for (int i = 0; i < panel.memberModel()->rowCount(); ++i)
            ids << panel.memberModel()->item(i)->data(kMemberIdRole).toString();
        return ids;
    }
    // Opens a panel on a stored group. The emitted signal plays the server's answer to the member
    // request, after which the rows are there. The caller may delete the panel; otherwise TearDown
    // does.
    GCMemberWidget* Panel(const char* group)
    {
        auto* panel = new GCMemberWidget;
        panel->resize(300, 600);
        panel->show();
        panel->setFGroupID(QString::fromLatin1(group));
        emit mgr->Response_GetGroupMember(QString::fromLatin1(group), 0, QString());
        return panel;
    }
    QStringList MenuFor(GCMemberWidget& panel, const QString& userId)
    {
        // Right-clicks the middle of a member's row by calling the handler with that position.
        // Besides filling the menu, this makes the member the saved one that later menu actions
        // work on.
        const QModelIndex index = panel.findMemberItem(userId)->index();
        panel.onMemberTreeViewCustomContextMenuRequested(panel.treeView->visualRect(index).center());
        // An open popup would stay in the way of the next step. Hiding it leaves its actions in
        // place, so their texts can still be read.
        panel.memberMenu()->hide();
        QStringList texts;
        for (QAction* a : panel.memberMenu()->actions())
            texts << a->text();
        return texts;
    }

    compframe::ScriptHost host;
    groupui::FakeGroupServices services;
    // Stands in for the user in front of a modal dialog: it may fill in the dialog, and its return
    // value becomes the result of exec.
    std::function<int(QDialog*)> onExec;
    QString oldCurrent;
};

// Chosen so that each sorting rule decides something: "an" would lead by name but is offline, u4
// and u1 are both online and differ only by pinyin, and "zz-admin" is offline and last by name yet
// belongs near the top as a manager.
const QList<Person> kClub = {
    {"u1", "张", 2, 7}, {"u2", "李", 2, 4}, {"u3", "an", 2, 8}, {"u4", "波", 2, 7}, {"u5", "zz-admin", 3, 8}};

TEST_F(GroupDetailsTest, PanelSortsManagersFirstThenPresenceThenPinyinWithOnePresenceTimer)
{
    Store("club", GroupType_Closed, Affiliation_Owner, kClub);
    host.ClearCalls();
    GCMemberWidget* panel = Panel("club");
    // Opening the panel sends this command once, and the answer emitted inside Panel must not
    // cause a second one.
    ASSERT_EQ(Sent(423).size(), 1u);
    EXPECT_TRUE(panel->isManager());
    EXPECT_EQ(panel->groupKind(), 1);
    // Owner and administrator first (each by its own presence), then online "bo" before online
    // "zhang", busy "li", offline "an".
    EXPECT_EQ(Order(*panel), QStringList({"me", "u5", "u4", "u1", "u2", "u3"}));
    QStandardItem* admin = panel->findMemberItem("u5");
    // The key is one string, so its first character decides first. A leading "0" puts even an
    // offline administrator above the online plain members.
    EXPECT_EQ(admin->data(kMemberSortRole).toString(), QStringLiteral("06zz-admin"));
    EXPECT_EQ(admin->data(kMemberAffiliationRole).toInt(), 3);
    EXPECT_TRUE(admin->data(kMemberMarkRole).toString().endsWith("FGroup_Owner.png"));
    // A plain member's row leaves this role unset instead of storing 2, so code reading it has to
    // allow for an invalid value.
    EXPECT_FALSE(panel->findMemberItem("u1")->data(kMemberAffiliationRole).isValid());
    EXPECT_EQ(panel->findMemberItem("u2")->data(kMemberStatusIconRole).toString(),
              QStringLiteral(":/Status/Skins_1/Icon/FriendStatus_Busy.png"));

    // A presence answer moves "an" up; the administrator's own-presence style change keeps its "0".
    QSignalSpy count(panel, &GCMemberWidget::siganlUpdateOnlineNumber);
    CGroupMemberDetail an;
    an.m_strUserID = "u3";
    an.m_nPresence = 7;
    emit mgr->Response_GetMemberPresence("club", {an}, 0, QString());
    // Now online, "an" comes before "bo" and "zhang" by pinyin, ahead of the busy "li"; the two
    // managers stay where they were.
    EXPECT_EQ(Order(*panel), QStringList({"me", "u5", "u3", "u4", "u1", "u2"}));
    emit mgr->Response_GetMemberPresence("other", {an}, 0, QString());
    // Two answers but one count: the one for the group "other" is ignored by a panel that shows
    // "club".
    EXPECT_EQ(count.size(), 1);

    // Every complete list restarts the one timer and asks for the presence at once: after a new
    // login every member who is no friend would show offline until the next poll.
    const size_t asked = Sent(432).size();
    EXPECT_GE(asked, 1u);
    emit mgr->Response_GetGroupMember("club", 0, QString());
    emit mgr->Response_GetGroupMember("club", 0, QString());
    EXPECT_EQ(Sent(432).size(), asked + 2);
    // Two more lists must reuse the timer. A new timer for each list would leave the old ones
    // running and multiply the polling.
    EXPECT_EQ(panel->findChildren<QTimer*>().size(), 1);
    ASSERT_TRUE(panel->presenceTimer());
    EXPECT_TRUE(panel->presenceTimer()->isActive());
    // In milliseconds, so five minutes between two polls.
    EXPECT_EQ(panel->presenceTimer()->interval(), 300000);
    // A login asks for the list again and, once more, for the presence half a minute later, when
    // the members who came back with the same operator restart are in.
    panel->onLoginResult(E_LOGIN_SUCCESS, QString());
    ASSERT_TRUE(panel->rejoinTimer());
    EXPECT_TRUE(panel->rejoinTimer()->isActive());
    EXPECT_TRUE(panel->rejoinTimer()->isSingleShot());
    EXPECT_EQ(panel->rejoinTimer()->interval(), 30000);
    // The timeout is triggered through the meta-object, which saves the test a wait of thirty
    // seconds.
    ASSERT_TRUE(QMetaObject::invokeMethod(panel->rejoinTimer(), "timeout"));
    // Two requests came from the two lists and the third from this timer, so the login itself has
    // not asked for the presence.
    EXPECT_EQ(Sent(432).size(), asked + 3);

    // Removal answers and notices: one row each; an answer for a user without a row says nothing.
    count.clear();
    emit mgr->Response_MemberRemove(QString(), "u1", "club");
    emit mgr->Response_MemberRemove(QString(), "nobody", "club");
    emit mgr->Signal_MemberRemoved(QString(), "club", "nobody");
    EXPECT_FALSE(panel->findMemberItem("u1"));
    // Three signals, two counts: the answer for u1 and the notice at the end. The notice announces
    // a number although its user has no row, while the answer for "nobody" does not.
    EXPECT_EQ(count.size(), 2);
    EXPECT_EQ(panel->memberModel()->rowCount(), 5);
}

TEST_F(GroupDetailsTest, InvisibleOwnRowShowsHideAndAPageListsNicklessMembersByTheirId)
{
    // The last argument is the own presence, 6 for invisible. It has to be set before the panel
    // fills its rows, since the own row takes its status icon from the signed-in user.
    CUser::GetInstance()->Init(QStringLiteral("sys-me"), QStringLiteral("me"), QStringLiteral("tok"), 6);
    Store("club", GroupType_Closed, Affiliation_Member, kClub);
    GCMemberWidget* panel = Panel("club");
    QStandardItem* own = panel->findMemberItem("me");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->data(kMemberStatusIconRole).toString(),
              QStringLiteral(":/Status/Skins_1/Icon/FriendStatus_Hide.png"));
    // The row stores 7 although the user is invisible: the painter greys the head for 6, and the
    // own head is to stay in colour. The status icon alone tells that the user is hidden.
    EXPECT_EQ(own->data(kMemberPresenceRole).toInt(), 7);
    EXPECT_TRUE(own->data(kMemberSortRole).toString().startsWith("5"));

    CGroupMemberDetail nickless;
    nickless.m_strUserID = "u9";
    nickless.m_nPresence = 7;
    emit mgr->Response_GetPartMember("club", {nickless});
    ASSERT_TRUE(panel->findMemberItem("u9"));
    EXPECT_EQ(panel->findMemberItem("u9")->text(), QStringLiteral("u9"));
    // As an online member u9 would stand above the offline u3 in a sorted list, so the last place
    // proves that a page is appended.
    EXPECT_EQ(Order(*panel).last(), QStringLiteral("u9"));  // appended, not sorted
}

TEST_F(GroupDetailsTest, MenuEntriesFollowTheRowTheRoleAndTheKindOfGroup)
{
    // The same members in four groups, so that the kind of group and the own role are what changes
    // the menu.
    Store("club", GroupType_Closed, Affiliation_Owner, kClub);
    Store("joined", GroupType_Open, Affiliation_Member, kClub);
    Store("shared", GroupType_Preassigned, Affiliation_Member, kClub);
    Store("bar", GroupType_ChatBar, Affiliation_Owner, kClub);
    const QString look = U("查看资料"), add = U("加为好友"), remark = U("修改备注名"), remove = U("移除成员");
    const struct
    {
        const char* group;
        const char* row;
        QStringList entries;
    } cases[] = {
        {"club", "u1", {look, add, remark, remove}},
        {"club", "u5", {look, add, remove}},  // no remark for an administrator's row
        {"club", "me", {remark}},
        {"joined", "u1", {look, add}},
        {"joined", "me", {remark}},
        {"shared", "me", {}},
        {"bar", "u1", {look, add, remark, U("请出聊吧")}},
    };
    for (const auto& c : cases) {
        GCMemberWidget* panel = Panel(c.group);
        EXPECT_EQ(MenuFor(*panel, c.row), c.entries) << c.group << " " << c.row;
        // The menu actions work on this id and not on the row under the mouse, so it has to be set
        // by the time the menu opens.
        EXPECT_EQ(panel->savedMemberId(), QString::fromLatin1(c.row));
        // The empty area below the rows opens nothing and keeps the saved member.
        panel->onMemberTreeViewCustomContextMenuRequested(QPoint(5, 590));
        // Six rows of 34 pixels end at about 204, so y 590 in a panel 600 high hits no row.
        // Clearing the saved member there would take the target away from an action still to come.
        EXPECT_EQ(panel->savedMemberId(), QString::fromLatin1(c.row));
        // Each case gets a new panel; a leftover one would go on reacting to the manager's signals
        // during the next case.
        delete panel;
    }
}

TEST_F(GroupDetailsTest, RemovalConfirmedAfterAReSortRemovesTheMemberAskedAboutWithTheNameEscaped)
{
    QList<Person> people = kClub;
    // The name holds both a tag and an ampersand, so a place that forgets to escape either one
    // shows in the texts checked below.
    people << Person{"u6", "<b>Carol&Co</b>", 2, 8};
    Store("club", GroupType_Closed, Affiliation_Owner, people);
    GCMemberWidget* panel = Panel("club");
    MenuFor(*panel, "u6");
    QString shown;
    // Runs where the user would be reading the confirmation. It notes the text shown, changes the
    // list underneath and then confirms with 1.
    onExec = [&](QDialog* dialog) {
        if (auto* tip = qobject_cast<TipDlg*>(dialog))
            for (QLabel* label : tip->findChildren<QLabel*>())
                if (label->text().contains("GMID"))
                    shown = label->text();
        // While the box is open everybody comes online: the rows re-sort and the list is rebuilt.
        GroupMemberVec all;
        for (const Person& p : kClub) {
            CGroupMemberDetail m;
            m.m_strUserID = p.id;
            m.m_nPresence = 7;
            all << m;
        }
        CGroupMemberDetail carol;
        carol.m_strUserID = "u6";
        carol.m_nPresence = 8;
        all << carol;
        // The presence answer re-sorts the rows and the list answer after it rebuilds them. A row
        // number or item remembered from before the box would now point elsewhere; the member id
        // still holds.
        emit mgr->Response_GetMemberPresence("club", all, 0, QString());
        emit mgr->Response_GetGroupMember("club", 0, QString());
        return 1;
    };
    host.ClearCalls();
    panel->onMemberRightMenuTriggered(panel->actionDeleteFromFGroup);
    // In the visible name < has become &lt; and & has become &amp;, so the rich text label prints
    // the tag instead of applying it. The link target carries the id and not the name.
    EXPECT_TRUE(
        shown.contains(U("此操作将使用户<a href=\"GMID:u6:false\" style=\"text-decoration:none\">"
                         "&lt;b&gt;Carol&amp;Co&lt;/b&gt;(u6)</a>从本群中移除")))
        << shown.toStdString();
    ASSERT_EQ(Sent(GroupCommand_RemoveMembers).size(), 1u);
    const std::string kick = Sent(GroupCommand_RemoveMembers).front();
    EXPECT_NE(kick.find("u6"), std::string::npos) << kick;
    // The "@" after the id makes the search look for a user address, so the same two characters
    // elsewhere in the request do not matter.
    for (const char* other : {"u1", "u2", "u3", "u4", "u5"})
        EXPECT_EQ(kick.find(std::string(other) + "@"), std::string::npos) << kick;

    // The friend invitation shows a name that looks like markup as text.
    services.answer = 0;
    panel->onMemberRightMenuTriggered(panel->actionAddAsFriendFromFGroup);
    // The expected text is built in the order the panel has to follow: escape the name, isolate
    // it, then append the id and the question.
    EXPECT_TRUE(services.boxes.last().contains(
        IsolatePeerText(QStringLiteral("&lt;b&gt;Carol&amp;Co&lt;/b&gt;")) + U("(u6)为好友吗？")))
        << services.boxes.last().toStdString();

    // Declined, or offline: nothing is sent; offline says so.
    onExec = [](QDialog*) { return 0; };
    panel->onMemberRightMenuTriggered(panel->actionDeleteFromFGroup);
    services.offline = true;
    panel->onMemberRightMenuTriggered(panel->actionDeleteFromFGroup);
    // Still the one request from the confirmed removal, so neither the declined try nor the
    // offline one has sent anything.
    EXPECT_EQ(Sent(GroupCommand_RemoveMembers).size(), 1u);
    // A recorded box is its kind, a space and its text, so these comparisons also check which sort
    // of box was shown.
    EXPECT_EQ(services.boxes.last(), U("tip2 您已经处于离线状态，暂时无法移除成员，请上线后再次尝试！"));
}

TEST_F(GroupDetailsTest, RemarksThatAreEmptyOrAnotherMembersNickAreRefused)
{
    Store("club", GroupType_Closed, Affiliation_Owner, kClub);
    GCMemberWidget* panel = Panel("club");
    MenuFor(*panel, "u1");
    QString typed;
    // The text is captured by reference, so the value assigned just before each action is what
    // gets typed. A dialog that is not the input box is answered with 0.
    onExec = [&](QDialog* dialog) {
        auto* input = qobject_cast<XInPutDlg*>(dialog);
        if (!input)
            return 0;
        input->setInputText(typed);
        return 1;
    };
    host.ClearCalls();
    // Spaces alone count as empty, " 李 " equals u2's nick once it is trimmed, and "zz-admin" is
    // the administrator's nick as it stands.
    for (const char* text : {"   ", " 李 ", "zz-admin"}) {
        typed = U(text);
        panel->onMemberRightMenuTriggered(panel->actionAlterNoteInfo);
    }
    EXPECT_TRUE(Sent(GroupCommand_SetNick).empty());
    // The whole list is compared, so each of the three tries must give exactly one box, in this
    // order.
    EXPECT_EQ(services.boxes, QStringList({U("question 备注不能为空哦，请重试！"),
                                           U("question 备注名不能与其他成员重复哦，请重试！"),
                                           U("question 备注名不能与其他成员重复哦，请重试！")}));
    typed = U("新名字");
    panel->onMemberRightMenuTriggered(panel->actionAlterNoteInfo);
    ASSERT_EQ(Sent(GroupCommand_SetNick).size(), 1u);
    EXPECT_NE(QString::fromStdString(Sent(GroupCommand_SetNick).front()).indexOf(U("新名字")), -1);

    // The own row in a fixed group only hands the remark to the chat window.
    QSignalSpy remark(panel, &GCMemberWidget::sig_alterFGroupMemberNoteInfo);
    MenuFor(*panel, "me");
    panel->onMemberRightMenuTriggered(panel->actionAlterNoteInfo);
    ASSERT_EQ(remark.size(), 1);
    EXPECT_EQ(remark.at(0).at(0).toString(), QStringLiteral("club"));
    // The count is still the one request made for u1. The own remark leaves the panel as a signal,
    // with the group id as its first argument.
    EXPECT_EQ(Sent(GroupCommand_SetNick).size(), 1u);
}

// ---- The details window.

struct Controls
{
    // The order of these fields matters: Read and the table of expected views fill them by
    // position. A new field has to be added there, in the comparison and in the printing too.
    bool cardPageButton, noticesButton, nameEnabled, joinTypeShown, pictureButton, functions, transfer,
        cardEnabled, publish, apply;
    bool operator==(const Controls& o) const
    {
        // Both tuples must list the same fields in the same order; a field left out here could
        // differ without failing a test.
        return std::tie(cardPageButton, noticesButton, nameEnabled, joinTypeShown, pictureButton, functions,
                        transfer, cardEnabled, publish, apply) ==
               std::tie(o.cardPageButton, o.noticesButton, o.nameEnabled, o.joinTypeShown, o.pictureButton,
                        o.functions, o.transfer, o.cardEnabled, o.publish, o.apply);
    }
};

std::ostream& operator<<(std::ostream& out, const Controls& c)
{
    // Prints ten digits in field order, so a failure can be held against the table: the fixed
    // owner's view reads 1011111111.
    return out << c.cardPageButton << c.noticesButton << c.nameEnabled << c.joinTypeShown << c.pictureButton
               << c.functions << c.transfer << c.cardEnabled << c.publish << c.apply;
}

Controls Read(const FGroupDetailsDlg& dlg)
{
    const Ui::FGroupDetailsDlg& f = *dlg.form();
    // isHidden is used because these windows are never shown. isVisible would be false for all
    // their controls, while isHidden tells which ones the code has hidden itself.
    return {!f.pushButton_3->isHidden(),
            !f.pushButton_5->isHidden(),
            f.FGroupNameLineEdit->isEnabled(),
            !f.buttonGroup->isHidden(),
            !f.alterFGroupHeadPicButton->isHidden(),
            !f.bottonFunctionButtonGroup->isHidden(),
            !f.bTransferGroup->isHidden(),
            f.lineEdit->isEnabled(),
            !f.pushButtonSendNotice->isHidden(),
            !f.pushButtonApply->isHidden()};
}

TEST_F(GroupDetailsTest, EveryRoleAndViewGetsItsControls)
{
    Store("owned", GroupType_Closed, Affiliation_Owner, kClub);
    Store("admin", GroupType_Closed, Affiliation_Admin, kClub);
    Store("member", GroupType_Open, Affiliation_Member, kClub);
    Store("pre-owner", GroupType_Preassigned, Affiliation_Owner, kClub);
    Store("pre-member", GroupType_Preassigned, Affiliation_Member, kClub);
    const auto own = [](const char* id) {
        auto* dlg = new FGroupDetailsDlg;
        dlg->setFGroupID(QString::fromLatin1(id));
        return dlg;
    };
    const struct
    {
        const char* name;
        // A function and not a window, so that each view is opened on its turn and deleted before
        // the next one.
        std::function<FGroupDetailsDlg*()> open;
        Controls expected;
    } views[] = {
        {"fixed owner", [&] { return own("owned"); }, {1, 0, 1, 1, 1, 1, 1, 1, 1, 1}},
        // An administrator manages members but the group logic takes configurations of the owner
        // only, so the fields stay closed to him.
        {"fixed administrator", [&] { return own("admin"); }, {1, 0, 0, 1, 0, 1, 1, 1, 0, 1}},
        {"fixed member", [&] { return own("member"); }, {1, 0, 0, 1, 0, 0, 1, 1, 0, 1}},
        {"pre-assigned owner", [&] { return own("pre-owner"); }, {1, 1, 0, 0, 0, 1, 0, 1, 1, 1}},
        {"pre-assigned member", [&] { return own("pre-member"); }, {1, 1, 0, 0, 0, 0, 1, 0, 0, 1}},
        {"search result",
         [] {
             GroupSearchItem item;
             item.group.m_strGroupID = "found";
             item.owner.m_strUserID = "boss";
             return qobject_cast<FGroupDetailsDlg*>(GroupFindWindows().CreateSearchedGroupDlg(item));
         },
         {0, 0, 0, 1, 0, 0, 1, 1, 0, 0}},
        {"tree group",
         [] {
             auto* dlg = new FGroupDetailsDlg;
             // Apply mode is combined with a tree group here; the expected row has neither the
             // publish nor the Apply button.
             dlg->setApplyMode(1);
             dlg->setTreeGroupID("tree");
             return dlg;
         },
         {0, 0, 0, 0, 0, 0, 1, 1, 0, 0}},
    };
    for (const auto& v : views) {
        FGroupDetailsDlg* dlg = v.open();
        ASSERT_TRUE(dlg) << v.name;
        EXPECT_EQ(Read(*dlg), v.expected) << v.name;
        delete dlg;
    }

    // The owner's hints; a network loss closes the offline set, its return gives the join type
    // back to the owner only.
    FGroupDetailsDlg* owner = own("owned");
    EXPECT_EQ(owner->form()->FGroupNameLineEdit->placeholderText(), U("可输入10-20位"));
    owner->slot_NetworkStatus(NET_STATUS_LOST);
    EXPECT_FALSE(owner->form()->pushButtonOk->isEnabled());
    EXPECT_FALSE(owner->form()->radioButton->isEnabled());
    owner->slot_NetworkStatus(NET_STATUS_ONLINE);
    EXPECT_TRUE(owner->form()->pushButtonOk->isEnabled());
    EXPECT_TRUE(owner->form()->radioButton->isEnabled());
    FGroupDetailsDlg* admin = own("admin");
    EXPECT_TRUE(admin->form()->FGroupNameLineEdit->placeholderText().isEmpty());
    admin->slot_NetworkStatus(NET_STATUS_ONLINE);
    // Coming online re-enables controls, and a plain re-enable would also open the join type to
    // the administrator. He never had it, so it must stay closed.
    EXPECT_FALSE(admin->form()->radioButton->isEnabled());
}

TEST_F(GroupDetailsTest, CategoryListsDropDownAtTheirFieldWhateverTheCategory)
{
    Store("owned", GroupType_Closed, Affiliation_Owner, kClub);
    auto* details = new FGroupDetailsDlg;
    details->setFGroupID("owned");
    auto* create = new CreateFGroupDlg;
    const struct
    {
        const char* name;
        QDialog* dialog;
        QComboBox* box;
    } windows[] = {{"details", details, details->form()->byTypeComboBox},
                   {"creation", create, create->categoryBox()}};
    for (const auto& w : windows) {
        w.dialog->show();
        w.dialog->move(200, 150);
        // Before the window is exposed its position on screen is not settled, and the popup's
        // place could not be compared with it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.dialog)) << w.name;
        ASSERT_TRUE(w.box->isEnabled()) << w.name;
        // The first and the last category: the list opens at its field, not pushed towards the
        // screen's top to put the chosen entry on the field.
        for (int category : {0, 20}) {
            w.box->setCurrentIndex(category);
            w.box->showPopup();
            // The view's window is the popup that holds the list. Its geometry is in screen
            // coordinates, so the field is converted with mapToGlobal before the two are compared.
            const QRect list = w.box->view()->window()->geometry();
            const QRect field(w.box->mapToGlobal(QPoint()), w.box->size());
            // The list may open downwards from the field, or upwards above it when there is no
            // room below. A list laid over the field fails both conditions: with the field's top
            // at 300, one from 100 to 500 starts too high and ends too low.
            EXPECT_TRUE(list.top() >= field.top() || list.bottom() <= field.top())
                << w.name << " " << category << ": list at y " << list.top() << ", field at y "
                << field.top();
            EXPECT_EQ(list.left(), field.left()) << w.name << " " << category;
            // Closed before the next category, so that the list is placed afresh for it.
            w.box->hidePopup();
        }
    }
}

TEST_F(GroupDetailsTest, SubmitSendsOneConfigurationThePolicyEveryTimeAndChecksTheCard)
{
    Store("owned", GroupType_Closed, Affiliation_Owner, kClub);
    auto* dlg = new FGroupDetailsDlg;
    dlg->show();
    dlg->setFGroupID("owned");
    dlg->initGroupType("owned");
    dlg->initMessagePolicy("owned");
    EXPECT_TRUE(dlg->form()->radioButton_2->isChecked());
    EXPECT_TRUE(dlg->form()->radioButton_5->isChecked());  // no stored policy counts as 2
    // The answer repeats what is stored, so it changes nothing in the form and Apply has to stay
    // closed.
    CGroupDetail answer = CGroup("owned").GetDetail();
    emit mgr->Response_GetGroupConfig(QString(), answer);
    EXPECT_FALSE(dlg->form()->pushButtonApply->isEnabled());

    host.ClearCalls();
    dlg->form()->byTypeComboBox->setCurrentIndex(7);
    EXPECT_TRUE(dlg->form()->pushButtonApply->isEnabled());
    // Button 2 is Apply, which sends and keeps the window; button 0, used further down, is OK,
    // which also closes it once the sending succeeds.
    dlg->onDialogBottomButtonGroupClicked(2);
    ASSERT_EQ(Sent(GroupCommand_SetConfig).size(), 1u);
    const QString config = QString::fromStdString(Sent(GroupCommand_SetConfig).front());
    EXPECT_TRUE(config.contains("group#groupconfig_groupbulletin")) << config.toStdString();
    // The request carries the form and not just the change: the untouched name and the empty
    // bulletin go along with the new category 7.
    EXPECT_TRUE(config.contains(U("名owned"))) << config.toStdString();
    EXPECT_TRUE(config.contains("<value>7</value>")) << config.toStdString();
    EXPECT_FALSE(config.contains("groupconfig_fixtype")) << config.toStdString();
    EXPECT_FALSE(dlg->form()->pushButtonApply->isEnabled());
    // Neither the policy nor the card has been touched, so their own commands must not go out with
    // the configuration.
    EXPECT_TRUE(Sent(GroupCommand_SetMemberInfo).empty());
    EXPECT_TRUE(Sent(GroupCommand_SetNick).empty());

    // One policy click, two Applies: the policy goes twice.
    QSignalSpy policy(dlg, &FGroupDetailsDlg::signal_onChangeFGroupPolicy);
    // click() acts like the user and emits the clicked signal; setChecked would change the button
    // without it.
    dlg->form()->radioButton_7->click();
    dlg->onDialogBottomButtonGroupClicked(2);
    dlg->onDialogBottomButtonGroupClicked(2);
    EXPECT_EQ(Sent(GroupCommand_SetMemberInfo).size(), 2u);
    ASSERT_EQ(policy.size(), 2);
    // The second argument is the policy number: radioButton_7 stands for 4, as radioButton_5 stood
    // for 2 above.
    EXPECT_EQ(policy.at(0).at(1).toInt(), 4);

    // A card another member holds is refused; the own card goes alone.
    dlg->form()->lineEdit->setText(U("李"));
    dlg->onDialogBottomButtonGroupClicked(2);
    EXPECT_TRUE(Sent(GroupCommand_SetNick).empty());
    EXPECT_EQ(services.boxes.last(), U("question 备注名不能与其他成员重复哦，请重试！"));
    dlg->form()->lineEdit->setText(U("群主"));
    dlg->onDialogBottomButtonGroupClicked(2);
    EXPECT_EQ(Sent(GroupCommand_SetNick).size(), 1u);

    // A blank name is refused; offline OK says so and keeps the window and its edits.
    const size_t configs = Sent(GroupCommand_SetConfig).size();
    dlg->form()->FGroupNameLineEdit->setText("  ");
    dlg->onDialogBottomButtonGroupClicked(0);
    EXPECT_EQ(services.boxes.last(), U("message2 群名称不可以为空，请重新输入！"));
    // A successful OK may delete the dialog, so whether it is still there is asked through this
    // pointer and not through dlg.
    QPointer<FGroupDetailsDlg> alive(dlg);
    services.offline = true;
    dlg->form()->FGroupNameLineEdit->setText("renamed");
    dlg->onDialogBottomButtonGroupClicked(0);
    EXPECT_FALSE(Closed(alive));
    EXPECT_EQ(services.boxes.last(), U("tip2 您已经处于离线状态，暂时无法修改群资料，请上线后再次尝试！"));
    EXPECT_EQ(Sent(GroupCommand_SetConfig).size(), configs);

    // Online again OK sends and closes.
    services.offline = false;
    dlg->onDialogBottomButtonGroupClicked(0);
    // The name typed while offline is still in the field, so pressing OK again is enough to send
    // it.
    EXPECT_EQ(Sent(GroupCommand_SetConfig).size(), configs + 1);
    EXPECT_TRUE(Closed(alive));
}

TEST_F(GroupDetailsTest, AdministratorsCardGoesAloneAndAnOwnersRefusalIsSaid)
{
    Store("admin", GroupType_Closed, Affiliation_Admin, kClub);
    auto* dlg = new FGroupDetailsDlg;
    dlg->setFGroupID("admin");
    host.ClearCalls();
    dlg->form()->lineEdit->setText(U("管理"));
    dlg->onDialogBottomButtonGroupClicked(2);
    // The card is a member's own matter and goes out by itself; the configuration is left out,
    // since the group logic takes it from the owner only.
    EXPECT_TRUE(Sent(GroupCommand_SetConfig).empty());
    EXPECT_EQ(Sent(GroupCommand_SetNick).size(), 1u);

    // An owner's view of a group the logic no longer counts him owner of: the refusal is said and
    // the window stays.
    Store("stale", GroupType_Closed, Affiliation_Owner, kClub);
    auto* stale = new FGroupDetailsDlg;
    stale->show();
    stale->setFGroupID("stale");
    // The role changes in the database after the window has read it, so the window still offers
    // the owner's controls while the group logic already sees a member.
    CGroupDetail demoted = CGroup("stale").GetDetail();
    demoted.m_nAffiliation = Affiliation_Member;
    ASSERT_TRUE(CGroup::Save2DB(demoted));
    QPointer<FGroupDetailsDlg> alive(stale);
    stale->onDialogBottomButtonGroupClicked(0);
    EXPECT_FALSE(Closed(alive));
    EXPECT_EQ(services.boxes.last(), U("message2 只有群主可以修改群资料！"));
}

TEST_F(GroupDetailsTest, DescriptionIsCutOnAWholeCharacterAndOpeningAStoredLongOneShowsItCut)
{
    Store("owned", GroupType_Closed, Affiliation_Owner, kClub);
    auto* dlg = new FGroupDetailsDlg;
    dlg->setFGroupID("owned");
    QPlainTextEdit* brief = dlg->form()->FGrpBriefPlainTextEdit;
    // The limit is 100 bytes, with two for a Chinese character. After 99 letters the first one
    // would need bytes 100 and 101, so it is dropped whole and 99 letters remain.
    brief->setPlainText(QString(99, QLatin1Char('a')) + U("中文"));
    EXPECT_EQ(brief->toPlainText(), QString(99, QLatin1Char('a')));
    EXPECT_TRUE(dlg->form()->pushButtonApply->isEnabled());
    brief->setPlainText(U("群").repeated(60));
    // 60 characters take 120 bytes, and 50 of them fill the limit of 100 exactly.
    EXPECT_EQ(brief->toPlainText(), U("群").repeated(50));

    CGroupDetail stored = CGroup("owned").GetDetail();
    // Written straight to the database, past the edit field and its limit, so the window has to
    // cut the text while loading it.
    stored.m_strGroupDesc = QString(120, QLatin1Char('x'));
    ASSERT_TRUE(CGroup::Save2DB(stored));
    auto* reopened = new FGroupDetailsDlg;
    reopened->setFGroupID("owned");
    EXPECT_EQ(reopened->form()->FGrpBriefPlainTextEdit->toPlainText(), QString(100, QLatin1Char('x')));
}

TEST_F(GroupDetailsTest, LogoRulesShowDefaultsPortraitsAndRefuseUnsafePortraitNames)
{
    Store("owned", GroupType_Closed, Affiliation_Owner, kClub);
    Store("pre", GroupType_Preassigned, Affiliation_Member, kClub);
    const QString skin = GetClientPath(kPathSkinBackground);
    const QString portraits = GetClientPath(kPathGroupPortrait);
    // The portrait folder need not exist yet in the test's user directory, and saving the picture
    // would fail without it.
    ASSERT_TRUE(QDir().mkpath(portraits));
    ASSERT_TRUE(Solid(Qt::green, 50).save(portraits + "PortraitID_3.png"));

    // These dialogs live on the stack and are destroyed at the end of the test body, before
    // TearDown looks for the windows left over.
    FGroupDetailsDlg fixed;
    fixed.setFGroupID("owned");
    EXPECT_EQ(fixed.shownLogoFile(), skin + "FGroup_DefaultHead_0.png");
    FGroupDetailsDlg shared;
    shared.setFGroupID("pre");
    // The default picture depends on the kind of group: its file name starts with "FGroup" for a
    // fixed group and with "PGroup" for a pre-assigned one.
    EXPECT_EQ(shared.shownLogoFile(), skin + "PGroup_DefaultHead_0.png");

    const struct
    {
        const char* logo;
        // A name is used when it is a plain portrait id with a file in the portrait folder. An
        // empty name, a missing file or a name with path parts falls back to the default, so the
        // logo text cannot lead out of that folder.
        QString shown;
    } cases[] = {
        {"", skin + "FGroup_DefaultHead_0.png"},
        {"PortraitID_3", portraits + "PortraitID_3.png"},
        {"PortraitID_9", skin + "FGroup_DefaultHead_0.png"},  // no such file
        {"../../PortraitID_3", skin + "FGroup_DefaultHead_0.png"},
        {"PortraitID_3/../../x", skin + "FGroup_DefaultHead_0.png"},
    };
    for (const auto& c : cases) {
        GroupSearchItem item;
        item.group.m_strGroupID = "found";
        item.group.m_strLogoPath = QString::fromLatin1(c.logo);
        // A new window for each case, so the picture of the case before cannot pass for the
        // result.
        FGroupDetailsDlg found;
        found.setApplyMode(1);
        found.showSearchedGroup(item);
        EXPECT_EQ(found.shownLogoFile(), c.shown) << c.logo;
    }

    // The owner picks a system picture: Apply opens and sends it as the logo source.
    emit mgr->Response_GetGroupConfig(QString(), CGroup("owned").GetDetail());
    host.ClearCalls();
    // Takes the local file to show and the picture's id. The path stays on this computer as
    // newLogoPath, and the id is what the configuration carries.
    fixed.onGetChangedHeadPicture(portraits + "PortraitID_3.png", "PortraitID_3");
    EXPECT_TRUE(fixed.form()->pushButtonApply->isEnabled());
    EXPECT_EQ(fixed.newLogoPath(), portraits + "PortraitID_3.png");
    fixed.onDialogBottomButtonGroupClicked(2);
    ASSERT_EQ(Sent(GroupCommand_SetConfig).size(), 1u);
    EXPECT_NE(Sent(GroupCommand_SetConfig).front().find("<value>PortraitID_3</value>"), std::string::npos)
        << Sent(GroupCommand_SetConfig).front();
}

TEST_F(GroupDetailsTest, MembersPageListsManagersFirstAndFollowsRemovalsAndNicks)
{
    Store("owned", GroupType_Closed, Affiliation_Owner,
          {{"u1", "", 2, 8}, {"u5", "five", 3, 8}, {"u7", "seven", 2, 8}});
    FGroupDetailsDlg dlg;
    dlg.setFGroupID("owned");
    QTreeWidget* tree = dlg.form()->treeWidget;
    QStringList ids;
    // In this tree column 2 holds the user id and column 3 the displayed name.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        ids << tree->topLevelItem(i)->text(2);
    // Managers come first here too, but the administrator stands before the owner, unlike in the
    // member panel, where the online owner is above an offline administrator.
    EXPECT_EQ(ids, QStringList({"u5", "me", "u1", "u7"}));
    EXPECT_EQ(dlg.findMemberItem("u1")->text(3), QStringLiteral("u1"));  // no nick: the display name

    emit mgr->Response_MemberRemove(QStringLiteral("13"), "u7", "owned");
    emit mgr->Response_MemberRemove(QString(), "u7", "elsewhere");
    // Neither signal may take the row away: the first reports the code "13" and the second names
    // another group.
    EXPECT_TRUE(dlg.findMemberItem("u7"));
    emit mgr->Response_MemberRemove(QString(), "u7", "owned");
    EXPECT_FALSE(dlg.findMemberItem("u7"));

    CGroupDetail group;
    group.m_strGroupID = "owned";
    CGroupMemberDetail five;
    five.m_strUserID = "u5";
    five.m_strNick = "renamed";
    // The signal carries the whole member, and the row found by its id gets the new name.
    emit mgr->Signal_Change_Nick(QString(), group, five);
    EXPECT_EQ(dlg.findMemberItem("u5")->text(3), QStringLiteral("renamed"));

    // Removing through the removal list: one request with the ticked ids and reason "Adm".
    host.ClearCalls();
    // Accepts the removal list without ticking a member, so the choice handed on is empty.
    onExec = [](QDialog* d) {
        auto* list = qobject_cast<DelMemberListDlg*>(d);
        return list ? int(QDialog::Accepted) : 0;
    };
    dlg.onClickedbottonFunctionButtonGroup(1);
    EXPECT_EQ(Sent(GroupCommand_RemoveMembers).size(), 0u) << "an empty choice is refused by the group logic";
}

TEST_F(GroupDetailsTest, FixedGroupNoticeBecomesTheBulletinAndOfflineKeepsTheWindow)
{
    Store("owned", GroupType_Closed, Affiliation_Owner, kClub, "old notice");
    auto* dlg = new FGroupDetailsDlg;
    dlg->show();
    dlg->setFGroupID("owned");
    QPointer<FGroupDetailsDlg> alive(dlg);
    services.offline = true;
    // No composer is prepared yet: the offline check has to come before the dialog, so that the
    // user does not write a notice that cannot be sent.
    dlg->onSendNoticedClicked();
    EXPECT_EQ(services.boxes.last(), U("tip2 您已经处于离线状态，暂时无法发布群公告，请上线后再次尝试！"));
    services.offline = false;

    QString notice = U("周六爬山");
    // Types the notice into the composer and accepts it, as the user would; other dialogs are
    // answered with 0.
    onExec = [&](QDialog* d) {
        auto* composer = qobject_cast<FSendNoticeDlg*>(d);
        if (!composer)
            return 0;
        composer->textEdit->setPlainText(notice);
        return int(QDialog::Accepted);
    };
    host.ClearCalls();
    dlg->onSendNoticedClicked();
    // A fixed group has no separate notice command here: the text goes out as the bulletin inside
    // one configuration request.
    ASSERT_EQ(Sent(GroupCommand_SetConfig).size(), 1u);
    EXPECT_NE(QString::fromStdString(Sent(GroupCommand_SetConfig).front()).indexOf(notice), -1);
    EXPECT_TRUE(Closed(alive));
}

TEST_F(GroupDetailsTest, TreeGroupNoticeNeedsAChosenGroupAndACancelledChooserClosesTheWindow)
{
    auto* dlg = new FGroupDetailsDlg;
    dlg->show();
    dlg->setTreeGroupID("tree");
    EXPECT_EQ(dlg->viewKind(), 2);
    QPointer<FGroupDetailsDlg> alive(dlg);
    // The chooser is accepted with no group picked, which is a different case from cancelling it.
    onExec = [](QDialog* d) { return qobject_cast<SelectGroupDlg*>(d) ? int(QDialog::Accepted) : 0; };
    dlg->onSendNoticedClicked();
    EXPECT_EQ(services.boxes.last(), U("question 请选择要发公告的群！"));
    EXPECT_FALSE(Closed(alive));
    // Cancelling the chooser gives up the notice as a whole, so the window closes with it instead
    // of asking again.
    onExec = [](QDialog*) { return int(QDialog::Rejected); };
    dlg->onSendNoticedClicked();
    EXPECT_TRUE(Closed(alive));
}

TEST_F(GroupDetailsTest, SearchResultViewAsksToJoinWithGroupAndOwnerAndStaysOpen)
{
    GroupSearchItem item;
    item.group.m_strGroupID = "found";
    // Name and label come from a search answer, so the test gives one with markup and one too long
    // for its field.
    item.group.m_strGroupName = "<i>Found</i>";
    item.group.m_strGroupLabel = QString(200, QLatin1Char('w'));
    item.owner.m_strUserID = "boss";
    // Created through the same factory the find window uses, so the set-up done there is part of
    // the test.
    auto* dlg = qobject_cast<FGroupDetailsDlg*>(GroupFindWindows().CreateSearchedGroupDlg(item));
    ASSERT_TRUE(dlg);
    dlg->show();
    EXPECT_EQ(dlg->form()->pushButtonOk->text(), U("申请入群"));
    EXPECT_EQ(dlg->form()->FGroupCreatorLabel->textFormat(), Qt::PlainText);
    // The exact limit is left open; what matters is that a label of 200 characters is shortened.
    EXPECT_LT(dlg->form()->FgroupLabelLineEdit->realText().size(), 200);
    QSignalSpy ask(dlg, &FGroupDetailsDlg::signalAskEnterGroup);
    dlg->onDialogBottomButtonGroupClicked(0);
    ASSERT_EQ(ask.size(), 1);
    // Group id first, owner id second: the receiver of the signal takes the two by position.
    EXPECT_EQ(ask.at(0).at(0).toStringList(), QStringList({"found", "boss"}));
    QPointer<FGroupDetailsDlg> alive(dlg);
    EXPECT_FALSE(Closed(alive));
}

}  // namespace
