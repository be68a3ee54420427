// Fuzz target of the RTSP client's description step: the input is a DESCRIBE answer's body, read
// as the session description (session lines, up to five media blocks, rtpmap and fmtp values,
// hex and Base64 configuration). Bad text must give the step's failure code or a partial result:
// never a crash or a read or write past a buffer.
#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Protocol/Rtsp/streamer_play.h"
#include "media/vidora/Protocol/Rtsp/streamer_rtsp_client.h"
#include "media/vidora/Protocol/Rtsp/streamer_sdp.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The engine's error lines are expected here and would only slow the runs.
    static const bool quiet = (TmxSetLogSink([](void*, const char*) {}, nullptr), true);
    (void)quiet;
    StreamerOpenParams params{60000, 1000, 64, 0, 1, 1};
    int result = 0;
    StreamerSession* s = StreamerOpen("rtsp://127.0.0.1/clip", &params, &result);
    if (!s)
        return 0;
    // A body as the message parser leaves it: terminated behind its last byte.
    std::vector<char> body(data, data + size);
    body.push_back('\0');
    RtspEntity entity{};
    entity.body = body.data();
    entity.contentBase = "rtsp://127.0.0.1/clip/";
    s->entity = &entity;
    StreamerParseSdp(s);
    StreamerFree(s);
    return 0;
}
