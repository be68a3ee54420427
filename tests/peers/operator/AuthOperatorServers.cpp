#include "tests/peers/operator/AuthOperatorServers.h"

bool AuthOperatorServer::Start(const OperatorOptions& options)
{
    const QString accounts = options.dataDir + QStringLiteral("/accounts.txt");
    if (!m_auth.LoadAccounts(accounts))
        return false;
    return m_http.Start([this](const mirelpeers::HttpPeerRequest& request) { return m_auth.Handle(request); },
                        options.certFile, options.keyFile);
}

bool MailOperatorServer::Start(const OperatorOptions& options)
{
    return m_http.Start([this](const mirelpeers::HttpPeerRequest& request) { return m_mail.Handle(request); },
                        options.certFile, options.keyFile);
}

QMap<QString, QString> MailOperatorServer::ServerInfo() const
{
    return {{QStringLiteral("emailurl"), m_http.BaseUrl()}, {QStringLiteral("emailpcweburl"), m_http.BaseUrl()}};
}
