// The find dialog: one instance, its two pages, the person search by each mode, "加为好友" with
// its verification text, an invitation for a mobile nobody has, offline refusals, and the group
// page's cached results with the join paths.
#include "client/UI/Friend/FindFriendDlg.h"
#include "client/logic/Group/CGroupMgr.h"
#include "tests/client/UI/Friend/FriendDialogsFixture.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

using KOVXU::FindFriendDlg;

namespace {

// Drives the find dialog through its child widgets, looked up by object name, and reads the
// outcome from the recording services and window seam of the base fixture. Answers are played in
// by emitting the managers' signals by hand. A dialog still open when a test ends is deleted by
// the base TearDown.
class FindFriendDlgTest : public friendui::FriendDialogsFixture
{
protected:
    // The dialog has to be shown because a child's isVisible() is false while its window is
    // hidden, whatever state the child itself was given.
    FindFriendDlg* Dlg()
    {
        FindFriendDlg* dlg = FindFriendDlg::GetInstance();
        dlg->show();
        return dlg;
    }
    // The mode is used directly as a combo box index, so the kBy constants must match the order of
    // the entries in personMode.
    void Search(FindFriendDlg* dlg, int mode, const QString& keyword)
    {
        Child<QComboBox>(dlg, "personMode")->setCurrentIndex(mode);
        Child<QLineEdit>(dlg, "personKeyword")->setText(keyword);
        Child<QPushButton>(dlg, "personSearch")->click();
    }
    static CFriendMap Found(const QString& userID, const QString& name)
    {
        CFriendSummary s;
        s.m_strUserID = userID;
        s.m_strNickName = name;
        CFriendMap map;
        map.insert(userID, s);
        return map;
    }
    // The name is derived from the id, "g-fixed" giving "name-g-fixed", so a check can tell
    // whether a text shows the name or the id.
    static GroupSearchItem Group(const QString& id, int type, const QString& owner)
    {
        GroupSearchItem item;
        item.group.m_strGroupID = id;
        item.group.m_strGroupName = QStringLiteral("name-") + id;
        item.group.m_nGroupType = type;
        item.owner.m_strUserID = owner;
        return item;
    }
};

TEST_F(FindFriendDlgTest, OneInstanceUntilClosedAndEachPageStartsClean)
{
    FindFriendDlg* dlg = Dlg();
    EXPECT_EQ(FindFriendDlg::GetInstance(), dlg);
    Child<QLineEdit>(dlg, "personKeyword")->setText("typed");
    dlg->setSearchType(1);
    EXPECT_EQ(dlg->searchType(), 1);
    dlg->setSearchType(0);
    EXPECT_EQ(dlg->searchType(), 0);
    EXPECT_TRUE(Child<QLineEdit>(dlg, "personKeyword")->text().isEmpty());

    QPointer<FindFriendDlg> closed(dlg);
    dlg->close();
    // Deletion on close is only posted as an event, and no event loop runs here. Without this call
    // the dialog would still exist at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    // Only non-null is checked: a new dialog may be allocated at the old address, so comparing
    // pointers would prove nothing.
    EXPECT_NE(FindFriendDlg::GetInstance(), nullptr);
}

TEST_F(FindFriendDlgTest, EachModeSearchesItsFieldWholeOrByName)
{
    // Field and match are the numbers expected in the single filter of the request. An account
    // search for "carol", for example, must record Field 11, Mode 1 and Value "carol".
    struct Case
    {
        int mode;
        const char* keyword;
        quint32 field;
        quint32 match;
    } cases[] = {
        {FindFriendDlg::kByAccount, "carol", 11, 1},
        {FindFriendDlg::kByMobile, "13800000000", 15, 1},
        {FindFriendDlg::kByName, "Carol", 0, 0},
    };
    FindFriendDlg* dlg = Dlg();
    for (const Case& c : cases) {
        // Emptied for each row, so the size of 1 below counts this row's request alone.
        services.searches.clear();
        Search(dlg, c.mode, QString::fromLatin1(c.keyword));
        ASSERT_EQ(services.searches.size(), 1) << c.keyword;
        ASSERT_EQ(services.searches[0].Filters.size(), 1);
        EXPECT_EQ(services.searches[0].Filters[0].Field, c.field);
        EXPECT_EQ(services.searches[0].Filters[0].Mode, c.match);
        EXPECT_EQ(services.searches[0].Filters[0].Value, QString::fromLatin1(c.keyword));
    }
    services.searches.clear();
    // A keyword of nothing but spaces counts as empty and sends no request.
    Search(dlg, FindFriendDlg::kByAccount, "   ");
    EXPECT_TRUE(services.searches.isEmpty());
}

TEST_F(FindFriendDlgTest, AddFriendAsksTheFoundUserAndKeepsTheVerificationText)
{
    FindFriendDlg* dlg = Dlg();
    Search(dlg, FindFriendDlg::kByAccount, "carol");
    emit mgr->signalSearchUsersResult(Found("carol", "<b>Carol</b>"), 0);
    auto* list = Child<QListWidget>(dlg, "personResults");
    ASSERT_EQ(list->count(), 1);
    // The nickname's tags must stay in the item text as typed, followed by the id in brackets.
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("<b>Carol</b> (carol)"));

    // The text has to be in place before the click, which starts the request. No row is selected
    // here, yet the request goes out for carol, the only result.
    Child<QLineEdit>(dlg, "verifyText")->setText(QStringLiteral("我是 alice"));
    Child<QPushButton>(dlg, "addFriend")->click();
    // The manager first fetches the target's profile to learn whether a text is wanted.
    ASSERT_EQ(services.profiles.size(), 1);
    EXPECT_EQ(services.profiles[0].AccountIDs, QStringList{"carol"});
    EXPECT_EQ(FindFriendDlg::verifyTextFor("carol"), QStringLiteral("我是 alice"));
    EXPECT_TRUE(Text(dlg, "personStatus").contains("carol"));
}

TEST_F(FindFriendDlgTest, NobodyWithThatMobileOffersTheInvitation)
{
    FindFriendDlg* dlg = Dlg();
    QSignalSpy invite(dlg, &FindFriendDlg::sig_toInviteRegister);
    Search(dlg, FindFriendDlg::kByMobile, "13800000001");
    auto* button = Child<QPushButton>(dlg, "invite");
    EXPECT_FALSE(button->isVisible());
    // The offer depends on this signal: starting the search alone leaves the button hidden, as the
    // check before it shows.
    emit mgr->signalSearchUsersByMobile("13800000001");
    EXPECT_TRUE(button->isVisible());
    button->click();
    ASSERT_EQ(invite.size(), 1);
    EXPECT_EQ(invite[0][0].toString(), QStringLiteral("13800000001"));
}

TEST_F(FindFriendDlgTest, OfflineSearchesAndRequestsAreRefusedWithANotice)
{
    FindFriendDlg* dlg = Dlg();
    // Carol is listed while still online, so the addFriend click below has a target and it is the
    // offline state that stops it.
    emit mgr->signalSearchUsersResult(Found("carol", "Carol"), 0);
    // Takes the current user offline, which the notices expected below depend on.
    Login(8);
    Search(dlg, FindFriendDlg::kByAccount, "carol");
    Child<QPushButton>(dlg, "addFriend")->click();
    Child<QLineEdit>(dlg, "groupKeyword")->setText("team");
    Child<QPushButton>(dlg, "groupSearch")->click();
    EXPECT_TRUE(services.searches.isEmpty());
    EXPECT_TRUE(services.profiles.isEmpty());
    EXPECT_TRUE(Text(dlg, "personStatus").contains(QStringLiteral("离线")));
    EXPECT_TRUE(Text(dlg, "groupStatus").contains(QStringLiteral("离线")));
}

TEST_F(FindFriendDlgTest, JoinRequestsNeedACachedGroupAndRaiseAnOpenWindow)
{
    FindFriendDlg* dlg = Dlg();
    dlg->setSearchType(1);
    // Fills the page's cache of found groups, against which the join calls below are checked.
    emit CGroupMgr::GetInstance()->Response_SearchGroup(QString(),
                                                        SearchListVec{Group("g-fixed", 2, "owner")});
    EXPECT_EQ(Child<QListWidget>(dlg, "groupResults")->count(), 1);

    // The list holds the group id and then the owner's id. Here the group is not among the
    // results, and in the next call the owner is absent; neither may open a join window.
    dlg->onEnterGroupAfterLookDetails({"g-other", "owner"});
    dlg->onEnterGroupAfterLookDetails({"g-fixed"});
    EXPECT_TRUE(findWindows.joins.isEmpty());

    dlg->onEnterGroupAfterLookDetails({"g-fixed", "owner"});
    // The window of the first request is still open, so the repeated one must not create another
    // and the record stays at one entry.
    dlg->onEnterGroupAfterLookDetails({"g-fixed", "owner"});
    ASSERT_EQ(findWindows.joins.size(), 1);
    // The prompt names the group by its name.
    EXPECT_EQ(findWindows.joins[0], QStringLiteral("g-fixed|您将申请加入群:name-g-fixed|owner"));

    // The details window of a found group is kept by id: asked again, it is raised.
    Child<QPushButton>(dlg, "lookGroup")->click();
    Child<QPushButton>(dlg, "lookGroup")->click();
    EXPECT_EQ(findWindows.details, QStringList{"g-fixed"});
}

}  // namespace
