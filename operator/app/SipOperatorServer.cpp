/*
 * Builds a password table from the configured accounts, hands it to the registrar as a lookup,
 * ties registrar and proxy together, and only then binds the UDP port. Everything is set before
 * the bind, so the first packet already meets a complete setup.
 */
#include "operator/app/SipOperatorServer.h"

#include "operator/common/OperatorData.h"

#include <cstdio>
#include <map>

namespace mireloperator {

bool SipOperatorServer::Start(const OperatorContext& context, QString* error)
{
    std::map<std::string, std::string> passwords;
    for (const mirelpeers::OperatorAccount& account : mirelpeers::AccountsOf(context.config)) {
        const QString sip = account.entry.value(QStringLiteral("sipPassword")).toString();
        // An account lacking either value stays out of the table, so the lookup below returns
        // false for it.
        if (!account.name.isEmpty() && !sip.isEmpty())
            passwords[account.name.toStdString()] = sip.toStdString();
    }
    m_registrar.SetRealm(context.domain.toStdString());
    // The lookup owns a copy of the table, which outlives this method; passwords changed later in
    // the configuration need a new Start.
    m_registrar.SetPasswords([passwords](const std::string& user, std::string* password) {
        auto it = passwords.find(user);
        if (it == passwords.end())
            return false;
        *password = it->second;
        return true;
    });
    auto log = [](const std::string& line) { std::fprintf(stderr, "mirel-operator: %s\n", line.c_str()); };
    m_registrar.SetLog(log);
    // Calls between the accounts pass the proxy beside the registrar, on the same port.
    m_proxy.SetDomain(context.domain.toStdString());
    m_proxy.SetLog(log);
    m_registrar.SetProxy(&m_proxy);
    if (!StartOnKnownPort(context, Name(),
                          [&](int port) { return m_registrar.Start(static_cast<uint16_t>(port)); })) {
        *error = QStringLiteral("cannot bind a UDP port on 127.0.0.1");
        return false;
    }
    return true;
}

}  // namespace mireloperator
