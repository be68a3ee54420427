#include "components/chatlink/engine/SaslTokenMechanism.h"

#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"
#include "platform/talkbase/Base64.h"

#include <openssl/crypto.h>

namespace buzz {

SaslTokenMechanism::SaslTokenMechanism(const std::string& sessionId, const std::string& credential)
    : m_sessionId(sessionId), m_credential(credential)
{
}

SaslTokenMechanism::~SaslTokenMechanism()
{
    if (!m_credential.empty())
        OPENSSL_cleanse(&m_credential[0], m_credential.size());
}

XmlElement* SaslTokenMechanism::StartSaslAuth()
{
    XmlElement* auth = new XmlElement(QN_SASL_AUTH, true);
    auth->AddAttr(QN_MECHANISM, "TOKEN");
    if (!m_sessionId.empty())
        auth->AddAttr(QN_SESSIONID_ATTR, m_sessionId);
    auth->AddText(m_credential);
    return auth;
}

std::string SaslTokenMechanism::MakeCredential(const std::string& clientType, const std::string& bareJid,
                                               const std::string& token)
{
    return talk_base::Base64::Encode(clientType + ":" + bareJid + ":" + token);
}

}  // namespace buzz
