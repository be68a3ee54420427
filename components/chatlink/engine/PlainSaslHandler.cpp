#include "components/chatlink/engine/PlainSaslHandler.h"

#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/SaslMechanism.h"
#include "components/chatlink/engine/XmlElement.h"
#include "platform/talkbase/Base64.h"

#include <openssl/crypto.h>

#include <vector>

namespace buzz {

namespace {

// PLAIN: Base64 of NUL, the bare JID, NUL and the password.
class SaslPlainMechanism : public SaslMechanism
{
public:
    SaslPlainMechanism(const Jid& jid, const talk_base::CryptString& pass) : m_jid(jid), m_pass(pass) {}
    std::string GetMechanismName() override { return "PLAIN"; }
    XmlElement* StartSaslAuth() override
    {
        XmlElement* auth = new XmlElement(QN_SASL_AUTH, true);
        auth->AddAttr(QN_MECHANISM, "PLAIN");
        std::vector<unsigned char> raw;
        raw.push_back(0);
        const std::string bare = m_jid.BareJid().Str();
        raw.insert(raw.end(), bare.begin(), bare.end());
        raw.push_back(0);
        m_pass.CopyRawTo(&raw);
        auth->AddText(talk_base::Base64::Encode(raw.data(), raw.size()));
        OPENSSL_cleanse(raw.data(), raw.size());
        return auth;
    }

private:
    Jid m_jid;
    talk_base::CryptString m_pass;
};

}  // namespace

SaslMechanism* PlainSaslHandler::CreateSaslMechanism(const std::string& mechanism)
{
    if (mechanism != "PLAIN")
        return nullptr;
    return new SaslPlainMechanism(m_jid, m_pass);
}

}  // namespace buzz
