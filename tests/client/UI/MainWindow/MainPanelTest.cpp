// The main panel: the tabs with their icons, requests and slide; the presence display and menus;
// the signature and custom status edits; the bottom bar and main menu with their offline tips and
// companion windows; the network status; the application box; the new-mail popups; sharing; and
// what the two hot keys do when pressed.
#include "client/UI/Base/ScreenInfo.h"
#include "client/UI/Dialog/AboutMirelDlg.h"
#include "client/UI/Dialog/AddAppDlg.h"
#include "client/UI/Dialog/ApplicationToolButton.h"
#include "client/UI/Dialog/NewEmailTipsDlg.h"
#include "client/UI/Dialog/ui_NewEmailTipsDlg.h"
#include "client/UI/Group/ChoiceGroupMembers.h"
#include "client/UI/MainWindow/KovMainWindow.h"
#include "client/UI/MainWindow/MainPanelLists.h"
#include "client/UI/MainWindow/PanelWindows.h"
#include "client/UI/Widget/ClickLabel.h"
#include "client/api/MessageXmlObj.h"

#include <gtest/gtest.h>

#include "tests/client/UI/MainWindow/FakeMainWindowServices.h"
#include "tests/client/UI/common/FakePanelServices.h"
#include "tests/client/UI/common/UiTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QDesktopServices>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

namespace {

using KOVXU::KovMainWindow;
using KOVXU::kUserScope;

// Companion windows as plain dialogs that delete themselves, counted by kind.
// The broadcast window as the panel sees it: what it was asked to share.
class SharedToBroadcast : public QWidget
{
    Q_OBJECT
public slots:
    // The class is local to this file and is handed out as a plain QWidget, so the panel cannot
    // name its type. The slot's name and parameter types are what the panel has to go by; changing
    // them breaks the sharing test.
    void slotShareMessage2Broadcast(QString key, QString source) { shared << key + ' ' + source; }

public:
    QStringList shared;
};

// Stands in as the panel's source of companion windows. It has to be in place before a share or a
// button asks for a window, and the fixture holds it as a member declared ahead of the window.
class FakeWindows : public KOVXU::PanelWindows
{
public:
    FakeWindows() { setInstance(this); }
    // The broadcast window is not set to delete itself on close, so the fake deletes it. The
    // guarded pointer is null if it was never made or has gone already, and deleting null does
    // nothing.
    ~FakeWindows() override
    {
        setInstance(nullptr);
        delete broadcast.data();
    }
    QDialog* CreateNetWorkSetDlg() override
    {
        // The index operator creates a missing entry as 0 before it is raised to 1. A kind that
        // was never asked for has no entry, which is why an empty table means that no window was
        // made.
        ++made["net"];
        auto* d = Made();
        // The dialog runs modally: it closes itself once it shows.
        uitest::WhenModalShows([](QDialog* box) { box->close(); });
        return d;
    }
    QWidget* CreateInviteRegisterDlg() override
    {
        ++made["invite"];
        QDialog* d = Made();
        new QTextEdit(d);
        return d;
    }
    QWidget* CreateShortMessageDlg() override
    {
        ++made["sms"];
        return Made();
    }
    QWidget* CreateSharePicker(const CMessage& message, const CMultiMediaInfo& media) override
    {
        ++made["share"];
        // Id and path are noted when a picker is made. A later share that merely brings the open
        // picker forward leaves them as they were, and the test uses this to tell the two cases
        // apart.
        sharedId = message.m_strMsgID;
        sharedPath = media.m_strSrcFile;
        return Made();
    }
    // Made at the first request and kept for the later ones, so a null pointer in the test proves
    // that the panel never asked for it.
    QWidget* BroadcastWindow() override
    {
        if (!broadcast)
            broadcast = new SharedToBroadcast;
        return broadcast;
    }
    QWidget* ProfileDialog() override { return nullptr; }
    void SetProfileHeadPicture(QWidget*, const QString&) override {}
    QWidget* SystemSettingsDialog(bool) override { return nullptr; }

    // Closing such a dialog queues its deletion and does not carry it out at once. A test that
    // expects the panel's pointer to become null must first have the deferred deletions delivered.
    static QDialog* Made()
    {
        auto* d = new QDialog;
        d->setAttribute(Qt::WA_DeleteOnClose);
        return d;
    }

    QHash<QString, int> made;
    QString sharedId;
    QString sharedPath;
    QPointer<QWidget> broadcast;
};

// Answers the next modal box with the button and returns the texts of its labels.
class NextBox
{
public:
    // The hook keeps a pointer to this object, so the object must be made before the call that
    // opens the box and must outlive that box. It answers one box; a second one needs another
    // object.
    explicit NextBox(const char* button = "pushButtonOk")
    {
        uitest::WhenModalShows([this, button](QDialog* box) {
            shown = true;
            // The texts are gathered before the click, since the click may close the box.
            for (QLabel* label : box->findChildren<QLabel*>())
                texts << label->text();
            // The button is looked up by its object name. If the box lacks it, rejecting ends the
            // modal loop, so the test fails on its checks and does not hang.
            if (QPushButton* b = box->findChild<QPushButton*>(QString::fromLatin1(button)))
                QTest::mouseClick(b, Qt::LeftButton);
            else
                box->reject();
        });
    }
    // The separator keeps the end of one label and the start of the next from together forming the
    // text looked for.
    bool has(const QString& text) const { return texts.join(QLatin1Char('|')).contains(text); }

    bool shown = false;
    QStringList texts;
};

// The window is the last member and so is built on top of the fakes and goes before them. TearDown
// resets it earlier still, while the fakes are certain to be alive.
class PanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed screen rectangle makes the placing of windows and popups independent of the
        // display on which the tests run.
        KOVXU::ScreenInfo::setProvider([] { return QRect(0, 0, 1280, 984); });
        // The flag is static, and the tab test leaves it false. Without setting it again, a later
        // test would not see the first request for the address book.
        KovMainWindow::firstAddrBookLoading = true;
        w = std::make_unique<KovMainWindow>();
        w->outStackedWidget->setCurrentIndex(KovMainWindow::kMainPanel);
        // The login side is moved off its form as well, because the title menu takes the page of
        // both stacks into account.
        w->loginStackedWidget->setCurrentIndex(1);
    }
    void TearDown() override
    {
        // The window goes first, then the popups and dialogs that stand as top-level widgets of
        // their own. Left over, they would be found among the top-level widgets of the next test.
        w.reset();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<KOVXU::NewEmailTipsDlg*>(top) || qobject_cast<KOVXU::AddAppDlg*>(top) ||
                qobject_cast<KOVXU::AboutMirelDlg*>(top))
                delete top;
        // The provider is static too; an empty one takes the fixed rectangle away again.
        KOVXU::ScreenInfo::setProvider({});
    }
    // An icon keeps its cache key until it is changed, so equal keys before and after a click mean
    // that the button's icon was not set anew.
    QString iconKey(QAbstractButton* b) { return QString::number(b->icon().cacheKey()); }

    mwtest::FakeServices services;
    uitest::FakePanelServices session;
    FakeWindows windows;
    std::unique_ptr<KovMainWindow> w;
};

TEST_F(PanelTest, TabsSwitchPagesIconsAndRequestOnce)
{
    struct Case
    {
        int id;
        int page;
    };
    w->animationIdle = false;  // no slide: pages switch at once
    // Button ids and page numbers are two different orders: id 0 opens page 4, id 3 page 1 and id
    // 4 page 3. The address book, id 2, comes last so that it is the shown tab for the checks
    // below.
    for (const Case c : {Case{0, 4}, Case{1, 0}, Case{3, 1}, Case{4, 3}, Case{2, 2}}) {
        w->on_switchButtonGroup_clicked(c.id);
        EXPECT_EQ(w->mianStackedWidget->currentIndex(), c.page) << c.id;
    }
    EXPECT_EQ(session.count("maybeFriend"), 1);
    EXPECT_EQ(session.count("addrBook"), 1);
    EXPECT_TRUE(w->addressBookWidget->isShowingLoading());
    EXPECT_FALSE(KovMainWindow::firstAddrBookLoading);

    // The selected tab's own icon; the friends button's exception while the recent tab is selected.
    EXPECT_EQ(KovMainWindow::TabIcon(2, true, 2),
              QStringLiteral(":/MainWindow/Skins_1/Icon/Contacts_hover.png"));
    // The friends button, not selected, takes its normal icon from another resource prefix when
    // the current tab is 0. With current tab 3 the usual prefix is back.
    EXPECT_EQ(KovMainWindow::TabIcon(1, false, 0),
              QStringLiteral(":/Icon/Skins_1/Icon/Main_MyFriends_Normal.png"));
    EXPECT_EQ(KovMainWindow::TabIcon(1, false, 3),
              QStringLiteral(":/MainWindow/Skins_1/Icon/Main_MyFriends_Normal.png"));
    // An id without a tab yields an empty path.
    EXPECT_EQ(KovMainWindow::TabIcon(5, false, 0), QString());

    // The shown tab again: no request, no icon change; later address-book switches ask nothing.
    w->addressBookWidget->IsShowLoading(false);
    const QString before = iconKey(w->toolButton_AddressBook);
    w->on_switchButtonGroup_clicked(2);
    EXPECT_EQ(iconKey(w->toolButton_AddressBook), before);
    w->on_switchButtonGroup_clicked(4);
    w->on_switchButtonGroup_clicked(2);
    // Leaving and returning repeats the one request but not the address book's, which is made for
    // the first visit only. The loading display, switched off above, must stay off for the same
    // reason.
    EXPECT_EQ(session.count("addrBook"), 1);
    EXPECT_EQ(session.count("maybeFriend"), 2);
    EXPECT_FALSE(w->addressBookWidget->isShowingLoading());
    // An unknown id changes nothing; the address book stays on page 2.
    w->on_switchButtonGroup_clicked(7);
    EXPECT_EQ(w->mianStackedWidget->currentIndex(), 2);
}

TEST_F(PanelTest, OfflineAddressBookRefusalDefersTheLoadingAnimation)
{
    // Set before the first visit, so the request for the address book is made but refused.
    session.offline = true;
    w->animationIdle = false;
    w->on_switchButtonGroup_clicked(2);
    EXPECT_EQ(session.count("addrBook"), 1);
    // The first visit shows no loading display although the request was counted. The second makes
    // no request, yet shows it.
    EXPECT_FALSE(w->addressBookWidget->isShowingLoading());
    w->on_switchButtonGroup_clicked(1);
    w->on_switchButtonGroup_clicked(2);
    EXPECT_EQ(session.count("addrBook"), 1);  // not repeated
    EXPECT_TRUE(w->addressBookWidget->isShowingLoading());
}

TEST_F(PanelTest, SlideRunsOnlyWhenIdleAndRecentReloadsAfterIt)
{
    w->show();
    // This dynamic property marks the recent list as not loaded yet. The switch reloads the list
    // and clears the mark, and the test sets it again to see whether a second reload follows.
    w->recentRecordWidget->setProperty("first_init_", true);
    w->on_switchButtonGroup_clicked(0);
    EXPECT_FALSE(w->animationIdle);  // the slide runs
    EXPECT_EQ(w->recentRecordWidget->reloadCount(), 1);
    EXPECT_FALSE(w->recentRecordWidget->property("first_init_").toBool());
    // While it runs, the next page shows at once and the recent reload waits.
    w->recentRecordWidget->setProperty("first_init_", true);
    // The slide from above is still running, as no event loop has turned since. Both switches
    // therefore skip the animation, and the reload count stays at 1 even though the mark is set.
    w->on_switchButtonGroup_clicked(1);
    w->on_switchButtonGroup_clicked(0);
    EXPECT_EQ(w->mianStackedWidget->currentIndex(), 4);
    EXPECT_EQ(w->recentRecordWidget->reloadCount(), 1);
    // Waits for the slide to report its end, which also keeps TearDown from deleting the window in
    // the middle of it.
    ASSERT_TRUE(mireltest::WaitFor([&] { return w->animationIdle; }));
}

TEST_F(PanelTest, PresenceDisplayFollowsConfirmedCodes)
{
    // The reported codes are not the numbers that the window keeps: 5 becomes presence 1, and 9
    // further down becomes 8. A change of one side has to keep this mapping.
    emit session.SigSetShowStatus(true, 5);
    EXPECT_EQ(w->presence, 1);
    const qint64 away = QIcon(QStringLiteral(":/MainWindow/Skins_1/Icon/Main_RecentContact_2.png"))
                            .pixmap(16)
                            .toImage()
                            .cacheKey();
    Q_UNUSED(away);
    EXPECT_FALSE(w->labelTitleHead->pixmap(Qt::ReturnByValue).isNull());
    emit session.SigSetShowStatus(false, 4);  // a failed change shows nothing
    EXPECT_EQ(w->presence, 1);
    w->onChangePsStatus(9);
    EXPECT_EQ(w->presence, 8);
    // The offline head is greyed: its pixels carry no colour of the normal head.
    const QImage grey = w->labelTitleHead->pixmap(Qt::ReturnByValue).toImage();
    // The second head is drawn at the same size from another code, so the difference found below
    // lies in the pixels and not in the dimensions.
    w->onChangePsStatus(7);
    const QImage normal = w->labelTitleHead->pixmap(Qt::ReturnByValue).toImage();
    EXPECT_EQ(grey.size(), QSize(40, 40));
    EXPECT_NE(grey, normal);
}

TEST_F(PanelTest, TitlePresenceMenuAndSoundSwitch)
{
    // The confirmed presence and the request to the services are checked apart: the window takes
    // over 6 and also passes "status 6" on.
    w->on_titleStatusToolButton_triggered(w->actionHiding);
    EXPECT_EQ(w->presence, 6);
    EXPECT_TRUE(services.calls.contains("status 6"));
    w->on_titleStatusToolButton_triggered(w->actionOffline);
    EXPECT_TRUE(services.calls.contains("status 8"));

    // The sound switch sits in the same menu as the presences. Remembering the value shows that
    // the two clicks on it are not taken for a change of presence.
    const int before = w->presence;
    w->on_titleStatusToolButton_triggered(w->action_CloseVoice);
    EXPECT_EQ(services.user("CloseAllSounds"), 1);
    EXPECT_FALSE(w->action_CloseVoice->icon().isNull());
    // The second click undoes the first: the setting goes from 1 back to 0, and the icon that
    // marks the entry is removed.
    w->on_titleStatusToolButton_triggered(w->action_CloseVoice);
    EXPECT_EQ(services.user("CloseAllSounds"), 0);
    EXPECT_TRUE(w->action_CloseVoice->icon().isNull());
    EXPECT_EQ(services.writes > 0, true);
    EXPECT_EQ(w->presence, before);

    // While the login form shows, the title menu does nothing.
    w->outStackedWidget->setCurrentIndex(KovMainWindow::kLoginPage);
    // The title menu is dead only when both stacks agree: the login page outside and the form,
    // index 0, inside.
    w->loginStackedWidget->setCurrentIndex(0);
    services.calls.clear();
    w->on_titleStatusToolButton_triggered(w->actionOnline);
    EXPECT_TRUE(services.calls.isEmpty());

    // The login side's menu only chooses the next login's presence.
    w->slot_stateChangedTriggered(w->actionHiding);
    // The choice is kept for the next login and shown on the button, but no request goes out, as
    // the empty record below confirms.
    EXPECT_EQ(w->presence, 6);
    EXPECT_EQ(w->statusToolButton->text(), QStringLiteral("隐身"));
    EXPECT_TRUE(services.calls.isEmpty());
}

TEST_F(PanelTest, SignatureIsSentTrimmedAndShownWhenConfirmed)
{
    w->signature = QStringLiteral("old");
    w->lineEditAutograph->setText(QStringLiteral("  new words \n"), false);
    w->on_lineEditAutograph_editingFinished();
    EXPECT_TRUE(session.calls.contains("profile new words"));
    // The edit goes back to the old signature while the request is under way. The new one is not
    // shown until the session confirms it.
    EXPECT_EQ(w->lineEditAutograph->realText(), QStringLiteral("old"));
    // The saved profile answers: the edit shows the new signature at once.
    session.signatureText = QStringLiteral("new words");
    emit session.SigUpdateMyInfoResult(true, QString());
    EXPECT_EQ(w->lineEditAutograph->realText(), QStringLiteral("new words"));
    EXPECT_EQ(w->signature, QStringLiteral("new words"));
    // The session now holds a different text, so a window that read it in spite of the failure
    // would be caught.
    session.signatureText = QStringLiteral("other");
    emit session.SigUpdateMyInfoResult(false, QString());  // a failed save changes nothing
    EXPECT_EQ(w->signature, QStringLiteral("new words"));
    w->signature = QStringLiteral("old");
    // " old " trimmed equals the present signature, so there is nothing to save and no request may
    // appear in the cleared record.
    session.calls.clear();
    w->lineEditAutograph->setText(QStringLiteral(" old "), false);
    w->on_lineEditAutograph_editingFinished();
    EXPECT_TRUE(session.calls.isEmpty());

    // Thirty characters make the name wider than 50 pixels, so the minimum width stops at 50 while
    // the maximum follows the measured text plus two.
    const QString longName(30, QChar(0x540D));
    w->onSucceedChangeSignature(longName, QStringLiteral("a<b"));
    EXPECT_EQ(w->signature, QStringLiteral("a<b"));
    // The member keeps a<b as it was given; the tool tip holds it escaped, as otherwise the <
    // would be read as the start of a tag.
    EXPECT_EQ(w->lineEditAutograph->toolTip(), QStringLiteral("<body>a&lt;b</body>"));
    EXPECT_EQ(w->displayNameLabel->minimumWidth(), 50);
    EXPECT_EQ(w->displayNameLabel->maximumWidth(),
              w->displayNameLabel->fontMetrics().horizontalAdvance(longName) + 2);
    EXPECT_EQ(w->trayIcon->toolTip(), QStringLiteral("\n") + longName + QStringLiteral("(1001)"));

    // The custom status: sent when changed, shown only when confirmed.
    w->customStatus = QStringLiteral("busy");
    // Clicking the label hides it in favour of the edit. When editing ends the edit is hidden
    // again and the trimmed text is sent, while customStatus stays "busy" because no confirmation
    // has come.
    w->on_labelZhuangtai_clicked();
    EXPECT_TRUE(w->labelZhuangtai->isHidden());
    w->lineEditZhuangtai->setText(QStringLiteral(" away\n"), false);
    w->on_lineEditZhuangtai_editingFinished();
    EXPECT_TRUE(session.calls.contains("custom away"));
    EXPECT_EQ(w->customStatus, QStringLiteral("busy"));
    EXPECT_TRUE(w->lineEditZhuangtai->isHidden());
}

TEST_F(PanelTest, OfflineBottomBarAndMenuShowTheirTips)
{
    session.offline = true;
    struct Case
    {
        std::function<void()> act;
        const char* text;
    };
    // Each entry pairs an action with the tip it must cause. The actions take the window by
    // reference from the fixture and are run later in the loop, one box at a time.
    const Case cases[] = {
        {[&] { w->on_bottomButtonGroup_clicked(1); },
         "您已经处于离线状态，暂时无法发送广播，请上线后再次尝试！"},
        {[&] { w->on_bottomButtonGroup_clicked(2); },
         "您已经处于离线状态，暂时无法发送短信息，请上线后再次尝试！"},
        {[&] { w->onMBottomSysMenuTriggered(w->actionInviteRegister); },
         "您已经处于离线状态，暂时无法邀请注册，请上线后再次尝试！"},
        {[&] { w->shareFriend(QStringLiteral("m;;;x;;;p"), QStringLiteral("chatDlg_shareToFriend")); },
         "您已经处于离线状态，暂时无法分享给好友，请上线后再次尝试！"},
        // The feeds hot key goes the broadcast button's way and reports its id back.
        {[&] { w->slot_HotKeytoggle(4000, 0, 0); },
         "您已经处于离线状态，暂时无法发送广播，请上线后再次尝试！"},
    };
    QSignalSpy back(w.get(), &KovMainWindow::signalSetHotKeyBackToSys);
    for (const Case& c : cases) {
        // Made inside the loop and before the action, because the action blocks in the tip until
        // this object has clicked it away.
        NextBox box;
        c.act();
        EXPECT_TRUE(box.has(QString::fromUtf8(c.text))) << c.text;
    }
    // The tip takes the place of the window: neither a counted dialog nor the broadcast window may
    // have been created by any of the five actions.
    EXPECT_TRUE(windows.made.isEmpty());
    EXPECT_TRUE(windows.broadcast.isNull());
    // The spy watched all five actions, but the hot key is the one that reports back, and it does
    // so even though the broadcast was refused.
    ASSERT_EQ(back.count(), 1);
    EXPECT_EQ(back.at(0).at(0).toInt(), 4000);
}

TEST_F(PanelTest, CompanionWindowsAreSingleAndResetWhenDestroyed)
{
    w->on_bottomButtonGroup_clicked(2);
    // The second click finds the open window and makes no other, so the count stays at 1.
    w->on_bottomButtonGroup_clicked(2);
    EXPECT_EQ(windows.made["sms"], 1);
    ASSERT_NE(w->fSendDlg, nullptr);
    w->fSendDlg->close();
    ASSERT_TRUE(mireltest::WaitFor([&] {
        // Closing merely queued the deletion, and a deletion queued by deleteLater is not carried
        // out by ordinary event processing at the same loop level. Sending these events by type
        // destroys the dialog here, after which the panel's pointer must be null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w->fSendDlg == nullptr;
    }));
    w->on_bottomButtonGroup_clicked(2);
    EXPECT_EQ(windows.made["sms"], 2);

    w->Slot_toInviteRegisterByPhone(QStringLiteral("13800000000"));
    ASSERT_NE(w->inviteRegisterDlg, nullptr);
    EXPECT_EQ(w->inviteRegisterDlg->findChild<QTextEdit*>()->toPlainText(), QStringLiteral("13800000000"));

    w->onMBottomSysMenuTriggered(w->actionAboutMirel);
    QPointer<KOVXU::AboutMirelDlg> about = w->aboutMirelDlg;
    ASSERT_FALSE(about.isNull());
    w->onMBottomSysMenuTriggered(w->actionAboutMirel);
    // The same address after the second choice means that the open dialog was used again.
    EXPECT_EQ(w->aboutMirelDlg, about.data());
    about->on_pushButtonOk_clicked();
    ASSERT_TRUE(mireltest::WaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w->aboutMirelDlg == nullptr;
    }));

    // The network settings button runs one dialog at a time; a closed one makes room for the next.
    w->onNetSettingPushButtonClicked();
    ASSERT_TRUE(mireltest::WaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w->netWorkSetDlg == nullptr;
    }));
    // The count reaches 2 because the first dialog was closed and destroyed. Had the pointer been
    // left set, the button would have made no second one.
    w->onNetSettingPushButtonClicked();
    EXPECT_EQ(windows.made["net"], 2);

    w->on_bottomButtonGroup_clicked(1);
    ASSERT_FALSE(windows.broadcast.isNull());
    EXPECT_TRUE(windows.broadcast->isVisible());
}

TEST_F(PanelTest, UpdateAndSwitchUser)
{
    // Shown so that the later check for a visible window can tell a declined logout from a carried
    // out one.
    w->show();
    // With the updater present no tip follows (a box would wait here for an answer).
    w->onMBottomSysMenuTriggered(w->actionOnlineUpdate);
    EXPECT_EQ(session.count("upgrade"), 1);
    // Without an updater the same menu entry asks for the version and answers with a tip. The flag
    // stays set for the next block, where the version check fails on top of it.
    session.updaterMissing = true;
    {
        NextBox tip;
        w->onMBottomSysMenuTriggered(w->actionOnlineUpdate);
        EXPECT_TRUE(tip.has(QStringLiteral("您的 Mirel 已经是最新版本，感谢您的支持！")));
    }
    // A check that got no answer is a failure, not the latest version.
    session.versionCheckFails = true;
    {
        NextBox tip;
        w->onMBottomSysMenuTriggered(w->actionOnlineUpdate);
        EXPECT_TRUE(tip.has(QStringLiteral("检测升级失败，请检查您的网络连接后再试！")));
        // Both tips come from the same path, so the wrong one is ruled out by name as well.
        EXPECT_FALSE(tip.has(QStringLiteral("您的 Mirel 已经是最新版本，感谢您的支持！")));
    }

    // Declining the transfer question keeps the transfers and the session.
    w->friendsListWidget->AddFtSession(QStringLiteral("ft-1"), QStringLiteral("alice"));
    // Two transfers under different ids, so the counts below show that the answers act on all of
    // them together.
    w->friendsListWidget->AddFtSession(QStringLiteral("ft-2"), QStringLiteral("bob"));
    {
        NextBox decline("pushButtonCancel");
        w->onMBottomSysMenuTriggered(w->actionLogout);
        EXPECT_TRUE(decline.has(QStringLiteral("您还有未完成的文件传输，是否关闭？")));
    }
    // Declining ends the logout before anything is cancelled, so no second question comes.
    EXPECT_EQ(w->friendsListWidget->ftSessionCount(), 2);

    // Accepting it and declining the second question leaves them cancelled.
    QStringList second;
    // Answers two boxes in a row: OK on the first, the given button on the second. The texts of
    // the second go into the outer list, which outlives both boxes.
    auto answer = [&](const char* secondButton) {
        uitest::WhenModalShows([&second, secondButton](QDialog* box) {
            // The inner hook is set before the first box is answered. After that click the second
            // question may open at once, and nobody would be there to close it.
            uitest::WhenModalShows([&second, secondButton](QDialog* next) {
                for (QLabel* label : next->findChildren<QLabel*>())
                    second << label->text();
                QTest::mouseClick(next->findChild<QPushButton*>(QString::fromLatin1(secondButton)),
                                  Qt::LeftButton);
            });
            QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("pushButtonOk")), Qt::LeftButton);
        });
    };
    answer("pushButtonCancel");
    w->onMBottomSysMenuTriggered(w->actionLogout);
    EXPECT_TRUE(second.join('|').contains(QStringLiteral("您确定要退出，更换其它帐号登录吗？")));
    // Accepting the first question has cancelled the transfers already; declining the second does
    // not bring them back. The window and the session remain.
    EXPECT_EQ(w->friendsListWidget->ftSessionCount(), 0);
    EXPECT_FALSE(services.calls.contains("restart"));
    EXPECT_TRUE(w->isVisible());

    // Without transfers only the second question comes; yes restarts the program.
    {
        // No transfer is left from the block above, so the next box is the question about
        // switching the account, and one answer is enough.
        NextBox yes;
        w->onMBottomSysMenuTriggered(w->actionLogout);
        EXPECT_TRUE(yes.has(QStringLiteral("您确定要退出，更换其它帐号登录吗？")));
    }
    EXPECT_TRUE(services.calls.contains("restart"));
}

TEST_F(PanelTest, NetworkStatusUpdatesTrayMenuAndTabs)
{
    // Cleared first so that the loss of the connection can be seen to set it again.
    w->freshLogin = false;
    w->slot_NetworkStatus(-1);
    EXPECT_EQ(w->netStatus, -1);
    EXPECT_FALSE(w->actionInviteRegister->isEnabled());
    EXPECT_TRUE(w->actionLogout->isEnabled());
    EXPECT_TRUE(w->freshLogin);
    // The status is handed on to the four lists, each of which keeps its own copy; a new list on
    // the panel would need the same call.
    EXPECT_EQ(w->friendsListWidget->netStatus(), -1);
    EXPECT_EQ(w->GrpSenWidget->netStatus(), -1);
    EXPECT_EQ(w->maybeFriendsWidget->netStatus(), -1);
    EXPECT_EQ(w->recentRecordWidget->netStatus(), -1);
    const qint64 offlineTray = w->trayIcon->icon().cacheKey();
    // Both values are set against the expected outcome: logout has to be enabled by the recovery,
    // while freshLogin must stay false, since it is the loss that raises it.
    w->freshLogin = false;
    w->actionLogout->setEnabled(false);
    // Sent as the session's signal and not by calling the slot, so the connection between them is
    // tested too.
    emit session.SigNetworkStatus(1);
    EXPECT_TRUE(w->actionInviteRegister->isEnabled());
    EXPECT_TRUE(w->actionLogout->isEnabled());
    EXPECT_FALSE(w->freshLogin);
    EXPECT_NE(w->trayIcon->icon().cacheKey(), offlineTray);
    EXPECT_EQ(w->recentRecordWidget->netStatus(), 1);

    // On the login page only the log hears of it.
    w->outStackedWidget->setCurrentIndex(KovMainWindow::kLoginPage);
    w->slot_NetworkStatus(3);
    // Still 1 and not the 3 just reported: on the login page the status is neither stored nor
    // passed on to the menu.
    EXPECT_EQ(w->netStatus, 1);
    EXPECT_TRUE(w->actionInviteRegister->isEnabled());
    EXPECT_FALSE(w->freshLogin);
}

TEST_F(PanelTest, ApplicationBoxTilesAndDeletes)
{
    w->on_bottomButtonGroup_clicked(3);
    EXPECT_EQ(w->mianStackedWidget->currentIndex(), 5);
    EXPECT_TRUE(session.calls.contains("myApps"));
    // The number in the request returns with the answer, and the panel uses it to tell this list
    // from others.
    EXPECT_TRUE(session.calls.contains("sysApps 4"));
    EXPECT_TRUE(w->toolButtonForHidingchecked->isChecked());

    AppInfoMap hot;
    hot.insert("1", uitest::App("a", "A"));
    hot.insert("2", uitest::App("a", "A again"));  // the same id: one tile
    hot.insert("3", uitest::App("b", "B"));
    emit session.SigGetSysAppInfoResult(true, QString(), hot, 4);
    // Three entries carry the ids a, a and b, which makes two tiles, with b at index 1.
    ASSERT_EQ(w->hotAppButtons.size(), 2);
    EXPECT_EQ(w->hotAppButtons.at(1)->appId(), QStringLiteral("b"));
    // The icon the operator's answer names reaches its own tile only.
    QTemporaryDir icons;
    // A real picture file is needed, because the tile loads the icon from the path that the answer
    // names.
    const QString icon = icons.filePath(QStringLiteral("b.png"));
    ASSERT_TRUE(uitest::Solid(QSize(32, 32), Qt::green).save(icon));
    // Taken before the answer arrives, as the picture against which both tiles are compared: tile
    // a must still equal it afterwards and tile b must not.
    const QImage placeholder = w->hotAppButtons.at(0)->icon().pixmap(32).toImage();
    emit session.SignalAppIcon(QStringLiteral("b"), true, icon);
    EXPECT_EQ(w->hotAppButtons.at(0)->icon().pixmap(32).toImage(), placeholder);
    EXPECT_NE(w->hotAppButtons.at(1)->icon().pixmap(32).toImage(), placeholder);
    emit session.SigGetSysAppInfoResult(true, QString(), AppInfoMap(), 0);  // another list
    // This one has the right number, 4, but reports a failure; the one before succeeded with the
    // number 0. Neither may touch the two tiles, although both bring an empty list.
    emit session.SigGetSysAppInfoResult(false, QString(), AppInfoMap(), 4);
    EXPECT_EQ(w->hotAppButtons.size(), 2);

    emit session.SigGetMyAppInfoResult(true, QString(), AppInfoMap());
    QLayout* mine = w->scrollAreaWidgetContentsMyApp->layout();
    ASSERT_NE(mine, nullptr);
    ASSERT_EQ(mine->count(), 1);  // the add tile alone
    EXPECT_EQ(mine->itemAt(0)->widget()->objectName(), QStringLiteral("addApp"));

    AppInfoMap own;
    own.insert("1", uitest::App("x", "X"));
    own.insert("2", uitest::App("y", "Y"));
    emit session.SigGetMyAppInfoResult(true, QString(), own);
    // The layout is fetched again after each answer, so the test does not rely on the earlier one
    // having been kept.
    mine = w->scrollAreaWidgetContentsMyApp->layout();
    // Two applications and the add tile, which stays last however many there are.
    ASSERT_EQ(mine->count(), 3);
    EXPECT_EQ(mine->itemAt(2)->widget()->objectName(), QStringLiteral("addApp"));
    EXPECT_EQ(w->scrollAreaWidgetContentsMyApp->findChildren<ApplicationToolButton*>().size(), 2);

    // A delete click sends one request after the pause; a second click before the answer does nothing.
    w->deleteAppDelayMs = 0;
    // Even with the pause at 0 the request is awaited and not expected at once. The click on y
    // falls between the first click and the answer and must be dropped, not queued.
    emit w->myAppButtons.at(0)->TopRightButtonClicked(QStringLiteral("x"), 1);
    emit w->myAppButtons.at(1)->TopRightButtonClicked(QStringLiteral("y"), 1);
    ASSERT_TRUE(mireltest::WaitFor([&] { return session.calls.contains("delete x"); }));
    EXPECT_FALSE(session.calls.contains("delete y"));
    session.calls.clear();
    {
        NextBox failure;
        // A failed answer has to release the lock as well, or no application could be deleted
        // afterwards. It also fetches the list again, which the record, cleared just before,
        // shows.
        emit session.SigDeleteAppResult(false, QString());
        EXPECT_TRUE(failure.has(QStringLiteral("删除应用失败,请稍后再试！")));
    }
    EXPECT_TRUE(w->myAppsReady);
    EXPECT_TRUE(session.calls.contains("myApps"));

    own.remove("1");
    emit session.SigGetMyAppInfoResult(true, QString(), own);
    ASSERT_EQ(w->myAppButtons.size(), 1);
    EXPECT_EQ(w->myAppButtons.at(0)->appId(), QStringLiteral("y"));
    // Counted among the children and not only in the layout, so a tile that was taken out of the
    // layout but left alive would be noticed.
    EXPECT_EQ(w->scrollAreaWidgetContentsMyApp->findChildren<ApplicationToolButton*>().size(), 1);

    // The header button toggles the user's tiles; the application button goes back to friends.
    w->Slot_HideOrShowMyApp();
    EXPECT_TRUE(w->scrollAreaWidgetContentsMyApp->isHidden());
    w->Slot_HideOrShowMyApp();
    EXPECT_FALSE(w->scrollAreaWidgetContentsMyApp->isHidden());
    // Switches the slide off, so the page can be read directly after the click. The application
    // page is showing, and the same button therefore leads back to the friends on page 0.
    w->animationIdle = false;
    w->on_bottomButtonGroup_clicked(3);
    EXPECT_EQ(w->mianStackedWidget->currentIndex(), 0);

    // The add tile opens one application centre, which knows the user's applications.
    w->Slot_OpenAllApplication();
    ASSERT_NE(w->addApplicationDlg, nullptr);
    KOVXU::AddAppDlg* centre = w->addApplicationDlg;
    w->Slot_OpenAllApplication();
    EXPECT_EQ(w->addApplicationDlg, centre);
    // The centre is given the user's list as it stands after the deletion, which is y alone.
    EXPECT_EQ(centre->myAppIds(), QStringList{QStringLiteral("y")});
    session.calls.clear();
    // A successful addition changes the user's list, so the panel must ask for it again.
    emit session.SigAddAppResult(true, QString());
    EXPECT_TRUE(session.calls.contains("myApps"));
}

TEST_F(PanelTest, MailNoticesMakeOnePopupEach)
{
    MessageNtfEMail notice;
    // The body is a list divided by commas, counted from 0: field 1 is the sender and field 3 the
    // subject. A comma after a backslash does not divide, so the subject stays in one piece, and
    // the backslash remains in the text shown.
    notice.m_strBody = QStringLiteral("0,sender@example.com,2,Subject\\, with comma,4,5,ref-6");
    emit session.signalEmailNotify(notice);
    QPointer<KOVXU::NewEmailTipsDlg> first = w->newEmailTipsDlg;
    ASSERT_FALSE(first.isNull());
    // (The shown lines may be cut with an ellipsis; their tool tips hold them whole.)
    EXPECT_EQ(first->form()->emailThemeLabel->toolTip(), QStringLiteral("Subject\\, with comma"));
    EXPECT_EQ(first->form()->emailAddressLabel->toolTip(), QStringLiteral("来自 <sender@example.com>"));
    notice.m_strBody = QString();  // does not split: an empty popup all the same
    emit session.signalEmailNotify(notice);
    ASSERT_NE(w->newEmailTipsDlg, first.data());
    // The second notice opens a popup of its own. The member moves on to it, and the first stays
    // visible, held from then on by the guarded pointer of the test.
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(w->newEmailTipsDlg->form()->emailThemeLabel->text(), QString());

    // The older popup closing leaves the member on the newer one.
    first->onTimeOut();
    ASSERT_TRUE(mireltest::WaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return first.isNull();
    }));
    // The end of the older popup must not clear a member that points to the newer one, or the
    // panel would lose sight of a popup still on the screen.
    EXPECT_NE(w->newEmailTipsDlg, nullptr);

    services.values[kUserScope]["MailTipSwitch"] = 0;
    KOVXU::NewEmailTipsDlg* newest = w->newEmailTipsDlg;
    // A body of seven fields that would split well, so that the switch alone explains why no popup
    // appears.
    notice.m_strBody = QStringLiteral("0,a,2,b,4,5,6");
    emit session.signalEmailNotify(notice);
    EXPECT_EQ(w->newEmailTipsDlg, newest);
}

TEST_F(PanelTest, SharingChecksStateMessageAndMedia)
{
    QTemporaryDir media;
    // The folder is given with its closing slash, since the file name is put directly behind it:
    // folder, slash and "clip".
    session.mediaFolder = media.path() + QLatin1Char('/');
    CMessage video;
    video.m_strMsgID = QStringLiteral("v1");
    video.m_multiMediaInfo.m_eType = 3;
    video.m_multiMediaInfo.m_strUUID = QStringLiteral("clip");
    session.messages.insert(QStringLiteral("v1"), video);
    CMessage text;
    text.m_strMsgID = QStringLiteral("t1");
    session.messages.insert(QStringLiteral("t1"), text);

    {
        NextBox missing;
        // A reference has three parts with ";;;" between them, and the first is the message id. No
        // message "nope" exists, so the lookup fails and the tip follows.
        w->shareFriend(QStringLiteral("nope;;;x;;;1002"), QStringLiteral("chatDlg_shareToFriend"));
        EXPECT_TRUE(missing.has(QStringLiteral("获取分享内容失败，暂时无法分享给好友，请稍后再次尝试！")));
    }
    // A missing video is downloaded once, however often it is shared.
    w->shareFriend(QStringLiteral("v1;;;x;;;1002"), QStringLiteral("chatDlg_shareToFriend"));
    w->shareFriend(QStringLiteral("v1;;;x;;;1002"), QStringLiteral("chatDlg_shareToFriend"));
    // The file is not in the folder yet, so the first share starts the download and the second
    // finds it under way. No picker may open before the file is there.
    EXPECT_EQ(session.count("download v1"), 1);
    EXPECT_TRUE(windows.made.isEmpty());

    // The middle part is empty here, so six semicolons stand in a row; the id is still t1 and the
    // last part g1. A text message needs no file and goes straight to the picker.
    w->shareFriend(QStringLiteral("t1;;;;;;g1"), QStringLiteral("grpChatDlg_shareToFriend"));
    EXPECT_EQ(windows.made["share"], 1);
    EXPECT_EQ(windows.sharedId, QStringLiteral("t1"));
    // A second share brings the open picker forward with its first content.
    QFile clip(media.path() + QStringLiteral("/clip"));
    // An empty file under the name of the media id is enough for the video to count as present;
    // its content plays no part here.
    ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    clip.close();
    emit w->friendsListWidget->signalShareFriendListWidget(QStringLiteral("v1;;;x;;;1002"),
                                                           QStringLiteral("chatDlg_shareToFriend"));
    EXPECT_EQ(windows.made["share"], 1);
    // The video could be shared by now, but the picker is still open with the text message, and
    // its content is not exchanged.
    EXPECT_EQ(windows.sharedId, QStringLiteral("t1"));
    w->fSendSelectDlg->close();
    ASSERT_TRUE(mireltest::WaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w->fSendSelectDlg == nullptr;
    }));
    w->shareFriend(QStringLiteral("v1;;;x;;;1002"), QStringLiteral("chatDlg_shareToFriend"));
    // Once the old picker is destroyed, a new one is made and receives the full path of the local
    // file.
    EXPECT_EQ(windows.sharedPath, media.path() + QStringLiteral("/clip"));

    // Sharing to the broadcast hands the message's reference to the broadcast window.
    emit w->GrpSenWidget->signalShareToBroadcastGrpListWt_2(QStringLiteral("t1;;;;;;g1"),
                                                            QStringLiteral("grpChatDlg_shareToBroadcast"));
    auto* broadcast = qobject_cast<SharedToBroadcast*>(windows.broadcast.data());
    ASSERT_NE(broadcast, nullptr);
    // The reference is passed on whole and is not taken apart first, together with the name of its
    // source, so the broadcast window has to split it itself.
    EXPECT_EQ(broadcast->shared, QStringList{QStringLiteral("t1;;;;;;g1 grpChatDlg_shareToBroadcast")});
}

// The program's own picker, not a stand-in: a shared message opens it with the message's text and
// its media file to send.
TEST_F(PanelTest, SharingToFriendsOpensTheProgramsPickerWithTheMessage)
{
    QTemporaryDir media;
    session.mediaFolder = media.path() + QLatin1Char('/');
    QFile picture(media.path() + QStringLiteral("/pic"));
    // The file has to exist, or the share would start a download and open no picker.
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.close();
    CMessage message;
    message.m_strMsgID = QStringLiteral("p1");
    message.m_strBody = QStringLiteral("look at this");
    message.m_multiMediaInfo.m_eType = 1;
    message.m_multiMediaInfo.m_strUUID = QStringLiteral("pic");
    session.messages.insert(QStringLiteral("p1"), message);

    KOVXU::DefaultPanelWindows program;
    KOVXU::PanelWindows::setInstance(&program);
    w->shareFriend(QStringLiteral("p1;;;x;;;1002"), QStringLiteral("chatDlg_shareToFriend"));
    // The fake is put back before the first check that can leave the test early. Otherwise a
    // failure would leave the instance pointing to a local object that is gone.
    KOVXU::PanelWindows::setInstance(&windows);
    QPointer<KOVXU::ChoiceGroupMembers> picker = qobject_cast<KOVXU::ChoiceGroupMembers*>(w->fSendSelectDlg);
    ASSERT_FALSE(picker.isNull());
    EXPECT_TRUE(picker->isVisible());
    // The picker has no parent, so it stands as a window of its own and nothing but its closing
    // deletes it here.
    EXPECT_EQ(picker->parentWidget(), nullptr);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("选择分享对象"));
    EXPECT_EQ(picker->usedType(), 2);
    EXPECT_EQ(picker->shareText(), QStringLiteral("look at this"));
    EXPECT_EQ(picker->shareMedia().m_strSrcFile, media.path() + QStringLiteral("/pic"));
    picker->close();
    // Delivers the deletion queued by close. The test's pointer and the panel's must both be null
    // afterwards, so that the next share can open a new picker.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(picker.isNull());
    EXPECT_EQ(w->fSendSelectDlg, nullptr);
}

TEST_F(PanelTest, MessageHotKeyShowsTheWindow)
{
    QSignalSpy back(w.get(), &KovMainWindow::signalSetHotKeyBackToSys);
    w->hide();
    w->slot_HotKeytoggle(2000, 3, 'Z');
    EXPECT_TRUE(w->isVisible());
    // An id that belongs to neither hot key must not be reported back; the count of 1 below comes
    // from 2000 alone.
    w->slot_HotKeytoggle(1234, 0, 0);
    ASSERT_EQ(back.count(), 1);
    EXPECT_EQ(back.at(0).at(0).toInt(), 2000);
}

}  // namespace

#include "MainPanelTest.moc"
