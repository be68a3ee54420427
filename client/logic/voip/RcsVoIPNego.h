// One negotiation of a VoIP call over chatlink's VOIP service: the caller's request (902) with the
// registrar it registers with, or the callee's answer (903): accepted, failed to register, or busy.
#pragma once

#include <mutex>
#include <string>

namespace RcsVoIP {

class RcsVoIPSessionBase;

constexpr char kChatVoipId[] = "{283B6F46-DCEE-3f99-E496-8102924B8ADB}";
enum { kVoipCmdInitial = 902, kVoipCmdReply = 903, kVoipNtfInitial = 4096, kVoipNtfInform = 4097 };

class RcsVoIPNego
{
public:
    RcsVoIPNego(RcsVoIPSessionBase* session, const std::string& peerAddress);
    virtual ~RcsVoIPNego();

    void SetId(const std::string& id);
    // Read by lookups on other threads while the caller's request sets it.
    std::string GetId() const;

    // The caller's request; the negotiation id comes back from the chat service.
    bool Initial(const std::string& registrar);
    // The callee's answer: accepted when registered, else the error 206000016.
    bool Reply(bool registered);
    // The busy answer 206000023.
    bool ReplyBusy();

private:
    bool SendReply(bool accepted, const char* errorCode, const char* logLine);

    RcsVoIPSessionBase* m_session;
    std::string m_peerAddress;
    mutable std::mutex m_idLock;
    std::string m_id;
};

}  // namespace RcsVoIP
