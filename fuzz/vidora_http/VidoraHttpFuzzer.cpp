// Fuzz target of the HTTP core and the HTTP source: the bytes a server sends, cut into pieces whose
// sizes the input chooses, arrive through an in-memory socket as receive completions. The first
// byte picks the client and the request; between pieces the source's timer ticks, so reconnects,
// redirects and deliveries happen too. Bad answers must end in a failure event or result, never in
// a crash, a read or write past a buffer, or memory that grows with the input beyond the queues.
#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Interface/TmxNotify.h"
#include "media/vidora/Protocol/Http/TmxHttpProtocol.h"
#include "media/vidora/Protocol/HttpNew/CoreHttp.h"
#include "media/vidora/System/TmxSocket.h"
#include "media/vidora/System/TmxTimer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

class MemorySocket;

struct Wire
{
    MemorySocket* current = nullptr;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
};

class MemorySocket : public TmxSocket
{
public:
    MemorySocket(TmxSocketNotify* listener, Wire* wire) : TmxSocket(listener), listener(listener), wire(wire)
    {
        wire->current = this;
    }
    ~MemorySocket() override
    {
        if (wire->current == this)
            wire->current = nullptr;
    }
    bool Create(int, uint16_t) override { return true; }
    bool Close() override
    {
        closed = true;
        return true;
    }
    bool Connect(const char* address, uint16_t) override
    {
        connectPending = address != nullptr;
        return connectPending;
    }
    bool CloseSocket() override { return Close(); }
    bool Send(const uint8_t* data, int length) override
    {
        if (!data || length < 0)
            return false;
        sendLength = length;
        sendPending = true;
        return true;
    }
    bool Receive(uint8_t* b, int s) override
    {
        buffer = b;
        size = s;
        receivePending = true;
        return true;
    }
    bool SendTo(const uint8_t*, int, uint32_t, uint16_t) override { return false; }
    bool ReceiveFrom(uint8_t*, int, uint32_t*, uint16_t*) override { return false; }
    bool SetSendBufferSize(int) override { return true; }
    bool SetReceiveBufferSize(int) override { return true; }

    // Completes what is pending; false when nothing was.
    bool Step()
    {
        if (closed)
            return false;
        if (connectPending) {
            connectPending = false;
            listener->OnConnect(true);
            return true;
        }
        if (sendPending) {
            sendPending = false;
            listener->OnSend(true, sendLength);
            return true;
        }
        if (!receivePending)
            return false;
        receivePending = false;
        if (wire->at >= wire->size) {
            listener->OnReceive(true, 0);
            return true;
        }
        // A piece of 1..256 bytes, or up to the receive size.
        size_t want = wire->data[wire->at++];
        want = want == 0 ? static_cast<size_t>(size) : want;
        const size_t n = std::min({want, wire->size - wire->at, static_cast<size_t>(size)});
        std::memcpy(buffer, wire->data + wire->at, n);
        wire->at += n;
        listener->OnReceive(true, static_cast<int>(n));
        return true;
    }

    TmxSocketNotify* listener;
    Wire* wire;
    bool closed = false;
    bool connectPending = false;
    bool sendPending = false;
    bool receivePending = false;
    int sendLength = 0;
    uint8_t* buffer = nullptr;
    int size = 0;
};

TmxSocket* Make(TmxSocketNotify* listener, void* context)
{
    return new MemorySocket(listener, static_cast<Wire*>(context));
}

// A timer server whose clock the driver moves.
class StepServer : public TmxTimerServer
{
public:
    bool StartTick(uint32_t) override
    {
        pending = true;
        return true;
    }
    uint32_t GetTime() override { return now; }
    void Advance(uint32_t ms)
    {
        now += ms;
        if (pending) {
            pending = false;
            RunTick();
        }
    }
    uint32_t now = 1000;
    bool pending = false;
};

class Owner : public TmxNotify
{
public:
    bool CreateTimer(TmxTimer** timer, TmxNotify* owner) override { return server.NewTimer(timer, owner); }
    int DestroyTimer(TmxTimer** timer) override { return server.DeleteTimer(timer) ? 0 : -1; }
    bool OnProtocolData(const uint8_t* data, int length, int64_t, int64_t) override
    {
        uint8_t sum = 0;
        for (int i = 0; i < length; ++i)
            sum = static_cast<uint8_t>(sum + data[i]);
        return (sum & 3) != 0;
    }
    StepServer server;
};

int Events(int code, void* a, void* b, void*)
{
    if (code == kHttpEvData) {
        const uint8_t* data = *static_cast<uint8_t**>(a);
        const int32_t n = *static_cast<int32_t*>(b);
        volatile uint8_t sum = 0;
        for (int32_t i = 0; i < n; ++i)
            sum = static_cast<uint8_t>(sum + data[i]);
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (TmxSetLogSink([](void*, const char*) {}, nullptr), true);
    (void)quiet;
    if (size < 1)
        return 0;
    Wire wire;
    wire.data = data + 1;
    wire.size = size - 1;
    const uint8_t mode = data[0];
    if (mode & 1) {
        HttpHandle* http = HttpCreateOn(&Make, &wire, &Events, 0, nullptr);
        HttpRequest request{};
        request.method = (mode >> 1) % 3;
        HttpSetRequest(http, &request);
        HttpAddHeader(http, "Accept", "*/*");
        if (HttpSend(http, "http://127.0.0.1:8080/a.ts?x=1", nullptr, 0) == kHttpOk) {
            for (int steps = 0; steps < 100000 && wire.current && wire.current->Step(); ++steps) {
            }
        }
        HttpGetHeader(http, "Location");
        HttpGetStatus(http);
        HttpDestroy(&http);
        return 0;
    }
    Owner owner;
    {
        const char* urls[] = {"http://127.0.0.1:8080/clip.mp4", "http://127.0.0.1/tmxms/live.tmxm",
                              "http://127.0.0.1/v?playbackbegin=20120228235950&x=1"};
        TmxHttpProtocol source(&owner, urls[(mode >> 1) % 3], &Make, &wire);
        if (source.Open()) {
            // Once the input is used up the server only closes connections: a few hundred ticks
            // show what the source makes of that (reconnects, the end, the give-up).
            int after = 0;
            for (int round = 0; round < 3000 && after < 300; ++round) {
                for (int steps = 0; steps < 8 && wire.current && wire.current->Step(); ++steps) {
                }
                owner.server.Advance(100);
                if (round == 50 && (mode & 0x80))
                    source.Seek(static_cast<int32_t>(mode) * 97);
                if (wire.at >= wire.size)
                    ++after;
            }
            source.Close();
            owner.server.Advance(100);
        }
    }
    return 0;
}
