#include "operator/app/MicroblogOperatorServer.h"

namespace mireloperator {

MicroblogOperatorServer::MicroblogOperatorServer(const mirelpeers::AuthServer* auth)
    : m_gateway(
          [auth](const QString& userId, const QString& token) { return auth->IsTokenValid(userId, token); })
{
    // A binding and its posts are the account's, whichever form of its credentials a request takes.
    m_gateway.SetAccountOf([auth](const QString& userId) {
        mirelpeers::AuthAccount found;
        return auth->FindAccount(userId, &found) ? found.account : QString();
    });
}

bool MicroblogOperatorServer::Start(const OperatorContext& context, QString* error)
{
    if (!m_gateway.Open(context.dataDir + QStringLiteral("/microblog"))) {
        *error = QStringLiteral("cannot make the microblog folder");
        return false;
    }
    m_gateway.Load(context.config);
    // With the operator's certificate the gateway speaks https: the bind page's address and every
    // request carry the account's token.
    m_http.SetLimits(context.http);
    if (!StartOnKnownPort(context, Name(), [&](int port) {
            return m_http.Start(
                [this](const mirelpeers::HttpPeerRequest& request) { return m_gateway.Handle(request); },
                context.certFile, context.keyFile, port);
        })) {
        *error = QStringLiteral("cannot listen on 127.0.0.1");
        return false;
    }
    return true;
}

QString MicroblogOperatorServer::Address() const
{
    return QStringLiteral("%1://127.0.0.1:%2/")
        .arg(m_http.IsTls() ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_http.Port());
}

}  // namespace mireloperator
