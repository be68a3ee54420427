// Presence at the operator's XMPP server: subscriptions between accounts (a request, its answer
// and the two removals are passed to the other account, kept while it is away, and the sender's
// request is answered with a presence of type result, or error for an unknown account), directed
// presences passed to a logged-in addressee, and an account's own presence passed to the accounts
// it has a subscription with.
#pragma once

#include "tests/peers/xmpp/XmppModule.h"

namespace mirelpeers {

XmppModule PresenceModule();

}  // namespace mirelpeers
