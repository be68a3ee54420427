// The group tab over the group manager and the user's database: the list's rows and order, the
// unread counts and blinking, the menu by role, leaving and dissolving with their results, the
// notices' tips (outside names escaped), the enterprise branch from the portal's flat list
// (nesting, one placeholder per leaf, cycles and repeats), the painter's row sizes and card
// requests, and the one row lit among the hovered and the selected.
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Base/TipDlg.h"
#include "client/UI/Group/ChoiceGroupTreeMembers.h"
#include "client/UI/Group/FGroupDetailsDlg.h"
#include "client/UI/Group/GroupListWidget.h"
#include "client/UI/Group/GroupTreeView.h"
#include "client/UI/Group/PagedMemberListDlg.h"
#include "client/UI/Group/ui_GroupListWidget.h"
#include "client/logic/Group/CGroup.h"
#include "tests/client/UI/Group/GroupUiFake.h"
#include "tests/client/logic/Group/GroupTestSupport.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/compframe/ScriptHost.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QHelpEvent>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include "tests/client/UI/common/GroupWindowServicesForTests.h"

using namespace KOVXU;

namespace {

// The windows these suites open find the program's own services (fixtures install doubles over them).
const bool kWindowServices = uitest::InstallBeforeEveryTest(uitest::InstallGroupWindowServices);

QString T8(const char* text)
{
    return QString::fromUtf8(text);
}

class GroupListWidgetTest : public grouptest::ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        GroupUiServices::Install(&services);
        services.onExec = [this](QDialog* dialog) {
            if (auto* tip = qobject_cast<TipDlg*>(dialog))
                tips << tip->findChild<QLabel*>(QStringLiteral("linklabel"))->text();
            return execAnswer;
        };
    }
    void TearDown() override
    {
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!qobject_cast<QMenu*>(w))
                windows.append(w);
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        GroupUiServices::Install(nullptr);
        ManagerFixture::TearDown();
    }
    void Store(const char* id, const QString& name, int type, int myRole, int policy = 0)
    {
        CGroupDetail group;
        group.m_strGroupID = QString::fromLatin1(id);
        group.m_strGroupName = name;
        group.m_nGroupType = type;
        group.m_nAffiliation = myRole;
        ASSERT_TRUE(CGroup::Save2DB(group));
        CGroupMemberDetail self;
        self.m_strUserID = QStringLiteral("100");
        self.m_nAffiliation = myRole;
        ASSERT_TRUE(CGroup::SaveGroupMembers2DB(group.m_strGroupID, {self}));
        ASSERT_TRUE(mgr->LoadGroupSummaryMapFromDB());
        if (policy)
            mgr->SetGroupMsgPolicy(group.m_strGroupID, policy);
    }
    // A member of a group as the group windows see it, also stored.
    void AddMember(const QString& group, const QString& id, int affiliation)
    {
        CGroupMemberSummary m;
        m.m_strUserID = id;
        m.m_nAffiliation = affiliation;
        services.members[group].insert(id, m);
        CGroupMemberDetail stored;
        stored.m_strUserID = id;
        stored.m_nAffiliation = affiliation;
        ASSERT_TRUE(CGroup::SaveGroupMembers2DB(group, {stored}));
    }
    // The rows under a node as "id" (or "id:text" with texts).
    static QStringList Rows(QStandardItem* node, bool texts = false)
    {
        QStringList out;
        for (int i = 0; node && i < node->rowCount(); ++i) {
            QStandardItem* row = node->child(i);
            out << row->data(kRoleGroupId).toString() + (texts ? QLatin1Char(':') + row->text() : QString());
        }
        return out;
    }
    QStringList MenuFor(GroupListWidget& tab, const QString& id)
    {
        QStandardItem* item = tab.FindGroupItem(id);
        EXPECT_TRUE(item) << id.toStdString();
        if (!item)
            return {};
        const QRect rect = tab.treeView()->visualRect(item->index());
        tab.onTreeViewCustomContextMenuRequested(rect.center());
        tab.contextMenu()->hide();
        QStringList texts;
        for (QAction* a : tab.contextMenu()->actions())
            texts << (a->menu() ? a->menu()->title() : a->text());
        return texts;
    }
    std::vector<std::string> Sent(int command) const
    {
        std::vector<std::string> out;
        for (const auto& call : host.CallsOf("ExecuteCommand"))
            if (call.name == kGroupServiceId && call.id == command)
                out.push_back(call.input);
        return out;
    }
    GroupListWidget* Tab()
    {
        auto* tab = new GroupListWidget;
        tab->resize(300, 700);
        tab->show();
        tab->onGetGroupListResult(QString());
        return tab;
    }

    compframe::ScriptHost host;
    groupui::FakeGroupServices services;
    QStringList tips;
    int execAnswer = QDialog::Rejected;
};

TEST_F(GroupListWidgetTest, ListShowsTopNodesFirstManagedGroupsFirstAndNoChatBars)
{
    Store("g-plain", T8("阿"), GroupType_Open, Affiliation_Member);
    Store("g-owned", T8("波"), GroupType_Closed, Affiliation_Owner, 3);
    Store("g-admin", T8("次"), GroupType_Open, Affiliation_Admin);
    Store("g-noname", QString(), GroupType_Open, Affiliation_Member);
    Store("g-bar", T8("聊"), GroupType_ChatBar, Affiliation_Owner);
    Store("g-pre", T8("的"), GroupType_Preassigned, Affiliation_Member);
    GroupListWidget* tab = Tab();
    QStandardItemModel* model = tab->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->item(0)->text(), T8("我的群"));
    EXPECT_EQ(model->item(1)->text(), T8("我的企业群"));
    EXPECT_TRUE(tab->treeView()->isExpanded(model->item(0)->index()));
    // Owners and administrators first, each block by pinyin; a nameless group shows its id.
    EXPECT_EQ(Rows(model->item(0)), (QStringList{"g-owned", "g-admin", "g-plain", "g-pre", "g-noname"}));
    EXPECT_EQ(tab->FindGroupItem("g-noname")->text(), QStringLiteral("g-noname"));
    EXPECT_EQ(tab->FindGroupItem("g-bar"), nullptr);

    QStandardItem* owned = tab->FindGroupItem("g-owned");
    EXPECT_TRUE(owned->data(kRoleMark).toString().endsWith("FGroup_Owner.png"));
    EXPECT_EQ(owned->data(kRolePolicy).toInt(), 3);
    EXPECT_FALSE(owned->data(kRoleBadge).toString().isEmpty());
    QStandardItem* plain = tab->FindGroupItem("g-plain");
    EXPECT_EQ(plain->data(kRolePolicy).toInt(), 2);  // never set counts as "receive and notify"
    EXPECT_TRUE(plain->data(kRoleBadge).toString().isEmpty());
    EXPECT_TRUE(plain->data(kRoleMark).toString().isEmpty());
    EXPECT_TRUE(plain->data(kRolePicturePath).toString().endsWith("FGroup_DefaultHead_0.png"));
    EXPECT_TRUE(
        tab->FindGroupItem("g-pre")->data(kRolePicturePath).toString().endsWith("PGroup_DefaultHead_0.png"));

    // A failed list keeps the rows; a joined group is added once.
    tab->onGetGroupListResult(QStringLiteral("500"));
    EXPECT_EQ(model->item(0)->rowCount(), 5);
    CGroupDetail joined;
    joined.m_strGroupID = QStringLiteral("g-new");
    joined.m_strGroupName = T8("新");
    tab->createAFGroup(joined, false);
    tab->createAFGroup(joined, false);
    EXPECT_EQ(Rows(model->item(0)).count("g-new"), 1);
    // Top nodes stay whatever is removed.
    tab->RemoveGroupItem(model->item(0));
    EXPECT_EQ(model->rowCount(), 2);
}

// A policy submitted in a group's details window reaches the group's row, for each window the
// list opens, the second as well as the first.
TEST_F(GroupListWidgetTest, APolicySubmittedInEveryDetailsWindowReachesTheRow)
{
    Store("g1", T8("阿"), GroupType_Open, Affiliation_Owner);
    GroupListWidget* tab = Tab();
    const auto details = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<FGroupDetailsDlg*>(w))
                return dlg;
        return static_cast<FGroupDetailsDlg*>(nullptr);
    };
    for (GROUP_MESSAGE_POLICY policy : {IntToGroupMsgPolicy(5), IntToGroupMsgPolicy(3)}) {
        tab->lookFGroupDetails(QStringLiteral("g1"));
        FGroupDetailsDlg* dlg = details();
        ASSERT_NE(dlg, nullptr);
        emit dlg->signal_onChangeFGroupPolicy(QStringLiteral("g1"), policy);
        EXPECT_EQ(tab->FindGroupItem("g1")->data(kRolePolicy).toInt(), GroupMsgPolicyToInt(policy));
        delete dlg;
    }
}

TEST_F(GroupListWidgetTest, UnreadCountsBlinkingAndNetworkStatus)
{
    Store("g1", T8("一"), GroupType_Open, Affiliation_Member);
    Store("g2", T8("二"), GroupType_Open, Affiliation_Member);
    GroupListWidget* tab = Tab();
    tab->setGroupUnreadCount("g1");
    EXPECT_EQ(tab->FindGroupItem("g1")->data(kRoleUnread).toString(), T8("未读消息(0)"));
    tab->onRecentGrpMsgAlreadyReaded("g1", false);
    EXPECT_FALSE(tab->FindGroupItem("g1")->data(kRoleUnread).toString().isEmpty());
    tab->onRecentGrpMsgAlreadyReaded("g1", true);
    EXPECT_TRUE(tab->FindGroupItem("g1")->data(kRoleUnread).toString().isEmpty());

    // Both rows blink in one phase; the sequence is 1, 0, -1, 0; one removal takes every entry.
    tab->appendOneFlicker("g1");
    tab->appendOneFlicker("g1");
    tab->appendOneFlicker("g2");
    EXPECT_EQ(tab->flickerList().size(), 3);
    QList<int> phases{tab->FindGroupItem("g1")->data(kRoleBlink).toInt()};
    for (int i = 0; i < 3; ++i) {
        tab->slotFlicker();
        phases << tab->FindGroupItem("g1")->data(kRoleBlink).toInt();
    }
    EXPECT_EQ(phases, (QList<int>{1, 0, -1, 0}));
    EXPECT_EQ(tab->FindGroupItem("g2")->data(kRoleBlink).toInt(), 0);
    tab->slotFlicker();
    EXPECT_EQ(tab->FindGroupItem("g2")->data(kRoleBlink).toInt(), 1);
    tab->removeOneFlicker("g1");
    EXPECT_EQ(tab->flickerList(), QStringList{"g2"});
    EXPECT_EQ(tab->FindGroupItem("g1")->data(kRoleBlink).toInt(), 0);
    // Hidden, the cycle stops.
    tab->hide();
    const int before = GroupListWidget::flickerPhase();
    tab->slotFlicker();
    EXPECT_EQ(GroupListWidget::flickerPhase(), before);

    tab->slot_NetworkStatus(0);
    for (QAction* a : tab->contextMenu()->actions())
        EXPECT_EQ(a->isEnabled(), a == tab->form()->actionLookGGDetails) << a->text().toStdString();
    tab->slot_NetworkStatus(1);
    for (QAction* a : tab->contextMenu()->actions())
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
}

TEST_F(GroupListWidgetTest, MenuOffersWhatTheRoleAllows)
{
    Store("owned", T8("甲"), GroupType_Open, Affiliation_Owner);
    Store("admin", T8("乙"), GroupType_Open, Affiliation_Admin);
    Store("plain", T8("丙"), GroupType_Closed, Affiliation_Member, 4);
    Store("pre", T8("丁"), GroupType_Preassigned, Affiliation_Member);
    GroupListWidget* tab = Tab();
    struct Case
    {
        const char* group;
        QStringList menu;
    };
    const QString settings = T8("群消息设置"), send = T8("发送群消息"), details = T8("查看/修改群资料");
    const Case cases[] = {
        {"owned", {settings, send, details, T8("成员管理"), T8("解散该群"), T8("退出转让")}},
        {"admin", {settings, send, details, T8("成员管理"), T8("解散该群"), T8("退出转让")}},
        {"plain", {settings, send, details, T8("退出该群")}},
        {"pre", {settings, send, details}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuFor(*tab, QString::fromLatin1(c.group)), c.menu) << c.group;
    }
    // The stored policy of the group right-clicked last is checked (4: count only).
    MenuFor(*tab, QStringLiteral("plain"));
    EXPECT_TRUE(tab->form()->action_noTiBut->isChecked());
    EXPECT_FALSE(tab->form()->action_recvAndTi->isChecked());
    // A top node shows no menu.
    const QRect top = tab->treeView()->visualRect(tab->model()->item(0)->index());
    tab->contextMenu()->clear();
    tab->onTreeViewCustomContextMenuRequested(top.center());
    EXPECT_TRUE(tab->contextMenu()->actions().isEmpty());
}

TEST_F(GroupListWidgetTest, LeavingAndDissolvingAskThenResultsRemoveTheRowsAndTellEscaped)
{
    Store("plain", T8("丙"), GroupType_Closed, Affiliation_Member);
    Store("owned", QStringLiteral("<b>Club</b>"), GroupType_Open, Affiliation_Owner);
    GroupListWidget* tab = Tab();
    // Leaving: refused while offline, asked otherwise, sent once agreed.
    services.offline = true;
    tab->onRequestDragOutFGrp("plain");
    EXPECT_TRUE(services.boxes.last().startsWith("tip2 " + T8("您已经处于离线状态，暂时无法退出群组")));
    services.offline = false;
    services.answer = 0;
    tab->onRequestDragOutFGrp("plain");
    EXPECT_TRUE(Sent(413).empty());
    services.answer = 1;
    tab->onRequestDragOutFGrp("plain");
    EXPECT_EQ(Sent(413).size(), 1u);
    // Its second sentence on a line of its own, with no run of blanks between them.
    EXPECT_EQ(services.boxes.last(),
              "question " + T8("您真的要退出该群吗？\n退出后，您将无法再查看此群的聊天消息。"));

    // Dissolving asks with the group's link, the name escaped and the id percent-encoded.
    tab->onRequestDeleteFGroup("owned");
    ASSERT_EQ(tips.size(), 1);
    EXPECT_TRUE(tips[0].contains("href=\"GID:owned\"")) << tips[0].toStdString();
    EXPECT_TRUE(tips[0].contains(IsolatePeerText(QStringLiteral("&lt;b&gt;Club&lt;/b&gt;")) + "(owned)"))
        << tips[0].toStdString();
    EXPECT_TRUE(Sent(420).empty());
    execAnswer = QDialog::Accepted;
    tab->onRequestDeleteFGroup("owned");
    EXPECT_EQ(Sent(420).size(), 1u);

    // The results: the user's own leave, the owner's dissolve (a chat bar's is ignored).
    CGroupSummary plain = mgr->GetGroupSummary("plain");
    tab->onSucceedUserQuitFGroup(plain, QString(), "plain");
    EXPECT_EQ(tab->FindGroupItem("plain"), nullptr);
    EXPECT_TRUE(services.boxes.last().startsWith("tip0 " + T8("您已成功退出群 ")));
    CGroupSummary bar;
    bar.m_strGroupID = QStringLiteral("owned");
    bar.m_nGroupType = GroupType_ChatBar;
    tab->onFGroupDeletedResult(bar, QString(), QString());
    EXPECT_NE(tab->FindGroupItem("owned"), nullptr);
    tab->onFGroupDeletedResult(mgr->GetGroupSummary("owned"), QString(), QString());
    EXPECT_EQ(tab->FindGroupItem("owned"), nullptr);
}

TEST_F(GroupListWidgetTest, NoticeTipsEscapeNamesAndEncodeIdsInLinks)
{
    Store("owned", T8("甲"), GroupType_Open, Affiliation_Owner);
    GroupListWidget* tab = Tab();
    CGroupDetail group = CGroup(QStringLiteral("owned")).GetDetail();
    group.m_strGroupID = QStringLiteral("owned");
    CGroupMemberDetail bob;
    bob.m_strUserID = QStringLiteral("bob\"x");
    bob.m_strNick = QStringLiteral("<img src=/etc/passwd>");
    tab->onOtherFGrpMemberReceiveXXXExitFGroup(group, bob);
    ASSERT_EQ(tips.size(), 1);
    EXPECT_FALSE(tips[0].contains("<img")) << tips[0].toStdString();
    EXPECT_TRUE(
        tips[0].contains(IsolatePeerText(QStringLiteral("&lt;img src=/etc/passwd&gt;")) + "(bob&quot;x)"))
        << tips[0].toStdString();
    EXPECT_TRUE(tips[0].contains("href=\"FID:bob%22x\"")) << tips[0].toStdString();
    EXPECT_TRUE(tips[0].contains(T8("退出群"))) << tips[0].toStdString();
    // A plain member is not told.
    Store("plain", T8("丙"), GroupType_Open, Affiliation_Member);
    CGroupDetail plain = CGroup(QStringLiteral("plain")).GetDetail();
    plain.m_strGroupID = QStringLiteral("plain");
    tab->onOtherFGrpMemberReceiveXXXExitFGroup(plain, bob);
    EXPECT_EQ(tips.size(), 1);
    // A hand-over names the new owner twice, escaped; a failed upload of a listed group is told.
    CGroupMemberDetail owner;
    owner.m_strUserID = QStringLiteral("carol<");
    tab->onTransferNotice(group, owner);
    ASSERT_EQ(tips.size(), 2);
    EXPECT_EQ(tips[1].count("href=\"FID:carol%3C\""), 2) << tips[1].toStdString();
    EXPECT_TRUE(tips[1].contains(T8("群转让给"))) << tips[1].toStdString();
    tab->onUploadGroupLogoFailed(group);
    EXPECT_EQ(services.boxes.last(), "message2 " + T8("群头像上传失败！"));
    EXPECT_EQ(GroupListWidget::GroupLinkText("a b/c", "n"),
              QStringLiteral("<a href=\"GID:a%20b%2Fc\" style=\"text-decoration:none\">") +
                  IsolatePeerText(QStringLiteral("n")) + "(a b/c)</a>");
}

// A change to a group, another member's or the user's own that succeeded, reaches its open details
// window (title, name, introduction), also when the group has no row; a failed change does not.
TEST_F(GroupListWidgetTest, AGroupChangeReachesItsOpenDetailsWindowRowOrNot)
{
    Store("g1", QStringLiteral("Hikers"), GroupType_Open, Affiliation_Member);
    GroupListWidget* tab = Tab();
    tab->lookFGroupDetails(QStringLiteral("g1"));
    FGroupDetailsDlg* dlg = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<FGroupDetailsDlg*>(w))
            dlg = found;
    ASSERT_NE(dlg, nullptr);
    auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("FGroupNameLineEdit"));
    auto* brief = dlg->findChild<QPlainTextEdit*>(QStringLiteral("FGrpBriefPlainTextEdit"));
    ASSERT_TRUE(name && brief);
    ASSERT_EQ(name->text(), QStringLiteral("Hikers"));
    // The group manager stores a change before it tells of it.
    const auto changed = [](const QString& to, const QString& desc) {
        CGroupDetail d = CGroup(QStringLiteral("g1")).GetDetail();
        d.m_strGroupID = QStringLiteral("g1");
        d.m_strGroupName = to;
        d.m_strGroupDesc = desc;
        EXPECT_TRUE(CGroup::Save2DB(d));
        return d;
    };
    tab->onReceiveFGroupUpdateInfo(changed(QStringLiteral("Ramblers"), QStringLiteral("Walks on Sundays")));
    EXPECT_EQ(tab->FindGroupItem("g1")->text(), QStringLiteral("Ramblers"));
    EXPECT_EQ(name->text(), QStringLiteral("Ramblers"));
    EXPECT_EQ(brief->toPlainText(), QStringLiteral("Walks on Sundays"));
    EXPECT_TRUE(dlg->windowTitle().endsWith(QStringLiteral("Ramblers"))) << dlg->windowTitle().toStdString();
    // A failed change of the user's own leaves the window as it is; one that succeeded shows.
    tab->onSucceedReceiveAlterFGroupInfo(QStringLiteral("5"), changed(QStringLiteral("Failed"), QString()));
    EXPECT_EQ(name->text(), QStringLiteral("Ramblers"));
    tab->onSucceedReceiveAlterFGroupInfo(QString(), changed(QStringLiteral("Walkers"), QString()));
    EXPECT_EQ(name->text(), QStringLiteral("Walkers"));
    // Without a row the window is kept in step all the same.
    tab->RemoveGroupItem(tab->FindGroupItem("g1"));
    ASSERT_EQ(tab->FindGroupItem("g1"), nullptr);
    tab->onReceiveFGroupUpdateInfo(changed(QStringLiteral("Striders"), QStringLiteral("New")));
    EXPECT_EQ(name->text(), QStringLiteral("Striders"));
    EXPECT_EQ(brief->toPlainText(), QStringLiteral("New"));
}

// Who invites or joins is named as the friend list knows him: an inviter listed under another
// nickname reads nick(listed nickname,id), a new member without a nick of his own his show name.
TEST_F(GroupListWidgetTest, InvitationsAndNewMembersNameFriendsAsTheFriendListDoes)
{
    Store("g1", QStringLiteral("Hikers"), GroupType_Open, Affiliation_Member);
    GroupListWidget* tab = Tab();
    const auto befriend = [this](const QString& id, const QString& nick, const QString& memo) {
        CFriendSummary f;
        f.m_strUserID = id;
        f.m_strNickName = nick;
        f.m_strMemoName = memo;
        services.friends << id;
        services.sections[QStringLiteral("s")].m_mapMembers.insert(id, f);
    };
    befriend("bob", "Bobby", QString());
    befriend("dan", "Dan", QString());
    befriend("eve", QString(), QString());
    befriend("fay", "Fay", "Aunt Fay");
    const CGroupDetail group = CGroup(QStringLiteral("g1")).GetDetail();
    const auto isolated = [](const char* text) { return IsolatePeerText(QString::fromLatin1(text)); };
    const struct
    {
        const char* id;
        const char* nick;
        QString shown;  // the person's part of the tip
    } invitations[] = {
        {"bob", "Bob",
         isolated("Bob") + "(" + isolated("Bobby") + ",bob)</a>"},       // listed under another nickname
        {"dan", "Dan", isolated("Dan") + "(dan)</a>"},                   // the same nickname
        {"eve", "Eve", isolated("Eve") + "(eve)</a>"},                   // no nickname in the list
        {"zed", "", "font-weight:600;\">" + isolated("zed") + "(zed)"},  // a stranger without a nick
    };
    for (const auto& c : invitations) {
        CGroupMemberDetail inviter;
        inviter.m_strUserID = QString::fromLatin1(c.id);
        inviter.m_strNick = QString::fromLatin1(c.nick);
        tips.clear();
        tab->onReceiveFGroupAdmInviteEnterFGroup(group, inviter, QString());
        ASSERT_EQ(tips.size(), 1) << c.id;
        EXPECT_TRUE(tips[0].contains(c.shown)) << tips[0].toStdString();
        EXPECT_TRUE(tips[0].contains(T8("邀请您加入群"))) << tips[0].toStdString();
    }
    const struct
    {
        const char* id;
        const char* nick;
        QString shown;
    } joins[] = {
        {"bob", "", isolated("Bobby") + "(bob)</a>"},                    // no nick of his own: the nickname
        {"fay", "", isolated("Aunt Fay") + "(fay)</a>"},                 // the memo before the nickname
        {"dan", "Danny", isolated("Danny") + "(dan)</a>"},               // his own nick in the group
        {"zed", "", "font-weight:600;\">" + isolated("zed") + "(zed)"},  // a stranger
    };
    for (const auto& c : joins) {
        CGroupMemberDetail member;
        member.m_strUserID = QString::fromLatin1(c.id);
        member.m_strNick = QString::fromLatin1(c.nick);
        tips.clear();
        tab->onFGroupAdmReceiveAcceptEnterFGroup(group, member, QStringLiteral("invite"));
        ASSERT_EQ(tips.size(), 1) << c.id;
        EXPECT_TRUE(tips[0].contains(c.shown)) << tips[0].toStdString();
    }
}

// Leaving a pre-assigned group tells the user and keeps its row; its picture from the tree group's
// details window carries no public-group sign.
TEST_F(GroupListWidgetTest, APreassignedGroupKeepsItsRowOnLeavingAndItsPlainPicture)
{
    Store("pre", QStringLiteral("Staff"), GroupType_Preassigned, Affiliation_Member);
    Store("plain", QStringLiteral("Club"), GroupType_Closed, Affiliation_Member);
    GroupListWidget* tab = Tab();
    ASSERT_NE(tab->FindGroupItem("pre"), nullptr);
    tab->onSucceedUserQuitFGroup(mgr->GetGroupSummary("pre"), QString(), "pre");
    ASSERT_NE(tab->FindGroupItem("pre"), nullptr);
    EXPECT_TRUE(services.boxes.last().startsWith("tip0 " + T8("您已成功退出群 ")))
        << services.boxes.last().toStdString();
    tab->onSucceedUserQuitFGroup(mgr->GetGroupSummary("plain"), QString(), "plain");
    EXPECT_EQ(tab->FindGroupItem("plain"), nullptr);

    QTemporaryDir folder;
    const QString logo = folder.path() + "/logo.png";
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(logo));
    CGroupDetail detail = CGroup(QStringLiteral("pre")).GetDetail();
    detail.m_strGroupID = QStringLiteral("pre");
    detail.m_nGroupType = GroupType_Preassigned;
    detail.m_strLogoPath = logo;
    tab->updateFGroupListLogo(detail);
    EXPECT_EQ(tab->FindGroupItem("pre")->data(kRolePicturePath).toString(), logo);
    EXPECT_EQ(tab->FindGroupItem("pre")->text(), QStringLiteral("Staff"));
}

CTreeGroupItem Tree(const char* id, const char* father, const char* hasSon, const char* name = nullptr)
{
    CTreeGroupItem g;
    g.groupid = QString::fromLatin1(id);
    g.fatherid = QString::fromLatin1(father);
    g.ifhasson = QString::fromLatin1(hasSon);
    g.groupname = QString::fromLatin1(name ? name : id);
    return g;
}

// The branch as nested text: id[children...], placeholders as "*".
QString Shape(QStandardItem* node)
{
    QStringList parts;
    for (int i = 0; i < node->rowCount(); ++i) {
        QStandardItem* row = node->child(i);
        const QString id = row->data(kRoleGroupId).toString();
        QString part = id == QLatin1String("10000test") ? QStringLiteral("*") : id;
        if (row->rowCount())
            part += QLatin1Char('[') + Shape(row) + QLatin1Char(']');
        parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

TEST_F(GroupListWidgetTest, EnterpriseBranchNestsOnePlaceholderPerLeafAndSurvivesCyclesAndRepeats)
{
    GroupListWidget* tab = Tab();
    QStandardItem* top = tab->model()->item(1);
    struGetAllGroupTreeRes answer;
    answer.retcode = QStringLiteral("0");
    answer.groups = {Tree("org", "", "1"), Tree("org.a", "org", "1"), Tree("org.a.x", "org.a", "0"),
                     Tree("org.b", "org", "0"), Tree("lost", "nobody", "0"),
                     // a cycle with no way to the top, and one that comes back to the top group
                     Tree("c1", "c2", "1"), Tree("c2", "c1", "1"), Tree("org", "org.a.x", "1"),
                     Tree("org.b", "org", "0", "renamed")};
    tab->onGetAllGroupTreeListResult(answer);
    EXPECT_EQ(Shape(top), QStringLiteral("org[org.a[org.a.x[*]] org.b[*]]"));
    // A repeat keeps the row and its text; a second list adds no second placeholder.
    EXPECT_EQ(tab->FindTreeItem("org.b")->text(), QStringLiteral("org.b"));
    tab->onGetAllGroupTreeListResult(answer);
    EXPECT_EQ(Shape(top), QStringLiteral("org[org.a[org.a.x[*]] org.b[*]]"));
    // A failed answer leaves the branch; the fixed-group lookup never finds a tree group.
    struGetAllGroupTreeRes failed;
    failed.retcode = QStringLiteral("1");
    tab->onGetAllGroupTreeListResult(failed);
    EXPECT_EQ(Shape(top), QStringLiteral("org[org.a[org.a.x[*]] org.b[*]]"));
    EXPECT_EQ(tab->FindGroupItem("org.a"), nullptr);
    EXPECT_NE(tab->FindTreeItem("org.a"), nullptr);
    EXPECT_EQ(tab->FindTreeItem("10000MyTreeGroup"), top);
}

TEST_F(GroupListWidgetTest, PainterSizesRowsByKindAndAsksForTheCardOverThePicture)
{
    GroupTreeView view;
    QStandardItemModel model;
    view.setModel(&model);
    const struct
    {
        QVariant kind;
        int height;
    } cases[] = {{"0", 58}, {"1", 30}, {"2", 30}, {"3", 22}, {QVariant(), 58}, {"7", 17}};
    for (const auto& c : cases) {
        auto* item = new QStandardItem(QStringLiteral("row"));
        if (c.kind.isValid())
            item->setData(c.kind, kRoleNodeKind);
        model.appendRow(item);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 200, 17);
        EXPECT_EQ(view.painter()->sizeHint(option, model.index(model.rowCount() - 1, 0)).height(), c.height)
            << c.kind.toString().toStdString();
    }
    QSignalSpy cards(&view, &GroupTreeView::iconTipRequested);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 58);
    option.widget = &view;
    option.decorationSize = QSize(38, 38);
    option.features |= QStyleOptionViewItem::HasDecoration;
    const QModelIndex index = model.index(0, 0);
    QHelpEvent near(QEvent::ToolTip, QPoint(2, 10), QPoint(2, 10));
    QHelpEvent far(QEvent::ToolTip, QPoint(190, 10), QPoint(190, 10));
    QHelpEvent other(QEvent::WhatsThis, QPoint(2, 10), QPoint(2, 10));
    EXPECT_TRUE(view.painter()->helpEvent(&near, &view, option, index));
    EXPECT_TRUE(view.painter()->helpEvent(&far, &view, option, index));
    EXPECT_FALSE(view.painter()->helpEvent(&other, &view, option, index));
    ASSERT_EQ(cards.size(), 2);
    EXPECT_TRUE(cards[0][1].toBool());
    EXPECT_FALSE(cards[1][1].toBool());
}

// Over the empty part of the tree below the rows the card goes; over a row the painter decides.
TEST_F(GroupListWidgetTest, TheCardGoesWhenThePointerMovesOverNoRow)
{
    GroupTreeView view;
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("row")));
    view.setModel(&model);
    view.resize(200, 300);
    view.show();
    QSignalSpy cards(&view, &GroupTreeView::iconTipRequested);
    const QRect row = view.visualRect(model.index(0, 0));
    ASSERT_TRUE(row.isValid());
    const struct
    {
        QPoint at;
        bool hides;
    } cases[] = {{row.center(), false}, {QPoint(row.center().x(), row.bottom() + 60), true}};
    for (const auto& c : cases) {
        cards.clear();
        QMouseEvent move(QEvent::MouseMove, c.at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
        ASSERT_EQ(cards.size(), c.hides ? 1 : 0) << c.at.y();
        if (c.hides) {
            EXPECT_FALSE(cards[0][0].toModelIndex().isValid());
            EXPECT_FALSE(cards[0][1].toBool());
        }
    }
}

// The groups whose rows show the lit fill, as the tab's list paints them now ("a1,b2").
QString LitRows(GroupListWidget& tab, const QStringList& ids)
{
    QTreeView* view = tab.treeView();
    const QImage shown = view->viewport()->grab().toImage();
    QStringList lit;
    for (const QString& id : ids) {
        const QRect row = view->visualRect(tab.FindGroupItem(id)->index());
        if (shown.pixelColor(row.right() - 60, row.center().y()) == QColor("#fff4dc"))
            lit << id;
    }
    return lit.join(',');
}

TEST_F(GroupListWidgetTest, OneRowIsLitTheOneUnderThePointerElseTheSelectedOne)
{
    Store("a1", T8("阿"), GroupType_Open, Affiliation_Member);
    Store("b2", T8("波"), GroupType_Open, Affiliation_Member);
    Store("c3", T8("次"), GroupType_Open, Affiliation_Member);
    GroupListWidget* tab = Tab();
    QTreeView* view = tab->treeView();
    const QStringList ids{"a1", "b2", "c3"};
    const auto hover = [&](const QModelIndex& index) {
        const QPoint at = view->visualRect(index).center();
        QHoverEvent move(QEvent::HoverMove, at, at);
        QApplication::sendEvent(view->viewport(), &move);
    };
    const auto leave = [&] {
        QEvent gone(QEvent::Leave);
        QApplication::sendEvent(view->viewport(), &gone);
    };
    view->setCurrentIndex(tab->FindGroupItem("a1")->index());
    EXPECT_EQ(LitRows(*tab, ids), "a1");

    // The pointer on another row lights that row alone; back on none, the selected one again.
    hover(tab->FindGroupItem("b2")->index());
    EXPECT_EQ(LitRows(*tab, ids), "b2");
    leave();
    EXPECT_EQ(LitRows(*tab, ids), "a1");
    hover(tab->FindGroupItem("a1")->index());
    EXPECT_EQ(LitRows(*tab, ids), "a1");
    // A top node has no fill of its own, so the selected row stays lit under it.
    hover(tab->model()->item(0)->index());
    EXPECT_EQ(LitRows(*tab, ids), "a1");

    // A row chosen for its menu is the selected one, lit alone while the pointer stays on it.
    const QRect c3 = view->visualRect(tab->FindGroupItem("c3")->index());
    hover(tab->FindGroupItem("c3")->index());
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, c3.center());
    tab->contextMenu()->hide();
    EXPECT_EQ(LitRows(*tab, ids), "c3");
    hover(tab->FindGroupItem("b2")->index());
    EXPECT_EQ(LitRows(*tab, ids), "b2");
}

// The member rows under a tree group's row as "id:text:affiliation".
QStringList MemberRows(QStandardItem* row)
{
    QStringList out;
    for (int i = 0; row && i < row->rowCount(); ++i) {
        QStandardItem* m = row->child(i);
        if (m->data(kRoleNodeKind).toString() == QLatin1String("1"))
            out << m->data(kRoleGroupId).toString() + ':' + m->text() + ':' +
                       m->data(kRolePicturePath).toString();
    }
    return out;
}

TEST_F(GroupListWidgetTest, TreeMembersLoadOncePerRequestPageByPageAndEndInNameOrder)
{
    Store("org.joined", QStringLiteral("Joined"), GroupType_PreassignedTree, Affiliation_Member);
    GroupListWidget* tab = Tab();
    auto tree = [](const char* id, const char* father, const char* hasSon) {
        CTreeGroupItem g = Tree(id, father, hasSon);
        g.ownerid = QStringLiteral("boss");
        g.grouprelationid = QStringLiteral("rel-") + g.groupid;
        return g;
    };
    struGetAllGroupTreeRes answer;
    answer.retcode = QStringLiteral("0");
    answer.groups = {tree("org", "", "1"), tree("org.leaf", "org", "0"), tree("org.joined", "org", "0")};
    tab->onGetAllGroupTreeListResult(answer);
    QStandardItem* leaf = tab->FindTreeItem("org.leaf");
    ASSERT_NE(leaf, nullptr);

    // A press on the placeholder asks nothing; one on the leaf drops the placeholder and asks the
    // portal for page 1; a second press before the answer asks nothing more.
    tab->onClickedChildViewItem(leaf->child(0)->index());
    EXPECT_TRUE(services.requests.isEmpty());
    tab->onClickedChildViewItem(leaf->index());
    tab->onClickedChildViewItem(leaf->index());
    EXPECT_EQ(services.requests, QStringList{"treemembers|boss|org.leaf|rel-org.leaf|1|50"});
    EXPECT_EQ(leaf->rowCount(), 0);
    // A group with sub-groups loads on expansion, not on a press.
    QStandardItem* org = tab->FindTreeItem("org");
    tab->onClickedChildViewItem(org->index());
    EXPECT_EQ(services.requests.size(), 1);
    tab->treeView()->expand(org->index());
    EXPECT_EQ(services.requests.last(), QStringLiteral("treemembers|boss|org|rel-org|1|50"));

    // A page: new rows on top, a member without a nick shown by id; the row may ask again.
    MemberTreeListMap page;
    page.insert("m1", CTreeGroupMemberItem{"m1", "OWNER", "Zed", "d1", "", "0"});
    page.insert("m2", CTreeGroupMemberItem{"m2", "MEMBER", "", "", "", "0"});
    tab->onGetGroupTreePartMemberListResult(page, "org.leaf");
    EXPECT_EQ(MemberRows(leaf), (QStringList{"m2:m2:MEMBER", "m1:Zed:OWNER"}));
    tab->onClickedChildViewItem(leaf->index());
    EXPECT_EQ(services.requests.size(), 3);

    // All pages stored: the stored members replace the page rows, in ascending order of their
    // display names, with the role texts.
    AddMember("org.leaf", "m3", Affiliation_Admin);
    AddMember("org.leaf", "m1", Affiliation_Owner);
    AddMember("org.leaf", "m2", Affiliation_Member);
    tab->onGetAllMemberOK("org.leaf");
    EXPECT_EQ(MemberRows(leaf),
              (QStringList{"m1:shown-m1:owner", "m2:shown-m2:member", "m3:shown-m3:admin"}));
    EXPECT_EQ(tab->treeView()->currentIndex(), leaf->index());

    // A joined tree group asks the group service instead; its answer fills the rows and selects
    // the group. An answer for a group outside the branch changes nothing.
    QStandardItem* joined = tab->FindTreeItem("org.joined");
    host.ClearCalls();
    tab->onClickedChildViewItem(joined->index());
    EXPECT_EQ(Sent(423).size(), 1u);
    AddMember("org.joined", "j1", Affiliation_Member);
    tab->onSucceedGetTreeGroupMemberList("elsewhere", 0, QString());
    tab->onSucceedGetTreeGroupMemberList("org.joined", 0, QString());
    EXPECT_EQ(MemberRows(joined), QStringList{"j1:shown-j1:member"});
    EXPECT_EQ(tab->treeView()->currentIndex(), joined->index());

    // A double click on a member row: a friend's window, else a stranger's profile.
    services.friends << "m2";
    QSignalSpy friendWindows(tab, &GroupListWidget::signalOpenFriendDlg);
    tab->onDoubleClickedViewItem(GroupListWidget::FindChildItemByID(leaf, "m2")->index());
    tab->onDoubleClickedViewItem(GroupListWidget::FindChildItemByID(leaf, "m3")->index());
    EXPECT_EQ(friendWindows.size(), 1);
    EXPECT_EQ(services.profiles, QStringList{"m3"});
}

// A new group list empties the tab and the enterprise branch comes back with the portal's next
// answer: the members asked for meanwhile, or shown before, are under their row again; a group
// nobody pressed keeps its placeholder.
TEST_F(GroupListWidgetTest, TreeMembersOutliveANewGroupListThatRebuildsTheBranch)
{
    Store("org.joined", QStringLiteral("Joined"), GroupType_PreassignedTree, Affiliation_Member);
    GroupListWidget* tab = Tab();
    struGetAllGroupTreeRes answer;
    answer.retcode = QStringLiteral("0");
    answer.groups = {Tree("org", "", "1"), Tree("org.joined", "org", "0"), Tree("org.other", "org", "0")};
    tab->onGetAllGroupTreeListResult(answer);
    ASSERT_NE(tab->FindTreeItem("org.joined"), nullptr);
    tab->onClickedChildViewItem(tab->FindTreeItem("org.joined")->index());
    ASSERT_EQ(Sent(423).size(), 1u);

    // The answer comes while the branch is gone: no row takes it.
    tab->onGetGroupListResult(QString());
    ASSERT_EQ(tab->FindTreeItem("org.joined"), nullptr);
    AddMember("org.joined", "j1", Affiliation_Member);
    tab->onSucceedGetTreeGroupMemberList("org.joined", 0, QString());
    tab->onGetAllGroupTreeListResult(answer);
    EXPECT_EQ(MemberRows(tab->FindTreeItem("org.joined")), QStringList{"j1:shown-j1:member"});
    EXPECT_EQ(tab->FindTreeItem("org.joined")->rowCount(), 1);

    // Shown, then emptied by the next group list: back with the branch.
    tab->onGetGroupListResult(QString());
    tab->onGetAllGroupTreeListResult(answer);
    EXPECT_EQ(MemberRows(tab->FindTreeItem("org.joined")), QStringList{"j1:shown-j1:member"});
    EXPECT_EQ(Sent(423).size(), 1u);
    QStandardItem* other = tab->FindTreeItem("org.other");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Rows(other), QStringList{"10000test"});
}

TEST_F(GroupListWidgetTest, TreeInvitesOpenOnePickerPerGroupAndAreRefusedOffline)
{
    GroupListWidget* tab = Tab();
    auto pickers = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<ChoiceGroupTreeMembers*>(w) && w->isVisible() ? 1 : 0;
        return n;
    };
    services.offline = true;
    tab->onInviteFriendsEnterTreeGrp("org.a");
    EXPECT_EQ(pickers(), 0);
    EXPECT_TRUE(services.boxes.last().startsWith("tip2 " + T8("您已经处于离线状态，暂时无法邀请好友")));
    services.offline = false;
    // No group named and no row right-clicked: nothing.
    tab->onInviteFriendsEnterTreeGrp(QString());
    EXPECT_EQ(pickers(), 0);
    tab->onInviteFriendsEnterTreeGrp("org.a");
    tab->onInviteFriendsEnterTreeGrp("org.a");
    EXPECT_EQ(pickers(), 1);
    tab->onInviteFriendsEnterTreeGrp("org.b");
    EXPECT_EQ(pickers(), 2);
}

TEST_F(GroupListWidgetTest, TransferAsksThenHandsTheGroupToTheMemberChosen)
{
    Store("owned", QStringLiteral("Owned"), GroupType_Closed, Affiliation_Owner);
    AddMember("owned", "100", Affiliation_Owner);
    AddMember("owned", "m1", Affiliation_Member);
    GroupListWidget* tab = Tab();
    QString pick = "m1";
    services.onExec = [&](QDialog* dialog) {
        auto* transfer = qobject_cast<TransferGroupDlg*>(dialog);
        if (!transfer)
            return int(QDialog::Rejected);
        for (int i = 0; i < transfer->tree()->topLevelItemCount(); ++i)
            if (transfer->tree()->topLevelItem(i)->data(2, Qt::UserRole).toString() == pick)
                transfer->SLOT_SetItemIcon(transfer->tree()->topLevelItem(i), 0);
        return int(QDialog::Accepted);
    };
    const QRect rect = tab->treeView()->visualRect(tab->FindGroupItem("owned")->index());
    auto transfer = [&] {
        host.ClearCalls();
        tab->onTreeViewCustomContextMenuRequested(rect.center());
        tab->contextMenu()->hide();
        tab->onGroupGroupRightKeyMenu(tab->form()->actionTransfer);
    };
    services.answer = 0;
    transfer();
    EXPECT_TRUE(Sent(424).empty());
    EXPECT_TRUE(services.boxes.last().contains(T8("此操作将转让群，确定继续？")));
    services.answer = 1;
    transfer();
    ASSERT_EQ(Sent(424).size(), 1u);
    EXPECT_NE(Sent(424)[0].find("m1"), std::string::npos) << Sent(424)[0];
    EXPECT_NE(Sent(423).size(), 0u);  // the members are fetched first
}

TEST_F(GroupListWidgetTest, PortalAnswersToJoinsAndNoticesShowTheirTexts)
{
    GroupListWidget* tab = Tab();
    const struct
    {
        const char* code;
        const char* shown;  // null: nothing shown
    } notices[] = {{"0", "tip0 群公告已发送！"},
                   {"209021004", "tip2 用户无权限发布公告！"},
                   {"209021008", "tip2 发送群公告失败！"},
                   {"1", nullptr},
                   {"", nullptr},
                   {"junk", nullptr}};
    for (const auto& c : notices) {
        services.boxes.clear();
        struSendGroupTreeNoticeRes answer;
        answer.retcode = QString::fromLatin1(c.code);
        tab->onSendNoticeResult(answer);
        EXPECT_EQ(services.boxes, c.shown ? QStringList{T8(c.shown)} : QStringList()) << c.code;
    }
    services.boxes.clear();
    struJoinGroupTreeRes join;
    join.retcode = QStringLiteral("209018008");
    tab->onGetJoinGroupListResult(join);
    join.retcode = QStringLiteral("0");
    tab->onGetJoinGroupListResult(join);
    EXPECT_EQ(services.boxes, QStringList{T8("tip2 鉴权失败 ！")});
}

}  // namespace
