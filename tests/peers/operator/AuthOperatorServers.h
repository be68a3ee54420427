// The authentication server and the mail SOAP service as operator servers. The accounts file is
// "accounts.txt" in the data folder (see AuthServer.h for its lines).
#pragma once

#include "tests/peers/auth/AuthServer.h"
#include "tests/peers/auth/HttpPeerServer.h"
#include "tests/peers/auth/MailSoapService.h"
#include "tests/peers/operator/OperatorServer.h"

#include <memory>

// Puts two HTTP services behind the operator's common server interface, each pairing a request
// handler with an HttpPeerServer of its own. Address and Stop go to the HTTP server, while server
// info goes to the authentication handler. Auth() exposes that handler, whose type the mail
// server's constructor takes.
class AuthOperatorServer : public OperatorServer
{
public:
    QString Name() const override { return QStringLiteral("auth"); }
    bool Start(const OperatorOptions& options) override;
    QString Address() const override { return m_http.BaseUrl(); }
    QMap<QString, QString> ServerInfo() const override { return {}; }
    void SetServerInfo(const QMap<QString, QString>& info) override { m_auth.SetServerInfo(info); }
    void Stop() override { m_http.Stop(); }

    mirelpeers::AuthServer& Auth() { return m_auth; }

private:
    mirelpeers::AuthServer m_auth;
    // Declared after m_auth, so it is destroyed first, while the handler it calls still exists.
    mirelpeers::HttpPeerServer m_http;
};

class MailOperatorServer : public OperatorServer
{
public:
    // auth is passed on to m_mail; this class does not own it.
    explicit MailOperatorServer(const mirelpeers::AuthServer* auth) : m_mail(auth) {}
    QString Name() const override { return QStringLiteral("mail"); }
    bool Start(const OperatorOptions& options) override;
    QString Address() const override { return m_http.BaseUrl(); }
    QMap<QString, QString> ServerInfo() const override;
    void Stop() override { m_http.Stop(); }

private:
    mirelpeers::MailSoapService m_mail;
    mirelpeers::HttpPeerServer m_http;
};
