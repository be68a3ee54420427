#include "operator/app/CabOperatorServer.h"

namespace mireloperator {

CabOperatorServer::CabOperatorServer(const mirelpeers::AuthServer* auth)
    : m_auth(auth),
      m_cab([auth](const QString& sysId, const QString& token) { return auth->IsTokenValid(sysId, token); })
{
}

bool CabOperatorServer::Start(const OperatorContext& context, QString* error)
{
    m_cab.SetStore(context.store);
    m_cab.LoadUsers(context.config, [this](const QString& account) {
        mirelpeers::AuthAccount found;
        return m_auth->FindAccount(account, &found) ? found.sysId : QString();
    });
    const auto handler = [this](const mirelpeers::HttpPeerRequest& request) { return m_cab.Handle(request); };
    m_http.SetLimits(context.http);
    // The client fetches pictures one request after another: one kept TLS connection serves them.
    m_http.SetKeepAlive(true);
    if (!StartOnKnownPort(context, Name(), [&](int port) {
            return m_http.Start(handler, context.certFile, context.keyFile, port);
        })) {
        *error = QStringLiteral("cannot listen on 127.0.0.1 with the certificate");
        return false;
    }
    return true;
}

}  // namespace mireloperator
