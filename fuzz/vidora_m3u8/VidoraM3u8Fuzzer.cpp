// Fuzz target of the playlist parser: the input is parsed as a top playlist, then, when it made
// records, again into each of them as a refresh would; every segment URL must be an http:// URL of
// at most 1023 characters, and the counts stay within their caps.
#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Protocol/Http/TmxHLSProtocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (TmxSetLogSink([](void*, const char*) {}, nullptr), true);
    (void)quiet;
    const char* text = reinterpret_cast<const char*>(data);
    const int length = static_cast<int>(size);
    TmxHlsPlaylists lists;
    TmxHlsParsePlaylist(&lists, text, length, -1, "http://127.0.0.1/a/b/index.m3u8", 1000);
    for (size_t i = 0; i < lists.variants.size() && i < 4; ++i)
        TmxHlsParsePlaylist(&lists, text, length, static_cast<int>(i), "http://127.0.0.1/a/b/index.m3u8",
                            2000);
    if (lists.variants.size() > TmxHlsPlaylists::kMaxVariants + 1)
        std::abort();
    for (const TmxHlsPlaylist& p : lists.variants) {
        if (p.segments.size() > TmxHlsPlaylists::kMaxSegments || p.url.size() > TmxHlsPlaylists::kMaxUri)
            std::abort();
        for (const TmxHlsSegment& s : p.segments) {
            std::string scheme = s.url.substr(0, 7);
            for (char& c : scheme)
                c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            if (s.url.size() > TmxHlsPlaylists::kMaxUri || scheme != "http://")
                std::abort();
        }
    }
    TmxHlsDateTime t{};
    const std::string copy(text, size);
    TmxHlsParseDateTime(copy.c_str(), &t);
    if (size >= 14)
        TmxHlsParseSeekTo(copy.c_str(), &t);
    TmxHlsEstimator e;
    for (size_t i = 0; i + 4 <= size && i < 40; i += 4)
        e.levels.push_back(static_cast<int32_t>(data[i] | data[i + 1] << 8 | data[i + 2] << 16));
    e.rate = size * 1000;
    e.segmentMs = size % 5 * 1000;
    e.bufferedMs = static_cast<int32_t>(size * 10);
    e.curBandwidth = e.levels.empty() ? 0 : e.levels[0];
    e.Decide();
    return 0;
}
