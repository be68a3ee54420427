// Presence at the operator's XMPP server: subscriptions between accounts (a request, its answer
// and the two removals are passed to the other account, kept while it is away, and the sender's
// request is answered with a presence of type result, or error for an unknown account), directed
// presences passed to a logged-in addressee, and an account's own presence passed to the accounts
// it has a subscription with. Presences to addressees of other domains are left to other modules.
#pragma once

#include "tests/peers/xmpp/XmppServerModule.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

namespace mirelpeers {

class PresenceModule : public XmppServerModule
{
public:
    bool Route(XmppServerContext& server, XmppLink* from, const XmlNode& stanza) override;

private:
    QHash<QString, QSet<QString>> m_contacts;  // bare JID -> bare JIDs it has a subscription with
};

}  // namespace mirelpeers
