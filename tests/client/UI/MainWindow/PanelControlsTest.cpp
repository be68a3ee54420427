// The controls of the login page and the main panel, pressed as a user presses them on a real X
// server with the program's own windows, each with the effect it has: a web page handed to the
// browser, a window, a message box, a request, the companion program, or a line in the README's
// list of what is not built yet.
#include "client/UI/MainWindow/KovMainWindow.h"
#include "client/UI/MainWindow/PanelWebLinks.h"
#include "client/core/DirectoryLayout.h"
#include "client/core/KovMiniWindow.h"

#include <gtest/gtest.h>

#include "tests/client/UI/MainWindow/FakeMainWindowServices.h"
#include "tests/client/UI/common/FakePanelServices.h"
#include "tests/client/UI/common/UiTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include "tests/client/UI/MainWindow/MainWindowServicesForTests.h"

namespace {

// The windows these suites open find the program's own services (fixtures install doubles over them).
const bool kWindowServices = uitest::InstallBeforeEveryTest(mwtest::InstallWindowServices);

using KOVXU::KovMainWindow;

// What pressing a control must do.
enum class Effect {
    WebPage,     // the address handed to the desktop's browser
    Window,      // a window of the class shows
    MessageBox,  // a modal box with the text
    Request,     // the session or the window's services record the call
    Companion,   // the companion program starts on the address
    Modal,       // a modal dialog of the class runs (it is closed again)
    NotBuiltYet  // nothing happens, and the README lists the control as waiting
};

// One row of the table below: how to press the control, which kind of effect to look for, and what
// must be found there. The two flags come last with defaults, so a row names them only when
// something is missing.
struct ControlCase
{
    // Doubles as the test's name once its other characters are replaced, so it has to stay unique
    // after that too.
    const char* control;
    // Takes the window as an argument because the table is filled before main(), when there is no
    // window to capture.
    std::function<void(KovMainWindow&)> press;
    Effect effect;
    QString expected;  // part of the address, the window's class, the box's text, the call or the README line
    // Makes the page opener report failure. The address is still recorded in opened, but such rows
    // look only at the message box.
    bool browserMissing = false;
    // Points the companion's path at a file in the temporary directory that nothing here creates.
    bool companionMissing = false;
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const ControlCase& c, std::ostream* os)
{
    *os << c.control;
}

// Builds a fresh main window for each row, with the configuration, browser and companion replaced
// first, so that a press leaves traces the test can read: opened addresses, new windows, recorded
// calls or the companion's output file.
class PanelControls : public ::testing::TestWithParam<ControlCase>
{
protected:
    // The order matters: program directory, page opener and companion path are set before the
    // window is built, so neither its constructor nor a press can meet the real ones.
    void SetUp() override
    {
        ASSERT_TRUE(programDir.isValid());
        QDir().mkpath(programDir.filePath(QStringLiteral("conf")));
        QFile config(programDir.filePath(QStringLiteral("conf/config.ini")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(
            "[MirelMiniHomepage]\nMirelMiniHomepage=http://mini.mirel.test/\n"
            "[ZorvHomepage]\nZorvHomepage=http://portal.mirel.test/\n"
            "[MirelHomepage]\nMirelHomepage=http://www.mirel.test/\n"
            "[RegisterUrl]\nRegisterUrl=http://portal.mirel.test/register\n"
            "[ForgetPasswordUrl]\nForgetPasswordUrl=https://portal.mirel.test/password\n");
        // Flushes the buffered text, so that whoever opens the file by its path reads all of it.
        config.close();
        // QTemporaryDir::path() ends without a slash, hence the one added here.
        SetProgramDir(programDir.path() + QLatin1Char('/'));
        // The return value plays the browser's answer. The lambda holds this, so TearDown() has to
        // replace it before the fixture is gone.
        KOVXU::SetWebPageOpener([this](const QUrl& url) {
            opened << url.toString();
            return !GetParam().browserMissing;
        });
        companionOut = programDir.filePath(QStringLiteral("companion.out"));
        // A child process inherits the environment it is started with, so the variable must be set
        // before the press. CompanionArguments() reads the same file.
        qputenv("MIREL_STUB_OUT", companionOut.toLocal8Bit());
        SetMiniWindowProgramPath(
            GetParam().companionMissing
                ? programDir.filePath(QStringLiteral("MirelLite"))
                : mireltest::BinaryPath(QStringLiteral("bin/mirel_stub_companion_good")));
        // Remembers the top-level windows that exist already, so they are neither counted as new
        // nor deleted. As guarded pointers they turn null when their widget dies, and a new widget
        // at a reused address is not mistaken for an old one.
        for (QWidget* top : QApplication::topLevelWidgets())
            before << top;
        w = std::make_unique<KovMainWindow>();
        w->outStackedWidget->setCurrentIndex(KovMainWindow::kMainPanel);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void TearDown() override
    {
        // Windows the press made; deleting one can take others with it.
        QList<QPointer<QWidget>> made;
        // The windows are collected first and deleted afterwards, because a deletion changes the
        // list of top-level widgets. A QMenu counts as top-level even when it has a parent, so
        // menus are left out and stay with their owners.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != w.get() && !before.contains(top) && !qobject_cast<QMenu*>(top))
                made << top;
        // A window that went together with an earlier one is null by now, and deleting null does
        // nothing.
        for (const QPointer<QWidget>& top : made)
            delete top.data();
        // The main window goes while the doubles and the replaced paths are still in place, since
        // its destructor may use them.
        w.reset();
        CloseMiniWindows();
        SetMiniWindowProgramPath(QString());
        qunsetenv("MIREL_STUB_OUT");
        KOVXU::SetWebPageOpener({});
        SetProgramDir(QString());
    }

    QTemporaryDir programDir;
    // The doubles are members, so they exist before SetUp() builds the window and outlive it, as
    // TearDown() resets the window first.
    mwtest::FakeServices services;
    mwtest::QuietLoginPage loginPage;
    uitest::FakePanelServices session;
    std::unique_ptr<KovMainWindow> w;
    QStringList opened;
    QString companionOut;
    QList<QPointer<QWidget>> before;

    // The visible top-level windows that the press made.
    QStringList NewWindows() const
    {
        QStringList kinds;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != w.get() && top->isVisible() && !before.contains(top) && !qobject_cast<QMenu*>(top))
                kinds << QString::fromLatin1(top->metaObject()->className());
        // The names come from the meta-object and carry the namespace, which is why the table
        // writes KOVXU::AboutMirelDlg in full.
        return kinds;
    }
    // Empty as long as the output file does not exist. The file is read anew on each call, so a
    // caller can poll until the companion has written.
    QString CompanionArguments() const
    {
        QFile out(companionOut);
        return out.open(QIODevice::ReadOnly) ? QString::fromUtf8(out.readAll()) : QString();
    }
};

// Arms a handler for modal dialogs where one is expected, presses the control, then checks the
// effect. The handler has to come first: a modal dialog runs its own event loop inside the press,
// which returns only after the dialog is closed.
TEST_P(PanelControls, HasItsEffect)
{
    const ControlCase& c = GetParam();
    QStringList boxTexts;
    if (c.effect == Effect::Modal)
        uitest::WhenModalShows([&boxTexts](QDialog* box) {
            boxTexts << QString::fromLatin1(box->metaObject()->className());
            // Ends the dialog's loop so that the press can return.
            box->reject();
        });
    if (c.effect == Effect::MessageBox)
        uitest::WhenModalShows([&boxTexts](QDialog* box) {
            // Gathers the text of every label, since the wanted words may be in any of them. The
            // check searches the joined texts.
            for (QLabel* label : box->findChildren<QLabel*>())
                boxTexts << label->text();
            box->reject();
        });
    c.press(*w);
    // Lets queued work run before the checks. The web page check depends on this, as it does not
    // wait by itself.
    QApplication::processEvents();
    switch (c.effect) {
        case Effect::WebPage:
            // Exactly one page: this guards the access to opened[0] and also catches a control
            // that opens its page twice.
            ASSERT_EQ(opened.size(), 1) << c.control;
            EXPECT_TRUE(opened[0].contains(c.expected)) << c.control << ": " << opened[0].toStdString();
            break;
        case Effect::Window:
            // Polled, as the window may show only after the press has returned. The list is
            // searched for the whole class name, not for a part of it.
            EXPECT_TRUE(mireltest::WaitFor([&] { return NewWindows().contains(c.expected); }))
                << c.control << ": " << NewWindows().join(' ').toStdString();
            break;
        case Effect::Modal:
        case Effect::MessageBox:
            EXPECT_TRUE(boxTexts.join(QLatin1Char('|')).contains(c.expected))
                << c.control << ": " << boxTexts.join('|').toStdString();
            break;
        case Effect::Request:
            // Either double may have recorded the call. A whole entry must match, so "status 6"
            // would not be satisfied by "status 60".
            EXPECT_TRUE(mireltest::WaitFor([&] {
                return session.calls.contains(c.expected) || services.calls.contains(c.expected);
            })) << c.control
                << ": " << (session.calls + services.calls).join(',').toStdString();
            break;
        case Effect::Companion:
            EXPECT_TRUE(mireltest::WaitFor([&] { return CompanionArguments().contains(c.expected); }))
                << c.control << ": " << CompanionArguments().toStdString();
            break;
        case Effect::NotBuiltYet:
            // That nothing happens cannot be polled for, so a late effect gets 100 ms to appear
            // before the lists are expected to be empty.
            QTest::qWait(100);
            EXPECT_TRUE(opened.isEmpty()) << c.control;
            EXPECT_TRUE(NewWindows().isEmpty()) << c.control << ": " << NewWindows().join(' ').toStdString();
            EXPECT_TRUE(CompanionArguments().isEmpty()) << c.control;
            EXPECT_TRUE(uitest::NotBuiltYetList().contains(c.expected))
                << c.control << " is not listed as not built";
            break;
    }
}

// QTest delivers the press and release straight to the button, at its centre, so a button on a
// page that is not in front can be clicked too.
void Click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// Emits the menu's own signal instead of opening the menu, so no popup has to be handled. Only
// slots connected to the menu run, not those connected to the action's triggered signal.
void Trigger(KovMainWindow& w, QAction* action)
{
    emit w.bottomMenu->triggered(action);
}

// In the rows with flags, a single true means no browser, and "false, true" means no companion.
const ControlCase kControls[] = {
    // The header.
    {"mail link", [](KovMainWindow& w) { Click(w.mailLinkButton); }, Effect::WebPage, "/mail/login.action"},
    {"portal link", [](KovMainWindow& w) { Click(w.toolButton_6); }, Effect::WebPage,
     "http://portal.mirel.test"},
    {"mini portal", [](KovMainWindow& w) { Click(w.toolButtonMiniGate); }, Effect::Companion,
     "http://mini.mirel.test"},
    {"mini portal without the companion", [](KovMainWindow& w) { Click(w.toolButtonMiniGate); },
     Effect::MessageBox, "无法打开微门户", false, true},
    {"mail link without a browser", [](KovMainWindow& w) { Click(w.mailLinkButton); }, Effect::MessageBox,
     "没有找到可以打开网页的浏览器", true},
    {"own head picture", [](KovMainWindow& w) { w.on_labelTitleHead_clicked(); }, Effect::Window,
     "KOVXU::MyProfileDlg"},
    {"presence menu: invisible",
     [](KovMainWindow& w) { emit w.titleStatusToolButton->triggered(w.actionHiding); }, Effect::Request,
     "status 6"},
    {"signature",
     [](KovMainWindow& w) {
         w.lineEditAutograph->setFocus();
         w.lineEditAutograph->setText(QStringLiteral("on holiday"));
         // setText() does not emit editingFinished, so the end of the typing is signalled by hand.
         emit w.lineEditAutograph->editingFinished();
     },
     Effect::Request, "profile on holiday"},
    // The tabs.
    {"address-book tab", [](KovMainWindow& w) { Click(w.toolButton_AddressBook); }, Effect::Request,
     "addrBook"},
    {"suggested friends tab", [](KovMainWindow& w) { Click(w.toolButtonPengyou); }, Effect::Request,
     "maybeFriend"},
    // The bottom bar.
    {"megaphone", [](KovMainWindow& w) { Click(w.toolButtonGuangbo); }, Effect::Window,
     "KOVXU::SendBrodcast"},
    {"short message", [](KovMainWindow& w) { Click(w.toolButton_20); }, Effect::Window, "KOVXU::FSendDlg"},
    {"application box", [](KovMainWindow& w) { Click(w.toolButton_8); }, Effect::Request, "sysApps 4"},
    {"gear", [](KovMainWindow& w) { Click(w.toolButton_21); }, Effect::Window, "KOVXU::SystemSettingsDlg"},
    // The main menu.
    {"main menu: invite to register", [](KovMainWindow& w) { Trigger(w, w.actionInviteRegister); },
     Effect::Window, "KOVXU::InviteRegisterDlg"},
    {"main menu: personal settings", [](KovMainWindow& w) { Trigger(w, w.actionPersonalSetting); },
     Effect::Window, "KOVXU::MyProfileDlg"},
    {"main menu: system settings", [](KovMainWindow& w) { Trigger(w, w.actionSysSetting); }, Effect::Window,
     "KOVXU::SystemSettingsDlg"},
    {"main menu: online upgrade", [](KovMainWindow& w) { Trigger(w, w.actionOnlineUpdate); }, Effect::Request,
     "upgrade"},
    {"main menu: about", [](KovMainWindow& w) { Trigger(w, w.actionAboutMirel); }, Effect::Window,
     "KOVXU::AboutMirelDlg"},
    {"main menu: what is new", [](KovMainWindow& w) { Trigger(w, w.actionShowNewFeature); }, Effect::Window,
     "KOVXU::NewCharacteristicsDlg"},
    {"main menu: home page", [](KovMainWindow& w) { Trigger(w, w.actionLinkToMirelHomePage); },
     Effect::WebPage, "http://www.mirel.test"},
    {"main menu: switch user (declined)", [](KovMainWindow& w) { Trigger(w, w.actionLogout); },
     Effect::MessageBox, "您确定要退出，更换其它帐号登录吗？"},
    // The login page.
    {"register link", [](KovMainWindow& w) { Click(w.regNewIdButton); }, Effect::WebPage,
     "http://portal.mirel.test/register"},
    {"forgotten password link", [](KovMainWindow& w) { Click(w.forgetPWButton); }, Effect::WebPage,
     "https://portal.mirel.test/password"},
    {"register link without a browser", [](KovMainWindow& w) { Click(w.regNewIdButton); }, Effect::MessageBox,
     "http://portal.mirel.test/register", true},
    {"network settings", [](KovMainWindow& w) { Click(w.netSetButton); }, Effect::Modal,
     "KOVXU::KovNetWorkSetDlg"},
};

INSTANTIATE_TEST_SUITE_P(Controls, PanelControls, ::testing::ValuesIn(kControls),
                         [](const ::testing::TestParamInfo<ControlCase>& info) {
                             // GoogleTest accepts only ASCII letters, digits and underscores in a
                             // test name: "main menu: about" becomes "main_menu__about".
                             QString name = QString::fromLatin1(info.param.control);
                             for (QChar& ch : name)
                                 if (!ch.isLetterOrNumber())
                                     ch = QLatin1Char('_');
                             return name.toStdString();
                         });

}  // namespace
