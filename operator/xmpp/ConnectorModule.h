// The operator's connector to other IM systems, as the XMPP server offers it at its own address
// ("imc." followed by the domain by default). It answers the requests of the friend, connector,
// avatar and profile services:
//  - rcs:roster:action (add, remove, confirm a bridged friend): a result;
//  - rcs:disc get: the abilities, one item per bridged IM system with its picture as base64;
//  - rcs:avatar:get: for each asked item, the friend's picture as base64 in urn:xmpp:avatar:data
//    (items without a picture come back as asked);
//  - rcs:avatar:update: a result carrying the new avatar-version, then a success notice pushed by
//    the server to the publisher (rcs:avatar:noti:success);
//  - every other rcs: query (logins, bindings, preferences, security ability, profiles): a result
//    that echoes the query as it came.
// Push sends any query as a push from a given address (the connector's, for instance).
// Chatlink's bridged-friend and external-IM services (components/chatlink/imcfriend,
// components/chatlink/externalim) speak to it.
#pragma once

#include "operator/xmpp/XmppServerModule.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <mutex>

namespace mirelpeers {

class XmppServer;

struct ConnectorPicture
{
    QString jid;   // the IM system (abilities) or the friend (avatars)
    QString type;  // "image/png", ...
    QByteArray bytes;
};

class ConnectorModule : public XmppServerModule
{
public:
    // jid: the connector's address; empty gives "imc." followed by the server's domain.
    explicit ConnectorModule(const QString& jid = QString());

    QString Jid(const XmppServerContext& server) const;
    // What rcs:disc answers and what rcs:avatar:get finds (any thread).
    void SetAbilities(const QList<ConnectorPicture>& abilities);
    void SetFriendAvatars(const QList<ConnectorPicture>& avatars);
    // The versions handed out by rcs:avatar:update count up from here.
    void SetAvatarVersion(int version);

    // Pushes an iq set holding `query` from `connectorJid` to the account.
    static bool Push(XmppServer& server, const QString& connectorJid, const QString& account,
                     const QByteArray& query, const QString& id);

    bool Route(XmppServerContext& server, XmppLink* from, const XmlNode& stanza) override;

private:
    QString m_jid;
    mutable std::mutex m_lock;
    QList<ConnectorPicture> m_abilities;
    QHash<QString, ConnectorPicture> m_avatars;
    int m_version = 0;
    int m_pushes = 0;
};

}  // namespace mirelpeers
