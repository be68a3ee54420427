// The pre-authenticator of every login: done at once, it hands the login the TOKEN mechanism with
// the token credential set by the register service and the process-wide session id.
#pragma once

#include "components/chatlink/engine/PreXmppAuth.h"

#include <string>

namespace buzz {

class XmppAuth : public PreXmppAuth
{
public:
    XmppAuth();
    ~XmppAuth() override;

    // The encoded token credential (see SaslTokenMechanism::MakeCredential).
    void set_token_credential(const std::string& credential) { m_credential = credential; }

    void StartPreXmppAuth(const Jid& jid, const talk_base::SocketAddress& server,
                          const talk_base::CryptString& pass) override;
    bool IsAuthDone() override { return m_done; }
    SaslMechanism* CreateSaslMechanism(const std::string& mechanism) override;

    // The session id shared by all logins of the process; an empty text leaves it unchanged.
    static void UpdateSessionId(const std::string& sessionId);
    static std::string SessionId();

private:
    Jid m_jid;
    talk_base::CryptString m_pass;
    bool m_done = false;
    std::string m_credential;
};

}  // namespace buzz
