// The TOKEN mechanism: the auth element carries the token credential (Base64 of client type,
// bare JID and login token joined by ":") and, when there is one, the session id of the previous
// login. The credential is a secret; the engine sends the element without logging it.
#pragma once

#include "components/chatlink/engine/SaslMechanism.h"

#include <string>

namespace buzz {

class SaslTokenMechanism : public SaslMechanism
{
public:
    SaslTokenMechanism(const std::string& sessionId, const std::string& credential);
    ~SaslTokenMechanism() override;

    std::string GetMechanismName() override { return "TOKEN"; }
    XmlElement* StartSaslAuth() override;

    // The credential text for client type, bare JID text and token.
    static std::string MakeCredential(const std::string& clientType, const std::string& bareJid,
                                      const std::string& token);

private:
    std::string m_sessionId;
    std::string m_credential;
};

}  // namespace buzz
