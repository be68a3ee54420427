// One server of the local operator program. The program builds its list of servers, starts each
// with the shared context and prints the port each one listens on; to add a server, implement
// this interface in a small adapter over the server's library and add it to the list in main.
#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace mireloperator {

struct OperatorContext
{
    QString dataDir;     // the operator's data folder
    QString domain;      // the operator's XMPP domain (accounts.json "domain")
    QJsonObject config;  // the whole accounts.json, for servers that need more of it
    QString caFile;      // the test CA that signed the servers' certificate
    QString certFile;    // certificate (with chain) and key for servers that speak TLS
    QString keyFile;
};

class OperatorServer
{
public:
    virtual ~OperatorServer() = default;
    // A short name, printed before the address ("xmpp").
    virtual QString Name() const = 0;
    // Starts listening on 127.0.0.1 with an ephemeral port; false (with a reason in *error) when
    // it cannot.
    virtual bool Start(const OperatorContext& context, QString* error) = 0;
    virtual quint16 Port() const = 0;
    virtual void Stop() = 0;
};

}  // namespace mireloperator
