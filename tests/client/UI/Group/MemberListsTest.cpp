// The paged member lists (removal, hand-over, search results) and the notice group selection:
// who gets a row, the page links, choices kept across pages and refreshes, cards and ticks in
// step, the order of choosing, and a cycle of father ids.
#include "client/UI/Group/PagedMemberListDlg.h"
#include "client/UI/Group/SelectGroupDlg.h"
#include "client/UI/Widget/ClickLabel.h"
#include "client/UI/Widget/LinkmanCarItem.h"
#include "tests/client/UI/Group/GroupUiFake.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

using namespace KOVXU;

namespace {

// Each test puts data in place first, through the fixture or a map of its own, then creates a
// dialog, names its group, root or result set, and calls its init method to fill the rows. Clicks
// are imitated by emitting itemClicked or calling the dialog's slots directly, so a test has to
// change the check state itself where a real click would have done so. Results are read back from
// the rows, which show one page at a time, and from the dialog's selection getters, which also
// cover rows on other pages.
class MemberListsTest : public groupui::GroupUiFixture
{
protected:
    static QStringList Ids(const PagedMemberListDlg& dlg)
    {
        QStringList ids;
        for (int i = 0; i < dlg.tree()->topLevelItemCount(); ++i)
            ids << dlg.tree()->topLevelItem(i)->data(0, Qt::UserRole).toString();
        return ids;
    }
    // Members "m10".."m(10+n-1)" (ordinary) of group g.
    void Ordinary(const QString& g, int n)
    {
        // Two-digit numbering from 10 keeps text order equal to numeric order, so with n = 11 the
        // member left for the second page is m20.
        for (int i = 0; i < n; ++i)
            AddMember(g, QStringLiteral("m%1").arg(10 + i), 2);
    }
    static void Tick(PagedMemberListDlg& dlg, int row, int column = 0)
    {
        // An emitted itemClicked does not flip the box as a real click does, so column 0 toggles
        // it before the signal. Other columns leave the state alone, which stands for a click
        // beside the box.
        QTreeWidgetItem* item = dlg.tree()->topLevelItem(row);
        if (column == 0)
            item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        emit dlg.tree()->itemClicked(item, column);
    }
};

TEST_F(MemberListsTest, RemovalListPagesByTenWithoutOwnerOrAdministrators)
{
    AddMember("g", "a-owner", 4);
    AddMember("g", "b-admin", 3);
    Ordinary("g", 10);
    DelMemberListDlg dlg;
    dlg.setGroupID("g");
    dlg.initMemberList();
    EXPECT_EQ(Ids(dlg).size(), 10);
    EXPECT_FALSE(Ids(dlg).contains("a-owner") || Ids(dlg).contains("b-admin"));
    // Twelve people are in the group but only ten are eligible. Had the owner and administrator
    // been counted, there would be a second page and this link would be enabled.
    EXPECT_FALSE(dlg.nextLink()->isEnabled());
    // A member without nick shows the display name on the first fill.
    EXPECT_EQ(dlg.tree()->topLevelItem(0)->text(2), QStringLiteral("shown-m10"));

    Ordinary("h", 11);
    DelMemberListDlg paged;
    paged.setGroupID("h");
    paged.initMemberList();
    Tick(paged, 0);
    EXPECT_TRUE(paged.nextLink()->isEnabled());
    EXPECT_FALSE(paged.prevLink()->isEnabled());
    paged.clicklabelNextGroupButton();
    EXPECT_EQ(Ids(paged), QStringList{"m20"});
    EXPECT_FALSE(paged.nextLink()->isEnabled());
    EXPECT_TRUE(paged.prevLink()->isEnabled());
    paged.clicklabelPrevGroupButton();
    EXPECT_FALSE(paged.prevLink()->isEnabled());
    EXPECT_EQ(paged.tree()->topLevelItem(0)->checkState(0), Qt::Checked);
    // Clicking the name cell keeps the choice; the box again removes it.
    Tick(paged, 0, 2);
    EXPECT_EQ(paged.getSelectedIDs(), QStringList{"m10"});
    Tick(paged, 0);
    EXPECT_TRUE(paged.getSelectedIDs().isEmpty());

    // Twenty members fill exactly two pages, the case where an off-by-one would offer an empty
    // third.
    Ordinary("k", 20);
    DelMemberListDlg full;
    full.setGroupID("k");
    full.initMemberList();
    full.clicklabelNextGroupButton();
    EXPECT_EQ(Ids(full).size(), 10);
    EXPECT_FALSE(full.nextLink()->isEnabled());
    // Calling the slot directly gets past the disabled link, so the slot itself has to stop at the
    // last page.
    full.clicklabelNextGroupButton();
    EXPECT_EQ(full.pageNumber(), 2);
}

TEST_F(MemberListsTest, TransferChoiceOnPageThreeIsTheOneHandedBack)
{
    AddMember("g", "alice", 4);
    // With alice there are 25 people in slots of ten: page one holds alice and u00 to u08, page
    // two u09 to u18, page three u19 to u23.
    for (int i = 0; i < 24; ++i)
        AddMember("g", QStringLiteral("u%1").arg(i, 2, 10, QLatin1Char('0')), 2);
    TransferGroupDlg dlg;
    dlg.setGroupID("g");
    dlg.initMemberList();
    EXPECT_FALSE(dlg.okButton()->isEnabled());
    // alice sorts first and is counted without a row.
    EXPECT_EQ(Ids(dlg).size(), 9);
    dlg.clicklabelNextGroupButton();
    dlg.clicklabelNextGroupButton();
    ASSERT_EQ(Ids(dlg), (QStringList{"u19", "u20", "u21", "u22", "u23"}));
    // Row 2 of page three is u21. The click lands on column 3 and no check state is touched, so a
    // click away from the first column is enough to choose.
    emit dlg.tree()->itemClicked(dlg.tree()->topLevelItem(2), 3);
    EXPECT_TRUE(dlg.okButton()->isEnabled());
    // Leaving the page and coming back shows that both the choice and its icon survive the page
    // change.
    dlg.clicklabelPrevGroupButton();
    dlg.clicklabelNextGroupButton();
    EXPECT_EQ(dlg.getSelectedID(), QStringLiteral("u21"));
    const QIcon chosen = dlg.tree()->topLevelItem(2)->icon(0);
    // QIcon has no equality operator, so the rendered pixels are compared.
    EXPECT_EQ(chosen.pixmap(16).toImage(),
              QIcon(":/Icon/Skins_1/Icon/RadioButton_click.png").pixmap(16).toImage());

    // A refresh for the group rebuilds once and keeps the choice; others are ignored.
    dlg.GetMemberData("other", 0, QString());
    EXPECT_EQ(dlg.pageNumber(), 3);
    // A non-zero second argument leaves the page as it was, even for the right group; only "g"
    // with 0 returns the list to page one.
    dlg.GetMemberData("g", 5, QString());
    EXPECT_EQ(dlg.pageNumber(), 3);
    dlg.GetMemberData("g", 0, QString());
    EXPECT_EQ(dlg.pageNumber(), 1);
    // Still 25 rather than 50: the refresh replaces the people instead of appending to them. The
    // choice, u21, holds although its row is not on page one.
    EXPECT_EQ(dlg.people().size(), 25);
    EXPECT_EQ(dlg.getSelectedID(), QStringLiteral("u21"));
    EXPECT_TRUE(dlg.okButton()->isEnabled());

    AddMember("solo", "alice", 4);
    TransferGroupDlg solo;
    solo.setGroupID("solo");
    solo.initMemberList();
    EXPECT_EQ(solo.tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(solo.okButton()->isEnabled());
}

TEST_F(MemberListsTest, SearchResultsPageBySevenInTextOrder)
{
    CFriendMap users;
    // Compared as text, "10" to "16" come before "9", so the first page of seven ends at "16" and
    // "9" is alone on the second. Numeric order would put "9" first.
    for (const char* id : {"9", "10", "11", "12", "13", "14", "15", "16"}) {
        CFriendSummary u;
        u.m_strUserID = QString::fromLatin1(id);
        users.insert(u.m_strUserID, u);
    }
    SearchMemberListDlg dlg;
    dlg.setSearchResult(users);
    dlg.initMemberList();
    EXPECT_EQ(Ids(dlg).size(), 7);
    EXPECT_EQ(Ids(dlg).first(), QStringLiteral("10"));
    EXPECT_EQ(dlg.tree()->topLevelItem(0)->text(2), QStringLiteral("10"));
    // On, off, on again: the user must end up chosen once, with no duplicate left from the first
    // tick.
    Tick(dlg, 0);
    Tick(dlg, 0);
    Tick(dlg, 0);
    dlg.clicklabelNextGroupButton();
    EXPECT_EQ(Ids(dlg), QStringList{"9"});
    ASSERT_EQ(dlg.getSelectedMembers().size(), 1);
    EXPECT_EQ(dlg.getSelectedMembers()[0].m_strUserID, QStringLiteral("10"));
}

// Feeds group records to the selection dialog and checks that the tree, the cards and the count
// label agree. Records must be in place before InitGroupTree is called.
class SelectGroupTest : public groupui::GroupUiFixture
{
protected:
    void Tree(const QString& id, const QString& father, const QString& hasSon,
              const QString& name = QString())
    {
        CTreeGroupItem item;
        item.groupid = id;
        item.fatherid = father;
        item.ifhasson = hasSon;
        item.groupname = name;
        services.trees.insert(id, item);
    }
    static QTreeWidgetItem* Find(SelectGroupDlg& dlg, const QString& id)
    {
        // Walks the rows depth-first from the single root row, which must exist. It ends even when
        // the group ids form a cycle, because the widget's rows are always a finite tree.
        QList<QTreeWidgetItem*> stack{dlg.groupTree()->topLevelItem(0)};
        while (!stack.isEmpty()) {
            QTreeWidgetItem* row = stack.takeLast();
            if (row->data(0, Qt::UserRole).toString() == id)
                return row;
            for (int i = 0; i < row->childCount(); ++i)
                stack.append(row->child(i));
        }
        return nullptr;
    }
    static void Click(SelectGroupDlg& dlg, const QString& id, bool toggle = true)
    {
        QTreeWidgetItem* row = Find(dlg, id);
        // A failed ASSERT returns only from this helper, not from the calling test; it keeps a
        // missing row from being dereferenced below.
        ASSERT_TRUE(row) << id.toStdString();
        if (toggle)
            row->setCheckState(0, row->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        emit dlg.groupTree()->itemClicked(row, 0);
    }
};

TEST_F(SelectGroupTest, ChoosingOrderCardsAndTicksInStep)
{
    Tree("1", "", "1", "Root");
    Tree("2", "1", "1", "Sales");
    Tree("3", "2", "0");
    Tree("4", "1", "0", "Lab");
    Tree("5", "4", "0", "Hidden");  // its father has no sons
    SelectGroupDlg dlg;
    dlg.SetRootGroupID("1");
    dlg.InitGroupTree();
    EXPECT_TRUE(Find(dlg, "3"));
    EXPECT_FALSE(Find(dlg, "5"));
    // Group 3 has no name, so its id is shown instead.
    EXPECT_EQ(Find(dlg, "3")->text(0), QStringLiteral("3"));

    // The clicks deliberately differ from tree order, so the expected 4, 1, 3 can only come from
    // the order of choosing.
    Click(dlg, "4");
    Click(dlg, "1");
    Click(dlg, "3");
    Click(dlg, "4", false);  // the text, not the box: nothing changes
    // Ticking the root did not tick its child.
    EXPECT_EQ(Find(dlg, "2")->checkState(0), Qt::Unchecked);
    EXPECT_EQ(dlg.GetSelectedGroupIDs(), (QStringList{"4", "1", "3"}));
    EXPECT_EQ(dlg.countLabel()->text(), QString::fromUtf8("已选择3个群"));

    Click(dlg, "1");
    EXPECT_EQ(dlg.GetSelectedGroupIDs(), (QStringList{"4", "3"}));
    // Cards follow the order of choosing: after 1 is dropped, index 0 is group 4 and index 1 is
    // group 3.
    auto* card = qobject_cast<LinkmanCarItem*>(
        dlg.selectedPanel()->itemWidget(dlg.selectedPanel()->topLevelItem(1), 0));
    ASSERT_TRUE(card);
    dlg.RemoveAndChangeItem(card);
    EXPECT_EQ(Find(dlg, "3")->checkState(0), Qt::Unchecked);
    EXPECT_EQ(dlg.GetSelectedGroupIDs(), QStringList{"4"});
    EXPECT_EQ(dlg.countLabel()->text(), QString::fromUtf8("已选择1个群"));
}

TEST_F(SelectGroupTest, FatherIdCycleEndsTheWalk)
{
    // The fathers form a ring: 2 is under 1, 3 under 2, and 1 under 3. Starting at 1, the walk
    // must stop at 3 rather than add 1 again beneath it.
    Tree("1", "3", "1", "Root");
    Tree("2", "1", "1");
    Tree("3", "2", "1");
    SelectGroupDlg dlg;
    dlg.SetRootGroupID("1");
    dlg.InitGroupTree();
    ASSERT_EQ(dlg.groupTree()->topLevelItemCount(), 1);
    QTreeWidgetItem* two = Find(dlg, "2");
    ASSERT_TRUE(two);
    ASSERT_EQ(two->childCount(), 1);
    EXPECT_EQ(two->child(0)->childCount(), 0);

    // Without a root id the tree stays empty.
    SelectGroupDlg empty;
    empty.InitGroupTree();
    EXPECT_EQ(empty.groupTree()->topLevelItemCount(), 0);
    EXPECT_TRUE(empty.GetSelectedGroupIDs().isEmpty());
}

}  // namespace
