// The engine's part for the network sources in their suites: timers from a threadless server on a
// manual clock that the test moves, every result code and every chunk recorded (under a lock: the
// sources' sockets work on threads of their own), chunks taken while `accept` is set.
#pragma once

#include "media/vidora/Interface/TmxNotify.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/System/TmxManualClock.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tmxsource {

class Owner : public TmxNotify
{
public:
    struct Chunk
    {
        int length;
        int64_t position;
        int64_t total;
        uint32_t atMs;  // the clock when it was handed over
    };

    bool CreateTimer(TmxTimer** timer, TmxNotify* owner) override { return server.NewTimer(timer, owner); }
    int DestroyTimer(TmxTimer** timer) override { return server.DeleteTimer(timer) ? 0 : -1; }
    int OnProtocolEvent(int code) override
    {
        std::lock_guard<std::mutex> guard(lock);
        events.push_back(code);
        return 0;
    }
    bool OnProtocolData(const uint8_t* data, int length, int64_t position, int64_t total) override
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!accept)
            return false;
        chunks.push_back({length, position, total, clock.NowMs()});
        bytes.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
        return true;
    }
    int OnProtocolConnTime(int ms) override
    {
        std::lock_guard<std::mutex> guard(lock);
        connTimes.push_back(ms);
        return 0;
    }
    int OnProtocolAVTimeStamp(int audioMs, int videoMs) override
    {
        std::lock_guard<std::mutex> guard(lock);
        timestamps.emplace_back(audioMs, videoMs);
        return 0;
    }
    int OnDemuxerNotify() override
    {
        std::lock_guard<std::mutex> guard(lock);
        ++notifies;
        return 0;
    }
    int GetBufferedPosition() override { return buffered; }

    bool Has(int code)
    {
        std::lock_guard<std::mutex> guard(lock);
        return std::find(events.begin(), events.end(), code) != events.end();
    }
    std::vector<int> Events()
    {
        std::lock_guard<std::mutex> guard(lock);
        return events;
    }
    std::string Bytes()
    {
        std::lock_guard<std::mutex> guard(lock);
        return bytes;
    }
    // Moves the clock in 5 ms steps until `done` (the bound is for a broken build only).
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 60000)
    {
        return mireltest::WaitFor(
            [&] {
                server.AdvanceMs(5);
                return done();
            },
            timeoutMs);
    }

    TmxManualClock clock;
    TmxManualTimerServer server{&clock};
    std::mutex lock;
    std::vector<int> events;
    std::vector<Chunk> chunks;
    std::string bytes;
    std::vector<int> connTimes;
    std::vector<std::pair<int, int>> timestamps;
    int notifies = 0;
    bool accept = true;
    int buffered = 0;
};

// A resource of `n` bytes that differ along it, so that a byte out of place shows.
inline std::string Pattern(size_t n, uint32_t seed = 7)
{
    std::string out(n, '\0');
    for (char& c : out) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return out;
}

}  // namespace tmxsource
