// mirel_ose_client: one account of the local operator with the program's login road, the
// program's wiring, the friend manager and the server-side settings, in a process of its own,
// driven over its standard streams by the feed-and-settings end-to-end tests.
//
//   mirel_ose_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD
//
//   in:  "block USER", "unblock USER", "readblacklist" (asks the server), "blacklist", "dnd BEGIN END" (local
//   HH:mm), "policy 1|0",
//        "common FEEDS STRANGERS AUTOCONFIRM" (1|0 each), "querycommon", "querypolicy" (as the
//        settings window asks), "settings", "proxy HOST PORT USER PASSWORD" (the HTTP proxy the
//        network settings store, taken by every later request), "quit"
//   out: "login OK|FAILED text", "ret N", "blacklist A,B", "settings DND BEGIN END FEEDS STRANGERS
//        AUTOCONFIRM", "event 0xID 1|0" for each feed-and-settings result on the bus, "signal NAME
//        ARGS" for the settings' signals.
#include "client/app/ProgramWiring.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/RcsClientApp.h"
#include "client/core/RcsLogHolder.h"
#include "client/core/log/LogOne.h"
#include "client/db/KovSetting.h"
#include "client/logic/Friend/BlackList.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Login/LoginServices.h"
#include "client/logic/Settings/CSettings.h"
#include "tests/common/PeerClientSetup.h"
#include "tests/components/chatlink/remote/LocalChatlink.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

#include <cstdio>

namespace {

void Say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class OseClientServices : public DefaultLoginServices
{
public:
    void InitFriends(const QString& sysId) override { CFriendMgr::GetInstance()->Init(sysId); }
    void RequestFriendList() override { CFriendMgr::GetInstance()->ReqToGetFriendsList(); }
    bool ShutDownHost() override { return true; }
};

class BusWatch : public QObject
{
protected:
    void customEvent(QEvent* event) override
    {
        auto* base = dynamic_cast<KovBaseEvent*>(event);
        if (!base)
            return;
        const qint32 id = base->GetMsgId();
        if ((id >= 0x901A && id <= 0x901F) || id == 0xB001 || id == 0xB002 || id == 0x2001)
            Say(QStringLiteral("event 0x%1 %2").arg(id, 0, 16).arg(base->GetResult() ? 1 : 0));
    }
};

void Run(const QStringList& words)
{
    CFriendMgr* friends = CFriendMgr::GetInstance();
    CSettings* settings = CSettings::instance();
    const QString command = words.value(0);
    if (command == QLatin1String("block")) {
        Say(QStringLiteral("ret %1").arg(friends->MoveToBlackList(words.value(1))));
    } else if (command == QLatin1String("unblock")) {
        Say(QStringLiteral("ret %1").arg(friends->RemoveFromBlackList(words.value(1), false)));
    } else if (command == QLatin1String("readblacklist")) {
        Say(QStringLiteral("ret %1").arg(friends->ReqToGetBlackList()));
    } else if (command == QLatin1String("blacklist")) {
        QStringList names;
        for (const BlackListItem& item : friends->GetBlackList()->GetBlackList())
            names << item.GetUserID();
        Say(QStringLiteral("blacklist ") + names.join(QLatin1Char(',')));
    } else if (command == QLatin1String("dnd")) {
        Say(QStringLiteral("ret %1").arg(settings->SetSMSDNDInfo(true, words.value(1), words.value(2)) ? 0
                                                                                                       : -1));
    } else if (command == QLatin1String("policy")) {
        Say(QStringLiteral("ret %1").arg(settings->SetOffLineMsgPcReceivingProperty(words.value(1) == "1")));
    } else if (command == QLatin1String("common")) {
        Say(QStringLiteral("ret %1").arg(
            settings->SetComConfig(words.value(1) == "1", words.value(2) == "1", words.value(3) == "1")
                ? 0
                : -1));
    } else if (command == QLatin1String("querycommon")) {
        Say(QStringLiteral("ret %1").arg(settings->QueryComConfig() ? 0 : -1));
    } else if (command == QLatin1String("querypolicy")) {
        Say(QStringLiteral("ret %1").arg(settings->QueryOffLineMsgPcReceivingProperty()));
    } else if (command == QLatin1String("settings")) {
        bool enabled = false;
        QString begin, end;
        settings->GetSMSDNDInfo(enabled, begin, end);
        Say(QStringLiteral("settings %1 %2 %3 %4 %5 %6")
                .arg(enabled ? 1 : 0)
                .arg(begin, end)
                .arg(settings->GetReceiveFeeds() ? 1 : 0)
                .arg(settings->GetAcceptStrangers() ? 1 : 0)
                .arg(settings->GetAutoConfirm() ? 1 : 0));
    } else if (command == QLatin1String("proxy")) {
        ProxyInfo info;
        ProxyInfoSetText(info.server, sizeof info.server, words.value(1));
        info.port = words.value(2).toInt();
        ProxyInfoSetText(info.userName, sizeof info.userName, words.value(3));
        ProxyInfoSetText(info.password, sizeof info.password, words.value(4));
        KovSetting::GetInstance()->SetProxyInfo(info);
        KovSetting::GetInstance()->SetProxyType(1);
        Say(QStringLiteral("ret 0"));
    } else if (command == QLatin1String("quit")) {
        QCoreApplication::quit();
    } else {
        Say(QStringLiteral("unknown ") + command);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: mirel_ose_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD\n");
        return 2;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!mireltest::PreparePeerClientFolder(root, argv[2], argv[3], "@mirel.test/pc"))
        return 1;
    // The program's message log at its finest level, in the user data folder's Log folder, so the
    // tests can see everything it holds.
    LogOne* log = CreateLog((root + "/data/Log/mirelTrace.log").toLocal8Bit().constData());
    if (!log)
        return 1;
    log->SetLevel(3);
    *RcsMessageLogHandle() = log;
    QCoreApplication app(argc, argv);
    Rcs::RcsClientApp::GetInstance()->MarkRunning();
    mireltest::LocalChatlink chatlink;
    if (!chatlink.Start())
        return 1;
    BusWatch watch;
    KovEventMgr::GetInstance()->Attach(&watch);
    ProgramWiring wiring;
    CSettings* settings = CSettings::instance();
    QObject::connect(settings, &CSettings::SigQueryDNDRule, [](bool ok, QString&) {
        Say(QStringLiteral("signal QueryDNDRule %1").arg(ok ? 1 : 0));
    });
    QObject::connect(settings, &CSettings::SigQueryMsgPlcyResult, [](bool ok, bool receive) {
        Say(QStringLiteral("signal QueryMsgPlcy %1 %2").arg(ok ? 1 : 0).arg(receive ? 1 : 0));
    });
    QObject::connect(settings, &CSettings::SigSetComConfig,
                     [](bool ok) { Say(QStringLiteral("signal ComConfig %1").arg(ok ? 1 : 0)); });
    OseClientServices services;
    LoginManager manager(&services);
    QObject::connect(&manager, &LoginManager::SigLoginResult, [](E_Login_Result result, const QString& text) {
        Say(QStringLiteral("login %1 %2").arg(result == E_LOGIN_SUCCESS ? "OK" : "FAILED", text));
        // In the program the main panel's own-profile answer loads the settings (the current
        // user's hook); this client has no panel, so it runs that hook at the login.
        if (result == E_LOGIN_SUCCESS && CUser::GetInstance()->Hooks().loadServerSettings)
            CUser::GetInstance()->Hooks().loadServerSettings();
    });
    const qint32 show = 7;
    manager.Login(QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]), &show);
    const mireltest::CommandReader commands(
        [](const QString& line) { Run(line.split(QLatin1Char(' '), Qt::SkipEmptyParts)); });
    const int code = app.exec();
    manager.StopClients();
    chatlink.Stop();
    return code;
}
