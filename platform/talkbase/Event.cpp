#include "platform/talkbase/Event.h"

#include <chrono>

namespace talk_base {

Event::Event(bool manualReset, bool initiallySignaled)
    : m_manualReset(manualReset), m_signaled(initiallySignaled)
{
}

void Event::Set()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signaled = true;
    m_cond.notify_all();
}

void Event::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signaled = false;
}

bool Event::Wait(int cms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto ready = [this] { return m_signaled; };
    if (cms == kForever) {
        m_cond.wait(lock, ready);
    } else if (!m_cond.wait_for(lock, std::chrono::milliseconds(cms < 0 ? 0 : cms), ready)) {
        return false;
    }
    if (!m_manualReset)
        m_signaled = false;
    return true;
}

}  // namespace talk_base
