/*
 * Connects each operator server's HTTP listener to its request handler. The handlers capture this
 * and run on the listener's own thread, so the adapter must stay in place while it serves.
 */
#include "tests/peers/operator/AuthOperatorServers.h"

namespace mireloperator {

bool AuthOperatorServer::Start(const OperatorContext& context, QString* error)
{
    // Loaded before listening, so that the first request already finds the accounts.
    m_auth.LoadAccounts(context.config);
    if (!m_http.Start([this](const mirelpeers::HttpPeerRequest& request) { return m_auth.Handle(request); },
                      context.certFile, context.keyFile)) {
        *error = QStringLiteral("cannot listen on 127.0.0.1 with the certificate");
        return false;
    }
    return true;
}

bool MailOperatorServer::Start(const OperatorContext& context, QString* error)
{
    if (!m_http.Start([this](const mirelpeers::HttpPeerRequest& request) { return m_mail.Handle(request); },
                      context.certFile, context.keyFile)) {
        *error = QStringLiteral("cannot listen on 127.0.0.1 with the certificate");
        return false;
    }
    return true;
}

}  // namespace mireloperator
