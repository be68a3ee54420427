/*
 * Turns a URL into the demuxer for its kind. CreateDemuxer() checks the length, lowers the case,
 * lets TmxDemuxerKindOf() pick the kind and constructs the matching class. Made() hands the object
 * on only if it reports itself ready, so the caller gets either a ready demuxer, which it then
 * owns, or null.
 */
#include "media/vidora/Demuxer/TmxCreateDemuxer.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxUtil.h"
#include "media/vidora/Demuxer/Es/TmxAacDemuxer.h"
#include "media/vidora/Demuxer/Es/TmxAmrDemuxer.h"
#include "media/vidora/Demuxer/Es/TmxMp123Demuxer.h"
#include "media/vidora/Demuxer/Flv/TmxFlvDemuxer.h"
#include "media/vidora/Demuxer/H264/TmxAvcDemuxer.h"
#include "media/vidora/Demuxer/Mp4/TmxMp4Demuxer.h"
#include "media/vidora/Demuxer/Rtp/TmxRtpDemuxer.h"
#include "media/vidora/Demuxer/Tmxm/TmxTmxmDemuxer.h"
#include "media/vidora/Demuxer/Ts/TmxMpegTSDemuxer.h"
#include "media/vidora/Demuxer/Wav/TmxWavDemuxer.h"
#include "media/vidora/Interface/TmxNotify.h"

#include <cstring>
#include <new>

namespace {

constexpr size_t kUrlBuffer = 1024;

// A template so that Ready() is asked of the concrete class, before the pointer becomes a
// TmxDemuxer*. Null from the nothrow new ends as null, since deleting null does nothing. An object
// that is not ready is deleted here, and the null returned for it comes without OnDemuxError().
template <typename T>
TmxDemuxer* Made(T* demuxer)
{
    if (demuxer && demuxer->Ready())
        return demuxer;
    delete demuxer;
    return nullptr;
}

// A local AAC file: the source that reads it delivers it twice, first whole and unpaced (the same
// rule as the source's choice, so that a file the source delivers once is never only scanned).
bool TwiceDelivered(const char* lower, size_t n)
{
    return std::strncmp(lower, "file://", 7) == 0 && n >= 4 && std::strcmp(lower + n - 4, ".aac") == 0;
}

}  // namespace

TmxDemuxer* CreateDemuxer(TmxMemPool* pool, const char* url, TmxNotify* notify)
{
    const size_t n = url ? std::strlen(url) : 0;
    // A null URL has n = 0 and leaves here too, before the string is read.
    if (n < 10 || n >= kUrlBuffer) {
        char shown[kUrlBuffer];
        TMX_LOG_ERROR("Demuxer Url length error %s", url ? TmxUrlForLog(shown, sizeof shown, url) : "");
        return nullptr;
    }
    // At most 1023 characters get this far, so the copy fits with its terminator and n is also the
    // length of `lower`, which TwiceDelivered() relies on to find the ending.
    char lower[kUrlBuffer];
    TmxStrLowerCopy(lower, url, static_cast<int>(sizeof lower));
    const int32_t kind = TmxDemuxerKindOf(lower);
    switch (kind) {
        case kTmxDemuxAac:
            return Made(new (std::nothrow) TmxAacDemuxer(pool, notify, TwiceDelivered(lower, n)));
        case kTmxDemuxMpegAudio:
            return Made(new (std::nothrow) TmxMp123Demuxer(pool, notify));
        case kTmxDemuxAmr:
            return Made(new (std::nothrow) TmxAmrDemuxer(pool, notify));
        case kTmxDemuxWav:
            return Made(new (std::nothrow) TmxWavDemuxer(pool, notify));
        case kTmxDemuxMp4:
            return Made(new (std::nothrow) TmxMp4Demuxer(pool, notify));
        case kTmxDemuxH264:
            return Made(new (std::nothrow) TmxAvcDemuxer(pool, notify));
        case kTmxDemuxTmxm:
            return Made(new (std::nothrow) TmxTmxmDemuxer(pool, notify));
        case kTmxDemuxFlv:
            return Made(new (std::nothrow) TmxFlvDemuxer(pool, notify));
        case kTmxDemuxMpegTs:
            return Made(new (std::nothrow) TmxMpegTSDemuxer(pool, notify));
        case kTmxDemuxRtp:
            return Made(new (std::nothrow) TmxRtpDemuxer(pool, notify));
        default:
            break;
    }
    TMX_LOG_ERROR("Demuxer kind %d not supported", kind);
    if (notify)
        notify->OnDemuxError(4095);
    return nullptr;
}
