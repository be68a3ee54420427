// mirel_friend_screenshots: the friends tab and the address-book tab rendered offscreen with the
// style sheets into a folder (scripts/screenshots runs it after the other screenshot programs): the
// tab with a default and a work section, a waiting request and the black list, and the address
// book with users to add, friends and contacts to invite; then the friend windows: the find
// dialog with found people, another user's request in the add-friend dialog, a found user's
// profile, the own profile and the invitation to register.
#include "client/UI/ContactList/AddressBookWidget.h"
#include "client/UI/ContactList/FriendsListWidget.h"
#include "client/UI/Friend/AddFriendDlg.h"
#include "client/UI/Friend/FindFriendDlg.h"
#include "client/UI/Friend/FriendProfileDlg.h"
#include "client/UI/Friend/InviteRegisterDlg.h"
#include "client/UI/Friend/MyProfileDlg.h"
#include "client/app/ProgramWindowServices.h"
#include "client/app/StartupOptions.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Login/UserMessageServices.h"
#include "tools/screenshots/LayoutCheck.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QStandardItem>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <cstdio>

namespace {

// Builds the friend and address-book windows from made-up people and saves a picture of each
// state. The helpers at the top produce the data, and the tabs and dialogs receive it through the
// slots and manager signals that normally carry server answers, so no server is needed. Main sets
// the services, working directory and style first, then runs each scene in its own block and
// destroys that scene's window before the next one. Each Save that fails adds one to a counter,
// which decides the exit status.
QString Portrait(int n)
{
    return QStringLiteral("../Resources/Face/FriendPortrait/PortraitID_%1.png").arg(n);
}

// Carries two identifiers: id is the user ID and sys the system ID, and the calls below differ in
// which one they take. The friend starts in section "0"; moving to another section is a separate
// step. The portrait number becomes a picture path through Portrait, so 2 gives PortraitID_2.png.
CFriendSummary Friend(const char* id, const char* sys, const char* nick, int presence, int portrait,
                      const char* signature, const char* status = "")
{
    CFriendSummary s;
    s.m_strUserID = QString::fromUtf8(id);
    s.m_strSysID = QString::fromUtf8(sys);
    s.m_strNickName = QString::fromUtf8(nick);
    s.m_strFacePath = Portrait(portrait);
    s.m_strSignature = QString::fromUtf8(signature);
    s.m_strStatusText = QString::fromUtf8(status);
    s.m_strSectionID = QStringLiteral("0");
    s.SetPresence(presence);
    return s;
}

// Drives the tab through its own slots in the order the events would come: friends, a new section,
// moves into it, a waiting request, then sorting. The caller owns the returned tab.
std::unique_ptr<KOVXU::FriendsListWidget> FriendsTab()
{
    auto tab = std::make_unique<KOVXU::FriendsListWidget>();
    tab->resize(280, 520);
    tab->Refresh();
    // The friends arrive as new friends do (into the default section); a work section is made and
    // two of them move there, as the section answers do.
    tab->onNewFriendNeedAdd(Friend("lina", "s1", "李娜", 7, 2, "今天也要加油"));
    tab->onNewFriendNeedAdd(Friend("zhangwei", "s2", "张伟", 3, 3, "开会中，稍后回复", "开会"));
    tab->onNewFriendNeedAdd(Friend("liuyang", "s3", "刘洋", 8, 4, "周末去爬山"));
    tab->onNewFriendNeedAdd(Friend("chenjing", "s4", "陈静", 1, 6, ""));
    tab->onNewFriendNeedAdd(Friend("wanglei", "s5", "王磊", 7, 7, "新项目启动"));
    // The section has to exist before friends are moved; its ID "12" is the target the moves below
    // name.
    Msg_CAB2APP_CreateContaceListRst created;
    created.Request.Name = QStringLiteral("同事");
    created.ContactListID = QStringLiteral("12");
    tab->onSucceedCreateAGroup(created, true, QString());
    // Moves zhangwei and wanglei. The message names friends by system ID, here "s2" and "s5", and
    // its source "0" is the section Friend gave them.
    for (const char* sys : {"s2", "s5"}) {
        Msg_CAB2APP_Move2ContaceListRst moved;
        moved.Request.SrcListID = QStringLiteral("0");
        moved.Request.DestListID = QStringLiteral("12");
        moved.Request.FriendIDs = QStringList{QString::fromLatin1(sys)};
        tab->onMoveFriendToNewGroup(moved);
    }
    tab->onNewFriendAdding(Friend("zhaomin", "s6", "赵敏", 8, 9, "你好"));
    // Sorting comes after the last friend is added and before rows are expanded or selected, so
    // the indexes taken below belong to the final order.
    tab->onOrderFriend();
    for (int g = 0; g < tab->model()->rowCount(); ++g)
        tab->mContactTreeView->expand(tab->model()->index(g, 0));
    // The lookup goes by user ID, not by the system ID used for the moves. first() needs a
    // non-empty list, so this relies on lina having been added above.
    if (QStandardItem* lina = tab->findItemByFriendID(QStringLiteral("lina")).first())
        tab->mContactTreeView->setCurrentIndex(lina->index());
    return tab;
}

// Makes one address-book row. The contact ID is derived from the name, as in "c-" plus the name,
// so names must differ for the IDs to differ. FriendMark is set for both kinds of registered user
// and cleared only for kAddrBookNonUser, whose entries are given an empty account.
AddrBookFriend Entry(const char* account, int kind, const char* name, const char* mobile)
{
    AddrBookFriend e;
    e.m_contact.Account = QString::fromUtf8(account);
    e.m_contact.Kind = kind;
    e.m_contact.FirstName = QString::fromUtf8(name);
    e.m_contact.PrimaryMobile = QString::fromUtf8(mobile);
    e.m_contact.ContactID = QStringLiteral("c-") + QString::fromUtf8(name);
    e.m_contact.FriendMark = kind != KOVXU::kAddrBookNonUser;
    return e;
}

// The slot takes three lists in a fixed order: friends, users who can be added, and contacts
// without an account. The kind given to each entry has to agree with the list it is placed in.
std::unique_ptr<KOVXU::AddressBookWidget> AddressBookTab()
{
    auto tab = std::make_unique<KOVXU::AddressBookWidget>();
    tab->resize(280, 520);
    tab->slotShowAddressBook({Entry("lina", KOVXU::kAddrBookFriend, "李娜", "13800000001"),
                              Entry("liuyang", KOVXU::kAddrBookFriend, "刘洋", "13800000002")},
                             {Entry("sunli", KOVXU::kAddrBookUser, "孙丽", "13800000003")},
                             {Entry("", KOVXU::kAddrBookNonUser, "周杰", "13900000004"),
                              Entry("", KOVXU::kAddrBookNonUser, "吴芳", "13900000005")});
    return tab;
}

// The find dialog's person page after a search by name found two people.
void FillFindDialog(KOVXU::FindFriendDlg* dlg)
{
    dlg->setSearchType(0);
    // The fields are found by object name. findChild returns null when no child has that name, so
    // renaming one of these fields in the dialog means changing it here too.
    dlg->findChild<QLineEdit*>(QStringLiteral("personKeyword"))->setText(QStringLiteral("李"));
    dlg->findChild<QLineEdit*>(QStringLiteral("verifyText"))->setText(QStringLiteral("我是同事王磊"));
    CFriendMap users;
    users.insert(QStringLiteral("lina"), Friend("lina", "s1", "李娜", 7, 2, ""));
    users.insert(QStringLiteral("lixiao"), Friend("lixiao", "s7", "李晓", 7, 5, ""));
    // Plays the server's answer to the search. The signal comes from the manager and not the
    // dialog, so the dialog has to exist by now to receive it; main creates it before calling this
    // function.
    emit CFriendMgr::GetInstance()->signalSearchUsersResult(users, 0);
}

// Describes the same person as the second search result. UserID here holds the system ID "s7",
// while Account holds "lixiao", which Friend stores as the user ID.
Msg_CAB2APP_GetFriendDetails Profile()
{
    Msg_CAB2APP_GetFriendDetails p;
    p.UserID = QStringLiteral("s7");
    p.Account = QStringLiteral("lixiao");
    p.DisplayName = QStringLiteral("李晓");
    p.Name = QStringLiteral("李晓");
    p.Birthday = QStringLiteral("1990-05-01");
    p.PrimaryMobile = QStringLiteral("13800000007");
    p.WorkInfo = QStringLiteral("Mirel 科技");
    p.Hobby = QStringLiteral("摄影");
    p.Introduction = QStringLiteral("周末去爬山");
    return p;
}

// Shows the widget, handles pending events so that its layout takes effect, checks the layout and
// writes the grab. False means only that the file was not written. The widget stays visible, and
// the caller destroys it.
bool Save(QWidget* widget, const QString& file)
{
    widget->show();
    QCoreApplication::processEvents();
    shots::CheckLayout(widget, QFileInfo(file).completeBaseName());
    if (!widget->grab().save(file)) {
        std::fprintf(stderr, "friend screenshots: cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The windows ask the program's own services; the scenes install their stand-ins over them.
    ProgramWindowServices windowServices;
    // Installed before the first window is built, so the windows find their services from the
    // start.
    UserMessageServices::Install();
    // Resolved before the working directory changes, so a relative argument still means the
    // caller's folder.
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // Both the style sheets and the paths from Portrait begin with ../Resources and depend on this
    // directory.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    InstallApplicationFont();
    app.setStyleSheet(
        JoinStyleSheets({"../Resources/Css/DefaultSheet.css", "../Resources/Css/KovSheet_0.css",
                         "../Resources/Css/KovSheet_1.css", "../Resources/Css/KovSheet_2.css"}));
    if (!QDir().mkpath(output))
        return 1;
    int failed = 0;
    {
        std::unique_ptr<KOVXU::FriendsListWidget> friends = FriendsTab();
        failed += Save(friends.get(), output + "/friends-tab.png") ? 0 : 1;
        // The local search's result list over the tab, with an offline friend's grey picture.
        friends->findChild<QLineEdit*>(QStringLiteral("searchLocalLineEdit"))->setText(QStringLiteral("l"));
        failed += Save(friends.get(), output + "/friends-tab-search.png") ? 0 : 1;
    }
    {
        std::unique_ptr<KOVXU::AddressBookWidget> book = AddressBookTab();
        failed += Save(book.get(), output + "/address-book-tab.png") ? 0 : 1;
    }
    {
        KOVXU::FindFriendDlg* find = KOVXU::FindFriendDlg::GetInstance();
        FillFindDialog(find);
        failed += Save(find, output + "/find-friend-dialog.png") ? 0 : 1;
        // Reuses the dialog for the group page, so the person page has to be saved first.
        find->setSearchType(1);
        failed += Save(find, output + "/find-group-dialog.png") ? 0 : 1;
        // The dialog came from GetInstance but is destroyed here, so find must not be used after
        // this line.
        delete find;
    }
    {
        auto* add = new KOVXU::AddFriendDlg;
        PSAddFriendRequest request;
        request.m_strFrom = QStringLiteral("lixiao");
        request.m_strNick = QStringLiteral("李晓");
        request.m_strLogo = Portrait(5);
        request.m_strReason = QStringLiteral("我是同事李晓");
        // The request is filled in completely before it is handed over, and handed over before the
        // dialog is shown.
        add->setData(request);
        failed += Save(add, output + "/add-friend-request.png") ? 0 : 1;
        delete add;
    }
    {
        auto* profile = new KOVXU::FriendProfileDlg;
        profile->loadUserInfo(QStringLiteral("lixiao"), Portrait(5));
        profile->setProfileType(1);
        // Plays the answer to the profile request. The ID is the one given to loadUserInfo above,
        // so the answer belongs to the user this dialog is showing.
        emit CFriendMgr::GetInstance()->signalGetUserInfoByUserIDResult(QStringLiteral("lixiao"), true,
                                                                        Profile());
        failed += Save(profile, output + "/friend-profile.png") ? 0 : 1;
        delete profile;
    }
    {
        KOVXU::MyProfileDlg* mine = KOVXU::MyProfileDlg::GetInstance();
        mine->initMyInfo();
        mine->showBaseInfoPage();
        mine->setHeadPicture(Portrait(3));
        failed += Save(mine, output + "/my-profile.png") ? 0 : 1;
        delete mine;
    }
    {
        auto* invite = new KOVXU::InviteRegisterDlg;
        // The number is that of the first contact without an account in AddressBookTab, the kind
        // of contact that gets invited.
        invite->setNumbers(QStringLiteral("13900000004"));
        failed += Save(invite, output + "/invite-register.png") ? 0 : 1;
        delete invite;
    }
    // Any number of failed pictures gives 1; the scenes after a failure have still run, so one bad
    // file does not cost the rest.
    return shots::ExitCode(failed == 0 ? 0 : 1);
}
