#include "operator/app/PortalOperatorServer.h"

namespace mireloperator {

PortalOperatorServer::PortalOperatorServer(const mirelpeers::AuthServer* auth,
                                           mirelpeers::StartPictureServer* pictures)
    : m_portal(
          [auth](const QString& userId, const QString& token) { return auth->IsTokenValid(userId, token); }),
      m_pictures(pictures)
{
}

bool PortalOperatorServer::Start(const OperatorContext& context, QString* error)
{
    m_portal.SetStore(context.store);
    m_portal.Load(context.config);
    const auto handler = [this](const mirelpeers::HttpPeerRequest& request) {
        if (m_pictures && mirelpeers::StartPictureServer::Serves(request.path))
            return m_pictures->Handle(request);
        return m_portal.Handle(request);
    };
    m_http.SetLimits(context.http);
    if (!StartOnKnownPort(context, Name(), [&](int port) {
            return m_http.Start(handler, context.certFile, context.keyFile, port);
        })) {
        *error = QStringLiteral("cannot listen on 127.0.0.1 with the certificate");
        return false;
    }
    // The login page's pictures are named on this server, which the client's configuration names:
    // a client fetches pictures only from the operator's servers it knows.
    if (m_pictures)
        m_pictures->SetPictureBase(m_http.BaseUrl());
    return true;
}

}  // namespace mireloperator
