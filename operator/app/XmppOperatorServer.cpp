#include "operator/app/XmppOperatorServer.h"

#include "operator/common/OperatorData.h"
#include "operator/xmpp/ConnectorModule.h"
#include "operator/xmpp/GroupProtocol.h"
#include "operator/xmpp/PresenceModule.h"
#include "operator/xmpp/SecretaryModule.h"
#include "operator/xmpp/ShortMessageModule.h"
#include "operator/xmpp/StreamHostModule.h"
#include "operator/xmpp/VoipModule.h"

#include <memory>

namespace mireloperator {

bool XmppOperatorServer::Start(const OperatorContext& context, QString* error)
{
    mirelpeers::XmppServerOptions options;
    options.domain = context.domain;
    options.certFile = context.certFile;
    options.keyFile = context.keyFile;
    options.record = false;  // a long-running server keeps nothing it received
    // Seconds between the clients' pings, given to them at login ("heartbeat" in accounts.json).
    options.heartbeat = context.config.value(QStringLiteral("heartbeat")).toInt(options.heartbeat);
    if (!StartOnKnownPort(context, Name(), [&](int port) {
            options.port = port;
            return m_server.Start(options);
        })) {
        *error = QStringLiteral("cannot listen on 127.0.0.1");
        return false;
    }
    // The secretary contact ("secretary" in accounts.json: its "id", "help" and "reply" texts).
    mirelpeers::SecretaryOptions secretary;
    const QJsonObject secretaryConfig = context.config.value(QStringLiteral("secretary")).toObject();
    secretary.id = secretaryConfig.value(QStringLiteral("id")).toString(secretary.id);
    secretary.help = secretaryConfig.value(QStringLiteral("help")).toString(secretary.help);
    secretary.reply = secretaryConfig.value(QStringLiteral("reply")).toString(secretary.reply);
    m_server.AddModule(std::make_shared<mirelpeers::SecretaryModule>(secretary));
    m_server.AddModule(std::make_shared<mirelpeers::VoipModule>());
    // The groups are kept in the data folder; "groups" in accounts.json seeds more for tests.
    auto groups =
        std::make_shared<mirelpeers::GroupProtocol>(QStringLiteral("group.") + context.domain.toLower());
    groups->Open(context.dataDir + QStringLiteral("/groups.json"),
                 context.config.value(QStringLiteral("groups")).toArray());
    // "groupErrors" in accounts.json: error answers the group server gives instead (for tests).
    groups->SetScriptedErrors(context.config.value(QStringLiteral("groupErrors")).toArray());
    m_server.AddModule(groups);
    m_server.AddModule(std::make_shared<mirelpeers::ConnectorModule>());
    auto presence = std::make_shared<mirelpeers::PresenceModule>();
    presence->SetSubscriptionObserver(m_subscriptions);
    presence->SetFriendshipSource(m_friendships);
    m_server.AddModule(presence);
    m_server.AddModule(std::make_shared<mirelpeers::StreamHostModule>());
    // Short messages go to a log in the data folder, never to a mobile network.
    m_server.AddModule(
        std::make_shared<mirelpeers::ShortMessageModule>(context.dataDir + QStringLiteral("/sms.log")));
    for (const mirelpeers::OperatorAccount& account : mirelpeers::AccountsOf(context.config))
        m_server.AddAccount(
            {account.jid, account.password, account.entry.value(QStringLiteral("token")).toString()});
    return true;
}

bool BoshOperatorServer::Start(const OperatorContext& context, QString* error)
{
    mirelpeers::BoshGatewayOptions options;
    options.domain = context.domain;
    options.xmppPort = m_xmpp->Port();
    options.record = false;
    if (options.xmppPort == 0 || !m_gateway.Start(options)) {
        *error = QStringLiteral("cannot listen on 127.0.0.1");
        return false;
    }
    return true;
}

}  // namespace mireloperator
