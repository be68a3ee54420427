// The server's part in call signalling: a call request (an iq with a voip child in rcs:imp:voip)
// to an account that is not logged in is refused with "recipient-unavailable" (the caller's
// client shows that the callee is not online), and the callee finds a call notice (a message of
// type im-voip-notify with the request's id and the time of the call as a delay element) at its
// next login. Chatlink's VoIP signalling service (components/chatlink/voip) speaks to it.
#pragma once

#include "operator/xmpp/XmppServerModule.h"

namespace mirelpeers {

class VoipModule : public XmppServerModule
{
public:
    bool Route(XmppServerContext& server, XmppLink* from, const XmlNode& stanza) override;
};

}  // namespace mirelpeers
