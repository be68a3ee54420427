#include "platform/videowindow/VideoWindow.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>

namespace videowindow {

namespace {

// A sink is called outside the lock; the calls in progress are counted per sink, so that Remove
// waits for those into its sink alone, while players go on drawing into other windows.
struct Registry
{
    std::mutex lock;
    std::condition_variable idle;
    std::map<Handle, Sink*> sinks;
    Sink* fallback = nullptr;
    std::map<Sink*, int> busy;

    Sink* SinkOf(Handle window)
    {
        const auto it = sinks.find(window);
        if (it != sinks.end())
            return it->second;
        return fallback;
    }
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// Runs `call` on the sink of `window`, which cannot be removed meanwhile; false without a sink.
template <typename Call>
bool WithSink(Handle window, Call call)
{
    Registry& r = TheRegistry();
    Sink* sink;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        sink = r.SinkOf(window);
        if (!sink)
            return false;
        ++r.busy[sink];
    }
    const bool result = call(sink);
    {
        std::lock_guard<std::mutex> guard(r.lock);
        const auto it = r.busy.find(sink);
        if (--it->second == 0)
            r.busy.erase(it);
    }
    r.idle.notify_all();
    return result;
}

}  // namespace

Sink::~Sink() = default;

void SetDefaultSink(Sink* sink)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.fallback = sink;
}

void Register(Handle window, Sink* sink)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (sink)
        r.sinks[window] = sink;
    else
        r.sinks.erase(window);
}

void Unregister(Handle window)
{
    Register(window, nullptr);
}

void Remove(Sink* sink)
{
    Registry& r = TheRegistry();
    std::unique_lock<std::mutex> guard(r.lock);
    if (r.fallback == sink)
        r.fallback = nullptr;
    for (auto it = r.sinks.begin(); it != r.sinks.end();)
        it = it->second == sink ? r.sinks.erase(it) : std::next(it);
    r.idle.wait(guard, [&] { return r.busy.count(sink) == 0; });
}

bool IsWindow(Handle window)
{
    return WithSink(window, [&](Sink* sink) { return sink->Has(window); });
}

bool Draw(Handle window, const Frame& frame, int x, int y)
{
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0 || frame.stride < frame.width * 4)
        return false;
    return WithSink(window, [&](Sink* sink) { return sink->Draw(window, frame, x, y); });
}

int Blit(uint8_t* target, int targetWidth, int targetHeight, int targetStride, const Frame& frame, int x,
         int y)
{
    if (!target || !frame.pixels || targetWidth <= 0 || targetHeight <= 0)
        return 0;
    // 64-bit edges: a position near the int limits must not wrap into the target.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + frame.width, targetWidth);
    const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + frame.height, targetHeight);
    if (left >= right || top >= bottom)
        return 0;
    const size_t rowBytes = static_cast<size_t>(right - left) * 4;
    for (int64_t row = top; row < bottom; ++row) {
        const uint8_t* from = frame.pixels + (row - y) * frame.stride + (left - x) * 4;
        std::memcpy(target + row * targetStride + left * 4, from, rowBytes);
    }
    return static_cast<int>(bottom - top);
}

}  // namespace videowindow
