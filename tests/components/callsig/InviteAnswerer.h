// A SIP handler for the stack manager's tests: it answers every INVITE with one status (0: takes
// nothing), takes the registration successes of its own REGISTERs, declines everything else and
// records the method (or, without a message, the event type) of the first thousand events it was
// offered.
#pragma once

#include "components/callsig/SipStackMgr.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace callsigtest {

class InviteAnswerer : public ISipStackEvent
{
public:
    InviteAnswerer(const char* module, int status, const char* component = nullptr)
        : m_module(module), m_status(status)
    {
        SetComponentName(component);
    }
    int OnSipStackEvent(sipwire_event* event) override
    {
        const char* method = event->message ? qsip_message_get_method(event->message) : nullptr;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            if (m_seen.size() < kMaxSeen)
                m_seen.push_back(method ? method : std::to_string(event->type));
        }
        if (event->type == SIPWIRE_REGISTRATION_SUCCESS) {
            ++m_registered;
            return 0;
        }
        if (!m_status || !method || std::strcmp(method, "INVITE") != 0)
            return -1;
        qsip_message* answer = nullptr;
        if (sipwire_message_build_response(&answer, m_status, event->tid) == 0)
            sipwire_message_send_response(event->tid, answer);
        return 0;
    }
    const char* GetModuleName() override { return m_module; }

    std::vector<std::string> Seen()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_seen;
    }
    int Registered() const { return m_registered; }

private:
    static constexpr size_t kMaxSeen = 1000;  // a fuzzer offers events without end
    const char* m_module;
    int m_status;
    std::mutex m_mutex;
    std::vector<std::string> m_seen;
    std::atomic<int> m_registered{0};
};

}  // namespace callsigtest
