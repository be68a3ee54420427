// The version server in the operator program, plain http like the version servers clients know.
// Clients reach it through the "VersionServer" and "OUSUrl" settings of their conf/config.ini.
#pragma once

#include "operator/app/OperatorServer.h"
#include "operator/auth/HttpPeerServer.h"
#include "operator/version/VersionServer.h"

namespace mireloperator {

class VersionOperatorServer : public OperatorServer
{
public:
    QString Name() const override { return QStringLiteral("version"); }
    bool Start(const OperatorContext& context, QString* error) override;
    quint16 Port() const override { return static_cast<quint16>(m_http.Port()); }
    void Stop() override { m_http.Stop(); }

private:
    mirelpeers::VersionServer m_version;
    OperatorHttpServer m_http;
};

}  // namespace mireloperator
