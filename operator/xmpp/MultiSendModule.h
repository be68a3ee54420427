// The operator's one-to-many service for instant messages, a module of the XMPP server: it takes
// every message other than a short message ("sm", the short-message gateway's) and an error that
// is addressed to the multicast service ("multicast." followed by a domain), acknowledges it as
// the server acknowledges any message it takes, and hands each account of its address list a
// copy addressed to that account, from the sender, without the list: the receiver sees it as a
// message from the sender alone. Addresses that are no account, and receivers who have the
// sender on their black list, get nothing. Runs on the server's thread.
#pragma once

#include "operator/xmpp/XmppServerModule.h"

namespace mirelpeers {

class MultiSendModule : public XmppServerModule
{
public:
    bool Route(XmppServerContext& server, XmppLink* from, const XmlNode& stanza) override;
};

}  // namespace mirelpeers
