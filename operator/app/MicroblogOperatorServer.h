// The microblog gateway in the operator program ("mbplaturl" of the login answer), https with the
// operator's certificate, plain http without one; tokens are those of the operator's
// authentication server, the state is kept in FOLDER/microblog.
#pragma once

#include "operator/app/OperatorServer.h"
#include "operator/auth/AuthServer.h"
#include "operator/auth/HttpPeerServer.h"
#include "operator/microblog/MicroblogGateway.h"

namespace mireloperator {

class MicroblogOperatorServer : public OperatorServer
{
public:
    explicit MicroblogOperatorServer(const mirelpeers::AuthServer* auth);
    QString Name() const override { return QStringLiteral("microblog"); }
    bool Start(const OperatorContext& context, QString* error) override;
    quint16 Port() const override { return static_cast<quint16>(m_http.Port()); }
    void Stop() override { m_http.Stop(); }
    // "https://127.0.0.1:PORT/" with the operator's certificate, else "http://127.0.0.1:PORT/".
    QString Address() const;

private:
    mirelpeers::MicroblogGateway m_gateway;
    OperatorHttpServer m_http;
};

}  // namespace mireloperator
