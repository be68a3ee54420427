// Presence at the operator's XMPP server: subscriptions between accounts (a request, its answer
// and the two removals are passed to the other account, kept while it is away, and the sender's
// request is answered with a presence of type result, or error for an unknown account), directed
// presences passed to a logged-in addressee, and an account's own presence passed to the accounts
// it has a subscription with. Presences to addressees of other domains are left to other modules.
#pragma once

#include "operator/xmpp/XmppServerModule.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <functional>

namespace mirelpeers {

class PresenceModule : public XmppServerModule
{
public:
    // Told of every subscription presence between two accounts of the domain (sender's and
    // addressee's bare JIDs and the type), on the server's thread, before it is passed on. Set it
    // before the server runs.
    typedef std::function<void(const QString& from, const QString& to, const QString& type)>
        SubscriptionObserver;
    void SetSubscriptionObserver(SubscriptionObserver observer) { m_observer = std::move(observer); }

    bool Route(XmppServerContext& server, XmppLink* from, const XmlNode& stanza) override;

private:
    SubscriptionObserver m_observer;
    QHash<QString, QSet<QString>> m_contacts;  // bare JID -> bare JIDs it has a subscription with
};

}  // namespace mirelpeers
