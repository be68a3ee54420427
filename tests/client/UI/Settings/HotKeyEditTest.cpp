// The hot-key editor's capture of key presses, and the settings dialog's check of a captured
// combination, its saving and the main window's hand-back.
#include "tests/client/UI/Settings/SettingsTestSupport.h"

#include "client/UI/Settings/HotKeyEdit.h"

#include <QtGui/QKeyEvent>
#include <QtTest/QSignalSpy>

namespace {

using namespace settingsui;
using KOVXU::HotKeyEdit;
using KOVXU::SystemSettingsDlg;

// One key event, as the window system delivers it with the modifiers held.
void Send(QWidget* edit, QEvent::Type type, Qt::KeyboardModifiers modifiers, Qt::Key key)
{
    QKeyEvent event(type, key, modifiers);
    QCoreApplication::sendEvent(edit, &event);
}

TEST(HotKeyEditKeys, CombinationsFromKeyPresses)
{
    const struct
    {
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        const char* held;        // shown while the keys are down
        const char* released;    // shown after the release
        QList<QVariant> signal;  // empty: none
    } cases[] = {
        {Qt::ControlModifier | Qt::AltModifier,
         Qt::Key_K,
         "CTRL+ALT+K",
         "CTRL+ALT+K",
         {true, false, true, 75}},
        {Qt::ShiftModifier | Qt::AltModifier,
         Qt::Key_K,
         "SHIFT+ALT+K",
         "SHIFT+ALT+K",
         {false, true, true, 75}},
        {Qt::ControlModifier | Qt::ShiftModifier,
         Qt::Key_K,
         "CTRL+SHIFT+K",
         "CTRL+SHIFT+K",
         {true, true, false, 75}},
        {Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier,
         Qt::Key_K,
         "CTRL+ALT+K",
         "CTRL+ALT+K",
         {true, false, true, 75}},
        {Qt::NoModifier, Qt::Key_K, "CTRL+ALT+K", "CTRL+ALT+K", {true, false, true, 75}},
        {Qt::AltModifier, Qt::Key_Q, "ALT+Q", "ALT+Q", {false, false, true, 81}},
        {Qt::ControlModifier, Qt::Key_1, "CTRL+", "无", {}},
        {Qt::NoModifier, Qt::Key_Backspace, "无", "无", {}},
        {Qt::ControlModifier, Qt::Key_Delete, "无", "无", {}},
    };
    for (const auto& c : cases) {
        QWidget parent;
        HotKeyEdit edit(&parent);
        edit.setText("CTRL+ALT+Z");
        QSignalSpy spy(&edit, &HotKeyEdit::signal_HotKeyText);
        Send(&edit, QEvent::KeyPress, c.modifiers, c.key);
        EXPECT_EQ(edit.text(), U(c.held)) << c.held;
        Send(&edit, QEvent::KeyRelease, c.modifiers, c.key);
        EXPECT_EQ(edit.text(), U(c.released)) << c.held;
        if (c.signal.isEmpty()) {
            EXPECT_EQ(spy.count(), 0) << c.held;
        } else {
            ASSERT_EQ(spy.count(), 1) << c.held;
            EXPECT_EQ(spy[0], c.signal) << c.held;
        }
    }
}

TEST(HotKeyEditKeys, OnlyCombinationTextsAreShown)
{
    QWidget parent;
    HotKeyEdit edit(&parent);
    for (const char* text : {"CTRL+ALT+Z", "SHIFT+Q"}) {
        edit.setText(text);
        EXPECT_EQ(edit.text(), text);
    }
    for (const char* text : {"ctrl+z", "", "CTRL+1", "无"}) {
        edit.setText(U(text));
        EXPECT_EQ(edit.text(), U("无")) << text;
    }
}

class HotKeyCheck : public SettingsDialogFixture
{
protected:
    // A combination captured by an editor: pressed and released on it.
    static void Capture(HotKeyEdit* edit, Qt::KeyboardModifiers modifiers, Qt::Key key)
    {
        Send(edit, QEvent::KeyPress, modifiers, key);
        Send(edit, QEvent::KeyRelease, modifiers, key);
    }
};

TEST_F(HotKeyCheck, ProbedSavedAndHandedBack)
{
    dlg->initData();
    HotKeyEdit* getMsg = dlg->getMsgHotKeyEdit();
    HotKeyEdit* feeds = dlg->feedsHotKeyEdit();
    services.Take();

    // The stored combination is accepted without a probe.
    Capture(getMsg, Qt::ControlModifier | Qt::AltModifier, Qt::Key_Z);
    EXPECT_EQ(getMsg->text(), "CTRL+ALT+Z");
    EXPECT_TRUE(services.Take().isEmpty());
    // A combination another program holds is refused.
    services.busyCombinations << "3/74";
    Capture(getMsg, Qt::ControlModifier | Qt::AltModifier, Qt::Key_J);
    EXPECT_EQ(getMsg->text(), U("无"));
    EXPECT_EQ(services.Take().value(0), "probe 2500 3/74");
    Capture(getMsg, Qt::ControlModifier | Qt::AltModifier, Qt::Key_K);
    EXPECT_EQ(getMsg->text(), "CTRL+ALT+K");
    // The other editor's combination is refused too.
    Capture(feeds, Qt::ControlModifier | Qt::AltModifier, Qt::Key_K);
    EXPECT_EQ(feeds->text(), U("无"));
    EXPECT_TRUE(dlg->pushButtonApply->isEnabled());

    QSignalSpy handed(dlg, &SystemSettingsDlg::signalHotKeyTomainWindow);
    dlg->saveSettings();
    ASSERT_EQ(handed.count(), 2);
    EXPECT_EQ(handed[0], (QList<QVariant>{2000, "CTRL+ALT+K"}));
    EXPECT_EQ(handed[1], (QList<QVariant>{4000, U("无")}));
    Reload();
    EXPECT_EQ(Stored("ShortCutKeyForGetMsg"), "CTRL+ALT+K");
    EXPECT_EQ(Stored("ShortCutKeyForFeeds"), U("无"));
    // Unchanged hot keys are neither stored nor handed over.
    dlg->saveSettings();
    EXPECT_EQ(handed.count(), 2);

    // The main window hands the stored combination back after the hot key fired.
    getMsg->setText("SHIFT+A");
    dlg->slot_setHotKeyBackToSys(2000);
    EXPECT_EQ(getMsg->text(), "CTRL+ALT+K");
    dlg->slot_setHotKeyBackToSys(3000);
    EXPECT_EQ(feeds->text(), U("无"));
}

}  // namespace
