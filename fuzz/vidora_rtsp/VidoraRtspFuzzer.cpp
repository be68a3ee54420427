// Fuzz target of the RTSP client's control connection: the bytes a server sends (answers, server
// requests, '$' frames, split anywhere) are put into a session's receive buffer piece by piece,
// and the session steps over them as it does after a socket read, in the state the first byte
// chooses, with requests outstanding for every CSeq from 1 to 5. Bad text must give a failure
// status or nothing: never a crash or a read or write past a buffer.
#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Protocol/Rtsp/TmxAsyncSocket.h"
#include "media/vidora/Protocol/Rtsp/streamer_play.h"
#include "media/vidora/Protocol/Rtsp/streamer_rtsp_client.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

const int kStates[] = {3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
const int kMethods[] = {kRequestDescribe, kRequestSetup, kRequestPlay, kRequestPause, kRequestTeardown};

int Intake(void* context, int, const uint8_t* data, int length)
{
    // Reads the whole packet, so that a packet running past its frame is caught.
    uint8_t sum = 0;
    for (int i = 0; i < length; ++i)
        sum = static_cast<uint8_t>(sum + data[i]);
    *static_cast<uint8_t*>(context) ^= sum;
    return sum & 1 ? -8 : 0;
}

int Fill(void* context, int)
{
    return *static_cast<uint8_t*>(context) % 101;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The engine's error lines are expected here and would only slow the runs.
    static const bool quiet = (TmxSetLogSink([](void*, const char*) {}, nullptr), true);
    (void)quiet;
    if (size < 2)
        return 0;
    StreamerOpenParams params{60000, 1000, 64, 0, 1, 1};
    int result = 0;
    StreamerSession* s = StreamerOpen("rtsp://127.0.0.1:554/clip", &params, &result);
    if (!s)
        return 0;
    // A control socket that is never connected: replies and requests fail to be sent.
    s->control = new TmxAsyncSocket();
    s->state = kStates[data[0] % (sizeof(kStates) / sizeof(kStates[0]))];
    s->transport = 1;
    s->audioPresent = s->videoPresent = 1;
    s->aggregate = data[0] & 0x80 ? 1 : 0;
    for (int i = 0; i < 2; ++i) {
        s->streams[i].receiving = 1;
        s->streams[i].channel = 2 * i;
        s->streams[i].controlUrl = StrDup(i ? "trackID=2" : "trackID=1");
    }
    s->message->cseq = 5;
    for (int i = 0; i < 5; ++i)
        s->outstanding[i] = {static_cast<uint16_t>(i + 1), kMethods[i], 0};
    uint8_t sinkState = data[1];
    StreamerRtpSink sink{};
    sink.context = &sinkState;
    sink.intake = Intake;
    sink.fill = Fill;
    StreamerSetSink(s, &sink);
    const size_t piece = size_t(1) << (data[1] & 15);
    for (size_t at = 2; at < size;) {
        const size_t room = static_cast<size_t>(kStreamerReceiveBytes - s->fill);
        size_t n = piece < size - at ? piece : size - at;
        n = n < room ? n : room;
        if (n > 0) {
            std::memcpy(s->receive + s->fill, data + at, n);
            s->fill += static_cast<int>(n);
            at += n;
        }
        StreamerTick(s, 50);
        if (n == 0 && s->fill == kStreamerReceiveBytes)
            break;  // nothing taken from a full buffer: the rest can never be read
    }
    for (int i = 0; i < 4; ++i)
        StreamerTick(s, 50);
    StreamerFree(s);
    return 0;
}
