// One server of the local operator as the operator program starts it: started on 127.0.0.1 with
// an ephemeral port from the operator's data folder, asked for its address and for the server
// addresses it contributes to the login answer, and stopped.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>

struct OperatorOptions
{
    QString dataDir;   // accounts and data files
    QString certFile;  // TLS certificate (PEM); empty serves plain HTTP
    QString keyFile;
};

class OperatorServer
{
public:
    virtual ~OperatorServer() = default;
    virtual QString Name() const = 0;
    virtual bool Start(const OperatorOptions& options) = 0;
    // Where clients reach it ("http://127.0.0.1:port" or a host:port).
    virtual QString Address() const = 0;
    // serverinfo keys of the login answer that this server serves (key -> address).
    virtual QMap<QString, QString> ServerInfo() const = 0;
    // Takes the addresses of all servers once every server runs (the authentication server puts
    // them in its login answers); others ignore it.
    virtual void SetServerInfo(const QMap<QString, QString>&) {}
    virtual void Stop() = 0;
};
