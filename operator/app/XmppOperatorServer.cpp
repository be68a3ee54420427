#include "operator/app/XmppOperatorServer.h"

#include "operator/common/OperatorData.h"
#include "operator/xmpp/ConnectorModule.h"
#include "operator/xmpp/GroupProtocol.h"
#include "operator/xmpp/MailNoticeModule.h"
#include "operator/xmpp/MultiSendModule.h"
#include "operator/xmpp/PresenceModule.h"
#include "operator/xmpp/SecretaryModule.h"
#include "operator/xmpp/ShortMessageModule.h"
#include "operator/xmpp/StreamHostModule.h"
#include "operator/xmpp/VoipModule.h"
#include "operator/xmpp/XmlNode.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <memory>

namespace mireloperator {

namespace {

// The group server's seeds: those of "groups", then every enterprise group of the portal's tree
// ("treeGroups") as a group of the pre-assigned tree type with the portal's members, so that the
// enterprise groups reach the members' group lists as they do in the portal.
QJsonArray GroupSeeds(const QJsonObject& config)
{
    QJsonArray seeds = config.value(QStringLiteral("groups")).toArray();
    for (const QJsonValue& value : config.value(QStringLiteral("treeGroups")).toArray()) {
        const QJsonObject tree = value.toObject();
        const QString owner = tree.value(QStringLiteral("ownerid")).toString();
        if (owner.isEmpty() || tree.value(QStringLiteral("groupid")).toString().isEmpty())
            continue;
        QJsonArray members;
        for (const QJsonValue& m : tree.value(QStringLiteral("members")).toArray()) {
            const QString id = m.toObject().value(QStringLiteral("id")).toString();
            if (!id.isEmpty() && id != owner)
                members.append(id);
        }
        seeds.append(
            QJsonObject{{QStringLiteral("id"), tree.value(QStringLiteral("groupid"))},
                        {QStringLiteral("name"), tree.value(QStringLiteral("groupname"))},
                        {QStringLiteral("type"), QStringLiteral("tree_preassign")},
                        {QStringLiteral("owner"), owner},
                        {QStringLiteral("members"), members},
                        {QStringLiteral("madeUpMembers"), tree.value(QStringLiteral("madeUpMembers"))}});
    }
    return seeds;
}

}  // namespace

bool XmppOperatorServer::Start(const OperatorContext& context, QString* error)
{
    mirelpeers::XmppServerOptions options;
    options.domain = context.domain;
    m_domain = context.domain;
    options.certFile = context.certFile;
    options.keyFile = context.keyFile;
    options.record = false;  // a long-running server keeps nothing it received
    options.store = context.store;
    options.blocks = m_blocks;
    if (m_tokenCheck) {
        QHash<QString, QString> names;  // bare JID -> login name
        for (const mirelpeers::OperatorAccount& account : mirelpeers::AccountsOf(context.config))
            if (!account.name.isEmpty())
                names.insert(account.jid.toLower(), account.name);
        options.tokenCheck = [names, check = m_tokenCheck](const QString& jid, const QString& token) {
            const QString name = names.value(jid);
            return !name.isEmpty() && check(name, token);
        };
    }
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
    // The groups are kept in the operator's database (an earlier folder's groups.json is taken over);
    // "groups" and the enterprise tree in accounts.json seed more.
    m_groups =
        std::make_shared<mirelpeers::GroupProtocol>(QStringLiteral("group.") + context.domain.toLower());
    if (context.store)
        m_groups->Open(context.store, context.dataDir + QStringLiteral("/groups.json"),
                       GroupSeeds(context.config));
    else
        m_groups->Open(context.dataDir + QStringLiteral("/groups.json"), GroupSeeds(context.config));
    // "groupErrors" in accounts.json: error answers the group server gives instead (for tests).
    m_groups->SetNameSource(m_names);
    m_groups->SetJoinObserver(m_treeJoins);
    m_groups->SetScriptedErrors(context.config.value(QStringLiteral("groupErrors")).toArray());
    m_server.AddModule(m_groups);
    m_server.AddModule(std::make_shared<mirelpeers::ConnectorModule>());
    // An account with unread mail ("unread" in accounts.json) gets a new-mail notice at each login;
    // it sees the presence before the presence module takes it.
    QHash<QString, int> unread;
    for (const mirelpeers::OperatorAccount& account : mirelpeers::AccountsOf(context.config))
        unread.insert(account.jid.toLower(), account.entry.value(QStringLiteral("unread")).toInt());
    m_server.AddModule(std::make_shared<mirelpeers::MailNoticeModule>(unread));
    auto presence = std::make_shared<mirelpeers::PresenceModule>();
    presence->SetSubscriptionObserver(m_subscriptions);
    presence->SetFriendshipSource(m_friendships);
    presence->SetRequestSource(m_requests);
    presence->SetPictureSource(m_pictures);
    m_presence = presence;
    // A member's presence asked of a group tells no more than his own presence does.
    m_groups->SetShownSource(
        [seen = std::weak_ptr<mirelpeers::PresenceModule>(presence)](const QString& account) {
            const auto module = seen.lock();
            return module && module->ShowsOnline(account);
        });
    m_server.AddModule(presence);
    m_server.AddModule(std::make_shared<mirelpeers::StreamHostModule>());
    // Short messages go to a log in the data folder, never to a mobile network.
    m_server.AddModule(
        std::make_shared<mirelpeers::ShortMessageModule>(context.dataDir + QStringLiteral("/sms.log")));
    // Instant messages to several people reach each of them as a message of their own.
    m_server.AddModule(std::make_shared<mirelpeers::MultiSendModule>());
    for (const mirelpeers::OperatorAccount& account : mirelpeers::AccountsOf(context.config))
        m_server.AddAccount(
            {account.jid, account.password, account.entry.value(QStringLiteral("token")).toString()});
    return true;
}

void XmppOperatorServer::JoinTreeGroup(const QString& groupId, const QString& account, const QString& nick)
{
    const std::shared_ptr<mirelpeers::GroupProtocol> groups = m_groups;
    if (!groups)
        return;
    m_server.RunWithContext(
        [&](mirelpeers::XmppServerContext& server) { groups->AddMember(server, groupId, account, nick); });
}

void XmppOperatorServer::ApplyTreeGroup(const QString& groupId, const QString& account, const QString& nick,
                                        const QString& reason)
{
    const std::shared_ptr<mirelpeers::GroupProtocol> groups = m_groups;
    if (!groups)
        return;
    m_server.RunWithContext([&](mirelpeers::XmppServerContext& server) {
        groups->AddApplicant(server, groupId, account, nick, reason);
    });
}

void XmppOperatorServer::PictureChanged(const QString& account)
{
    const std::shared_ptr<mirelpeers::PresenceModule> presence = m_presence;
    if (!presence)
        return;
    const QString jid = account + QLatin1Char('@') + m_domain;
    m_server.RunWithContext(
        [&](mirelpeers::XmppServerContext& server) { presence->PictureChanged(server, jid); });
}

void XmppOperatorServer::PostTreeGroupNotice(const QString& groupId, const QString& account,
                                             const QString& text)
{
    const std::shared_ptr<mirelpeers::GroupProtocol> groups = m_groups;
    if (!groups)
        return;
    m_server.RunWithContext(
        [&](mirelpeers::XmppServerContext& server) { groups->PostNotice(server, groupId, account, text); });
}

void XmppOperatorServer::PostFeedNotice(const QStringList& accounts, const QString& publisher)
{
    const QString from = publisher + QLatin1Char('@') + m_domain;
    m_server.RunWithContext([&](mirelpeers::XmppServerContext& server) {
        for (const QString& account : accounts) {
            const QString to = account + QLatin1Char('@') + m_domain;
            mirelpeers::XmlNode message;
            message.name = QStringLiteral("message");
            message.SetAttr(QStringLiteral("type"), QStringLiteral("im-fndbrdcst"));
            message.SetAttr(QStringLiteral("id"), QStringLiteral("feed-%1").arg(++m_feedNotices));
            message.SetAttr(QStringLiteral("from"), from);
            message.SetAttr(QStringLiteral("to"), to);
            auto body = std::make_unique<mirelpeers::XmlNode>();
            body->name = QStringLiteral("body");
            message.children.push_back(std::move(body));
            server.Deliver(to, message.Print());
        }
    });
}

bool BoshOperatorServer::Start(const OperatorContext& context, QString* error)
{
    mirelpeers::BoshGatewayOptions options;
    options.domain = context.domain;
    options.xmppPort = m_xmpp->Port();
    options.record = false;
    // With the operator's certificate the binding speaks HTTPS, as the XMPP server offers TLS.
    options.certFile = context.certFile;
    options.keyFile = context.keyFile;
    options.limits = context.http;
    if (options.xmppPort == 0 || !StartOnKnownPort(context, Name(), [&](int port) {
            options.port = port;
            return m_gateway.Start(options);
        })) {
        *error = QStringLiteral("cannot listen on 127.0.0.1");
        return false;
    }
    return true;
}

QString BoshOperatorServer::Address() const
{
    const QString address = QStringLiteral("127.0.0.1:%1").arg(m_gateway.Port());
    return m_gateway.Secure() ? QStringLiteral("https://") + address : address;
}

}  // namespace mireloperator
