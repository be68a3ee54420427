// The address-book server in the operator program, holding the contacts of the accounts in
// accounts.json, over TLS with the operator's certificate. Tokens and system ids are those of the
// operator's authentication server.
#pragma once

#include "operator/app/OperatorServer.h"
#include "operator/auth/AuthServer.h"
#include "operator/auth/HttpPeerServer.h"
#include "operator/cab/CabServer.h"

namespace mireloperator {

class CabOperatorServer : public OperatorServer
{
public:
    explicit CabOperatorServer(const mirelpeers::AuthServer* auth);
    QString Name() const override { return QStringLiteral("cab"); }
    bool Start(const OperatorContext& context, QString* error) override;
    quint16 Port() const override { return static_cast<quint16>(m_http.Port()); }
    void Stop() override { m_http.Stop(); }

    mirelpeers::CabServer& Cab() { return m_cab; }

private:
    const mirelpeers::AuthServer* m_auth;
    mirelpeers::CabServer m_cab;
    OperatorHttpServer m_http;
};

}  // namespace mireloperator
