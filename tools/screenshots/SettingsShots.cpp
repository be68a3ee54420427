// mirel_settings_screenshots: every page of the system settings dialog and the network dialog
// with an HTTP proxy, rendered offscreen with the style sheets into a folder (scripts/screenshots).
// The services are stand-ins of a user online with a bound mobile number, an e-mail address
// waiting for verification and a bound microblog; the settings store is the program's, empty.
#include "client/UI/Settings/KovNetWorkSetDlg.h"
#include "client/UI/Settings/SettingsDlgServices.h"
#include "client/UI/Settings/SettingsMicroblog.h"
#include "client/UI/Settings/SystemSettingsDlg.h"
#include "client/app/StartupOptions.h"
#include "client/core/KovPathFunctions.h"
#include "client/db/KovSetting.h"
#include "tools/screenshots/LayoutCheck.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <cstdio>

namespace {

QString g_root;

QString Root()
{
    return g_root;
}

class ShotServices : public KOVXU::SettingsDlgServices
{
public:
    bool IsOffline() override { return false; }
    QString GetUserID() override { return QStringLiteral("wangfang"); }
    QString GetPrimaryMobile() override { return QStringLiteral("13800001111"); }
    QString GetEmail() override { return QString(); }
    QString GetToBeBindValue() override { return QStringLiteral("wangfang@mail.example.org"); }
    QString GetHomeLocation() override { return QStringLiteral("1"); }
    int GetFriendPrivacy() override { return 1; }
    int GetAutoConfirmFriend() override { return 1; }
    void RequestGetSelfInfo() override {}
    void RequestUpdateSelfInfo(const QString&, const QString&, int, int, int) override {}
    bool GetSMSDNDInfo(bool& enabled, QString& begin, QString& end) override
    {
        enabled = true;
        begin = QStringLiteral("22:00");
        end = QStringLiteral("07:00");
        return true;
    }
    bool SetSMSDNDInfo(bool, const QString&, const QString&) override { return true; }
    bool GetAutoConfirm() override { return true; }
    bool QueryComConfig() override { return true; }
    bool SetComConfig(int, bool, bool) override { return true; }
    bool ModifyPwd(const QString&, const QString&) override { return true; }
    void SetFeedConfig(bool) override {}
    void QueryFeedConfig() override {}
    bool GetAccountAutoLogin(bool& remembers, bool& autoLogin) override
    {
        remembers = true;
        autoLogin = true;
        return true;
    }
    void SetAccountAutoLogin(bool) override {}
    bool IsAutoRun() override { return false; }
    void SetAutoRun(bool) override {}
    int GetUserDataPathType() override { return 2; }
    QString GetUserDataRoot() override { return g_root; }
    bool IsHotKeyReg(QWidget*, int, unsigned, unsigned) override { return true; }
    bool ProbeBindPage(const QString&) override { return false; }
    void OpenBindPage(QWidget*, const QString&, const QString&) override {}
};

class ShotMicroblog : public KOVXU::SettingsMicroblog
{
public:
    bool HasService() override { return true; }
    void SetSecondListener(const std::function<void()>&) override {}
    KOVXU::MicroblogPlatformState Platform(const QString&) override
    {
        return {true, true, QStringLiteral("fang")};
    }
    QString LoginToken() override { return QString(); }
    bool HasRequester() override { return true; }
    void SetPlatformState(const QString&, int) override {}
    int GetNextSequenceId() override { return 1; }
    void UnBindThridPlatform(int, const QString&, const QString&, const QString&) override {}
    void QueryPlatList() override {}
    void RegisterResultCallback(const QString&, QObject*, const std::function<void(int)>&) override {}
};

bool Save(QWidget* widget, const QString& file)
{
    widget->show();
    QCoreApplication::processEvents();
    shots::CheckLayout(widget, QFileInfo(file).completeBaseName());
    if (!widget->grab().save(file)) {
        std::fprintf(stderr, "settings screenshots: cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    InstallApplicationFont();
    app.setStyleSheet(
        JoinStyleSheets({"../Resources/Css/DefaultSheet.css", "../Resources/Css/KovSheet_0.css",
                         "../Resources/Css/KovSheet_1.css", "../Resources/Css/KovSheet_2.css"}));
    QTemporaryDir data;
    if (!QDir().mkpath(output) || !data.isValid())
        return 1;
    g_root = data.path() + QLatin1Char('/');
    SetUserDataRootSource(&Root);
    ShotServices services;
    ShotMicroblog microblog;
    KOVXU::SettingsDlgServices::setInstance(&services);
    KOVXU::SettingsMicroblog::setInstance(&microblog);
    KovSetting* store = KovSetting::GetInstance();
    store->SetUserID(QStringLiteral("wangfang"));

    int failed = 0;
    {
        KOVXU::SystemSettingsDlg* dialog = KOVXU::SystemSettingsDlg::GetInstance();
        dialog->initData();
        // The toolbox group and left button of each page, as the user reaches it.
        const struct
        {
            int group;
            const char* name;
        } pages[] = {{0, "general"},  {0, "sounds"},        {0, "hotkeys"},     {0, "personal-folder"},
                     {0, "update"},   {1, "status"},        {1, "auto-reply"},  {1, "online-tips"},
                     {2, "messages"}, {2, "file-transfer"}, {2, "audio-video"}, {3, "verification"},
                     {3, "password"}, {3, "bindings"}};
        for (int index = 0; index < 14; ++index) {
            dialog->toolBox->setCurrentIndex(pages[index].group);
            dialog->stackedWidget->setCurrentIndex(index);
            Q3ButtonGroup* groups[] = {dialog->leftbuttonGroupPage1, dialog->leftbuttonGroupPage2,
                                       dialog->leftbuttonGroupPage3, dialog->leftbuttonGroupPage4};
            const int firsts[] = {0, 5, 8, 11};
            if (QAbstractButton* button =
                    groups[pages[index].group]->find(index - firsts[pages[index].group]))
                button->setChecked(true);
            if (index == 12)
                dialog->passwordStrengthLabel->setText(QStringLiteral("密码强度:中!"));
            if (!Save(dialog, output + QStringLiteral("/settings-%1-%2.png")
                                           .arg(index, 2, 10, QLatin1Char('0'))
                                           .arg(QString::fromLatin1(pages[index].name))))
                ++failed;
        }
        delete dialog;
    }

    store->SetProxyType(1);
    ProxyInfo proxy;
    ProxyInfoSetText(proxy.server, QStringLiteral("proxy.example.org"));
    proxy.port = 8080;
    ProxyInfoSetText(proxy.userName, QStringLiteral("wangfang"));
    ProxyInfoSetText(proxy.password, QStringLiteral("secret"));
    store->SetProxyInfo(proxy);
    for (int type : {1, 0}) {
        store->SetProxyType(type);
        auto* dialog = new KOVXU::KovNetWorkSetDlg(nullptr);
        if (!Save(dialog, output + (type == 1 ? "/network-http-proxy.png" : "/network-no-proxy.png")))
            ++failed;
        dialog->close();
        delete dialog;
    }
    // An HTTP proxy chosen before any port was stored.
    store->SetProxyType(1);
    proxy.port = 0;
    store->SetProxyInfo(proxy);
    {
        auto* dialog = new KOVXU::KovNetWorkSetDlg(nullptr);
        if (!Save(dialog, output + "/network-http-proxy-no-port.png"))
            ++failed;
        dialog->close();
        delete dialog;
    }
    KOVXU::SettingsMicroblog::setInstance(nullptr);
    KOVXU::SettingsDlgServices::setInstance(nullptr);
    SetUserDataRootSource(nullptr);
    return shots::ExitCode(failed == 0 ? 0 : 1);
}
