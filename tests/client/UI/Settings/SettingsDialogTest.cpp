// The settings dialog against recording stand-ins of the services: the form as built, opening and
// page switching, change tracking and the bottom bar, every local setting loaded from bad stored
// values and saved, the server-side settings (only while online), the sound list and the password
// change.
#include "tests/client/UI/Settings/SettingsTestSupport.h"

#include "client/UI/Settings/HotKeyEdit.h"
#include "client/db/SettingKeys.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

namespace {

using namespace settingsui;
using KOVXU::SystemSettingsDlg;

// Drives the settings dialog without a server or a real login. The first test builds the bare form
// and pins its initial state. The others run in a fixture that makes the dialog anew, with fakes
// behind it. A test sets the fake's fields or stores raw values, calls initData to load them into
// the widgets, acts on those widgets, and then compares the recorded calls, the stored keys or the
// text of a message box. Server answers are played by emitting the fake's own signals. Fields and
// stored values must be in place before the load or signal that reads them, and Take must drain
// earlier calls before a step whose calls are compared.
TEST(SettingsForm, StatesAsBuilt)
{
    QWidget form;
    Ui::SystemSettingsDlg ui;
    ui.setupUi(&form);
    EXPECT_EQ(form.objectName(), "SystemSettingsDlg");
    EXPECT_EQ(ui.toolBox->currentIndex(), 1);
    EXPECT_EQ(ui.stackedWidget->count(), 14);
    EXPECT_EQ(ui.stackedWidget->currentWidget(), ui.page_07);
    EXPECT_EQ(ui.stackedWidget->widget(13), ui.page_BindSet);
    for (QPushButton* b :
         {ui.pushButtonNormal, ui.pushButtonOnlineStatus, ui.pushButtonMessageSet, ui.pushButtonVerify})
        EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
    for (QRadioButton* r : {ui.radioButtonCtrlEnter, ui.radioButtonAutoDownload, ui.rbAllFriendTip})
        EXPECT_TRUE(r->isChecked()) << r->objectName().toStdString();
    // The search is recursive, so check boxes on hidden pages count too. A box that is ticked in
    // the form itself fails here, because ticks are expected to come from loaded settings.
    for (QCheckBox* c : form.findChildren<QCheckBox*>())
        EXPECT_FALSE(c->isChecked()) << c->objectName().toStdString();
    QStringList disabled;
    // isEnabledTo looks at the chain of parents up to the form, so a disabled container would add
    // its children to the list as well. The exact one-name result also shows that no whole group
    // is switched off.
    for (QWidget* w : form.findChildren<QWidget*>())
        if (!w->isEnabledTo(&form))
            disabled << w->objectName();
    EXPECT_EQ(disabled, QStringList{"checkBoxSms"});
    // These limits are what a stored away time is held to on loading: a stored 500 shows as 99 in
    // the fallback test below.
    EXPECT_EQ(ui.spinBox->minimum(), 1);
    EXPECT_EQ(ui.spinBox->maximum(), 99);
    EXPECT_EQ(ui.spinBox->value(), 1);
    EXPECT_EQ(ui.timeEditFrom->time(), QTime(7, 0));
    EXPECT_EQ(ui.timeEditTo->time(), QTime(9, 0));
    // Fatal on purpose: topLevelItem(1) gives a null pointer when the row is missing, and the
    // lines below dereference it.
    ASSERT_EQ(ui.treeWidgetHotKey->topLevelItemCount(), 2);
    EXPECT_EQ(ui.treeWidgetHotKey->headerItem()->text(1), U("  热键"));
    EXPECT_EQ(ui.treeWidgetHotKey->topLevelItem(1)->text(0), U("  发送广播"));
    EXPECT_EQ(ui.treeWidgetSound->columnCount(), 1);
    EXPECT_EQ(ui.treeWidgetSound->topLevelItemCount(), 0);
    EXPECT_TRUE(ui.toolBox->itemIcon(1).isNull());
    EXPECT_FALSE(ui.toolBox->itemIcon(2).isNull());
    // The four friend-add buttons exclude each other inside their container.
    ui.radioButton_3->setChecked(true);
    ui.radioButton_6->setChecked(true);
    EXPECT_FALSE(ui.radioButton_3->isChecked());
}

// Adds nothing to the fixture; it gives the tests below their suite name, separate from other
// suites built on the same fixture.
class SettingsDialog : public SettingsDialogFixture
{
};

// Follows the two ways of changing page, a tool box section and a button inside it, through the
// index of the stacked widget. The indexes are positions in the form, so inserting a page shifts
// the numbers expected here.
TEST_F(SettingsDialog, OpensOnItsPagesAndSwitchesThem)
{
    EXPECT_EQ(dlg->size(), QSize(522, 450));
    EXPECT_FALSE(dlg->pushButtonApply->isEnabled());
    EXPECT_FALSE(dlg->pushButtonFileManager->isVisibleTo(dlg));
    EXPECT_TRUE(dlg->pushButtonVoice->isVisibleTo(dlg));
    dlg->initData();
    dlg->showBindAccountPage();
    // Index 13 is page_BindSet, the last of the 14 pages, as the form test pins it.
    EXPECT_EQ(dlg->stackedWidget->currentIndex(), 13);
    EXPECT_TRUE(dlg->pushButtonBindSet->isChecked());
    dlg->showGeneralPage();
    EXPECT_EQ(dlg->toolBox->currentIndex(), 0);
    EXPECT_EQ(dlg->stackedWidget->currentIndex(), 0);

    dlg->pushButtonHotKey->click();
    EXPECT_EQ(dlg->stackedWidget->currentIndex(), 2);
    // Drops what initData already asked for, which includes a "query feed" of its own. Without
    // this the comparison below could not tell that opening the section sends the query.
    services.Take();
    dlg->toolBox->setCurrentIndex(2);  // asks for the broadcast receive setting
    EXPECT_EQ(dlg->stackedWidget->currentIndex(), 8);
    EXPECT_EQ(services.Take(), QStringList{"query feed"});
    dlg->pushButtonFileTrans->click();
    EXPECT_EQ(dlg->stackedWidget->currentIndex(), 9);
    dlg->toolBox->setCurrentIndex(3);
    dlg->pushButtonChangePwd->click();
    EXPECT_EQ(dlg->stackedWidget->currentIndex(), 12);
    EXPECT_TRUE(dlg->pushButtonChangePwd->isChecked());
    // The navigation buttons exclude each other: pushButtonVerify is checked in the form as built
    // and has to give way to the clicked one.
    EXPECT_FALSE(dlg->pushButtonVerify->isChecked());
}

// Tells apart two things that are easy to mix up: the dialog's changed mark, which decides whether
// "确定" saves, and the enabled state of the apply button. After loading, the mark is set while the
// button is still disabled.
TEST_F(SettingsDialog, ChangeTrackingAndTheBottomBar)
{
    // The count of this signal serves as the count of saves: 1 after the first "确定", 2 after
    // apply, and still 2 after an unchanged "确定" and after a cancel.
    QSignalSpy saved(dlg, &SystemSettingsDlg::signalToMainPainSet);
    dlg->initData();
    // Until a server answer clears it, the dialog counts as changed: "确定" saves.
    EXPECT_TRUE(dlg->isChanged());
    EXPECT_FALSE(dlg->pushButtonApply->isEnabled());
    dlg->show();
    dlg->pushButtonOk->click();
    EXPECT_EQ(saved.count(), 1);
    EXPECT_TRUE(dlg->isHidden());

    dlg->initData();
    dlg->show();
    // click() does nothing on a disabled button, and loading leaves this one disabled, so it is
    // enabled by hand to reach the save.
    dlg->pushButtonApply->setEnabled(true);
    dlg->pushButtonApply->click();
    EXPECT_EQ(saved.count(), 2);
    EXPECT_FALSE(dlg->isChanged());
    // Untracked controls change nothing; "确定" then saves nothing.
    dlg->spinBox->setValue(30);
    dlg->textEditAutoReply->setPlainText("later");
    EXPECT_FALSE(dlg->pushButtonApply->isEnabled());
    dlg->pushButtonOk->click();
    EXPECT_EQ(saved.count(), 2);

    // A tracked one does.
    dlg->show();
    dlg->checkBoxWeb->click();
    EXPECT_TRUE(dlg->pushButtonApply->isEnabled());
    dlg->pushButtonCancel->click();
    EXPECT_TRUE(dlg->isHidden());
    EXPECT_EQ(saved.count(), 2);
    // Cancel hides the dialog without a save and without clearing the mark, so the mark has to be
    // cleared by something else, here the answer below.
    EXPECT_TRUE(dlg->isChanged());

    // A server answer clears the mark.
    QString text;
    emit services.SigQueryDNDRule(true, text);
    EXPECT_FALSE(dlg->isChanged());
    // The end time shown is 09:00 from the fake's default. A time edit signals a change only when
    // the value really differs, so the test needs another time.
    dlg->timeEditTo->setTime(QTime(10, 0));
    EXPECT_TRUE(dlg->isChanged());
}

// The time check runs before anything is saved: with 22:00 at both ends the message appears, the
// save signal stays away and the dialog remains open. Cancel does not run into the check and still
// closes it.
TEST_F(SettingsDialog, EqualDoNotDisturbTimesKeepTheDialogOpen)
{
    // The period has to be on before initData, since the box is ticked from this value and the
    // equal times matter to a dialog with the box ticked.
    services.dnd = true;
    services.dndBegin = services.dndEnd = "22:00";
    dlg->initData();
    ASSERT_TRUE(dlg->checkBoxNoDisturb->isChecked());
    QSignalSpy saved(dlg, &SystemSettingsDlg::signalToMainPainSet);
    dlg->show();
    EXPECT_EQ(BoxOf([&] { dlg->pushButtonOk->click(); }), U("免打扰开始时间和结束时间不能相等！"));
    EXPECT_EQ(saved.count(), 0);
    EXPECT_TRUE(dlg->isVisible());
    dlg->pushButtonCancel->click();
    EXPECT_TRUE(dlg->isHidden());
}

// Uses real mouse and key events instead of setTime, because what is tested is which part of the
// time a click selects and how typed digits fill it. Both times are known beforehand, so each
// result can be traced from 07:00.
TEST_F(SettingsDialog, DoNotDisturbTimesTakeTypedDigits)
{
    services.dnd = true;
    services.dndBegin = "07:00";
    services.dndEnd = "09:00";
    dlg->initData();
    dlg->show();
    // Synthetic clicks need a window that is really on screen; a failure here means the
    // environment showed no window, not that the time edit misbehaved.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
    // The field sits on a page of the stack that need not be the current one, and a widget on a
    // hidden page cannot be clicked or take the keyboard. Its parent has to be the page itself for
    // this call to work.
    dlg->stackedWidget->setCurrentWidget(dlg->timeEditFrom->parentWidget());
    ASSERT_TRUE(dlg->timeEditFrom->isEnabled());
    dlg->activateWindow();
    // The hour part clicked, then the digits typed: the hours become 22, and the two digits after
    // them the minutes.
    // A click lands on the field's frame (its padding) or on its text, the line edit inside it.
    QWidget* text = dlg->timeEditFrom->findChild<QLineEdit*>();
    // This is the editor inside the time edit, found by type because it has no member of its own
    // in the form. The second click below needs it as the target.
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(dlg->timeEditFrom, Qt::LeftButton, {}, QPoint(2, dlg->timeEditFrom->height() / 2));
    // The part is selected once the click has placed the cursor.
    QCoreApplication::processEvents();
    // The first "22" replaces the hours, 07:00 to 22:00, and its second digit moves the selection
    // on to the minutes. That is why "30" can follow without another click and gives 22:30.
    QTest::keyClicks(dlg->timeEditFrom, "22");
    EXPECT_EQ(dlg->timeEditFrom->time(), QTime(22, 0));
    QTest::keyClicks(dlg->timeEditFrom, "30");
    EXPECT_EQ(dlg->timeEditFrom->time(), QTime(22, 30));
    // Again on the text: the minutes clicked take "45".
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() - 4, text->height() / 2));
    QCoreApplication::processEvents();
    // Only the minutes are replaced, 22:30 to 22:45. A click that selected the hours instead would
    // change the first part.
    QTest::keyClicks(dlg->timeEditFrom, "45");
    EXPECT_EQ(dlg->timeEditFrom->time(), QTime(22, 45));
    EXPECT_TRUE(dlg->isChanged());
}

// Every key of the table loaded from bad stored values shows its fallback; what is stored stays
// as it is until the user saves.
TEST_F(SettingsDialog, BadStoredValuesShowTheFallbacks)
{
    // The folder exists, but no gone.wav is ever written in it, so the path is well formed and
    // still names a missing file. Its case expects the built-in sound instead.
    QTemporaryDir sounds;
    const QString deleted = sounds.path() + "/gone.wav";
    // A case is one key, the raw text stored under it and a check on the widget that shows the
    // setting. To cover another key, add a row; the loop below needs no change.
    const struct
    {
        const char* key;
        QString stored;
        std::function<bool(SystemSettingsDlg*)> shown;
    } cases[] = {
        {"PopMiniWebPortalOnLoginSuccess", "",
         [](SystemSettingsDlg* d) { return !d->checkBoxWeb->isChecked(); }},
        {"AlwaysOnFront", "yes", [](SystemSettingsDlg* d) { return !d->checkBoxForefront->isChecked(); }},
        {"AutoHideOnDockSide", "7", [](SystemSettingsDlg* d) { return !d->checkBoxHide->isChecked(); }},
        {"MirelExitPolicyOnCloseMainGui", "9",
         [](SystemSettingsDlg* d) { return d->radioButtonExit->isChecked(); }},
        {"CloseAllSounds", "x", [](SystemSettingsDlg* d) { return !d->checkBoxSoundClosed->isChecked(); }},
        {"FriendMsgSoundOption", "abc",
         [](SystemSettingsDlg* d) {
             // Both the switch the dialog holds and the text in the third column are checked,
             // since a row could show one state while a save would use the other.
             return !d->soundOn(0) && d->treeWidgetSound->topLevelItem(0)->text(2) == U("关闭");
         }},
        {"FriendMsgSoundFile", deleted,
         [](SystemSettingsDlg* d) { return d->soundFile(0) == "../Resources/Audio/friendmsg.wav"; }},
        {"GroupMessageSoundFile", "../Resources/Audio/groupmsg.wav",
         [](SystemSettingsDlg* d) { return d->soundFile(1) == "../Resources/Audio/groupmsg.wav"; }},
        {"AwayOnNoInputOption", "0", [](SystemSettingsDlg* d) { return !d->spinBox->isEnabled(); }},
        {"AwayLimitTime", "500", [](SystemSettingsDlg* d) { return d->spinBox->value() == 99; }},
        {"AwayLimitTime", "zz", [](SystemSettingsDlg* d) { return d->spinBox->value() == 1; }},
        {"UserFriendOnlineTip", "3", [](SystemSettingsDlg* d) { return d->rbAllFriendTip->isChecked(); }},
        {"ShortCutKeyForMsg", "", [](SystemSettingsDlg* d) { return d->radioButtonEnter->isChecked(); }},
        {"ShortCutKeyForGetMsg", "ctrl+alt+z",
         [](SystemSettingsDlg* d) { return d->getMsgHotKeyEdit()->text() == U("无"); }},
        {"ShortCutKeyForFeeds", "",
         [](SystemSettingsDlg* d) { return d->feedsHotKeyEdit()->text() == U("无"); }},
        {"FileTransferPath", "/data/Recv",
         [](SystemSettingsDlg* d) { return d->fileTransferPath() == "/data/Recv/"; }},
    };
    // Reload returns to what the database holds and so drops the value of the case before. The
    // checks after the loop rely on this too: they expect an away time of 10, not the 1 that "zz"
    // leads to.
    for (const auto& c : cases) {
        Reload();
        Store(c.key, c.stored);
        dlg->initData();
        EXPECT_TRUE(c.shown(dlg)) << c.key << " = " << c.stored.toStdString();
        EXPECT_EQ(Stored(c.key), c.stored) << c.key;
    }
    // Nothing stored: the table's fallbacks.
    Reload();
    dlg->initData();
    EXPECT_TRUE(dlg->checkBoxWeb->isChecked());
    EXPECT_TRUE(dlg->radioButtonMinimize->isChecked());
    // The away time has three different outcomes: nothing stored gives 10, a number above the
    // range such as 500 gives 99, and text that is no number gives 1.
    EXPECT_EQ(dlg->spinBox->value(), 10);
    EXPECT_TRUE(dlg->radioButtonCtrlEnter->isChecked());
    EXPECT_EQ(dlg->getMsgHotKeyEdit()->text(), "CTRL+ALT+Z");
    EXPECT_EQ(dlg->feedsHotKeyEdit()->text(), "CTRL+ALT+T");
    EXPECT_EQ(dlg->textEditAutoReply->toPlainText(), U("您好，我现在有事不在，一会再跟您联系。"));
    EXPECT_EQ(dlg->fileTransferPath(),
              SettingKeys::DefaultFileTransferPath(*KovSetting::GetInstance()) + "/");
    // The read-only line must show the same path the dialog will store, including the slash at the
    // end. A stored "/data/Recv" likewise becomes "/data/Recv/" in the cases above.
    EXPECT_EQ(dlg->lineEditFileTSDir->text(), dlg->fileTransferPath());
    EXPECT_TRUE(dlg->lineEditFileTSDir->isReadOnly());
}

// A full round trip: stored values are loaded, changed through the widgets, saved with apply, read
// back from the database and loaded again. The custom sound file is deleted on the way to cover a
// path that was good at load time but not at save time.
TEST_F(SettingsDialog, SavedSettingsAreKeptForTheNextLogin)
{
    QTemporaryDir folder;
    const QString custom = folder.path() + "/ring.wav";
    {
        QFile f(custom);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Four bytes are enough because this test never plays the file; it only has to exist when
        // the dialog loads. The enclosing block closes it before that.
        f.write("RIFF");
    }
    Store("GroupMessageSoundFile", custom);
    // The away option is off while its time is 25. The number must be shown in the disabled box
    // and come through the save unchanged, so that turning the option on later finds it again.
    Store("AwayOnNoInputOption", "0");
    Store("AwayLimitTime", "25");
    dlg->initData();
    EXPECT_EQ(dlg->soundFile(1), custom);
    EXPECT_EQ(dlg->spinBox->value(), 25);
    EXPECT_FALSE(dlg->spinBox->isEnabled());

    dlg->checkBoxWeb->setChecked(false);
    dlg->radioButtonExit->setChecked(true);
    dlg->checkBoxSoundClosed->setChecked(true);
    dlg->treeWidgetSound->itemClicked(dlg->treeWidgetSound->topLevelItem(2), 2);  // ignored: all closed
    dlg->checkBoxSoundClosed->setChecked(false);
    // With the sounds allowed again, a click in column 2 flips the row. Row 3 was on and goes off,
    // which is the "0" expected for SystemMessageSoundOption; row 2 stays on because its click was
    // ignored.
    dlg->treeWidgetSound->itemClicked(dlg->treeWidgetSound->topLevelItem(3), 2);
    dlg->checkBoxAutoReply->setChecked(false);
    dlg->textEditAutoReply->setPlainText("back at five");
    dlg->rbCloseFriendTip->setChecked(true);
    dlg->radioButtonEnter->setChecked(true);
    QFile::remove(custom);  // the custom sound goes before the save
    // Apply is enabled by hand so that the save does not depend on whether the steps above count
    // as tracked changes.
    dlg->pushButtonApply->setEnabled(true);
    dlg->pushButtonApply->click();

    EXPECT_EQ(dlg->soundFile(1), "../Resources/Audio/msg.wav");  // the preview's fallback from now on
    // Reading the database again shows that apply wrote the values out, and did not merely change
    // the settings held in memory.
    Reload();
    // The list also covers keys the test did not touch. MailTipSwitch is written as "1" all the
    // same, while ShortCutKeyForGetMsg gives "-", the mark Stored returns for a missing key: a hot
    // key left alone is not written.
    const struct
    {
        const char* key;
        const char* value;
    } kept[] = {{"PopMiniWebPortalOnLoginSuccess", "0"},
                {"MirelExitPolicyOnCloseMainGui", "1"},
                {"CloseAllSounds", "0"},
                {"FriendOnlineSoundOption", "1"},
                {"SystemMessageSoundOption", "0"},
                {"GroupMessageSoundFile", "groupmsg.wav"},
                {"FriendMsgSoundFile", "../Resources/Audio/friendmsg.wav"},
                {"AutoReplyOption", "0"},
                {"AutoReplyOnAway", "0"},
                {"AutoReplyOnAwayContent", "back at five"},
                {"AwayOnNoInputOption", "0"},
                {"AwayLimitTime", "25"},
                {"UserFriendOnlineTip", "1"},
                {"ShortCutKeyForMsg", "0"},
                {"MailTipSwitch", "1"},
                {"ShortCutKeyForGetMsg", "-"}};
    for (const auto& k : kept)
        EXPECT_EQ(Stored(k.key), U(k.value)) << k.key;
    EXPECT_EQ(Stored("FileTransferPath"),
              SettingKeys::DefaultFileTransferPath(*KovSetting::GetInstance()) + "/");

    dlg->initData();
    EXPECT_FALSE(dlg->checkBoxWeb->isChecked());
    EXPECT_TRUE(dlg->radioButtonExit->isChecked());
    EXPECT_FALSE(dlg->soundOn(3));
    EXPECT_TRUE(dlg->soundOn(2));
    // The missing custom sound takes three forms: msg.wav in the open dialog after the save, the
    // bare name "groupmsg.wav" in the store, and the full built-in path once that name is loaded
    // again.
    EXPECT_EQ(dlg->soundFile(1), "../Resources/Audio/groupmsg.wav");
    EXPECT_EQ(dlg->textEditAutoReply->toPlainText(), "back at five");
    EXPECT_TRUE(dlg->rbCloseFriendTip->isChecked());
    EXPECT_TRUE(dlg->radioButtonEnter->isChecked());
}

// The same saveSettings call is made online and offline, and the recorded calls are compared as
// whole lists. Both the content and the order of what is sent are therefore fixed; a new request
// in the save must be added to them.
TEST_F(SettingsDialog, ServerSettingsAreSentOnlyOnline)
{
    services.dnd = true;
    services.dndBegin = "22:00";
    services.dndEnd = "07:00";
    services.friendPrivacy = 1;
    services.autoConfirmFriend = 1;
    dlg->initData();
    EXPECT_TRUE(dlg->checkBoxNoDisturb->isChecked());
    EXPECT_TRUE(dlg->radioButton_5->isChecked());
    EXPECT_EQ(dlg->timeEditFrom->time(), QTime(22, 0));
    services.Take();

    emit services.signalQueryConfigResponse(0, 1);  // the server rejects broadcasts
    // The server's answer 1 means reject and leaves the box unticked, so ticking it is a real
    // change. The sense is inverted on the way out: a ticked box sends "feed reject 0".
    dlg->recvBroadcast->setChecked(true);
    dlg->checkBoxStranger->setChecked(true);
    dlg->checkBoxLogin->setChecked(true);
    dlg->saveSettings();
    // In "common 1 1 1" the first number is the broadcast box. The period's times go out behind a
    // "0000-00-00 " date part. In the profile call the mail and pending values are null and the
    // privacy is -1, while the closing 1 1 match the friend settings loaded above.
    EXPECT_EQ(services.Take(),
              (QStringList{"feed reject 0", "common 1 1 1", "dnd 1 0000-00-00 22:00 0000-00-00 07:00",
                           "profile [unset] [unset] -1 1 1", "auto run 0", "auto login 1"}));

    // Offline: only the local settings.
    services.offline = true;
    // Two things are needed to go offline here: the fake's flag, which answers IsOffline, and this
    // call, which brings the new state to the controls.
    dlg->slot_NetworkStatus(-1);
    EXPECT_FALSE(dlg->recvBroadcast->isEnabled());
    EXPECT_FALSE(dlg->checkBoxNoDisturb->isEnabled());
    EXPECT_FALSE(dlg->lineEditOldPsd->isEnabled());
    EXPECT_TRUE(dlg->pushButton_SinaBind->isEnabled());
    dlg->saveSettings();
    // What remains belongs to this computer and not to the server account: the start with the
    // system and the automatic login.
    EXPECT_EQ(services.Take(), (QStringList{"auto run 0", "auto login 1"}));
    services.offline = false;
    dlg->slot_NetworkStatus(1);
    EXPECT_TRUE(dlg->checkBoxNoDisturb->isEnabled());
    EXPECT_TRUE(dlg->radioButton_3->isEnabled());
}

// The box depends on the home location, the mobile number and the period itself. The table covers
// a plain load, and the steps after it cover the answers that arrive later, which follow slightly
// different rules.
TEST_F(SettingsDialog, DoNotDisturbFollowsTheHomeLocationAndTheAnswers)
{
    // The enabled column is compared with the tick as well as with the enabled state. Row two,
    // home "1" with the period off, is disabled on load, yet the same state is enabled below once
    // the period's answer has come.
    const struct
    {
        const char* home;
        const char* mobile;
        bool dnd;
        bool enabled;
    } cases[] = {{"1", "13800001111", true, true},
                 {"1", "13800001111", false, false},
                 {"2", "13800001111", true, false},
                 {"1", "", true, false},
                 {"0", "", true, false}};
    for (const auto& c : cases) {
        services.home = c.home;
        services.mobile = c.mobile;
        services.dnd = c.dnd;
        dlg->initData();
        EXPECT_EQ(dlg->checkBoxNoDisturb->isEnabled(), c.enabled)
            << c.home << " " << c.mobile << " " << c.dnd;
        EXPECT_EQ(dlg->checkBoxNoDisturb->isChecked(), c.enabled) << c.home;
    }
    // The period's answer enables the box for a home location "1" and shows the times.
    services.home = "1";
    services.dnd = false;
    services.dndBegin = "23:30";
    QString text;
    // The signal carries a result and a text but no times. The dialog fetches the period through
    // GetSMSDNDInfo, which is why the fake's fields are set first and 23:30 appears.
    emit services.SigQueryDNDRule(true, text);
    EXPECT_TRUE(dlg->checkBoxNoDisturb->isEnabled());
    // The box can be used, but it is unticked because the period is off, and the times follow the
    // tick.
    EXPECT_FALSE(dlg->timeEditFrom->isEnabled());
    EXPECT_EQ(dlg->timeEditFrom->time(), QTime(23, 30));
    // A profile answer keeps the period as known (it never switches it off by itself).
    services.dnd = true;
    emit services.SigQueryDNDRule(true, text);
    emit services.SigGetMyDetailInfoResult(false, QString());
    EXPECT_TRUE(dlg->checkBoxNoDisturb->isChecked());
    EXPECT_FALSE(dlg->isChanged());
    services.home = "2";
    emit services.SigGetMyDetailInfoResult(true, QString());
    // The fake still reports the period as on at this point. The home location "2" alone disables
    // the box and takes the tick away.
    EXPECT_FALSE(dlg->checkBoxNoDisturb->isEnabled());
    EXPECT_FALSE(dlg->checkBoxNoDisturb->isChecked());
}

// The broadcast receive setting is the server's until its answer came: the box stays disabled and
// a save sends neither it nor, with the common configuration, a value for it. Once shown it is
// sent only when the user changed it.
TEST_F(SettingsDialog, TheBroadcastSettingIsSentOnlyOnceShownAndChanged)
{
    dlg->initData();
    EXPECT_TRUE(services.Take().contains("query feed"));
    EXPECT_FALSE(dlg->recvBroadcast->isEnabled());
    // The fake's value is false, so the tick on the next line is a change to the common
    // configuration and makes the save send it. That call is needed to see what it carries for
    // broadcasts.
    services.autoConfirm = false;
    dlg->checkBoxStranger->setChecked(true);
    dlg->saveSettings();
    QStringList sent = services.Take();
    EXPECT_FALSE(sent.filter("feed reject").size()) << sent.join(", ").toStdString();
    // The leading -1 stands in the place of the broadcast value while the server's setting is
    // still unknown; a known one is sent as 0 or 1.
    EXPECT_TRUE(sent.contains("common -1 1 1")) << sent.join(", ").toStdString();
    // A ticked box whose value the server has not told (left ticked from an earlier showing) is
    // no change to send either.
    dlg->recvBroadcast->setChecked(true);
    dlg->saveSettings();
    sent = services.Take();
    EXPECT_FALSE(sent.filter("feed reject").size()) << sent.join(", ").toStdString();

    // Loading again makes the value unknown once more, until the answer on the next line. The
    // answer 0 means not rejected, so the box comes up ticked and enabled.
    dlg->initData();
    emit services.signalQueryConfigResponse(0, 0);
    EXPECT_TRUE(dlg->recvBroadcast->isEnabled());
    EXPECT_TRUE(dlg->recvBroadcast->isChecked());
    dlg->checkBoxStranger->setChecked(false);
    dlg->saveSettings();
    sent = services.Take();
    EXPECT_FALSE(sent.filter("feed reject").size()) << sent.join(", ").toStdString();
    // Now the box differs from the answer of 0. Unticked is sent as "feed reject 1", and the same
    // state appears as 0 in front of the common configuration.
    dlg->recvBroadcast->setChecked(false);
    dlg->checkBoxStranger->setChecked(true);
    dlg->saveSettings();
    sent = services.Take();
    EXPECT_TRUE(sent.contains("feed reject 1")) << sent.join(", ").toStdString();
    EXPECT_TRUE(sent.contains("common 0 1 1")) << sent.join(", ").toStdString();
    // The set's answer is what the server holds now: unchanged after it, nothing is sent again.
    emit services.signalSetConfigResponse(0, 1);
    dlg->saveSettings();
    EXPECT_FALSE(services.Take().filter("feed reject").size());
}

// Answers move the widgets without counting as edits by the user: the box goes from unticked to
// ticked here and apply stays disabled.
TEST_F(SettingsDialog, BroadcastAndCommonConfigAnswers)
{
    dlg->initData();
    emit services.signalQueryConfigResponse(0, 1);
    EXPECT_FALSE(dlg->recvBroadcast->isChecked());
    emit services.signalQueryConfigResponse(0, 0);
    EXPECT_TRUE(dlg->recvBroadcast->isChecked());
    EXPECT_FALSE(dlg->pushButtonApply->isEnabled());
    // The first argument is the result. A 5 instead of 0 enables apply, so the user can send the
    // setting again.
    emit services.signalSetConfigResponse(5, 0);
    EXPECT_TRUE(dlg->pushButtonApply->isEnabled());
    services.autoConfirm = true;
    // This signal tells only that the request went through; the value is read back with
    // GetAutoConfirm, so the fake's field must be set before it is emitted. The answer also clears
    // the changed mark.
    emit services.SigSetComConfig(true);
    EXPECT_TRUE(dlg->checkBoxStranger->isChecked());
    EXPECT_FALSE(dlg->isChanged());
}

// The dialog already exists when the fields are set, so this also shows that initData asks the
// services again on each call. The second load differs in one field, remembers: an account that is
// not remembered cannot choose automatic login.
TEST_F(SettingsDialog, AccountStartUpAndDataPlace)
{
    services.autoRun = true;
    services.autoLogin = true;
    services.dataPlace = 2;
    dlg->initData();
    EXPECT_TRUE(dlg->checkBoxAutoRun->isChecked());
    EXPECT_TRUE(dlg->checkBoxLogin->isEnabled());
    EXPECT_TRUE(dlg->checkBoxLogin->isChecked());
    EXPECT_TRUE(dlg->radioButtonMyDocument->isChecked());
    EXPECT_FALSE(dlg->radioButtonInstallPath->isEnabled());
    services.remembers = false;
    dlg->initData();
    EXPECT_FALSE(dlg->checkBoxLogin->isEnabled());
}

// The column of the click decides what happens: column 1 plays the row's sound, column 2 flips its
// switch. The signal is emitted directly, so no cell has to be visible or hit by the mouse.
TEST_F(SettingsDialog, SoundListPlaysAndToggles)
{
    dlg->initData();
    QSignalSpy played(dlg, &SystemSettingsDlg::soundPlayed);
    QTreeWidgetItem* row = dlg->treeWidgetSound->topLevelItem(1);
    dlg->checkBoxSoundClosed->setChecked(true);
    dlg->treeWidgetSound->itemClicked(row, 1);  // the preview plays whatever the switches
    ASSERT_EQ(played.count(), 1);
    EXPECT_EQ(played[0][0].toString(), "../Resources/Audio/groupmsg.wav");
    dlg->checkBoxSoundClosed->setChecked(false);
    // The steps before may have enabled apply already. Resetting it makes the later check prove
    // that the switch itself enables it.
    dlg->pushButtonApply->setEnabled(false);
    dlg->treeWidgetSound->itemClicked(row, 2);
    EXPECT_EQ(row->text(2), U("关闭"));
    EXPECT_FALSE(dlg->soundOn(1));
    EXPECT_TRUE(dlg->pushButtonApply->isEnabled());
    dlg->treeWidgetSound->itemClicked(row, 2);
    EXPECT_TRUE(dlg->soundOn(1));
}

// The limit cuts the inserted text and keeps what was there. 90 characters leave room for 10, so
// of the 20 typed at position 10 the first half stays, and all 90 older ones survive around it.
TEST_F(SettingsDialog, AutoReplyKeepsAHundredCharacters)
{
    dlg->textEditAutoReply->clear();
    dlg->textEditAutoReply->insertPlainText(QString(150, 'a'));
    EXPECT_EQ(dlg->textEditAutoReply->toPlainText().size(), 100);
    dlg->textEditAutoReply->setPlainText(QString(90, 'b'));
    QTextCursor c = dlg->textEditAutoReply->textCursor();
    c.setPosition(10);
    dlg->textEditAutoReply->setTextCursor(c);
    dlg->textEditAutoReply->insertPlainText(QString(20, 'c'));
    EXPECT_EQ(dlg->textEditAutoReply->toPlainText(), QString(10, 'b') + QString(10, 'c') + QString(80, 'b'));
}

// Each row passes the checks before its own and fails at the next, which fixes their order.
// "abcde" against "abcdx" is both too short and different, and the message about the difference
// comes first.
TEST_F(SettingsDialog, PasswordChecksInOrderAndEditsEmptyAfterUse)
{
    dlg->initData();
    const struct
    {
        // An empty box means that no message is expected; strength is the label's text after the
        // click, and sent tells whether the request goes out.
        const char* oldPwd;
        const char* newPwd;
        const char* check;
        const char* box;
        const char* strength;
        bool sent;
    } cases[] = {
        {"", "abcdef", "abcdef", "请输入原密码！", "", false},
        {"old", "", "", "新密码不能为空！", "", false},
        {"old", "abcde", "abcdx", "新密码与确认密码不一致!", "", false},
        {"old", "abcde", "abcde", "密码长度不能小于6位!", "", false},
        {"old", "abcdefghij0123456789x", "abcdefghij0123456789x", "密码长度不能大于20位!", "", false},
        {"old", "abc def", "abc def", "密码格式错误!", "", false},
        {"old", "abcdef", "abcdef", "", "密码强度:弱!", true},
        {"old", "abc123", "abc123", "", "密码强度:中!", true},
        {"old", "Abc123", "Abc123", "", "密码强度:强!", true},
    };
    for (const auto& c : cases) {
        dlg->lineEditOldPsd->setText(U(c.oldPwd));
        dlg->lineEditNewPsd->setText(U(c.newPwd));
        dlg->lineEditCheckPsd->setText(U(c.check));
        // Clears the record so that a row is judged by its own click, whatever the row before it
        // sent.
        services.Take();
        EXPECT_EQ(BoxOf([&] { dlg->pushButtonChangeOk->click(); }), U(c.box)) << c.newPwd;
        // The strength is shown only for a password that passed the checks: letters alone are
        // weak, letters with digits medium, and both cases with digits strong.
        EXPECT_EQ(dlg->passwordStrengthLabel->text(), U(c.strength)) << c.newPwd;
        EXPECT_EQ(services.Take(), c.sent ? QStringList{QString("password old ") + c.newPwd} : QStringList())
            << c.newPwd;
        // The three fields are emptied after a refused attempt as well as after a sent one, so the
        // user types them all again.
        EXPECT_TRUE(dlg->lineEditOldPsd->text().isEmpty() && dlg->lineEditNewPsd->text().isEmpty() &&
                    dlg->lineEditCheckPsd->text().isEmpty())
            << c.newPwd;
    }
    EXPECT_EQ(dlg->lineEditNewPsd->echoMode(), QLineEdit::Password);
    // A failed answer shows the server's own text and also clears the strength label, which still
    // held the last row's rating. A successful one shows a fixed text.
    EXPECT_EQ(BoxOf([&] { emit services.SigModifyPwdResult(false, U("原密码错误")); }), U("原密码错误"));
    EXPECT_TRUE(dlg->passwordStrengthLabel->text().isEmpty());
    EXPECT_EQ(BoxOf([&] { emit services.SigModifyPwdResult(true, QString()); }), U("修改成功!"));
    services.offline = true;
    dlg->lineEditOldPsd->setText("old");
    EXPECT_EQ(BoxOf([&] { dlg->pushButtonChangeOk->click(); }),
              U("您已经处于离线状态，暂时无法修改密码，请上线后再次尝试！"));
    // The offline check stops the attempt before any request is recorded.
    EXPECT_TRUE(services.Take().isEmpty());
}

}  // namespace
