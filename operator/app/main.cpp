// mirel-operator: the operator's servers on this machine, for trying the program and for tests. It
// reads the accounts from accounts.json in its data folder (writing a small default one when there
// is none; operator/common/OperatorData.h), makes a private CA and server certificate there on
// first start, starts every server on 127.0.0.1 with an ephemeral port, prints one line per server
// ("xmpp 127.0.0.1:PORT"), the CA file ("ca PATH") and "ready", and runs until SIGINT or SIGTERM.
// The authentication server's login answers name the other servers (XMPP and HTTP-binding
// addresses, mail service, address book, portal) at their ports; the authentication, mail,
// address-book and HTTP-binding servers speak https with the operator's certificate. The
// address-book server holds the accounts' friends (by default every other account; friend requests
// and answers through the XMPP server change them), contact lists, memos and phone address books;
// the portal server their bindings, invitations, password changes, number sections and the
// enterprise group tree ("treeGroups"); the upload server ("rifurl" of the login answer, https)
// the accounts' uploaded files, kept in FOLDER/uploads; the feed-and-settings server (on the
// upload server's listener) their settings, black lists and feeds (each account receives the feeds
// of the friends its address-book lists hold, unless it rejects feeds); the start-picture server
// (plain http) the login page pictures, whose document and pictures the portal server answers as
// well (the document names them on the portal, a server the client's configuration names), and
// the companion's mini portal page;
// the version server (plain http, accounts.json "version") the version checks of clients and
// updaters; the microblog gateway ("mbplaturl", https) the accounts' microblog bindings and
// posts, kept in FOLDER/microblog; the SIP registrar (UDP, "voipaddr" of the login answer, realm
// the domain) the accounts' registrations with their "sipPassword" ("imspwd" of the login answer,
// made at first start when missing). The XMPP server passes an account's presence to the friends
// the address book lists, and answers for the secretary contact (accounts.json "secretary": its
// "id", "help" and "reply" texts). What the users change (profiles, friendships, memos, requests,
// groups, settings, black lists, feeds, waiting messages, upload records) is kept in the database
// FOLDER/operator.db, each change committed before it is answered.
//
// Each server takes the port of its last start again (FOLDER/ports.json; the authentication
// server's may be given with --auth-port), so the addresses a client knows stay valid across a
// restart. Every HTTP server ends a connection that brings no whole request in time and bounds the
// connections of one address (accounts.json "http": "idleSeconds", "connectionsPerPeer"). With
// --show-accounts it also prints "account NAME PASSWORD" for each account, so that someone trying
// the program can log in at once.
//
//   mirel-operator [--data FOLDER] [--auth-port PORT] [--show-accounts]   (default: ./operator-data)
#include "operator/app/AuthOperatorServers.h"
#include "operator/app/CabOperatorServer.h"
#include "operator/app/MicroblogOperatorServer.h"
#include "operator/app/OperatorServer.h"
#include "operator/app/PortalOperatorServer.h"
#include "operator/app/SipOperatorServer.h"
#include "operator/app/StartPicOperatorServer.h"
#include "operator/app/UploadOperatorServer.h"
#include "operator/app/VersionOperatorServer.h"
#include "operator/app/XmppOperatorServer.h"
#include "operator/common/FreeMemory.h"
#include "operator/common/OperatorData.h"
#include "operator/common/UnloggedConnections.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTextCodec>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

using namespace mireloperator;

namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char c = 1;
    (void)!::write(g_signalPipe[1], &c, 1);
}

// Every server of the operator, in start order; *auth is the authentication server among them.
std::vector<std::unique_ptr<OperatorServer>> MakeServers(AuthOperatorServer** auth,
                                                         const QStringList& accounts)
{
    std::vector<std::unique_ptr<OperatorServer>> servers;
    auto* xmpp = new XmppOperatorServer;
    servers.emplace_back(xmpp);
    servers.emplace_back(new BoshOperatorServer(xmpp));
    *auth = new AuthOperatorServer;
    servers.emplace_back(*auth);
    servers.emplace_back(new MailOperatorServer(&(*auth)->Auth()));
    auto* cab = new CabOperatorServer(&(*auth)->Auth());
    servers.emplace_back(cab);
    // Friend requests and answers between accounts change their lists at the address book.
    xmpp->SetSubscriptionObserver([cab](const QString& from, const QString& to, const QString& type) {
        cab->Cab().RecordSubscription(from.section(QLatin1Char('@'), 0, 0),
                                      to.section(QLatin1Char('@'), 0, 0), type);
    });
    // An account sees the presence of the friends its address-book lists hold.
    xmpp->SetFriendshipSource([cab](const QString& account, const QString& contact) {
        return cab->Cab().HasFriend(account.section(QLatin1Char('@'), 0, 0),
                                    contact.section(QLatin1Char('@'), 0, 0));
    });
    // A friend request waits at the address book until it is answered, across restarts too.
    xmpp->SetRequestSource([cab](const QString& requester, const QString& addressee) {
        return cab->Cab().HasRequest(requester.section(QLatin1Char('@'), 0, 0),
                                     addressee.section(QLatin1Char('@'), 0, 0));
    });
    auto* pictures = new StartPicOperatorServer;
    servers.emplace_back(pictures);
    auto* portal = new PortalOperatorServer(&(*auth)->Auth(), &pictures->Pictures());
    servers.emplace_back(portal);
    // Who joins an enterprise group at the portal becomes a member of the group at the group server.
    portal->SetJoinObserver([xmpp](const QString& groupId, const QString& account, const QString& nick) {
        xmpp->JoinTreeGroup(groupId, account, nick);
    });
    // An application to an enterprise group that takes members so reaches its owner and
    // administrators through the group server; one they accept there makes a member of the tree.
    portal->SetApplyObserver([xmpp](const QString& groupId, const mirelpeers::PortalServer::Application& a) {
        xmpp->ApplyTreeGroup(groupId, a.account, a.nick, a.reason);
    });
    xmpp->SetTreeJoinObserver([portal](const QString& groupId, const QString& account, const QString& nick) {
        portal->AddTreeMember(groupId, account, nick);
    });
    // A notice the portal took for enterprise groups reaches their members through the group server.
    portal->SetNoticeObserver([xmpp](const QString& groupId, const QString& account, const QString& notice) {
        xmpp->PostTreeGroupNotice(groupId, account, notice);
    });
    auto* upload = new UploadOperatorServer(&(*auth)->Auth());
    servers.emplace_back(upload);
    const mirelpeers::AuthServer* authServer = &(*auth)->Auth();
    // The forms a credentials' user id of an account may take: its account name, then its system id.
    const auto formsOf = [authServer](const QString& userId) {
        mirelpeers::AuthAccount found;
        return authServer->FindAccount(userId, &found) ? QStringList{found.account, found.sysId}
                                                       : QStringList();
    };
    upload->Ose().SetFormsOf(formsOf);
    // An account receives the feeds of the friends its address-book lists hold; the publisher
    // may be named by either form of his credentials.
    upload->Ose().SetAudience([cab, accounts, formsOf](const QString& publisher) {
        const QString name = formsOf(publisher).value(0, publisher);
        QStringList audience;
        for (const QString& account : accounts)
            if (account != name && cab->Cab().HasFriend(account, name))
                audience << account;
        return audience;
    });
    // The receivers of a new feed hear of it from the publisher over XMPP.
    upload->Ose().SetFeedNotice([xmpp](const QStringList& accounts, const QString& publisher) {
        xmpp->PostFeedNotice(accounts, publisher);
    });
    // A profile takes as head picture a file its user uploaded; an account's presences carry its
    // profile's name, picture and signature, and its friends who are online get its presence
    // again when the picture changes.
    cab->Cab().SetPhotoSource([upload](const QString& account, const QString& sysId, const QString& address) {
        return upload->OwnUpload(account, sysId, address, mirelpeers::CabServer::kMaxPhotoBytes);
    });
    xmpp->SetPictureSource([cab](const QString& jid, mirelpeers::PresenceModule::PersonCard* card) {
        return cab->Cab().PersonOf(jid.section(QLatin1Char('@'), 0, 0), &card->nick, &card->logo,
                                   &card->sign);
    });
    cab->Cab().SetPhotoObserver([xmpp](const QString& account) { xmpp->PictureChanged(account); });
    // Nothing of a sender reaches an account that has him on its black list (kept by the
    // feed-and-settings server under either form of the account's credentials, naming the blocked
    // by account or system id); the lists are in memory, so the check reads no database.
    xmpp->SetBlockCheck([upload, formsOf](const QString& receiver, const QString& sender) {
        const QString receiverAccount = receiver.section(QLatin1Char('@'), 0, 0);
        const QString senderAccount = sender.section(QLatin1Char('@'), 0, 0);
        QStringList receivers = formsOf(receiverAccount);
        receivers << receiverAccount;
        QStringList senders = formsOf(senderAccount);
        senders << senderAccount;
        return upload->Ose().Blocks(receivers, senders);
    });
    // A TOKEN login takes the tokens the authentication server issued and has not revoked.
    xmpp->SetTokenCheck([authServer](const QString& account, const QString& token) {
        return authServer->IsTokenValid(account, token);
    });
    // The name an account's address book holds for it, its profile's display name.
    const auto displayName = [cab, authServer](const QString& account) {
        mirelpeers::AuthAccount found;
        return authServer->FindAccount(account, &found) ? cab->Cab().DisplayName(found.sysId) : QString();
    };
    upload->Ose().SetDisplayName(displayName);
    // The enterprise tree and the group server name their member accounts so, a changed nickname too.
    portal->SetNameSource(displayName);
    xmpp->SetNameSource(displayName);
    servers.emplace_back(new VersionOperatorServer);
    servers.emplace_back(new SipOperatorServer);
    servers.emplace_back(new MicroblogOperatorServer(authServer));
    return servers;
}

// The server addresses of the login answer, from the running servers.
QMap<QString, QString> LoginServerInfo(const std::vector<std::unique_ptr<OperatorServer>>& servers)
{
    QMap<QString, QString> info;
    for (const auto& server : servers) {
        const QString address = QStringLiteral("127.0.0.1:%1").arg(server->Port());
        if (server->Name() == QLatin1String("xmpp"))
            info.insert(QStringLiteral("xmppaddr"), address);
        else if (server->Name() == QLatin1String("bosh"))
            info.insert(QStringLiteral("boshurl"),
                        static_cast<const BoshOperatorServer*>(server.get())->Address());
        else if (server->Name() == QLatin1String("mail"))
            info.insert(QStringLiteral("emailurl"), QStringLiteral("https://") + address);
        else if (server->Name() == QLatin1String("cab"))
            info.insert(QStringLiteral("cabgroupurl"), QStringLiteral("https://") + address);
        else if (server->Name() == QLatin1String("portal"))
            info.insert(QStringLiteral("portalurl"),
                        QStringLiteral("https://") + address + QStringLiteral("/"));
        else if (server->Name() == QLatin1String("sip"))
            info.insert(QStringLiteral("voipaddr"), address);
        else if (server->Name() == QLatin1String("upload"))
            info.insert(QStringLiteral("rifurl"),
                        static_cast<const UploadOperatorServer*>(server.get())->Address());
        else if (server->Name() == QLatin1String("startpics"))
            // The web mail's login page lies on the plain listener, beside the mini portal page.
            info.insert(QStringLiteral("emailpcweburl"), QStringLiteral("http://") + address);
        else if (server->Name() == QLatin1String("microblog"))
            info.insert(QStringLiteral("mbplaturl"),
                        static_cast<const MicroblogOperatorServer*>(server.get())->Address());
    }
    return info;
}

// The servers' ports by name, to be taken again at the next start.
QMap<QString, int> PortsOf(const std::vector<std::unique_ptr<OperatorServer>>& servers)
{
    QMap<QString, int> ports;
    for (const auto& server : servers)
        ports.insert(server->Name(), static_cast<int>(server->Port()));
    return ports;
}

// Raises the soft descriptor limit to the hard one, as servers do (a desktop's default of 1,024
// is soon reached by connections that local programs hold), and bounds the connections without a
// login, of every server and address together, at half of what the limit leaves after a reserve
// for the logged-in links, the listeners and the database: a real login always finds a descriptor.
void ShareDescriptors()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    if (limit.rlim_cur < limit.rlim_max) {
        struct rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    constexpr rlim_t kReserve = 128;
    constexpr rlim_t kMostUnlogged = 8192;  // what they hold in memory stays bounded too
    const rlim_t available = limit.rlim_cur > 2 * kReserve ? limit.rlim_cur - kReserve : kReserve;
    mirelpeers::UnloggedConnections::Instance().SetBound(
        static_cast<int>(std::min(available / 2, kMostUnlogged)));
}

// "account NAME PASSWORD" for each account that can log in; the name is what the login page takes.
void PrintAccounts(const QList<mirelpeers::OperatorAccount>& accounts)
{
    for (const mirelpeers::OperatorAccount& account : accounts)
        if (!account.name.isEmpty())
            std::printf("account %s %s\n", qPrintable(account.name), qPrintable(account.password));
}

}  // namespace

int main(int argc, char** argv)
{
    // What the operator writes (its data folder, uploaded files, logs) is its own: no other local
    // user reads it.
    ::umask(077);
    mirelpeers::ReturnLargeBlocksAtOnce();
    QCoreApplication app(argc, argv);
    ShareDescriptors();
    // The servers run on threads of their own and each looks text codecs up; Qt fills its codec
    // cache on first use under a lock the thread checker cannot see, so the codecs they use are
    // looked up here, before any server thread exists.
    for (const char* name : {"UTF-8", "utf-8", "ISO-8859-1", "GB18030", "GBK"})
        QTextCodec::codecForName(name);
    QTextCodec::codecForMib(106);
    QTextCodec::codecForMib(4);
    QString dataDir = QStringLiteral("operator-data");
    int authPort = -1;
    bool showAccounts = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        bool ok = true;
        if (args[i] == QLatin1String("--data") && i + 1 < args.size())
            dataDir = args[++i];
        else if (args[i] == QLatin1String("--auth-port") && i + 1 < args.size())
            authPort = args[++i].toInt(&ok);
        else if (args[i] == QLatin1String("--show-accounts"))
            showAccounts = true;
        else
            ok = false;
        if (!ok || authPort > 65535) {
            std::fprintf(stderr,
                         "usage: mirel-operator [--data FOLDER] [--auth-port PORT] [--show-accounts]\n");
            return 2;
        }
    }
    mirelpeers::OperatorData data;
    QString error;
    if (!data.Open(dataDir, &error)) {
        std::fprintf(stderr, "mirel-operator: %s\n", qPrintable(error));
        return 1;
    }
    OperatorContext context;
    context.store = &data.Store();
    context.dataDir = data.Dir();
    context.config = data.Config();
    context.domain = data.Domain();
    context.ports = data.StoredPorts();
    context.http = HttpLimitsOf(context.config);
    if (authPort >= 0)
        context.ports.insert(QStringLiteral("auth"), authPort);
    context.caFile = data.CaFile();
    context.certFile = data.CertFile();
    context.keyFile = data.KeyFile();

    // The stop signals are caught before "ready" is printed, so a caller may stop the operator as
    // soon as it reads that line.
    if (::pipe(g_signalPipe) != 0)
        return 1;
    QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    AuthOperatorServer* auth = nullptr;
    QStringList accountNames;
    for (const mirelpeers::OperatorAccount& account : data.Accounts())
        if (!account.name.isEmpty())
            accountNames << account.name;
    std::vector<std::unique_ptr<OperatorServer>> servers = MakeServers(&auth, accountNames);
    for (auto& server : servers) {
        if (!server->Start(context, &error)) {
            std::fprintf(stderr, "mirel-operator: %s: %s\n", qPrintable(server->Name()), qPrintable(error));
            return 1;
        }
        std::printf("%s 127.0.0.1:%u\n", qPrintable(server->Name()), static_cast<unsigned>(server->Port()));
    }
    auth->Auth().SetServerInfo(LoginServerInfo(servers));
    if (!data.StorePorts(PortsOf(servers)))
        std::fprintf(stderr, "mirel-operator: cannot write %s/ports.json\n", qPrintable(data.Dir()));
    if (showAccounts)
        PrintAccounts(data.Accounts());
    std::printf("ca %s\nready\n", qPrintable(context.caFile));
    std::fflush(stdout);

    const int code = app.exec();
    for (auto it = servers.rbegin(); it != servers.rend(); ++it)
        (*it)->Stop();
    return code;
}
