#include "updater/wizard/UpgradeApp.h"
#include "updater/wizard/UpgradeWizard.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Records what the wizard asks of the updater; the download follows a script.
struct Recorder
{
    int endClients = 0;
    int installs = 0;
    std::vector<int> exits;
    std::vector<QString> questions;
    bool answer = true;
    std::atomic<int> downloads{0};
    std::vector<int> script{40, 100, 20000};
    bool downloadWorks = true;

    WizardActions Actions()
    {
        WizardActions actions;
        actions.endClients = [this] { ++endClients; };
        actions.download = [this](const std::function<void(int)>& progress, std::string* reason) {
            ++downloads;
            if (!downloadWorks) {
                progress(30);
                *reason = "HEAD failed";
                return false;
            }
            for (int value : script)
                progress(value);
            return true;
        };
        actions.install = [this](std::string*) {
            ++installs;
            return true;
        };
        actions.exit = [this](int code) { exits.push_back(code); };
        actions.ask = [this](QWidget*, const QString& text, const QString& caption) {
            questions.push_back(caption + "|" + text);
            return answer;
        };
        return actions;
    }
};

bool WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

}  // namespace

TEST(UpgradeWizard, StartPageThenDownloadThenInstall)
{
    Recorder recorder;
    CWizard wizard("修正 & 新功能", false, recorder.Actions());
    wizard.show();
    EXPECT_EQ(wizard.windowTitle(), "在线升级 - 起始页");
    EXPECT_EQ(wizard.PageText(0)->text(), "该向导将帮助你完成 Mirel 的在线升级。\n\n修正 & 新功能");
    EXPECT_FALSE(wizard.WizardButton(CWizard::kBack)->isEnabled());
    EXPECT_TRUE(wizard.WizardButton(CWizard::kNext)->isEnabled());
    EXPECT_FALSE(wizard.WizardButton(CWizard::kFinish)->isEnabled());

    QTest::mouseClick(wizard.WizardButton(CWizard::kNext), Qt::LeftButton);
    EXPECT_EQ(recorder.endClients, 1);
    EXPECT_EQ(wizard.CurrentPage(), 1);
    EXPECT_EQ(wizard.windowTitle(), "在线升级 - 文件下载");
    EXPECT_FALSE(wizard.WizardButton(CWizard::kNext)->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return wizard.WizardButton(CWizard::kNext)->isEnabled(); }));
    EXPECT_EQ(wizard.Progress()->value(), 100);
    EXPECT_EQ(wizard.Percent()->text(), "100%");
    EXPECT_EQ(wizard.Counter()->text(), "0/1");
    EXPECT_EQ(wizard.PageText(1)->text(), "下载完毕。");
    EXPECT_EQ(wizard.Bottom()->text(), "点击“下一步”，继续…");
    EXPECT_FALSE(wizard.WizardButton(CWizard::kBack)->isEnabled());

    QTest::mouseClick(wizard.WizardButton(CWizard::kNext), Qt::LeftButton);
    EXPECT_EQ(recorder.endClients, 2);
    EXPECT_EQ(recorder.installs, 1);
    EXPECT_EQ(recorder.exits, std::vector<int>{0});
    EXPECT_EQ(recorder.downloads, 1);
}

TEST(UpgradeWizard, CancelRules)
{
    struct Case
    {
        bool forced;
        int page;
        bool answer;
        QString question;  // empty: none asked
        bool closed;
        std::vector<int> exits;
        int endClients;  // besides the one of moving on
    };
    const Case cases[] = {
        {false, 0, true, "确认|您确定要取消升级吗？", true, {}, 0},
        {false, 0, false, "确认|您确定要取消升级吗？", false, {}, 0},
        {true,
         0,
         true,
         "确认|此次更新是关键更新，如果取消将无法继续登录！\n您确定要取消升级吗？",
         true,
         {},
         1},
        {true,
         0,
         false,
         "确认|此次更新是关键更新，如果取消将无法继续登录！\n您确定要取消升级吗？",
         false,
         {},
         0},
        {false, 1, true, "取消下载|您确定要取消升级吗？", false, {-1}, 0},
        {false, 1, false, "取消下载|您确定要取消升级吗？", false, {}, 0},
        {true, 1, true, "", false, {}, 0},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        recorder.answer = c.answer;
        recorder.script = {10};  // the download stays unfinished
        CWizard wizard("", c.forced, recorder.Actions());
        wizard.show();
        if (c.page == 1)
            QTest::mouseClick(wizard.WizardButton(CWizard::kNext), Qt::LeftButton);
        const int before = recorder.endClients;
        EXPECT_EQ(wizard.WizardButton(CWizard::kCancel)->isVisible(), !(c.forced && c.page == 1));
        QTest::keyClick(&wizard, Qt::Key_Escape);
        EXPECT_EQ(recorder.questions.empty() ? QString() : recorder.questions.front(), c.question)
            << c.forced << c.page << c.answer;
        EXPECT_EQ(!wizard.isVisible(), c.closed) << c.forced << c.page << c.answer;
        EXPECT_EQ(recorder.exits, c.exits) << c.forced << c.page << c.answer;
        EXPECT_EQ(recorder.endClients - before, c.endClients) << c.forced << c.page << c.answer;
    }
}

TEST(UpgradeWizard, FailedForcedDownloadOffersAnExit)
{
    for (bool forced : {false, true}) {
        Recorder recorder;
        recorder.downloadWorks = false;
        CWizard wizard("", forced, recorder.Actions());
        wizard.show();
        QTest::mouseClick(wizard.WizardButton(CWizard::kNext), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return wizard.PageText(1)->text().startsWith("下载失败"); }));
        EXPECT_NE(wizard.PageText(1)->text().indexOf("HEAD failed"), -1);
        EXPECT_EQ(wizard.Progress()->value(), 30);
        EXPECT_FALSE(wizard.WizardButton(CWizard::kNext)->isEnabled());
        QPushButton* cancel = wizard.WizardButton(CWizard::kCancel);
        ASSERT_TRUE(cancel->isVisible());
        ASSERT_TRUE(cancel->isEnabled());
        QTest::mouseClick(cancel, Qt::LeftButton);
        EXPECT_EQ(recorder.exits, std::vector<int>{-1}) << forced;
        // Only the normal update asks first.
        EXPECT_EQ(recorder.questions.size(), forced ? 0u : 1u);
    }
}

TEST(UpgradeWizard, NoLengthKeepsZeroUntilTheEnd)
{
    Recorder recorder;
    recorder.script = {0, 0, 0, 20000};
    CWizard wizard("", false, recorder.Actions());
    wizard.show();
    QTest::mouseClick(wizard.WizardButton(CWizard::kNext), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return wizard.WizardButton(CWizard::kNext)->isEnabled(); }));
    EXPECT_EQ(wizard.Progress()->value(), 100);
    EXPECT_EQ(recorder.downloads, 1);
}

TEST(UpgradeWizard, TipShowsOnlyWhenTheCheckTakesLongerThanItsDelay)
{
    const struct
    {
        int checkMs;
        bool tip;
    } cases[] = {{50, false}, {1400, true}};
    for (const auto& c : cases) {
        bool shown = !c.tip;
        const int result = RunCheckWithTip(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(c.checkMs));
                return 2;
            },
            1000, &shown);
        EXPECT_EQ(result, 2);
        EXPECT_EQ(shown, c.tip) << c.checkMs;
        // Nothing of the tip stays on screen once the check ended.
        for (QWidget* widget : QApplication::topLevelWidgets())
            EXPECT_FALSE(widget->objectName() == "tipDialog" && widget->isVisible());
    }
}

namespace {

TEST(UpgradeApp, AManualCheckWithoutAnAnswerSaysSoAndAStartUpCheckStaysSilent)
{
    // Whatever box the run shows is read and closed.
    QStringList shown;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown << box->text();
            box->accept();
        }
    });
    reader.start(20);
    const struct
    {
        const char* style;
        QStringList boxes;
    } cases[] = {
        {"-a:upgrade_style:manual", {QStringLiteral("检测升级失败，请检查您的网络连接后再试！")}},
        {"-a:upgrade_style:auto", {}},
    };
    for (const auto& c : cases) {
        shown.clear();
        // Nobody listens on port 1 of this machine: the check gets no answer.
        std::string url = "-a:server_url:\"http://127.0.0.1:1/OUS/webService/checkVersion.action\"";
        std::string version = "-a:local_version:2.0.1";
        std::string style = c.style;
        std::string name = "upgrade";
        char* argv[] = {&name[0], &url[0], &version[0], &style[0]};
        EXPECT_EQ(GetUpgradeApp().Run(4, argv), 0) << c.style;
        EXPECT_EQ(shown, c.boxes) << c.style;
    }
}

}  // namespace

// The updater's message boxes carry the skin's name and Chinese buttons; OK answers true, Cancel
// (or closing the box) false.
TEST(UpgradeWizard, MessageBoxesSpeakChineseAndAnswerByTheirButton)
{
    std::unique_ptr<QMessageBox> info(MakeUpgradeMessageBox(
        nullptr, QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("x"), false));
    EXPECT_EQ(info->objectName(), QStringLiteral("tipDialog"));
    ASSERT_EQ(info->buttons().size(), 1);
    EXPECT_EQ(info->buttons().at(0)->text(), QStringLiteral("确定"));

    const struct
    {
        const char* press;
        bool expected;
    } cases[] = {{"确定", true}, {"取消", false}, {nullptr, false}};
    for (const auto& c : cases) {
        QTimer::singleShot(50, [&c] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->objectName(), QStringLiteral("tipDialog"));
            if (!c.press) {
                box->reject();
                return;
            }
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QString::fromUtf8(c.press))
                    button->click();
        });
        EXPECT_EQ(RunUpgradeMessageBox(nullptr, QMessageBox::Question, QStringLiteral("确认"),
                                       QStringLiteral("您确定要取消升级吗？"), true),
                  c.expected)
            << (c.press ? c.press : "closed");
    }
}
