#include "operator/app/AuthOperatorServers.h"

namespace mireloperator {

bool AuthOperatorServer::Start(const OperatorContext& context, QString* error)
{
    m_auth.LoadAccounts(context.config);
    // Seconds a token lives ("tokenLifetime" in accounts.json); the live ones outlive a restart.
    m_auth.SetTokenLifetime(context.config.value(QStringLiteral("tokenLifetime")).toInt(3600));
    m_auth.SetStore(context.store);
    const auto handler = [this](const mirelpeers::HttpPeerRequest& request) {
        return m_auth.Handle(request);
    };
    m_http.SetLimits(context.http);
    if (!StartOnKnownPort(context, Name(), [&](int port) {
            return m_http.Start(handler, context.certFile, context.keyFile, port);
        })) {
        *error = QStringLiteral("cannot listen on 127.0.0.1 with the certificate");
        return false;
    }
    return true;
}

bool MailOperatorServer::Start(const OperatorContext& context, QString* error)
{
    const auto handler = [this](const mirelpeers::HttpPeerRequest& request) {
        return m_mail.Handle(request);
    };
    m_http.SetLimits(context.http);
    if (!StartOnKnownPort(context, Name(), [&](int port) {
            return m_http.Start(handler, context.certFile, context.keyFile, port);
        })) {
        *error = QStringLiteral("cannot listen on 127.0.0.1 with the certificate");
        return false;
    }
    return true;
}

}  // namespace mireloperator
