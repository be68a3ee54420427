// The controls of the login page and the main panel, pressed as a user presses them on a real X
// server, each with the effect it has: a web page handed to the browser, a window, a message box,
// or a line in the README's list of what is not built yet.
#include "client/UI/MainWindow/KovMainWindow.h"
#include "client/UI/MainWindow/PanelWebLinks.h"
#include "client/UI/MainWindow/PanelWindows.h"
#include "client/core/DirectoryLayout.h"

#include <gtest/gtest.h>

#include "tests/client/UI/MainWindow/FakeMainWindowServices.h"
#include "tests/client/UI/common/FakePanelServices.h"
#include "tests/client/UI/common/UiTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

namespace {

using KOVXU::KovMainWindow;

class CountingWindows : public KOVXU::PanelWindows
{
public:
    CountingWindows() { setInstance(this); }
    ~CountingWindows() override { setInstance(nullptr); }
    QDialog* CreateNetWorkSetDlg() override
    {
        made << QStringLiteral("network settings");
        auto* d = new QDialog;
        d->setAttribute(Qt::WA_DeleteOnClose);
        uitest::WhenModalShows([](QDialog* box) { box->close(); });
        return d;
    }
    QWidget* CreateInviteRegisterDlg() override { return nullptr; }
    QWidget* CreateShortMessageDlg() override { return nullptr; }
    QWidget* CreateSharePicker(const CMessage&, const CMultiMediaInfo&) override { return nullptr; }
    QWidget* BroadcastWindow() override { return nullptr; }
    QWidget* ProfileDialog() override { return nullptr; }
    void SetProfileHeadPicture(QWidget*, const QString&) override {}
    QWidget* SystemSettingsDialog(bool) override { return nullptr; }

    QStringList made;
};

// What pressing a control must do.
enum class Effect { WebPage, Window, MessageBox, NotBuiltYet };

struct ControlCase
{
    const char* control;
    std::function<void(KovMainWindow&)> press;
    Effect effect;
    QString expected;  // part of the address, the window's kind, the box's text or the README line
    bool browserMissing = false;
};

void PrintTo(const ControlCase& c, std::ostream* os)
{
    *os << c.control;
}

class PanelControls : public ::testing::TestWithParam<ControlCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programDir.isValid());
        QDir().mkpath(programDir.filePath(QStringLiteral("conf")));
        QFile config(programDir.filePath(QStringLiteral("conf/config.ini")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(
            "[ZorvHomepage]\nZorvHomepage=http://portal.mirel.test/\n"
            "[MirelHomepage]\nMirelHomepage=http://www.mirel.test/\n"
            "[RegisterUrl]\nRegisterUrl=http://portal.mirel.test/register\n"
            "[ForgetPasswordUrl]\nForgetPasswordUrl=https://portal.mirel.test/password\n");
        config.close();
        SetProgramDir(programDir.path() + QLatin1Char('/'));
        KOVXU::SetWebPageOpener([this](const QUrl& url) {
            opened << url.toString();
            return !GetParam().browserMissing;
        });
        w = std::make_unique<KovMainWindow>();
        w->outStackedWidget->setCurrentIndex(KovMainWindow::kMainPanel);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void TearDown() override
    {
        w.reset();
        KOVXU::SetWebPageOpener({});
        SetProgramDir(QString());
    }

    QTemporaryDir programDir;
    mwtest::FakeServices services;
    mwtest::QuietLoginPage loginPage;
    uitest::FakePanelServices session;
    CountingWindows windows;
    std::unique_ptr<KovMainWindow> w;
    QStringList opened;
};

TEST_P(PanelControls, EachControlHasTheEffectItIsMadeFor)
{
    const ControlCase& c = GetParam();
    QStringList boxTexts;
    if (c.effect == Effect::MessageBox)
        uitest::WhenModalShows([&boxTexts](QDialog* box) {
            for (QLabel* label : box->findChildren<QLabel*>())
                boxTexts << label->text();
            box->reject();
        });
    c.press(*w);
    QApplication::processEvents();
    switch (c.effect) {
        case Effect::WebPage:
            ASSERT_EQ(opened.size(), 1) << c.control;
            EXPECT_TRUE(opened[0].contains(c.expected)) << c.control << ": " << opened[0].toStdString();
            break;
        case Effect::Window:
            EXPECT_EQ(windows.made, QStringList{c.expected}) << c.control;
            break;
        case Effect::MessageBox:
            EXPECT_EQ(opened.size(), 1) << c.control;
            EXPECT_TRUE(boxTexts.join(QLatin1Char('|')).contains(c.expected)) << c.control;
            break;
        case Effect::NotBuiltYet:
            EXPECT_TRUE(opened.isEmpty() && windows.made.isEmpty()) << c.control;
            EXPECT_TRUE(uitest::NotBuiltYetList().contains(c.expected))
                << c.control << " is not listed as not built";
            break;
    }
}

void Click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

void Trigger(KovMainWindow& w, QAction* action)
{
    emit w.bottomMenu->triggered(action);
}

const ControlCase kControls[] = {
    {"mail link", [](KovMainWindow& w) { Click(w.mailLinkButton); }, Effect::WebPage, "/mail/login.action"},
    {"portal link", [](KovMainWindow& w) { Click(w.toolButton_6); }, Effect::WebPage,
     "http://portal.mirel.test"},
    {"home page in the main menu", [](KovMainWindow& w) { Trigger(w, w.actionLinkToMirelHomePage); },
     Effect::WebPage, "http://www.mirel.test"},
    {"register link", [](KovMainWindow& w) { Click(w.regNewIdButton); }, Effect::WebPage,
     "http://portal.mirel.test/register"},
    {"forgotten password link", [](KovMainWindow& w) { Click(w.forgetPWButton); }, Effect::WebPage,
     "https://portal.mirel.test/password"},
    {"network settings", [](KovMainWindow& w) { Click(w.netSetButton); }, Effect::Window, "network settings"},
    {"mail link without a browser", [](KovMainWindow& w) { Click(w.mailLinkButton); }, Effect::MessageBox,
     "没有找到可以打开网页的浏览器", true},
    {"register link without a browser", [](KovMainWindow& w) { Click(w.regNewIdButton); }, Effect::MessageBox,
     "http://portal.mirel.test/register", true},
    {"mini portal", [](KovMainWindow& w) { Click(w.toolButtonMiniGate); }, Effect::NotBuiltYet,
     "mini portal"},
    {"system settings (gear)", [](KovMainWindow& w) { w.on_bottomButtonGroup_clicked(4); },
     Effect::NotBuiltYet, "system settings"},
};

INSTANTIATE_TEST_SUITE_P(Controls, PanelControls, ::testing::ValuesIn(kControls),
                         [](const ::testing::TestParamInfo<ControlCase>& info) {
                             QString name = QString::fromLatin1(info.param.control);
                             for (QChar& ch : name)
                                 if (!ch.isLetterOrNumber())
                                     ch = QLatin1Char('_');
                             return name.toStdString();
                         });

}  // namespace
