// mirel_friend_client: one account of the local operator with the program's own login road, the
// current user and the friend manager, in a process of its own (each holds one login), driven
// over its standard streams by the two-account friend tests.
//
//   mirel_friend_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD
//
// ROOT is a private folder (program folder ROOT/bin with its conf/config.ini, user data ROOT/data).
//   in:  "add USER", "confirm USER 1|0", "delete USER", "refresh", "friends", "waiting", "quit"
//   out: "login OK|FAILED text", "ret N" for each request, "friends A,B" and "waiting A,B" (user
//        IDs in order, the built-in secretary left out), "event 0xID" for each friend notification
//        and address-book friend-list answer from the bus, "signal NAME ARGS" for the friend
//        manager's signals.
#include "client/core/DirectoryLayout.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/RcsClientApp.h"
#include "client/db/DBContactInfo.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Login/LoginServices.h"
#include "platform/win/Registry.h"
#include "tests/common/PeerClientSetup.h"
#include "tests/components/chatlink/remote/LocalChatlink.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cstdio>

namespace {

void Say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The program's services, with the friend manager that the program's start-up wires in.
class FriendClientServices : public DefaultLoginServices
{
public:
    void InitFriends(const QString& sysId) override { CFriendMgr::GetInstance()->Init(sysId); }
    void RequestFriendList() override { CFriendMgr::GetInstance()->ReqToGetFriendsList(); }
    bool ShutDownHost() override { return true; }
};

// Prints the friend notifications and friend-list answers as the bus delivers them.
class BusWatch : public QObject
{
protected:
    void customEvent(QEvent* event) override
    {
        auto* base = dynamic_cast<KovBaseEvent*>(event);
        if (!base)
            return;
        const qint32 id = base->GetMsgId();
        if ((id >= 0x3007 && id <= 0x300C) || id == 0x2001)
            Say(QStringLiteral("event 0x%1").arg(id, 0, 16) +
                (qgetenv("FRIEND_DEBUG").isEmpty()
                     ? QString()
                     : QString::fromUtf8(base->GetBody()).replace(QLatin1Char(10), QLatin1Char(32))));
    }
};

QString Ids(const QStringList& ids)
{
    QStringList shown;
    for (const QString& id : ids)
        if (id != CFriendMgr::SecretaryAccount())
            shown << id;
    return shown.join(QLatin1Char(','));
}

void Run(const QStringList& words)
{
    CFriendMgr* friends = CFriendMgr::GetInstance();
    const QString command = words.value(0);
    const QString user = words.value(1);
    if (command == QLatin1String("add")) {
        Say(QStringLiteral("ret %1").arg(friends->ReqToAddFriend(user, QString())));
    } else if (command == QLatin1String("confirm")) {
        Say(QStringLiteral("ret %1").arg(
            friends->ReqToAddFriendConfirm(user, words.value(2) == QLatin1String("1"))));
    } else if (command == QLatin1String("delete")) {
        Say(QStringLiteral("ret %1").arg(friends->ReqToDeleteFriend(user)));
    } else if (command == QLatin1String("refresh")) {
        Say(QStringLiteral("ret %1").arg(friends->ReqToRefreshFriendsList()));
    } else if (command == QLatin1String("friends")) {
        Say(QStringLiteral("friends ") + Ids(friends->GetFriendList()));
    } else if (command == QLatin1String("waiting")) {
        // The requests that wait for this user's answer, as the friend list stored them.
        QList<OtherContactInfoRow> rows;
        DBContactInfo::DB_SNS_GetOtherContactInfo(CUser::GetInstance()->GetSysID(), rows);
        QStringList ids;
        for (const OtherContactInfoRow& row : rows)
            if (row.friendShip == 2)
                ids << row.friendUserID;
        Say(QStringLiteral("waiting ") + Ids(ids));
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
        std::fprintf(stderr, "usage: mirel_friend_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD\n");
        return 2;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!mireltest::PreparePeerClientFolder(root, argv[2], argv[3], "@mirel.test/pc"))
        return 1;

    QCoreApplication app(argc, argv);
    Rcs::RcsClientApp::GetInstance()->MarkRunning();
    mireltest::LocalChatlink chatlink;
    if (!chatlink.Start())
        return 1;

    BusWatch watch;
    KovEventMgr::GetInstance()->Attach(&watch);
    CFriendMgr* friends = CFriendMgr::GetInstance();
    QObject::connect(friends, &CFriendMgr::signalFriendListChanged, [] { Say("signal FriendListChanged"); });
    QObject::connect(friends, &CFriendMgr::signalNewFriendAdded, [](const CFriendSummary& s) {
        Say(QStringLiteral("signal NewFriendAdded ") + s.m_strUserID);
    });

    FriendClientServices services;
    LoginManager manager(&services);
    QObject::connect(&manager, &LoginManager::SigLoginResult, [](E_Login_Result result, const QString& text) {
        Say(QStringLiteral("login %1 %2").arg(result == E_LOGIN_SUCCESS ? "OK" : "FAILED", text));
    });
    const qint32 show = 7;
    manager.Login(QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]), &show);

    const mireltest::CommandReader commands(
        [](const QString& line) { Run(line.split(QLatin1Char(' '), Qt::SkipEmptyParts)); });
    const int code = app.exec();
    // The address-book worker may still be answering (a profile list, a picture): it is stopped
    // before the application object and the program's statics go, as the program does.
    manager.StopClients();
    chatlink.Stop();
    return code;
}
