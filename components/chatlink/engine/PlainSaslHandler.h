// The SASL handler of a client without pre-authenticator: it knows only PLAIN (user JID and
// password), which the login never asks for, so such a login ends with the authentication error.
#pragma once

#include "components/chatlink/engine/Jid.h"
#include "components/chatlink/engine/SaslHandler.h"
#include "platform/talkbase/CryptString.h"

namespace buzz {

class PlainSaslHandler : public SaslHandler
{
public:
    PlainSaslHandler(const Jid& jid, const talk_base::CryptString& pass) : m_jid(jid), m_pass(pass) {}
    SaslMechanism* CreateSaslMechanism(const std::string& mechanism) override;

private:
    Jid m_jid;
    talk_base::CryptString m_pass;
};

}  // namespace buzz
