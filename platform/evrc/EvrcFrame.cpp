// The frame layout: one bit writer and one bit reader over the eleven words.
#include "platform/evrc/EvrcFrame.h"

namespace evrc {

namespace {

constexpr int kLspBits[4] = {6, 6, 9, 7};

// Bits go into word `word` from bit 15 down; a field that does not fit continues at bit 15 of the
// next word, so the words hold one continuous most-significant-first bit stream.
class WordWriter
{
public:
    void put(uint64_t value, int width)
    {
        for (int i = width - 1; i >= 0; --i) {
            if ((value >> i) & 1u)
                words_[pos_ / 16] |= static_cast<uint16_t>(0x8000u >> (pos_ % 16));
            ++pos_;
        }
    }
    void store(uint8_t bytes[kFrameBytes]) const
    {
        for (int w = 0; w < kFrameWords; ++w) {
            bytes[2 * w] = static_cast<uint8_t>(words_[w] & 0xff);
            bytes[2 * w + 1] = static_cast<uint8_t>(words_[w] >> 8);
        }
    }

private:
    uint16_t words_[kFrameWords] = {};
    int pos_ = 0;
};

class WordReader
{
public:
    explicit WordReader(const uint8_t bytes[kFrameBytes])
    {
        for (int w = 0; w < kFrameWords; ++w)
            words_[w] = static_cast<uint16_t>(bytes[2 * w] | (bytes[2 * w + 1] << 8));
    }
    uint64_t get(int width)
    {
        uint64_t v = 0;
        for (int i = 0; i < width; ++i, ++pos_)
            v = (v << 1) | ((words_[pos_ / 16] >> (15 - pos_ % 16)) & 1u);
        return v;
    }

private:
    uint16_t words_[kFrameWords];
    int pos_ = 0;
};

}  // namespace

void packFrame(const FrameFields& f, uint8_t bytes[kFrameBytes])
{
    WordWriter w;
    w.put(f.transition, 1);
    for (int i = 0; i < 4; ++i)
        w.put(f.lsp[i], kLspBits[i]);
    w.put(f.delayCode, 7);
    w.put(f.delayDifference, 5);
    for (const FrameFields::Subframe& s : f.subframes) {
        w.put(s.adaptiveGain, 3);
        w.put(s.fixedCode, 35);
        w.put(s.fixedGain, 5);
    }
    w.put(f.last, 1);
    w.store(bytes);
}

FrameFields unpackFrame(const uint8_t bytes[kFrameBytes])
{
    WordReader r(bytes);
    FrameFields f;
    f.transition = static_cast<uint8_t>(r.get(1));
    for (int i = 0; i < 4; ++i)
        f.lsp[i] = static_cast<uint16_t>(r.get(kLspBits[i]));
    f.delayCode = static_cast<uint8_t>(r.get(7));
    f.delayDifference = static_cast<uint8_t>(r.get(5));
    for (FrameFields::Subframe& s : f.subframes) {
        s.adaptiveGain = static_cast<uint8_t>(r.get(3));
        s.fixedCode = r.get(35);
        s.fixedGain = static_cast<uint8_t>(r.get(5));
    }
    f.last = static_cast<uint8_t>(r.get(1));
    return f;
}

Erasure frameErasure(const uint8_t bytes[kFrameBytes])
{
    bool empty = true;
    for (int i = 0; i < kFrameBytes; ++i)
        empty = empty && bytes[i] == 0;
    if (empty)
        return Erasure::Empty;
    // Bits 30 to 41 (counted from 1) hold the delay code and the delay difference: they end in
    // word 2, so words 1 and 2 give them.
    const uint32_t words = static_cast<uint32_t>(bytes[2] | bytes[3] << 8) << 16 | (bytes[4] | bytes[5] << 8);
    const int delay = static_cast<int>((words >> 12) & 0x7f) + kMinDelay;
    const int difference = static_cast<int>((words >> 7) & 0x1f);
    if (delay > kMaxDelay)
        return Erasure::BadDelay;
    if (difference != 0) {
        const int previous = delay + 16 - difference;
        if (previous < kMinDelay || previous > kMaxDelay)
            return Erasure::BadDelayDifference;
    }
    return Erasure::None;
}

void toNetworkOrder(const uint8_t bytes[kFrameBytes], uint8_t network[kFrameBytes])
{
    for (int w = 0; w < kFrameWords; ++w) {
        network[2 * w] = bytes[2 * w + 1];
        network[2 * w + 1] = bytes[2 * w];
    }
}

}  // namespace evrc
