// A SASL handler with a preparation step that runs before the stream starts.
#pragma once

#include "components/chatlink/engine/Jid.h"
#include "components/chatlink/engine/SaslHandler.h"
#include "platform/talkbase/CryptString.h"
#include "platform/talkbase/Sigslot.h"
#include "platform/talkbase/SocketAddress.h"

namespace buzz {

class PreXmppAuth : public SaslHandler
{
public:
    ~PreXmppAuth() override = default;
    virtual void StartPreXmppAuth(const Jid& jid, const talk_base::SocketAddress& server,
                                  const talk_base::CryptString& pass) = 0;
    virtual bool IsAuthDone() = 0;

    sigslot::signal0<> SignalAuthDone;
};

}  // namespace buzz
