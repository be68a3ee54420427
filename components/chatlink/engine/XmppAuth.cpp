/*
 * Completes the pre-login step without any exchange of its own, then builds the token mechanism
 * from the credential and the session id shared under a mutex.
 */
#include "components/chatlink/engine/XmppAuth.h"

#include "components/chatlink/engine/SaslTokenMechanism.h"

#include <openssl/crypto.h>

#include <mutex>

namespace buzz {

namespace {
std::mutex g_sessionMutex;
std::string g_sessionId;
}  // namespace

XmppAuth::XmppAuth() = default;

XmppAuth::~XmppAuth()
{
    // Wiped before the string frees its memory, which would otherwise keep the credential.
    if (!m_credential.empty())
        OPENSSL_cleanse(&m_credential[0], m_credential.size());
}

void XmppAuth::StartPreXmppAuth(const Jid& jid, const talk_base::SocketAddress&,
                                const talk_base::CryptString& pass)
{
    m_jid = jid;
    m_pass = pass;
    // Set before the signal, as a listener may ask IsAuthDone at once.
    m_done = true;
    SignalAuthDone();
}

SaslMechanism* XmppAuth::CreateSaslMechanism(const std::string& mechanism)
{
    if (mechanism != "TOKEN")
        return nullptr;
    return new SaslTokenMechanism(SessionId(), m_credential);
}

void XmppAuth::UpdateSessionId(const std::string& sessionId)
{
    if (sessionId.empty())
        return;
    std::lock_guard<std::mutex> lock(g_sessionMutex);
    g_sessionId = sessionId;
}

std::string XmppAuth::SessionId()
{
    std::lock_guard<std::mutex> lock(g_sessionMutex);
    // Returned as a copy, made under the lock.
    return g_sessionId;
}

}  // namespace buzz
