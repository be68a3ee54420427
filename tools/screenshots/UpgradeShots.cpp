// mirel_upgrade_screenshots: the updater's windows rendered offscreen with its skin, one PNG per
// window, beside the other screenshot programs' pictures (scripts/screenshots runs it): the tip,
// both wizard pages, a forced update whose download failed, the two boxes of a check the user
// asked for (the latest version, a check without an answer) and the question of a cancel.
#include "tools/screenshots/LayoutCheck.h"
#include "updater/wizard/UpgradeApp.h"
#include "updater/wizard/UpgradeWizard.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtGui/QFont>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <cstdio>
#include <memory>

namespace {

void Settle()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool Save(QWidget& window, const QString& folder, const char* name)
{
    window.show();
    Settle();
    const QString path = folder + '/' + QString::fromLatin1(name) + ".png";
    shots::CheckLayout(&window, QString::fromLatin1(name));
    const bool saved = window.grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", path.toLocal8Bit().constData());
    window.hide();
    return saved;
}

WizardActions Actions(bool downloads, int stopAt)
{
    WizardActions actions;
    actions.endClients = [] {};
    actions.download = [downloads, stopAt](const std::function<void(int)>& progress, std::string* reason) {
        progress(stopAt);
        if (!downloads)
            *reason = "无法下载安装程序";
        return downloads;
    };
    actions.install = [](std::string*) { return true; };
    actions.exit = [](int) {};
    actions.ask = [](QWidget*, const QString&, const QString&) { return false; };
    return actions;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);
    // The 12-pixel font the windows are laid out for, as the updater sets it.
    QFont font = QApplication::font();
    font.setPixelSize(12);
    QApplication::setFont(font);
    app.setStyleSheet(UpgradeStyleSheet(QString()));
    bool ok = true;
    CTipDlg tip;
    ok &= Save(tip, folder, "upgrade_tip");
    const QString description =
        QStringLiteral("新版本 2.2.0：\n· 群组消息更快送达\n· 修正了文件传输中断的问题");
    CWizard begin(description, false, Actions(true, 62));
    ok &= Save(begin, folder, "upgrade_begin");
    CWizard download(description, false, Actions(true, 62));
    download.show();
    download.WizardButton(CWizard::kNext)->click();
    // The stand-in reports 62 % and then ends without the final report: the page mid-download.
    ok &= Save(download, folder, "upgrade_download");
    CWizard failed(description, true, Actions(false, 35));
    failed.show();
    failed.WizardButton(CWizard::kNext)->click();
    ok &= Save(failed, folder, "upgrade_forced_failed");
    // The message boxes: the two answers of a check the user asked for (no newer version, no
    // answer), and the question of a cancel on the start page.
    std::unique_ptr<QMessageBox> latest(MakeCheckResultBox(false));
    ok &= Save(*latest, folder, "upgrade_latest_box");
    std::unique_ptr<QMessageBox> checkFailed(MakeCheckResultBox(true));
    ok &= Save(*checkFailed, folder, "upgrade_check_failed_box");
    std::unique_ptr<QMessageBox> question(MakeUpgradeMessageBox(
        &begin, QMessageBox::Question, QStringLiteral("确认"), QStringLiteral("您确定要取消升级吗？"), true));
    ok &= Save(*question, folder, "upgrade_question_box");
    return shots::ExitCode(ok ? 0 : 1);
}
