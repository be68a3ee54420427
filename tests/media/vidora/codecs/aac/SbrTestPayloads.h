// SBR payloads written bit by bit for the AAC suites, and their insertion into the raw data
// blocks of ffmpeg's frames as fill elements right after the blocks' last channel element.
#pragma once

#include "media/vidora/codecs/aac/AacElements.h"
#include "media/vidora/codecs/aac/SbrHeader.h"
#include "tests/media/vidora/codecs/aac/AacTestStreams.h"

#include <string>

namespace sbrtest {

using aactest::BitWriter;

inline void PutHeader(BitWriter& w, const SbrHeader& h, bool extra1 = true, bool extra2 = true)
{
    w.Put(h.ampRes, 1);
    w.Put(h.startFreq, 4);
    w.Put(h.stopFreq, 4);
    w.Put(h.xoverBand, 3);
    w.Put(0, 2);
    w.Put(extra1, 1);
    w.Put(extra2, 1);
    if (extra1) {
        w.Put(h.freqScale, 2);
        w.Put(h.alterScale, 1);
        w.Put(h.noiseBands, 2);
    }
    if (extra2) {
        w.Put(h.limiterBands, 2);
        w.Put(h.limiterGains, 2);
        w.Put(h.interpolFreq, 1);
        w.Put(h.smoothingMode, 1);
    }
}

// An SBR payload: the extension type, optionally the header, then `dataBits` more bits of
// channel data, padded to `count` bytes (0: the bytes the bits need).
inline std::string Payload(const SbrHeader* h, int dataBits, int count = 0, bool crc = false)
{
    BitWriter w;
    w.Put(crc ? 14 : 13, 4);
    if (crc)
        w.Put(0x2AA, 10);
    w.Put(h != nullptr, 1);
    if (h)
        PutHeader(w, *h);
    for (int i = 0; i < dataBits; ++i)
        w.Put(i & 1, 1);
    const int64_t bytes = count ? count : (w.Count() + 7) / 8;
    while (w.Count() < bytes * 8)
        w.Put(0, 1);
    return w.Data().substr(0, static_cast<size_t>(bytes));
}

// The raw data block with a fill element of `payload` (its count prefixed) before its END:
// the element just before END is the one the payload follows.
inline std::string InsertBeforeEnd(const std::string& block, const std::string& payload)
{
    std::string bits;
    for (char c : block) {
        for (int i = 7; i >= 0; --i)
            bits += ((static_cast<uint8_t>(c) >> i) & 1) ? '1' : '0';
    }
    const size_t last = bits.find_last_of('1');
    const std::string head = bits.substr(0, last - 2);  // END is the 111 that ends with it
    BitWriter w;
    for (char b : head)
        w.Put(b == '1', 1);
    w.Put(AAC_ID_FIL, 3);
    const int count = static_cast<int>(payload.size());
    if (count >= 15) {
        w.Put(15, 4);
        w.Put(static_cast<uint32_t>(count - 14), 8);
    } else {
        w.Put(static_cast<uint32_t>(count), 4);
    }
    w.Bytes(payload);
    w.Put(AAC_ID_END, 3);
    w.Align();
    return w.Data();
}

}  // namespace sbrtest
