// One server of the local operator program. The program builds its list of servers, starts each
// with the shared context and prints the port each one listens on; to add a server, implement
// this interface in a small adapter over the server's library and add it to the list in main.
#pragma once

#include "operator/auth/HttpPeerServer.h"

#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QString>

namespace mirelpeers {
class OperatorStore;
}

namespace mireloperator {

struct OperatorContext
{
    // The operator's database, where each server keeps what its users change.
    mirelpeers::OperatorStore* store = nullptr;
    QString dataDir;     // the operator's data folder
    QString domain;      // the operator's XMPP domain (accounts.json "domain")
    QJsonObject config;  // the whole accounts.json, for servers that need more of it
    QString caFile;      // the test CA that signed the servers' certificate
    QString certFile;    // certificate (with chain) and key for servers that speak TLS
    QString keyFile;
    // The port each server (by name) asks for first, the one of its last start: the addresses
    // the clients know stay valid across a restart. A server whose port is taken now, or that
    // has none yet, takes an ephemeral one.
    QMap<QString, int> ports;
    // What every HTTP server holds a connection to (accounts.json "http": "idleSeconds", the time
    // for a whole head and for a body that stands still, and "connectionsPerPeer").
    mirelpeers::HttpLimits http;
};

// The HTTP servers' limits of accounts.json ("http"); what it leaves out keeps its default.
inline mirelpeers::HttpLimits HttpLimitsOf(const QJsonObject& config)
{
    mirelpeers::HttpLimits limits;
    const QJsonObject http = config.value(QStringLiteral("http")).toObject();
    const int idle = http.value(QStringLiteral("idleSeconds")).toInt(0);
    if (idle > 0)
        limits.idleMs = idle * 1000;
    const int perPeer = http.value(QStringLiteral("connectionsPerPeer")).toInt(0);
    if (perPeer > 0)
        limits.perPeer = perPeer;
    return limits;
}

// Runs start with the server's port of the last start, then, when that gives nothing, with 0.
template <typename Start>
bool StartOnKnownPort(const OperatorContext& context, const QString& name, Start start)
{
    const int known = context.ports.value(name);
    return (known > 0 && start(known)) || start(0);
}

// The HTTP server under a server of the program: it keeps nothing of the requests it answered (a
// long-running server would hold every body, logins among them, for the life of the process).
class OperatorHttpServer : public mirelpeers::HttpPeerServer
{
public:
    OperatorHttpServer() { SetRecording(false); }
};

class OperatorServer
{
public:
    virtual ~OperatorServer() = default;
    // A short name, printed before the address ("xmpp").
    virtual QString Name() const = 0;
    // Starts listening on 127.0.0.1 (see OperatorContext::ports); false (with a reason in *error) when
    // it cannot.
    virtual bool Start(const OperatorContext& context, QString* error) = 0;
    virtual quint16 Port() const = 0;
    virtual void Stop() = 0;
};

}  // namespace mireloperator
