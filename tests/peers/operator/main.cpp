// mirel-operator: the local operator. Starts every server of the operator on 127.0.0.1 with
// ephemeral ports, prints one line "<name> <address>" per server, then "ready", and runs until it
// gets SIGINT or SIGTERM.
//
//     mirel-operator --data DIR [--tls-cert FILE --tls-key FILE]
#include "tests/peers/operator/AuthOperatorServers.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// OnSignal writes to the second descriptor and the notifier in main watches the first; both stay
// -1 until pipe() fills them.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls such as write() are allowed, so it
// passes one byte on and leaves the quitting to the event loop.
void OnSignal(int)
{
    const char byte = 1;
    const ssize_t ignored = ::write(g_signalPipe[1], &byte, 1);
    (void)ignored;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("data"), QStringLiteral("Folder of the accounts and data files."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("tls-cert"), QStringLiteral("TLS certificate (PEM)."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("tls-key"), QStringLiteral("TLS private key (PEM)."), QStringLiteral("file")});
    parser.addHelpOption();
    // Ends the program itself on --help or an unknown option.
    parser.process(app);
    OperatorOptions options;
    options.dataDir = parser.value(QStringLiteral("data"));
    options.certFile = parser.value(QStringLiteral("tls-cert"));
    options.keyFile = parser.value(QStringLiteral("tls-key"));
    if (options.dataDir.isEmpty()) {
        std::fprintf(stderr, "mirel-operator: --data DIR is required\n");
        return 2;
    }

    // The servers, in start order.
    auto auth = std::make_unique<AuthOperatorServer>();
    // Moving the unique_ptr into the vector below transfers ownership but leaves the auth object
    // where it is, so this pointer stays valid.
    auto mail = std::make_unique<MailOperatorServer>(&auth->Auth());
    std::vector<std::unique_ptr<OperatorServer>> servers;
    servers.push_back(std::move(auth));
    servers.push_back(std::move(mail));

    QMap<QString, QString> serverInfo;
    for (const auto& server : servers) {
        if (!server->Start(options)) {
            std::fprintf(stderr, "mirel-operator: %s did not start\n", qPrintable(server->Name()));
            return 1;
        }
        const QMap<QString, QString> info = server->ServerInfo();
        // On a key that two servers share, the one started later wins.
        for (auto it = info.constBegin(); it != info.constEnd(); ++it)
            serverInfo.insert(it.key(), it.value());
        std::printf("%s %s\n", qPrintable(server->Name()), qPrintable(server->Address()));
    }
    // Needs its own pass: while the servers start, the earlier ones could not yet be given the
    // entries of the later ones.
    for (const auto& server : servers)
        server->SetServerInfo(serverInfo);
    std::printf("ready\n");
    // Stdout to a pipe is fully buffered, so without the flush a waiting parent would not see the
    // lines.
    std::fflush(stdout);

    if (::pipe(g_signalPipe) != 0)
        return 1;
    QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    // Installed after the pipe exists, so that the handler has a descriptor to write to.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    const int rc = app.exec();
    // Reverse start order: mail, which holds a pointer obtained from auth, stops first.
    for (auto it = servers.rbegin(); it != servers.rend(); ++it)
        (*it)->Stop();
    return rc;
}
