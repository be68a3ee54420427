// The authentication server and the mail SOAP service in the operator program, with the accounts
// of accounts.json, both over TLS with the operator's certificate. The login answers name the
// operator's other servers; main hands them over once every server runs.
#pragma once

#include "operator/app/OperatorServer.h"
#include "operator/auth/AuthServer.h"
#include "operator/auth/HttpPeerServer.h"
#include "operator/auth/MailSoapService.h"

namespace mireloperator {

class AuthOperatorServer : public OperatorServer
{
public:
    QString Name() const override { return QStringLiteral("auth"); }
    bool Start(const OperatorContext& context, QString* error) override;
    quint16 Port() const override { return static_cast<quint16>(m_http.Port()); }
    void Stop() override { m_http.Stop(); }

    mirelpeers::AuthServer& Auth() { return m_auth; }

private:
    mirelpeers::AuthServer m_auth;
    OperatorHttpServer m_http;
};

class MailOperatorServer : public OperatorServer
{
public:
    explicit MailOperatorServer(const mirelpeers::AuthServer* auth) : m_mail(auth) {}
    QString Name() const override { return QStringLiteral("mail"); }
    bool Start(const OperatorContext& context, QString* error) override;
    quint16 Port() const override { return static_cast<quint16>(m_http.Port()); }
    void Stop() override { m_http.Stop(); }

private:
    mirelpeers::MailSoapService m_mail;
    OperatorHttpServer m_http;
};

}  // namespace mireloperator
