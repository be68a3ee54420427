// The message hot key changed in the settings dialog under a private X server: Ctrl+Alt+K typed
// on the editor with xdotool is captured, saved, registered by the main window and a press of it
// reaches the window; a combination another client of the X server holds is refused with "无".
#include "client/UI/MainWindow/KovMainWindow.h"
#include "client/UI/Settings/HotKeyEdit.h"
#include "client/core/desktop/KovHotKey.h"
#include "platform/x11/GlobalHotKey.h"
#include "tests/client/UI/Settings/SettingsTestSupport.h"

#include "tests/client/UI/MainWindow/FakeMainWindowServices.h"
#include "tests/client/UI/common/FakePanelServices.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QProcess>
#include <QtGui/QKeyEvent>
#include <QtTest/QSignalSpy>
#include <QtX11Extras/QX11Info>

#include <xcb/xcb.h>

namespace {

using namespace settingsui;
using KOVXU::HotKeyEdit;
using KOVXU::KovMainWindow;
using KOVXU::SystemSettingsDlg;

bool Press(const char* keys)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)}) ==
           0;
}

// The probe of the program: the X server's own answer.
class X11Services : public FakeServices
{
public:
    bool IsHotKeyReg(QWidget* window, int id, unsigned flags, unsigned key) override
    {
        return ::IsHotKeyReg(window, id, flags, key);
    }
};

class HotKeyX11 : public SettingsDialogFixture
{
protected:
    void SetUp() override
    {
        SettingsDialogFixture::SetUp();
        KOVXU::SettingsDlgServices::setInstance(&x11);
        delete dlg;  // made again over the X11 probe
        dlg = SystemSettingsDlg::GetInstance();
    }
    // Types the keys on the editor as the user does.
    static bool TypeOn(HotKeyEdit* edit, const char* keys)
    {
        edit->window()->activateWindow();
        edit->setFocus();
        if (!mireltest::WaitFor([&] {
                QCoreApplication::processEvents();
                return edit->hasFocus() && QApplication::activeWindow() == edit->window();
            }))
            return false;
        if (!Press(keys))
            return false;
        return mireltest::WaitFor([&] {
            QCoreApplication::processEvents();
            return !edit->text().endsWith(QLatin1Char('+'));
        });
    }

    X11Services x11;
};

TEST_F(HotKeyX11, ACapturedCombinationIsRegisteredAndAHeldOneRefused)
{
    ASSERT_TRUE(QX11Info::isPlatformX11());
    mwtest::FakeServices windowServices;
    uitest::FakePanelServices session;
    KovMainWindow w;
    w.outStackedWidget->setCurrentIndex(KovMainWindow::kMainPanel);
    QObject::connect(dlg, &SystemSettingsDlg::signalHotKeyTomainWindow, &w, &KovMainWindow::slot_setHotKey);
    QObject::connect(&w, &KovMainWindow::signalSetHotKeyBackToSys, dlg,
                     &SystemSettingsDlg::slot_setHotKeyBackToSys);
    QList<int> heard;
    QObject::connect(&KovHotKeyFilter::Instance(), &KovHotKeyFilter::sigHotKeyCombination, &w,
                     [&w, &heard](QWidget* window, int id, uint modifiers, uint key) {
                         if (window != &w)
                             return;
                         heard << id;
                         w.slot_HotKeytoggle(id, modifiers, key);
                     });

    dlg->initData();
    dlg->show();
    dlg->showGeneralPage();
    dlg->pushButtonHotKey->click();
    HotKeyEdit* edit = dlg->getMsgHotKeyEdit();

    // Another client holds Ctrl+Alt+J: typed, the keys go to that client, so they are handed to the
    // editor here as the window system would hand them over; the X server's answer refuses them.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    const uint32_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    ASSERT_TRUE(win::GrabHotKey(other, root, win::kModControl | win::kModAlt, 'J'));
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
        QCoreApplication::sendEvent(edit, &event);
    }
    EXPECT_EQ(edit->text(), U("无"));
    xcb_disconnect(other);

    ASSERT_TRUE(TypeOn(edit, "ctrl+alt+k"));
    EXPECT_EQ(edit->text(), "CTRL+ALT+K");
    dlg->pushButtonApply->setEnabled(true);
    dlg->pushButtonApply->click();
    EXPECT_EQ(Stored("ShortCutKeyForGetMsg"), "CTRL+ALT+K");
    dlg->hide();

    // The window holds the new combination: a press reaches it and the editor shows it again.
    edit->setText("SHIFT+A");
    ASSERT_TRUE(Press("ctrl+alt+k"));
    EXPECT_TRUE(mireltest::WaitFor([&] {
        QCoreApplication::processEvents();
        return heard.contains(2000);
    }));
    EXPECT_EQ(edit->text(), "CTRL+ALT+K");
    UnregisterGlobalHotKey(&w, 2000);
    UnregisterGlobalHotKey(&w, 4000);
}

}  // namespace
