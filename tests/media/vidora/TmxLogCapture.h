// Captures the play engine's log lines for a test while it lives.
#pragma once

#include "media/vidora/Common/TmxLog.h"

#include <mutex>
#include <string>
#include <vector>

// The sink gets this object's address as its context, so the object can be neither copied nor
// moved. The destructor clears the sink rather than restoring an earlier one, so two captures must
// not overlap.
class TmxLogCapture
{
public:
    TmxLogCapture() { TmxSetLogSink(&TmxLogCapture::Take, this); }
    ~TmxLogCapture() { TmxSetLogSink(nullptr, nullptr); }
    TmxLogCapture(const TmxLogCapture&) = delete;
    TmxLogCapture& operator=(const TmxLogCapture&) = delete;

    std::vector<std::string> Lines() const
    {
        // Returns a copy made under the lock, so a caller can walk it while other threads go on
        // logging.
        std::lock_guard<std::mutex> guard(m_lock);
        return m_lines;
    }
    // True when a line contains `text`.
    bool Has(const std::string& text) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const auto& line : m_lines) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

private:
    static void Take(void* context, const char* line)
    {
        auto* self = static_cast<TmxLogCapture*>(context);
        std::lock_guard<std::mutex> guard(self->m_lock);
        self->m_lines.emplace_back(line);
    }
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
};
