// The main window's form: every object by its name and class, the button groups' ids, the stacks'
// pages, the tab order, the texts and icons of the actions, and the look-independent rules the
// window's code relies on (hidden buttons keep their ids, the hidden tab takes no space).
#include "client/UI/MainWindow/KovMainWindow.h"
#include "client/UI/Widget/MetricsLabel.h"

#include <gtest/gtest.h>

#include "tests/client/UI/MainWindow/FakeMainWindowServices.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include "tests/client/UI/MainWindow/MainWindowServicesForTests.h"

namespace {

// The windows these suites open find the program's own services (fixtures install doubles over them).
const bool kWindowServices = uitest::InstallBeforeEveryTest(mwtest::InstallWindowServices);

// Looks each object up by its object name and compares its runtime class, so renaming an object or
// swapping its widget class in the form fails here. The table follows the code and not what a name
// suggests: "PasswordlineEdit", for instance, is expected to be a QComboBox.
TEST(MainWindowForm, EveryObjectHasItsNameAndClass)
{
    // Declared before the window, so C++ destroys it after the window and the services object is
    // there for the window's whole lifetime. The other tests keep the same order.
    mwtest::FakeServices services;
    KOVXU::KovMainWindow w;
    // Class names are spelled as the meta-object reports them, with the namespace where there is
    // one: "KOVXU::XComboBox", but plain "WLineEdit" and "Q3ButtonGroup".
    const std::pair<const char*, const char*> objects[] = {
        {"outWidget", "QWidget"},
        {"outBorderWidget", "QWidget"},
        {"imageWidget", "QWidget"},
        {"foregroundWidget", "QWidget"},
        {"outStackedWidget", "QStackedWidget"},
        {"outLoginPage_0", "QWidget"},
        {"outWorkPage_1", "QWidget"},
        {"loginTitleWidget", "QWidget"},
        {"widget_5", "QWidget"},
        {"mainTitleTextLabel_0", "QLabel"},
        {"loginTitleButtonGroup", "Q3ButtonGroup"},
        {"pushButtonMin", "QPushButton"},
        {"pushButtonMax", "QPushButton"},
        {"pushButtonClose", "QPushButton"},
        {"loginStackedWidget", "QStackedWidget"},
        {"loginPage_0", "QWidget"},
        {"loginingPage_1", "QWidget"},
        {"mirelMarkLabel_1", "QLabel"},
        {"label_account_", "QLabel"},
        {"accountCombobox", "KOVXU::XComboBox"},
        {"label_pw_", "QLabel"},
        {"PasswordlineEdit", "QComboBox"},
        {"Verifywidget", "QWidget"},
        {"verifyLabel", "QLabel"},
        {"VerifylineEdit", "QLineEdit"},
        {"getVerifylabel", "KOVXU::ClickLabel"},
        {"label_4", "QLabel"},
        {"statusToolButton", "QToolButton"},
        {"pwCheckBox", "QCheckBox"},
        {"autoLoginCheckBox", "QCheckBox"},
        {"buttonGroupLogin", "Q3ButtonGroup"},
        {"LoginPushButton", "QPushButton"},
        {"widgetPwdTip", "QWidget"},
        {"pushButton", "QPushButton"},
        {"pwdErrTipLabel", "QLabel"},
        {"regNewIdButton", "QPushButton"},
        {"forgetPWButton", "QPushButton"},
        {"netSetButton", "QPushButton"},
        {"mirelMarkLabel_2", "QLabel"},
        {"labelLoginingGIF", "QLabel"},
        {"buttonCancelLogin", "QPushButton"},
        {"widget", "QWidget"},
        {"widgetMainTitle_", "QWidget"},
        {"widgetMainTitle2_", "QWidget"},
        {"workAreaTitleWidget", "QWidget"},
        {"widget_4", "QWidget"},
        {"mainTitleTextLabel_1", "QLabel"},
        {"workAreaButtonGroup", "Q3ButtonGroup"},
        {"pushButtonMin_2", "QPushButton"},
        {"pushButtonMax_2", "QPushButton"},
        {"pushButtonClose_2", "QPushButton"},
        {"workTitleWidget", "QWidget"},
        {"photoFrameWidget", "QWidget"},
        {"labelTitleHead", "KOVXU::ClickLabel"},
        {"titleStatusToolButton", "QToolButton"},
        {"displayNameLabel", "KOVXU::MetricsLabel"},
        {"labelZhuangtai", "KOVXU::ClickLabel"},
        {"lineEditZhuangtai", "WLineEdit"},
        {"lineEditAutograph", "WLineEdit"},
        {"urlLinkButtonGroup", "Q3ButtonGroup"},
        {"mailLinkButton", "QToolButton"},
        {"toolButton_6", "QToolButton"},
        {"toolButtonMiniGate", "QToolButton"},
        {"widget_2", "QWidget"},
        {"centralMainWorkWidget", "QWidget"},
        {"switchButtonsWidget", "QWidget"},
        {"switchButtonGroup", "Q3ButtonGroup"},
        {"toolButtonHuihua", "QToolButton"},
        {"toolButtonHaoyou", "QToolButton"},
        {"toolButton_AddressBook", "QToolButton"},
        {"toolButtonQunzu", "QToolButton"},
        {"toolButtonPengyou", "QToolButton"},
        {"toolButtonForHidingchecked", "QToolButton"},
        {"widgetListBg_", "QWidget"},
        {"mianStackedWidget", "QStackedWidget"},
        {"workPage_0", "QWidget"},
        {"friendsListWidget", "KOVXU::FriendsListWidget"},
        {"workPage_1", "QWidget"},
        {"GrpSenWidget", "KOVXU::GroupSessionWidget"},
        {"workPage_2", "QWidget"},
        {"addressBookWidget", "KOVXU::AddressBookWidget"},
        {"workPage_3", "QWidget"},
        {"maybeFriendsWidget", "KOVXU::MaybeFriendsListWidget"},
        {"workPage_4", "QWidget"},
        {"recentRecordWidget", "KOVXU::RecentRecordListWidget"},
        {"workPage_5", "QWidget"},
        {"scrollArea", "QScrollArea"},
        {"scrollAreaWidgetContents", "QWidget"},
        {"widgetHotApp", "QWidget"},
        {"labelHotApp", "QLabel"},
        {"scrollAreaWidgetContentsHotApp", "QWidget"},
        {"widgetMyApp", "QWidget"},
        {"pushButtonMyApp", "QPushButton"},
        {"scrollAreaWidgetContentsMyApp", "QWidget"},
        {"bottomWidget", "QWidget"},
        {"bottomButtonGroup", "Q3ButtonGroup"},
        {"bottomButton_1", "QToolButton"},
        {"toolButtonGuangbo", "QToolButton"},
        {"toolButton_20", "QToolButton"},
        {"toolButton_8", "QToolButton"},
        {"toolButton_21", "QToolButton"}};
    for (const auto& [name, cls] : objects) {
        // Searching for QObject rather than the expected class keeps two failures apart: a missing
        // name gives null here, while a wrong class is found and then reported by the class check
        // below. findChild searches the whole tree below the window, so nesting depth does not
        // matter.
        QObject* object = w.findChild<QObject*>(name);
        // A fatal assertion, because the class checks below dereference the pointer. The first
        // missing name therefore ends the test, while a wrong class is only recorded and the loop
        // goes on.
        ASSERT_NE(object, nullptr) << name;
        // The name label has no meta-object of its own.
        if (std::string(cls) == "KOVXU::MetricsLabel")
            EXPECT_NE(dynamic_cast<KOVXU::MetricsLabel*>(object), nullptr) << name;
        else
            EXPECT_STREQ(object->metaObject()->className(), cls) << name;
    }
    // The window itself is checked separately because findChild looks only at descendants.
    EXPECT_EQ(w.objectName(), "KovMainWindow");
    EXPECT_EQ(w.centralWidget(), w.outWidget);
    // Layouts are QObjects but not widgets, so they are looked up through QLayout. A layout nested
    // in another layout is still a descendant and is found the same way.
    for (const char* layout : {"vMainLayout_0", "hWorkTitleLayout", "vWorkTitleLayout", "titleStatusHLayout",
                               "hLayoutGif", "loginingVLayout", "xWerticalLayout_2", "hBottomWidgetLayout_0"})
        EXPECT_NE(w.findChild<QLayout*>(layout), nullptr) << layout;
}

// Covers the values the form sets on its actions and on some of its widgets. The expected Chinese
// texts are UTF-8 literals, so they go through fromUtf8 and are compared character for character.
TEST(MainWindowForm, ActionsTextsAndIcons)
{
    mwtest::FakeServices services;
    KOVXU::KovMainWindow w;
    const std::pair<QAction*, const char*> actions[] = {{w.actionOnline, "在线"},
                                                        {w.actionHiding, "隐身"},
                                                        {w.actionNoTrouble, "免打扰"},
                                                        {w.actionInviteRegister, "邀请注册"},
                                                        {w.actionPersonalSetting, "个人设置"},
                                                        {w.actionSysSetting, "系统设置"},
                                                        {w.actionOnlineUpdate, "软件升级"},
                                                        {w.actionAboutMirel, "关于Mirel"},
                                                        {w.actionExitProgress, "退出程序"},
                                                        {w.actionLeave, "离开"},
                                                        {w.actionBusy, "忙碌"},
                                                        {w.actionOffline, "离线"},
                                                        {w.actionLinkToMirelHomePage, "查看Mirel主页"},
                                                        {w.actionLogout, "切换用户"},
                                                        {w.actionShowNewFeature, "展示Mirel新特性"},
                                                        {w.action_CloseVoice, "关闭所有声音"}};
    for (const auto& [action, text] : actions) {
        EXPECT_EQ(action->text(), QString::fromUtf8(text));
        // The window as parent means Qt deletes the actions together with it, so nothing else has
        // to own them.
        EXPECT_EQ(action->parent(), &w);
        // An action that gains a key shortcut fails here, even if its text stays the same.
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
    // QAction returns its text as the tool tip when none was set, so this holds both for an
    // explicit tip and for the default one.
    EXPECT_EQ(w.action_CloseVoice->toolTip(), QString::fromUtf8("关闭所有声音"));
    EXPECT_TRUE(w.actionInviteRegister->icon().isNull());
    EXPECT_FALSE(w.actionOnline->icon().isNull());
    EXPECT_EQ(w.pushButtonClose->toolTip(), QString::fromUtf8("关闭"));
    // The two trailing spaces belong to the expected text; trimming them in the form would break
    // the comparison.
    EXPECT_EQ(w.forgetPWButton->text(), QString::fromUtf8("忘记密码  "));
    EXPECT_EQ(w.VerifylineEdit->maxLength(), 6);
    EXPECT_EQ(w.VerifylineEdit->placeholderText(), QString::fromUtf8("点击右侧图片刷新"));
    // The two WLineEdit fields are checked through their own byteLimit(), unlike the verification
    // field above, whose maxLength() of 6 counts characters.
    EXPECT_EQ(w.lineEditZhuangtai->byteLimit(), 32);
    EXPECT_EQ(w.lineEditAutograph->byteLimit(), 100);
    EXPECT_EQ(w.lineEditAutograph->placeholderText(), QString::fromUtf8("编辑个性签名"));
    EXPECT_EQ(w.toolButton_20->toolTip(), QString::fromUtf8("Mirel短信"));
    // The starting state of the two login options: the first is ticked and the second is not.
    EXPECT_TRUE(w.pwCheckBox->isChecked());
    EXPECT_FALSE(w.autoLoginCheckBox->isChecked());
}

// Ids are positions: the n-th button listed for a group must be the one find(n) returns, counting
// from 0. Inserting, removing or reordering a button in the form shifts the ids of those after it,
// so code that switches on an id would act on the wrong button.
TEST(MainWindowForm, ButtonGroupIdsFollowCreation)
{
    mwtest::FakeServices services;
    KOVXU::KovMainWindow w;
    const std::pair<Q3ButtonGroup*, std::vector<QAbstractButton*>> groups[] = {
        {w.loginTitleButtonGroup, {w.pushButtonMin, w.pushButtonMax, w.pushButtonClose}},
        {w.workAreaButtonGroup, {w.pushButtonMin_2, w.pushButtonMax_2, w.pushButtonClose_2}},
        {w.buttonGroupLogin, {w.LoginPushButton}},
        {w.urlLinkButtonGroup, {w.mailLinkButton, w.toolButton_6, w.toolButtonMiniGate}},
        {w.switchButtonGroup,
         {w.toolButtonHuihua, w.toolButtonHaoyou, w.toolButton_AddressBook, w.toolButtonQunzu,
          w.toolButtonPengyou, w.toolButtonForHidingchecked}},
        {w.bottomButtonGroup,
         {w.bottomButton_1, w.toolButtonGuangbo, w.toolButton_20, w.toolButton_8, w.toolButton_21}}};
    for (const auto& [group, buttons] : groups) {
        // Checked besides the single ids, because an extra button at the end of a group would
        // leave all the listed ids correct and show up only in the count.
        EXPECT_EQ(group->count(), int(buttons.size())) << qPrintable(group->objectName());
        for (size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(group->find(int(i)), buttons[i]) << qPrintable(group->objectName()) << " " << i;
        // The right-hand side is true for one group only, so the tab buttons must be exclusive and
        // the other five groups must not be.
        EXPECT_EQ(group->isExclusive(), group == w.switchButtonGroup);
    }
    // The maximise buttons are hidden; the close button after them keeps id 2.
    EXPECT_TRUE(w.pushButtonMax->isHidden());
    // The spy records only signals emitted after it is constructed, so it has to exist before the
    // click.
    QSignalSpy clicks(w.loginTitleButtonGroup, &Q3ButtonGroup::clicked);
    w.pushButtonClose->click();
    // Fatal, because at(0) below needs a recorded emission. It also requires that one click gives
    // exactly one signal.
    ASSERT_EQ(clicks.count(), 1);
    // First argument of the first emission. With pushButtonMin as 0 and the hidden pushButtonMax
    // as 1, the close button reports 2; if hidden buttons were skipped, it would report 1.
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 2);
}

// Later steps build on earlier ones here: the tab clicks change the current page and the checked
// button, so the initial state has to be checked before them.
TEST(MainWindowForm, StacksTabsAndTabOrder)
{
    mwtest::FakeServices services;
    KOVXU::KovMainWindow w;
    // The window shows the login side; the form leaves the other stacks on their first pages.
    EXPECT_EQ(w.outStackedWidget->currentWidget(), w.outLoginPage_0);
    EXPECT_EQ(w.outStackedWidget->widget(1), w.outWorkPage_1);
    EXPECT_EQ(w.loginStackedWidget->currentWidget(), w.loginPage_0);
    EXPECT_EQ(w.loginStackedWidget->widget(1), w.loginingPage_1);
    const QWidget* pages[] = {w.workPage_0, w.workPage_1, w.workPage_2,
                              w.workPage_3, w.workPage_4, w.workPage_5};
    // The page number in the name equals the index in the stack, so moving a page in the form
    // fails here.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(w.mianStackedWidget->widget(i), pages[i]);
    EXPECT_EQ(w.friendsListWidget->parentWidget(), w.workPage_0);
    EXPECT_EQ(w.recentRecordWidget->parentWidget(), w.workPage_4);
    // The friends tab (id 1) is checked while the friends page (page 0) is shown.
    EXPECT_TRUE(w.toolButtonHaoyou->isChecked());
    // Button ids and page indexes are different numberings. Button 0 opens page 4, button 1 page
    // 0, button 2 page 2, button 3 page 1 and button 4 page 3, so an id must not be used directly
    // as a page index.
    EXPECT_EQ(w.mianStackedWidget->currentIndex(), 0);
    // Tabs map to their pages; checking the hidden sixth button clears the other five.
    const std::pair<QAbstractButton*, QWidget*> tabs[] = {{w.toolButtonHuihua, w.workPage_4},
                                                          {w.toolButtonQunzu, w.workPage_1},
                                                          {w.toolButton_AddressBook, w.workPage_2},
                                                          {w.toolButtonPengyou, w.workPage_3},
                                                          {w.toolButtonHaoyou, w.workPage_0}};
    // The friends tab comes last on purpose: its page is already showing at the start, so clicking
    // it first would prove nothing. In this order the pages go 4, 1, 2, 3, 0 and each click has to
    // change the page.
    for (const auto& [button, page] : tabs) {
        button->click();
        EXPECT_EQ(w.mianStackedWidget->currentWidget(), page);
    }
    // The loop has left toolButtonHaoyou checked, so that is the button the exclusive group must
    // clear.
    w.toolButtonForHidingchecked->setChecked(true);
    EXPECT_FALSE(w.toolButtonHaoyou->isChecked());

    // Ten widgets in the expected tab order, compared as nine neighbouring pairs.
    const std::vector<QWidget*> order = {
        w.accountCombobox, w.PasswordlineEdit, w.VerifylineEdit, w.pwCheckBox,   w.autoLoginCheckBox,
        w.LoginPushButton, w.regNewIdButton,   w.forgetPWButton, w.netSetButton, w.buttonCancelLogin};
    // Compound widgets (the combo boxes' own line edits) keep their parts between them and the
    // next. (The last two of the form's order, the presence button and the tip's button, take no
    // keyboard focus, and Qt leaves such widgets where they are in the chain.)
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        // nextInFocusChain() walks the chain of widgets whether or not they accept focus, which is
        // why inner parts of a compound widget turn up in it.
        QWidget* next = order[i]->nextInFocusChain();
        // Skips the widget's own descendants. The chain is circular and a widget is not its own
        // ancestor, so the loop ends at the latest when it comes back to order[i].
        while (order[i]->isAncestorOf(next))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, order[i + 1])
            << i << " " << next->metaObject()->className() << " " << qPrintable(next->objectName());
    }
}

// The sixth tab button exists only to be checked in place of the visible ones, so it must stay in
// its group without leaving a gap in the tab row.
TEST(MainWindowForm, HiddenTabTakesNoSpace)
{
    mwtest::FakeServices services;
    KOVXU::KovMainWindow w;
    // A newly built window is on the login page, so the main panel is made current before sizes
    // are measured.
    w.outStackedWidget->setCurrentIndex(KOVXU::KovMainWindow::kMainPanel);
    // Two sizes, because a button that is empty in a narrow window could still be given a share of
    // the spare room in a wide one.
    for (const QSize size : {QSize(293, 600), QSize(600, 800)}) {
        w.resize(size);
        w.show();
        // Layout work is partly done through posted events, so they are processed before the
        // geometry is read; otherwise the sizes could be those from before the resize.
        QCoreApplication::processEvents();
        EXPECT_EQ(w.toolButtonForHidingchecked->width(), 0);
        EXPECT_EQ(w.toolButtonForHidingchecked->height(), 0);
    }
}

// Mouse tracking is a flag on each widget and is not inherited from the parent. A widget without
// it receives move events only while a mouse button is held down.
TEST(MainWindowForm, MouseTrackingExceptions)
{
    mwtest::FakeServices services;
    KOVXU::KovMainWindow w;
    // The exceptions are single widgets, not whole areas: toolButton_AddressBook is listed here,
    // while its group switchButtonGroup is expected to have tracking on.
    const QStringList off = {"widget_5",
                             "photoFrameWidget",
                             "PasswordlineEdit",
                             "Verifywidget",
                             "verifyLabel",
                             "VerifylineEdit",
                             "getVerifylabel",
                             "widgetPwdTip",
                             "pushButton",
                             "pwdErrTipLabel",
                             "pwCheckBox",
                             "autoLoginCheckBox",
                             "labelZhuangtai",
                             "lineEditZhuangtai",
                             "lineEditAutograph",
                             "regNewIdButton",
                             "forgetPWButton",
                             "netSetButton",
                             "toolButton_AddressBook",
                             "addressBookWidget"};
    EXPECT_TRUE(w.hasMouseTracking());
    // Samples of widgets that keep tracking on. The lookup result is used directly, so a name
    // added here or to the list above must exist in the window; the present ones are all in the
    // table of the first test.
    for (const char* name :
         {"outWidget", "friendsListWidget", "switchButtonGroup", "LoginPushButton", "displayNameLabel"})
        EXPECT_TRUE(w.findChild<QWidget*>(name)->hasMouseTracking()) << name;
    for (const QString& name : off)
        EXPECT_FALSE(w.findChild<QWidget*>(name)->hasMouseTracking()) << qPrintable(name);
}

}  // namespace
