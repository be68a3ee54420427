#include "updater/wizard/UpgradeApp.h"

#include "updater/Download.h"
#include "updater/EndClients.h"
#include "updater/Install.h"
#include "updater/UpgradeLog.h"
#include "updater/wizard/UpgradeWizard.h"

#include "runtime/VelkKit/FSystem.h"

#include <QtCore/QSettings>
#include <QtGui/QFont>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <cstdlib>
#include <memory>

namespace {

std::string SettingPath(const QSettings& settings, const char* key)
{
    const QString value = settings.value(QString::fromLatin1(key)).toString().trimmed();
    if (value.isEmpty())
        return std::string();
    if (value.startsWith('/'))
        return value.toStdString();
    return VelkKit::FPath::GetAppDirectory() + value.toStdString();
}

}  // namespace

QMessageBox* MakeCheckResultBox(bool failed)
{
    return MakeUpgradeMessageBox(nullptr, failed ? QMessageBox::Warning : QMessageBox::NoIcon,
                                 QStringLiteral("提示"),
                                 failed ? QStringLiteral("检测升级失败，请检查您的网络连接后再试！")
                                        : QStringLiteral("您的 Mirel 已经是最新版本，感谢您的支持！"),
                                 false);
}

CVlkUpgradeApp& GetUpgradeApp()
{
    static CVlkUpgradeApp app;
    return app;
}

CVlkUpgradeApp::CVlkUpgradeApp()
{
    const std::string path = ReplaceAll(VelkKit::FPath::GetFullAppName(), "\\", "/");
    if (m_mutex.Create(path))
        m_firstInstance = !m_mutex.AlreadyExists();
    else
        UPGRADE_LOG(0, "采用路劲创建命名互斥量失败, GetLastError() = %d", errno);
}

void CVlkUpgradeApp::LoadSkin()
{
    qApp->setApplicationName(QStringLiteral("Renova"));
    // The 12-pixel font the windows are laid out for, whatever the platform's default.
    QFont font = QApplication::font();
    font.setPixelSize(12);
    QApplication::setFont(font);
    qApp->setStyleSheet(UpgradeStyleSheet(QString::fromStdString(VelkKit::FPath::GetAppDirectory())));
}

void CVlkUpgradeApp::ParseCommandLine(int argc, char** argv)
{
    // The system hands this program an argument list; the line is rebuilt as the program's file
    // name followed by the arguments, each separated by one blank, and read by the line grammar.
    std::string line = VelkKit::FPath::GetAppFileName();
    for (int i = 1; i < argc; ++i)
        line += std::string(" ") + argv[i];
    UPGRADE_LOG(2, "CmdLine: %s", line.c_str());
    m_cmdLine.ParseCmdLine(line);
}

int CVlkUpgradeApp::Run(int argc, char** argv)
{
    UPGRADE_TRACE("CVlkUpgradeApp::Run");
    if (!m_firstInstance) {
        UPGRADE_LOG(1, "%s", "在线升级进程已经运行，当前进程即将退出。");
        return 0;
    }
    LoadSkin();
    ParseCommandLine(argc, argv);
    const QSettings settings(QString::fromStdString(VelkKit::FPath::GetAppDirectory() + "upgrade.ini"),
                             QSettings::IniFormat);
    m_publicKey = SettingPath(settings, "Signature/PublicKey");
    m_caFile = SettingPath(settings, "Tls/CaFile");

    // The check runs on a thread of its own so that the tip can be shown after 1000 ms.
    const int result = RunCheckWithTip(
        [&] {
            return m_check.CheckVersion(m_cmdLine.ServerUrl(), m_cmdLine.LocalVersion(),
                                        m_cmdLine.CheckTime(), m_caFile);
        },
        1000);

    if (result == COUC::kUpdate || result == COUC::kForcedUpdate) {
        UPGRADE_LOG(2, "%s", "1");
        return RunWizard();
    }
    if (result == COUC::kLatest && m_cmdLine.UpgradeStyle() == 1) {
        UPGRADE_LOG(2, "%s", "2");
        std::unique_ptr<QMessageBox>(MakeCheckResultBox(false))->exec();
    }
    // A check the user asked for that found out nothing (no server, no answer, an answer without
    // a status it knows) is told as a failure; at start-up it stays silent.
    if (result == COUC::kNothing && m_cmdLine.UpgradeStyle() == 1) {
        UPGRADE_LOG(1, "%s", "版本检测失败");
        std::unique_ptr<QMessageBox>(MakeCheckResultBox(true))->exec();
    }
    return 0;
}

int CVlkUpgradeApp::RunWizard()
{
    const std::string folder = InstallationFolderOf(VelkKit::FPath::GetAppDirectory());
    std::string reason;
    const std::string downloads = PrivateDownloadFolder(&reason);
    if (downloads.empty())
        UPGRADE_LOG(0, "no download folder: %s", reason.c_str());
    WizardActions actions;
    actions.endClients = [folder] {
        EndClientsOptions options;
        options.programFolder = folder;
        options.notice = [] {
            RunUpgradeMessageBox(nullptr, QMessageBox::Information, QStringLiteral("提示"),
                                 QStringLiteral("系统将自动关闭主程序。"), false);
        };
        EndClients(options);
    };
    const std::string setupUrl = m_check.SetupUrl();
    const std::string caFile = m_caFile;
    actions.download = [setupUrl, downloads, caFile](const std::function<void(int)>& progress,
                                                     std::string* why) {
        if (downloads.empty()) {
            *why = "没有可用的下载文件夹";
            return false;
        }
        DownloadOptions options;
        options.caFile = caFile;
        std::string signature;
        // The signature first: without it the installer could not be started anyway.
        if (!DownloadSmall(setupUrl + ".sig", 4096, &signature, options)) {
            *why = "无法下载安装程序的签名";
            return false;
        }
        const std::string sigFile = downloads + "Setup.exe.sig";
        FILE* file = std::fopen(sigFile.c_str(), "wbe");
        const bool written =
            file && std::fwrite(signature.data(), 1, signature.size(), file) == signature.size();
        if (file)
            std::fclose(file);
        if (!written) {
            *why = "无法保存安装程序的签名";
            return false;
        }
        if (DownloadUrl(setupUrl, downloads + "Setup.exe", progress, options) != 1) {
            *why = "无法下载安装程序";
            return false;
        }
        return true;
    };
    const std::string key = m_publicKey;
    actions.install = [downloads, key](std::string* why) {
        pid_t pid = 0;
        if (!StartVerifiedInstaller(downloads + "Setup.exe", key, &pid, why)) {
            UPGRADE_LOG(0, "the installer is not started: %s", why->c_str());
            return false;
        }
        UPGRADE_LOG(2, "installer started as process %d", static_cast<int>(pid));
        return true;
    };
    actions.exit = [](int code) { std::exit(code); };
    actions.ask = [](QWidget* owner, const QString& text, const QString& caption) {
        return RunUpgradeMessageBox(owner, QMessageBox::Question, caption, text, true);
    };
    CWizard wizard(QString::fromUtf8(m_check.Description().c_str()), m_check.Forced(), actions);
    wizard.exec();
    return 0;
}
