/*
 * Chooses a demuxer kind from the text of a URL. The scheme is tested first, then the ending, then
 * substrings anywhere, and the first match wins, so the order of the rows is part of the result.
 * Matching is case-sensitive.
 */
#include "media/vidora/Demuxer/Common/TmxDemuxer.h"

#include <cstring>

namespace {

bool EndsWith(const char* text, size_t n, const char* suffix)
{
    const size_t k = std::strlen(suffix);
    return n >= k && std::memcmp(text + n - k, suffix, k) == 0;
}

bool Contains(const char* text, const char* part)
{
    return std::strstr(text, part) != nullptr;
}

struct Row
{
    // Places a row leaves unfilled are null, and the loops skip them.
    const char* patterns[3];
    int32_t kind;
};

// Tried in order against the URL's last four characters.
constexpr Row kSuffixes[] = {
    {{".mp3", ".mp2", ".mp1"}, kTmxDemuxMpegAudio},
    {{".aac"}, kTmxDemuxAac},
    {{".amr"}, kTmxDemuxAmr},
    {{".awb"}, kTmxDemuxAmrWb},
    {{".mp4", ".3gp", ".m4a"}, kTmxDemuxMp4},
    {{".flv", ".f4v"}, kTmxDemuxFlv},
};

// Tried in order anywhere in the URL when no suffix matched.
constexpr Row kSubstrings[] = {
    {{".tmxm"}, kTmxDemuxTmxm},
    {{".3gp?", ".mp4?", ".m4a?"}, kTmxDemuxMp4},
    {{".mp1?", ".mp2?", ".mp3?"}, kTmxDemuxMpegAudio},
    {{".aac?"}, kTmxDemuxAac},
    {{".amr?"}, kTmxDemuxAmr},
    {{".awb?"}, kTmxDemuxAmrWb},
    {{".ts", "m3u8"}, kTmxDemuxMpegTs},
    {{".wav"}, kTmxDemuxWav},
    {{".flv?", ".f4v?"}, kTmxDemuxFlv},
    {{".264"}, kTmxDemuxH264},
};

}  // namespace

int32_t TmxDemuxerKindOf(const char* url)
{
    if (!url)
        return kTmxDemuxUnknown;
    if (std::strncmp(url, "rtsp://", 7) == 0 || std::strncmp(url, "frtsp://", 7) == 0)
        return kTmxDemuxRtp;
    const size_t n = std::strlen(url);
    // An ending beats any substring: "a.ts?f=b.mp3" is MPEG audio although it contains ".ts".
    // Among the substrings the earlier row wins, so "a.mp4?s=.ts" is MP4.
    for (const Row& row : kSuffixes)
        for (const char* p : row.patterns)
            if (p && EndsWith(url, n, p))
                return row.kind;
    for (const Row& row : kSubstrings)
        for (const char* p : row.patterns)
            if (p && Contains(url, p))
                return row.kind;
    return kTmxDemuxUnknown;
}
