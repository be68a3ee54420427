// The add-friend, profile, own-profile and invitation dialogs, and the friends tab's windows that
// make them: the calls each makes, outside texts shown literally, offline refusals, an open window
// raised instead of doubled.
#include "client/UI/ContactList/FriendListWindows.h"
#include "client/UI/Dialog/UserHeadPicDlg.h"
#include "client/UI/Friend/AddFriendDlg.h"
#include "client/UI/Friend/FindFriendDlg.h"
#include "client/UI/Friend/FriendProfileDlg.h"
#include "client/UI/Friend/InviteRegisterDlg.h"
#include "client/UI/Friend/MyProfileDlg.h"
#include "client/logic/Friend/AddFriendReq.h"
#include "tests/client/UI/Friend/FriendDialogsFixture.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include "tests/client/UI/common/FriendListServicesForTests.h"

using namespace KOVXU;

namespace {

// The windows these suites open find the program's own services (fixtures install doubles over them).
const bool kWindowServices = uitest::InstallBeforeEveryTest(uitest::InstallFriendListWindowServices);

// Adds nothing to the shared fixture but a suite name of its own. The tests fill a dialog, click
// its buttons by object name, and compare what the recording services received. Server answers are
// replaced by signals emitted on the manager or the current user. Dialogs are mostly made with new
// and no parent, which makes them top-level widgets that the base TearDown deletes.
class FriendDialogsTest : public friendui::FriendDialogsFixture
{
};

TEST_F(FriendDialogsTest, AnotherUsersRequestShowsItsTextLiterallyAndIsAccepted)
{
    auto* dlg = new AddFriendDlg;
    PSAddFriendRequest request;
    request.m_strFrom = "carol";
    request.m_strNick = "<i>Carol</i>";
    request.m_strReason = "<img src=x>hello";
    dlg->setData(request);
    dlg->show();
    auto* name = Child<QLabel>(dlg, "name");
    // The format is checked as well as the text, because text() returns the same string either
    // way. With QLabel's default automatic format, "<i>Carol</i>" would be drawn in italics
    // instead of being shown literally.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(name->text(), QStringLiteral("<i>Carol</i> (carol)"));
    EXPECT_EQ(Child<QLabel>(dlg, "text")->textFormat(), Qt::PlainText);
    EXPECT_TRUE(Text(dlg, "text").contains("<img src=x>hello"));
    EXPECT_TRUE(Child<QPushButton>(dlg, "accept")->isVisible());
    EXPECT_FALSE(Child<QPushButton>(dlg, "chat")->isVisible());

    Child<QPushButton>(dlg, "accept")->click();
    ASSERT_EQ(services.answers.size(), 1);
    EXPECT_EQ(services.answers[0].m_agree, 1);
    // Only the start is compared, so the recorded recipient may carry more after the user id.
    EXPECT_TRUE(services.answers[0].m_strTo.startsWith("carol"));

    // The manager reports the new friend: the dialog offers the chat.
    CFriendSummary carol;
    carol.m_strUserID = "carol";
    // The signal names the same user as the request the dialog holds, and it is after this that
    // accept must give way to chat.
    emit mgr->signalNewFriendAdded(carol);
    EXPECT_FALSE(Child<QPushButton>(dlg, "accept")->isVisible());
    EXPECT_TRUE(Child<QPushButton>(dlg, "chat")->isVisible());
    QSignalSpy chat(dlg, &AddFriendDlg::openChatDlg);
    Child<QPushButton>(dlg, "chat")->click();
    ASSERT_EQ(chat.size(), 1);
    EXPECT_EQ(chat[0][0].toString(), QStringLiteral("carol"));
}

TEST_F(FriendDialogsTest, AnswersAndOfflineRefusalOfTheAddFriendDialog)
{
    // One dialog is refilled three times through different setData overloads: an answer to a
    // request, a target that wants a verification text, and another user's request. Each filling
    // must replace what the one before it showed.
    auto* dlg = new AddFriendDlg;
    AddConfirmResult refused;
    refused.m_strUserID = "dave";
    refused.m_iType = 2;
    dlg->setData(refused);
    EXPECT_TRUE(Text(dlg, "text").contains(QStringLiteral("拒绝")));

    // A target that wants a verification text gets the one typed in the find dialog.
    AddingFriendInfo info;
    info.A = "erin";
    dlg->setData(info, ADD_RESPONES_NEED_VERIFY);
    dlg->show();
    EXPECT_TRUE(Child<QLineEdit>(dlg, "verifyText")->isVisible());
    Child<QLineEdit>(dlg, "verifyText")->setText("it is me");
    Child<QPushButton>(dlg, "sendVerify")->click();
    ASSERT_EQ(services.adds.size(), 1);
    // The reason sent must be the text from this dialog's own field.
    EXPECT_EQ(services.adds[0].m_strReason, QStringLiteral("it is me"));

    PSAddFriendRequest request;
    request.m_strFrom = "frank";
    dlg->setData(request);
    // The user goes offline only after the dialog is filled, so the refusal has to come from the
    // accept click itself. No answer was recorded earlier in this test, which makes the empty list
    // below meaningful.
    Login(8);
    Child<QPushButton>(dlg, "accept")->click();
    EXPECT_TRUE(services.answers.isEmpty());
    EXPECT_TRUE(Text(dlg, "status").contains(QStringLiteral("离线")));
}

TEST_F(FriendDialogsTest, ClosingTheVerificationDialogFreesItsPendingRequest)
{
    // The requests that wait for a verification text, and one whose dialog only reports an answer.
    QMap<QString, AddFriendReq*>& pending = CFriendMgrTestAccess::AddSended(CFriendMgr::GetInstance());
    for (const char* target : {"erin", "gina"})
        pending.insert(QString::fromLatin1(target), new AddFriendReq(QString::fromLatin1(target)));
    // Fills, shows and closes a dialog for one target, then delivers the posted deletion. When it
    // returns, both the close handling and the destructor have run, so the map can be checked
    // whichever of them drops the entry.
    const auto closeDialogFor = [](const char* target, E_ADD_RESPONES_TYPE type) {
        QPointer<AddFriendDlg> dlg = new AddFriendDlg;
        AddingFriendInfo info;
        info.A = QString::fromLatin1(target);
        dlg->setData(info, type);
        dlg->show();
        dlg->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dlg.isNull()) << target;
    };
    // Gina's dialog only reports an answer, so closing it leaves her entry alone. Erin's waits for
    // a text, so closing it removes hers. The last check makes sure that removal takes one entry
    // and does not empty the map.
    closeDialogFor("gina", ADD_RESPONES_NOT_ALLOWED);
    EXPECT_TRUE(pending.contains(QStringLiteral("gina")));
    closeDialogFor("erin", ADD_RESPONES_NEED_VERIFY);
    EXPECT_FALSE(pending.contains(QStringLiteral("erin")));
    EXPECT_TRUE(pending.contains(QStringLiteral("gina")));
}

TEST_F(FriendDialogsTest, ProfileOfANonFriendOffersAddingAndTitlesWithTheServersName)
{
    auto* dlg = new FriendProfileDlg;
    dlg->setUserID("carol");
    // Nobody stored carol as a friend, which gives type 1; the stored friend in the next test
    // gives 0.
    EXPECT_EQ(dlg->profileType(), 1);
    dlg->loadFriendInfo("carol");
    dlg->show();
    ASSERT_EQ(services.profiles.size(), 1);
    EXPECT_EQ(services.profiles[0].AccountIDs, QStringList{"carol"});
    EXPECT_TRUE(Child<QPushButton>(dlg, "addFriend")->isVisible());
    EXPECT_FALSE(Child<QWidget>(dlg, "memoBox")->isVisible());

    Msg_CAB2APP_GetFriendDetails profile;
    profile.Account = "carol";
    profile.DisplayName = "<b>Carol</b>";
    profile.Notes = "<a href=x>sig</a>";
    // Two answers are played in, first an empty one for another account and then carol's. The
    // title and signature must end up with carol's data.
    emit mgr->signalGetUserInfoByUserIDResult("someone-else", true, Msg_CAB2APP_GetFriendDetails());
    emit mgr->signalGetUserInfoByUserIDResult("carol", true, profile);
    // The title is the display name with a fixed ending, and the tags in the name stay visible as
    // characters.
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("<b>Carol</b>的资料"));
    EXPECT_EQ(Child<QLabel>(dlg, "signature")->textFormat(), Qt::PlainText);
    EXPECT_EQ(Text(dlg, "signature"), QStringLiteral("<a href=x>sig</a>"));

    Child<QLineEdit>(dlg, "verifyText")->setText("hi");
    Child<QPushButton>(dlg, "addFriend")->click();
    EXPECT_EQ(services.profiles.size(), 2);  // the add request's own profile fetch
}

TEST_F(FriendDialogsTest, ProfileOfAFriendSendsTheRemarks)
{
    StoreFriend("sys-bob", "bob");
    // The fixture's SetUp already ran Init, before bob was stored, so it runs again to let the
    // manager pick him up.
    mgr->Init(friendtest::kOwn);
    auto* dlg = new FriendProfileDlg;
    dlg->setUserID("bob");
    EXPECT_EQ(dlg->profileType(), 0);
    dlg->setProfileInfo(QString(), "bob");
    dlg->show();
    // No profile answer is emitted in this test, so the nickname in the title has to come from the
    // stored friend.
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("nick-bob的资料"));
    EXPECT_FALSE(Child<QPushButton>(dlg, "addFriend")->isVisible());
    Child<QLineEdit>(dlg, "memoName")->setText("Bobby");
    Child<QPushButton>(dlg, "saveMemo")->click();
    ASSERT_EQ(services.memoEdits.size(), 1);
    // Both sizes are asserted before indexing, since an empty list would otherwise end the whole
    // test program instead of failing this test.
    ASSERT_EQ(services.memoEdits[0].Friendmemos.size(), 1);
    EXPECT_EQ(services.memoEdits[0].Friendmemos[0].DisplayName, QStringLiteral("Bobby"));
}

TEST_F(FriendDialogsTest, OwnProfileIsOneDialogFilledFromTheUserAndRefusesSavingOffline)
{
    MyProfileDlg* dlg = MyProfileDlg::GetInstance();
    // The second call must hand back the same dialog, not build another.
    EXPECT_EQ(MyProfileDlg::GetInstance(), dlg);
    dlg->initMyInfo();
    dlg->showBaseInfoPage();
    dlg->show();
    EXPECT_EQ(Text(dlg, "account"), QStringLiteral("me"));
    // The spy has to be attached before the click, as it records only emissions made after its
    // construction.
    QSignalSpy settings(dlg, &MyProfileDlg::signalToSysSettings);
    Child<QPushButton>(dlg, "sysSettings")->click();
    EXPECT_EQ(settings.size(), 1);

    Login(8);
    Child<QLineEdit>(dlg, "nickName")->setText("Me");
    Child<QPushButton>(dlg, "save")->click();
    EXPECT_TRUE(Text(dlg, "status").contains(QStringLiteral("离线")));
}

TEST_F(FriendDialogsTest, OwnProfileChangesTheHeadPictureThroughTheAvatarChooser)
{
    MyProfileDlg* dlg = MyProfileDlg::GetInstance();
    dlg->show();
    // Opens the chooser by its button and finds it as a named child of the profile dialog. It may
    // return null: a fatal assertion cannot be used in a lambda that returns a value, so the
    // callers assert the pointer themselves.
    const auto openChooser = [&] {
        Child<QPushButton>(dlg, "changeHead")->click();
        auto* chooser = dlg->findChild<UserHeadPicDlg*>(QStringLiteral("headChooser"));
        EXPECT_TRUE(chooser && chooser->isVisible());
        return chooser;
    };
    const QString portrait = QStringLiteral("../Resources/Skins_1/Head/PortraitID_3.png");
    UserHeadPicDlg* chooser = openChooser();
    ASSERT_NE(chooser, nullptr);
    // Emitting the chooser's signal stands for picking a picture. The status first says the change
    // is under way, and success appears only once the user object reports the update's result.
    emit chooser->signalCurrentSelectedHeadPic(portrait, QStringLiteral("PortraitID_3.png"));
    EXPECT_EQ(Text(dlg, "status"), QStringLiteral("正在更换头像..."));
    // The profile update that names the new picture.
    emit CUser::GetInstance()->SigUpdateMyInfoResult(true, QString());
    EXPECT_EQ(Text(dlg, "status"), QStringLiteral("头像已更换"));
    chooser->close();

    // A refused update says so; offline nothing is started.
    chooser = openChooser();
    ASSERT_NE(chooser, nullptr);
    emit chooser->signalCurrentSelectedHeadPic(portrait, QStringLiteral("PortraitID_3.png"));
    emit CUser::GetInstance()->SigUpdateMyInfoResult(false, QStringLiteral("网络异常"));
    EXPECT_EQ(Text(dlg, "status"), QStringLiteral("更换头像失败：网络异常"));
    // The chooser is already open when the user goes offline, so the refusal is tested at the
    // moment of selection, not at opening. The offline notice must replace the failure text left
    // by the step before.
    Login(8);
    emit chooser->signalCurrentSelectedHeadPic(portrait, QStringLiteral("PortraitID_3.png"));
    EXPECT_TRUE(Text(dlg, "status").contains(QStringLiteral("离线")));
}

TEST_F(FriendDialogsTest, InvitationTakesElevenDigitMobilesAndNamesTheRest)
{
    // Expected split of one input. In the second row, commas, semicolons and line breaks separate
    // entries, "+8613900000000" loses its +86 and becomes "13900000000", and the repeated number
    // is kept once. In the third, ten digits, letters and an eleven-digit number starting with 2
    // are all reported as bad, in input order. Empty input gives two empty lists.
    struct Case
    {
        const char* text;
        QStringList good;
        QStringList bad;
    } cases[] = {
        {"13800000000", {"13800000000"}, {}},
        {"13800000000, +8613900000000;\n13800000000", {"13800000000", "13900000000"}, {}},
        {"1380000000 abc 23800000000", {}, {"1380000000", "abc", "23800000000"}},
        {"", {}, {}},
    };
    auto* dlg = new InviteRegisterDlg;
    for (const Case& c : cases) {
        // Replaces the text of the previous row, which is why one dialog can serve all of them.
        dlg->setNumbers(QString::fromUtf8(c.text));
        QStringList bad;
        EXPECT_EQ(dlg->numbers(&bad), c.good) << c.text;
        EXPECT_EQ(bad, c.bad) << c.text;
    }
    // Disabling only keeps the user from editing: setNumbers still works afterwards, as the "12"
    // named in the status after sending shows.
    dlg->setNumbersEnabled(false);
    EXPECT_FALSE(dlg->findChild<QTextEdit*>()->isEnabled());
    dlg->setNumbers("12");
    dlg->show();
    Child<QPushButton>(dlg, "send")->click();
    EXPECT_TRUE(Text(dlg, "status").contains("12"));
}

TEST_F(FriendDialogsTest, TheTabsWindowsAreTheRealDialogsAndTheFindDialogIsRaisedNotDoubled)
{
    FriendListWindows* windows = FriendListWindows::instance();
    // The call returns a plain QWidget, so the cast is what proves that the real dialog was built.
    QWidget* add = windows->CreateEmptyAddFriendDlg();
    ASSERT_NE(qobject_cast<AddFriendDlg*>(add), nullptr);
    PSAddFriendRequest request;
    request.m_strFrom = "carol";
    windows->FillAddFriendDlg(add, request);
    EXPECT_EQ(qobject_cast<AddFriendDlg*>(add)->userID(), QStringLiteral("carol"));
    // This dialog has no further use, so the test deletes it at once instead of leaving it to
    // TearDown.
    delete add;

    windows->ShowFindFriendDlg();
    FindFriendDlg* find = FindFriendDlg::GetInstance();
    // Page 1 serves as a mark: the second ShowFindFriendDlg must bring the window forward without
    // resetting it.
    find->setSearchType(1);
    windows->ShowFindFriendDlg();
    EXPECT_EQ(FindFriendDlg::GetInstance(), find);
    EXPECT_EQ(find->searchType(), 1);  // raised as it was
    // GetInstance returns one pointer and could not reveal a second window, so the dialogs among
    // the top-level widgets are counted.
    int finds = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        finds += qobject_cast<FindFriendDlg*>(w) ? 1 : 0;
    EXPECT_EQ(finds, 1);

    // The address book's invitation of a number: the invitation dialog with that number, fixed.
    windows->ShowInviteRegisterDlg("13800000002");
    // ShowInviteRegisterDlg hands back no pointer here, so the dialog is searched for among the
    // top-level widgets; null means none was opened.
    InviteRegisterDlg* invite = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<InviteRegisterDlg*>(w))
            invite = d;
    ASSERT_NE(invite, nullptr);
    EXPECT_EQ(invite->numbers(), QStringList{"13800000002"});
    EXPECT_FALSE(invite->findChild<QTextEdit*>()->isEnabled());

    // The 1 passed here is the profile type read back below, the same value a non-friend's profile
    // has.
    QWidget* profile = windows->CreateProfileDlg("carol", QString(), 1, QString());
    ASSERT_NE(qobject_cast<FriendProfileDlg*>(profile), nullptr);
    EXPECT_EQ(qobject_cast<FriendProfileDlg*>(profile)->profileType(), 1);
}

}  // namespace
