// The contact pickers: who is offered, the pinyin filter, the chosen list across rebuilds, the
// header states, the limits of short messages and chat bars, what "确定" hands out per used type,
// the send dialogs' picker seam, and the tree picker's user search.
#include "client/UI/Dialog/FSendDlg/SendDialogServices.h"
#include "client/UI/Group/ChoiceGroupMembers.h"
#include "client/UI/Group/ChoiceGroupTreeMembers.h"
#include "client/UI/Group/GroupWindows.h"
#include "client/UI/Group/PagedMemberListDlg.h"
#include "client/UI/Widget/LinkmanCarItem.h"
#include "client/UI/Widget/LinkmanItemGroup.h"
#include "client/UI/Widget/SendStatusLabel.h"
#include "client/UI/Widget/WLineEdit.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "tests/client/UI/Group/GroupUiFake.h"

#include <QtGui/QAccessible>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include "tests/client/UI/common/GroupWindowServicesForTests.h"

using namespace KOVXU;

namespace {

// The windows these suites open find the program's own services (fixtures install doubles over them).
const bool kWindowServices = uitest::InstallBeforeEveryTest(uitest::InstallGroupWindowServices);

// Fixture with four friends that can be offered: 201, 202, 203 and 301. The service contact is
// stored in a section like the others, so a test notices if it is not left out.
class ContactPickerTest : public groupui::GroupUiFixture
{
protected:
    // Two sections: "Work" with 201 (王小明), 202, 203; "Home" with 301, the service contact.
    void SetUp() override
    {
        GroupUiFixture::SetUp();
        AddSection("1", "Work", {{"201", QString::fromUtf8("王小明")}, {"202", "Bob"}, {"203", "Carol"}});
        AddSection("2", "Home", {{"301", "Dan"}, {"service", "Helper"}});
    }
    static QStringList Shown(const ChoiceGroupMembers& picker) { return picker.shownIds(); }
    // Ticks a row as the user would. The row is dereferenced directly, so the id must be among the
    // rows the picker shows at that moment; a friend hidden by the search cannot be checked this
    // way.
    static void Check(ChoiceGroupMembers& picker, const QString& id, bool on = true)
    {
        picker.row(id)->setChecked(on);
    }
};

// Bob (202) is already in g1, so he is left out when members are picked for that group.
TEST_F(ContactPickerTest, GroupMembersAndTheServiceContactAreNeverOffered)
{
    AddMember("g1", "202", 2);
    auto* picker = new ChoiceGroupMembers(nullptr);
    picker->setUsedType(1);
    // The used type and the group id have to be set before initData, which fills the tree and
    // needs to know whose members to leave out. Pickers that need no group are already filled by
    // their constructor.
    picker->setGroupID("g1");
    picker->initData();
    EXPECT_EQ(Shown(*picker), (QStringList{"201", "203", "301"}));
    // Not in search results either.
    picker->form().lineEditSearch->setText("b");
    EXPECT_FALSE(Shown(*picker).contains("202"));
    picker->form().lineEditSearch->setText("help");
    EXPECT_TRUE(Shown(*picker).isEmpty());
}

// The keys match 王小明 by the pinyin of his name from the start, in the middle and at the end, in
// upper and lower case.
TEST_F(ContactPickerTest, PinyinFilterFindsInAnyCaseAndClearingKeepsTheChoice)
{
    auto* picker = new ChoiceGroupMembers(nullptr);
    Check(*picker, "203");
    for (const char* key : {"wangxiaoming", "WANGXIAOMING", "XiaoM", "ming"}) {
        picker->form().lineEditSearch->setText(QString::fromLatin1(key));
        EXPECT_EQ(Shown(*picker), QStringList{"201"}) << key;
    }
    // A search result of a chosen friend comes checked; clearing the filter rebuilds the sections.
    picker->form().lineEditSearch->setText("carol");
    ASSERT_EQ(Shown(*picker), QStringList{"203"});
    EXPECT_TRUE(picker->row("203")->isChecked());
    picker->form().lineEditSearch->setText("");
    // All four friends are back, and the new row of 203 takes its tick from the chosen list,
    // because the rows themselves do not survive the search.
    EXPECT_EQ(Shown(*picker).size(), 4);
    EXPECT_TRUE(picker->row("203")->isChecked());
    EXPECT_EQ(picker->choicedIds(), QStringList{"203"});
    EXPECT_EQ(picker->form().labelChoice->text(), QString::fromUtf8(" 已选择 1 位好友"));
}

TEST_F(ContactPickerTest, AKeyThatFindsTheSameRowsKeepsThemAndAFriendOfTwoSectionsShowsOnce)
{
    AddSection("3", "Old", {{"203", "Carol"}});
    auto* picker = new ChoiceGroupMembers(nullptr);
    picker->form().lineEditSearch->setText("c");
    ASSERT_EQ(Shown(*picker), QStringList{"203"});
    // Search results are a flat list without section headers, so the only top-level item is Carol
    // herself.
    EXPECT_EQ(picker->form().treeWidgetAll->topLevelItemCount(), 1);
    LinkmanCarItem* row = picker->row("203");
    row->setChecked(true);
    picker->form().lineEditSearch->setText("car");
    EXPECT_EQ(Shown(*picker), QStringList{"203"});
    // "c" and "car" find the same friend, so the row widget is kept and not rebuilt. The next key,
    // "b", does replace the rows, and the old pointer must not be used after it.
    EXPECT_EQ(picker->row("203"), row);
    EXPECT_TRUE(row->isChecked());
    picker->form().lineEditSearch->setText("b");
    EXPECT_EQ(Shown(*picker), QStringList{"202"});
    picker->form().lineEditSearch->setText("carol");
    ASSERT_EQ(Shown(*picker), QStringList{"203"});
    EXPECT_TRUE(picker->row("203")->isChecked());
    // The forms are looked for one by one: a key that would span two of them finds nothing.
    picker->form().lineEditSearch->setText("carol\n203");
    EXPECT_TRUE(Shown(*picker).isEmpty());
    EXPECT_EQ(picker->form().treeWidgetAll->topLevelItemCount(), 0);
}

// The state of a header follows the ticks of its rows, and setting the header ticks the rows.
TEST_F(ContactPickerTest, HeaderFollowsItsRows)
{
    auto* picker = new ChoiceGroupMembers(nullptr);
    LinkmanItemGroup* work = picker->headerOf(picker->row("201"));
    ASSERT_TRUE(work);
    for (const char* id : {"201", "202", "203"})
        Check(*picker, id);
    EXPECT_EQ(work->checkState(), int(Qt::Checked));
    // Checking the checked header again changes nothing.
    work->setCheckState(Qt::Unchecked);
    // After both calls three friends are chosen, not six: a friend already in the chosen list is
    // not added a second time.
    work->setCheckState(Qt::Checked);
    EXPECT_EQ(picker->choicedIds().size(), 3);
    // Unchecking rows leaves the header partly checked, also with none left.
    for (const char* id : {"201", "202", "203"})
        Check(*picker, id, false);
    EXPECT_EQ(work->checkState(), int(Qt::PartiallyChecked));
    EXPECT_TRUE(picker->choicedIds().isEmpty());
}

// The second constructor argument 1 selects the short message mode, where the chosen friends and
// those already present may make 50 at most. With 48 present, 201 and 202 fill it up and 203 would
// be the 51st.
TEST_F(ContactPickerTest, ShortMessageLimitCountsOnlyNewChoices)
{
    auto* picker = new ChoiceGroupMembers(nullptr, 1);
    picker->setSelectedCount(48);
    Check(*picker, "201");
    Check(*picker, "202");
    EXPECT_EQ(picker->choicedIds().size(), 2);
    Check(*picker, "203");
    EXPECT_EQ(picker->choicedIds().size(), 2);
    EXPECT_TRUE(services.boxes.contains(QString::fromUtf8("tooltip 亲，只能选50个好友哦！")));
    // The refused row takes its tick back a little later, from the event loop, so the test has to
    // wait for it. The chosen list never held the friend.
    QTRY_VERIFY_WITH_TIMEOUT(!picker->row("203")->isChecked(), 5000);

    // Two of the three rows chosen with 47 present: the header adds one, 50 in all.
    auto* second = new ChoiceGroupMembers(nullptr, 1);
    second->setSelectedCount(47);
    Check(*second, "201");
    Check(*second, "202");
    LinkmanItemGroup* work = second->headerOf(second->row("201"));
    work->setCheckState(Qt::Checked);
    EXPECT_EQ(second->choicedIds().size(), 3);

    // A header of three with 48 present is refused.
    auto* third = new ChoiceGroupMembers(nullptr, 1);
    third->setSelectedCount(48);
    // The boxes of the first part are cleared so that the count below belongs to this header
    // alone. 48 and 3 make 51, and the header is refused as a whole with one tip, not filled up to
    // the limit.
    services.boxes.clear();
    third->headerOf(third->row("201"))->setCheckState(Qt::Checked);
    EXPECT_TRUE(third->choicedIds().isEmpty());
    EXPECT_EQ(services.boxes.size(), 1);
}

TEST_F(ContactPickerTest, ShortMessageModeOffersOnlyShortMessageFriendsAndAsksForTheAddressBook)
{
    services.noShortMessage = QStringList{"202"};
    services.numSection = true;
    auto* picker = new ChoiceGroupMembers(nullptr, 1);
    EXPECT_EQ(Shown(*picker), (QStringList{"201", "203", "301"}));
    // Opening the picker in this mode asks for the address book once; its friends arrive later
    // through slotDownLoadAddressFinished.
    EXPECT_EQ(services.addrBookRequests, 1);
    // Every delivery adds its own "通讯录" header.
    AddrBookFriend entry;
    entry.m_contact.UserID = "401";
    entry.m_contact.DisplayName = "Eve";
    picker->slotDownLoadAddressFinished({entry}, {}, {});
    picker->slotDownLoadAddressFinished({entry}, {}, {});
    const QTreeWidget* tree = picker->form().treeWidgetAll;
    // The items are Work, Home and two headers for the two deliveries. The second header is empty
    // because 401 already has a row from the first one.
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    EXPECT_EQ(tree->topLevelItem(2)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(3)->childCount(), 0);
    EXPECT_TRUE(Shown(*picker).contains("401"));
}

// Twenty extra friends, 500 to 519, are enough to go one over the limit of a new chat bar.
TEST_F(ContactPickerTest, ChatBarLimitAndNewMembersSignal)
{
    QList<QPair<QString, QString>> many;
    for (int i = 0; i < 20; ++i)
        many.append({QString::number(500 + i), "p"});
    AddSection("3", "Many", many);
    auto* bar = new ChoiceGroupMembers(nullptr);
    bar->setKeepOnClose(false);
    bar->setUsedType(3);
    QSignalSpy created(bar, &ChoiceGroupMembers::signalSelectedFriendInfo);
    // Button 0 is the OK button. Each refusal shows its tip and leaves the picker and its choice
    // as they were, so the user can correct it and press again. takeLast removes the tip, so the
    // next check cannot match an old one.
    bar->onDlgBottomButtonGroupClicked(0);
    EXPECT_EQ(services.boxes.takeLast(), QString::fromUtf8("tip1 请添加聊吧成员！"));
    for (int i = 0; i < 20; ++i)
        Check(*bar, QString::number(500 + i));
    bar->onDlgBottomButtonGroupClicked(0);
    EXPECT_EQ(services.boxes.takeLast(), QString::fromUtf8("tip1 您最多可以选择19个好友加入聊吧。"));
    // Without 519 there are 19 friends left, which together with the user make a chat bar of 20.
    Check(*bar, "519", false);
    bar->form().lineEditName->setText("  Bar  ");
    bar->onDlgBottomButtonGroupClicked(0);
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(bar->getSelectedMember().size(), 19);
    // The name goes out as the third argument of the signal, with the blanks around it removed.
    EXPECT_EQ(created[0][2].toString(), QStringLiteral("Bar"));

    // New members of a group: nothing without a choice, then the map with the group id.
    auto* add = new ChoiceGroupMembers(nullptr);
    add->setUsedType(1);
    add->setGroupID("g9");
    add->initData();
    add->show();
    QSignalSpy chosen(add, &ChoiceGroupMembers::signalSelectedFriendMap);
    add->onDlgBottomButtonGroupClicked(0);
    EXPECT_TRUE(chosen.isEmpty());
    Check(*add, "202");
    add->onDlgBottomButtonGroupClicked(0);
    ASSERT_EQ(chosen.size(), 1);
    const auto map = chosen[0][0].value<QMap<QString, QStringList>>();
    // Each entry of the map holds the id, an empty field and the name, under the friend's id as
    // key.
    EXPECT_EQ(map.value("202"), (QStringList{"202", "", "Bob"}));
    EXPECT_EQ(chosen[0][1].toString(), QStringLiteral("g9"));
}

// The two removals take different ways. The row of 201 is shown, so it is unticked as well. While
// the search shows only Carol, 202 has no row to untick, and the entry has to be dropped directly.
TEST_F(ContactPickerTest, RemovingAChosenEntryUnchecksItsShownRowOrDropsIt)
{
    auto* picker = new ChoiceGroupMembers(nullptr);
    Check(*picker, "201");
    Check(*picker, "202");
    // Fetches the widget anew on each call, since the entries move up after a removal: once 201 is
    // gone, entry 0 is Bob.
    auto chosenRow = [&](int i) {
        const QTreeWidget* list = picker->form().treeWidgetChoiced;
        return qobject_cast<LinkmanCarItem*>(list->itemWidget(list->topLevelItem(i), 0));
    };
    picker->sl_removeChoicedItem(chosenRow(0));
    EXPECT_FALSE(picker->row("201")->isChecked());
    EXPECT_EQ(picker->choicedIds(), QStringList{"202"});
    picker->form().lineEditSearch->setText("carol");
    picker->sl_removeChoicedItem(chosenRow(0));
    EXPECT_TRUE(picker->choicedIds().isEmpty());
    EXPECT_EQ(picker->form().treeWidgetChoiced->topLevelItemCount(), 0);
    EXPECT_EQ(picker->form().labelChoice->text(), QString::fromUtf8(" 已选择 0 位好友"));
}

// The names a screen reader reads for the rows of a list (their own widgets paint the names).
QStringList SpokenRows(QTreeWidget* tree)
{
    QStringList names;
    tree->doItemsLayout();  // the rows are counted from the view's layout
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(tree);
    // A view without an accessible interface gives an empty list and not a crash. The children of
    // the interface can also be header cells, so only those with the role of a tree item are
    // taken.
    for (int i = 0; list && i < list->childCount(); ++i)
        if (QAccessibleInterface* row = list->child(i); row && row->role() == QAccessible::TreeItem)
            names << row->text(QAccessible::Name);
    return names;
}

TEST_F(ContactPickerTest, AScreenReaderTellsTheRowsOfBothListsAndOfASearchApart)
{
    auto* picker = new ChoiceGroupMembers(nullptr);
    Check(*picker, "202");
    // The first four rows are the header "Work" and its three friends. Each must be spoken by its
    // own name.
    EXPECT_EQ(SpokenRows(picker->form().treeWidgetAll).mid(0, 4),
              (QStringList{"Work", QString::fromUtf8("王小明"), "Bob", "Carol"}));
    EXPECT_EQ(SpokenRows(picker->form().treeWidgetChoiced), QStringList{"Bob"});
    picker->form().lineEditSearch->setText("carol");
    EXPECT_EQ(SpokenRows(picker->form().treeWidgetAll), QStringList{"Carol"});
}

// The picker deletes itself after a successful send, so it is held in a QPointer, which turns null
// at that moment.
TEST_F(ContactPickerTest, ShareStatusIgnoresOtherMessagesAndClosesThePickerAfterTheResult)
{
    QPointer<ChoiceGroupMembers> picker = new ChoiceGroupMembers(nullptr);
    picker->setShareContent("shared", CMultiMediaInfo());
    picker->show();
    // Status changes of all messages reach this slot. The picker has to compare the id with its
    // own, or another window's message would show a status here and close it.
    picker->Slot_MulSdStatChange("another-message", 1);
    EXPECT_FALSE(picker->statusLabel()->isVisible());
    picker->Slot_MulSdStatChange(picker->messageId(), 1);
    EXPECT_TRUE(picker->statusLabel()->isVisible());
    // While the message is on its way the OK button is disabled, so the same content cannot be
    // sent twice.
    EXPECT_FALSE(picker->form().pushButtonOk->isEnabled());
    EXPECT_EQ(picker->statusLabel()->textLabel()->text(), QString::fromUtf8("正在发送..."));
    picker->Slot_MulSdStatChange(picker->messageId(), 2);
    EXPECT_EQ(picker->statusLabel()->textLabel()->text(), QString::fromUtf8("发送成功！"));
    QTRY_VERIFY_WITH_TIMEOUT(picker.isNull(), 10000);
}

TEST_F(ContactPickerTest, SendDialogsPickerReturnsTheChoiceAfterOk)
{
    InstallGroupWindows();
    // This function stands in for the modal run of the dialog: it plays the user, ticks Carol,
    // presses OK and hands back the dialog's result.
    services.onExec = [](QDialog* dialog) {
        auto* picker = qobject_cast<ChoiceGroupMembers*>(dialog);
        EXPECT_TRUE(picker);
        EXPECT_EQ(picker->usedType(), 0);
        picker->row("203")->setChecked(true);
        picker->form().pushButtonOk->click();
        return picker->result();
    };
    QList<CFriendSummary> picked;
    EXPECT_TRUE(SendDialogServices::Get().PickMembers(nullptr, false, 0, &picked));
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0].m_strUserID, QStringLiteral("203"));
    // Without this function nobody presses OK, and the caller must be told that nothing was
    // picked.
    services.onExec = nullptr;
    EXPECT_FALSE(SendDialogServices::Get().PickMembers(nullptr, true, 3, &picked));
    RemoveGroupWindows();
}

TEST_F(ContactPickerTest, TreePickerSearchesAccountsOrNicknames)
{
    services.friends = QStringList{"5550"};
    services.blacklisted = QStringList{"5551"};
    // 5551 is both a friend and on the blacklist. The case below expects the question about the
    // blacklist, so that check has to come before the one for friends.
    services.friends << "5551";
    auto* picker = new ChoiceGroupTreeMembers(nullptr);
    picker->setUsedType(1);
    // A text counts as an account when it is 3 to 11 digits without a leading zero; all else is
    // searched as a nickname. "123" and "12345678901" are the shortest and longest accounts, while
    // "12", "123456789012", "0123" and "12a4" each break one part of the rule.
    const struct
    {
        const char* text;
        const char* searchedAs;  // empty: nothing searched
        const char* box;
    } cases[] = {
        {"", "", "message2 请输入搜索条件！"},
        {"100", "", "message2 不能搜索自己的资料！"},
        {"5550", "", "message3 帐号5550已经是您的好友了。"},
        {"5551", "", "tip1 此联系人已在您的黑名单，添加好友将会从黑名单中将其删除，您确定要添加他为好友吗？"},
        {"12", "nickname", ""},
        {"0123", "nickname", ""},
        {"123456789012", "nickname", ""},
        {"12a4", "nickname", ""},
        {"123", "account", ""},
        {"12345678901", "account", ""},
    };
    for (const auto& c : cases) {
        // Both records are cleared for each case, so that it sees only its own search or box.
        services.boxes.clear();
        services.searches.clear();
        picker->form().lineEditName->setText(QString::fromUtf8(c.text));
        picker->slot_FindFriend();
        if (*c.searchedAs) {
            ASSERT_EQ(services.searches.size(), 1) << c.text;
            EXPECT_EQ(services.searches[0].value(QString::fromLatin1(c.searchedAs)),
                      QString::fromUtf8(c.text));
        } else {
            EXPECT_TRUE(services.searches.isEmpty()) << c.text;
            EXPECT_EQ(services.boxes.value(0), QString::fromUtf8(c.box)) << c.text;
        }
    }
    // Only the case with the blacklisted friend took someone off the blacklist.
    EXPECT_EQ(services.restored, QStringList{"5551"});
}

// Search answers come through a signal of the shared friend manager, so every open picker receives
// them, and each has to know whether it asked.
TEST_F(ContactPickerTest, TreePickerTakesOnlyItsOwnSearchAnswerAndAddsTheNewPicks)
{
    auto* picker = new ChoiceGroupTreeMembers(nullptr);
    picker->setUsedType(1);
    picker->setGroupID("t1");
    picker->initData();
    picker->row("202")->setChecked(true);
    CFriendMap users;
    for (const char* id : {"202", "701", "702"}) {
        CFriendSummary u;
        u.m_strUserID = QString::fromLatin1(id);
        u.m_strNickName = "n" + u.m_strUserID;
        users.insert(u.m_strUserID, u);
    }
    int opened = 0;
    services.onExec = [&](QDialog* dialog) {
        ++opened;
        auto* results = qobject_cast<SearchMemberListDlg*>(dialog);
        EXPECT_TRUE(results);
        for (int i = 0; i < results->tree()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = results->tree()->topLevelItem(i);
            // Setting the check state from code does not emit itemClicked, and the results dialog
            // collects its picks from that signal. It is therefore emitted by hand, as a click
            // would do.
            row->setCheckState(0, Qt::Checked);
            emit results->tree()->itemClicked(row, 0);
        }
        return int(QDialog::Accepted);
    };
    // An answer to a search another window started opens nothing here.
    emit CFriendMgr::GetInstance()->signalSearchUsersResult(users, 1);
    EXPECT_EQ(opened, 0);
    picker->form().lineEditName->setText("someone");
    picker->slot_FindFriend();
    emit CFriendMgr::GetInstance()->signalSearchUsersResult(users, 1);
    EXPECT_EQ(opened, 1);
    // 202 was chosen before the search and ticked again in the results, but stays in the list
    // once. The new picks follow in the order of the results.
    EXPECT_EQ(picker->choicedIds(), (QStringList{"202", "701", "702"}));
    EXPECT_EQ(picker->form().labelChoice->text(), QString::fromUtf8(" 您已选择(3)位"));

    // A search-added entry goes when its remove button is used, whatever rows the tree shows.
    const QTreeWidget* list = picker->form().treeWidgetChoiced;
    // Entry 1 is 701, a found user who is in none of the sections and so has no row in the tree to
    // untick.
    picker->sl_removeChoicedItem(qobject_cast<LinkmanCarItem*>(list->itemWidget(list->topLevelItem(1), 0)));
    EXPECT_EQ(picker->choicedIds(), (QStringList{"202", "702"}));
}

}  // namespace
