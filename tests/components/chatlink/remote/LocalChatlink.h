// chatlink's register, message and presence services in this process, behind the project's host
// (as the main service loads them), for the tests and benchmarks that need the kit's fake clock or
// direct views of the services: commands go through XSExecuteCommand, notifications of the four
// identifiers are collected from whatever thread sends them. One per process at a time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace CHATLINK {
class CRcsZorvClient;
}

namespace mireltest {

struct LocalNote
{
    std::string sender;  // the service identifier
    int id = 0;
    int64_t steadyNs = 0;
    std::string document;
};

class LocalChatlink
{
public:
    LocalChatlink();
    ~LocalChatlink();

    bool Start();
    void Stop();

    int Command(const char* service, int id, const std::string& document, std::string* answer = nullptr);

    // The first notification after those taken that pred accepts (taken from now on), waiting up to
    // timeoutMs; `onWait` runs between the waits (to move a fake clock, say).
    bool Next(const std::function<bool(const LocalNote&)>& pred, LocalNote* out, int timeoutMs = 20000,
              const std::function<void()>& onWait = nullptr);
    bool Next(const char* sender, int id, LocalNote* out, int timeoutMs = 20000);
    // Whether any notification not taken yet matches (no wait).
    bool Pending(const std::function<bool(const LocalNote&)>& pred);
    void Clear();
    // Counts every notification as it comes (for the benchmark; called on the sending thread).
    void SetCounter(const std::function<void(const LocalNote&)>& counter);

    CHATLINK::CRcsZorvClient* Client() const { return m_zorv; }

private:
    CHATLINK::CRcsZorvClient* m_zorv = nullptr;
    bool m_started = false;
};

// A register document for an account of the operator's XMPP server on this machine.
std::string RegisterDocument(const std::string& jid, const std::string& token, int port,
                             const std::string& extra = std::string());

// The text of a child of the document's root, or "<missing>".
std::string ChildText(const std::string& document, const char* child);
// The document without the line breaks the writer puts between elements.
std::string Flat(std::string text);

}  // namespace mireltest
