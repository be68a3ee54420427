// The MSB-first bit reader the parsers and audio decoders read bit fields with, and a checked
// variant for headers of outside input.
//
// TmxBitReader reads the source as big-endian 32-bit words: one aligned load per call, no bounds
// checks and no branch (it sits in the decoders' inner loops). Callers stay inside the source,
// and the storage behind the last source byte must hold kTmxReadPadding zeroed bytes
// (TmxMallocPadded, packet data), because a word that holds the last bytes, and the word after
// it, are loaded whole.
//
// TmxCheckedBits never reads outside its source: a read that would cross the end sets the overrun
// flag and answers 0, as does every read after it. Header parsers of outside input use it.
#pragma once

#include <cstdint>
#include <cstring>

struct TmxBitReader
{
    uint32_t cache;        // unread bits, left-aligned; bits below the valid ones are zero
    int32_t bitsLeft;      // valid bits of cache, 0..32
    const uint8_t* next;   // next source word (4-byte aligned after TmxBitsInit)
    const uint8_t* start;  // the source as given
    int32_t length;        // source length in bytes as given
};

namespace tmxbits_detail {
inline uint32_t LoadWord(const uint8_t* p)
{
    uint32_t w;
    std::memcpy(&w, p, 4);
    return __builtin_bswap32(w);
}
inline uint32_t LoadBytewise(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
// Indexed by k = bitsLeft - n + 32 (0..64; k < 32 exactly when the call takes the next word):
// the factor that puts the word right behind the 32 + bitsLeft - n bits a 64-bit window keeps
// of the cache, 2^(32 - k), or 0 when the word is not taken; and how far `next` moves, 4 or 0.
// Loading a factor and a step by one index needs no shift count register and no select.
struct ReadTables
{
    uint64_t behind[65];
    int64_t step[65];
    constexpr ReadTables() : behind(), step()
    {
        for (int k = 0; k < 65; ++k) {
            behind[k] = k < 32 ? uint64_t(1) << (32 - k) : 0;
            step[k] = k < 32 ? 4 : 0;
        }
    }
};
inline constexpr ReadTables kRead{};
// Without a branch on the refill: the next word is loaded on every call (the padding behind the
// source covers it) and counts only when the call takes it. In a 64-bit window the cache shifted
// left by n leaves the result in the high half and the rest of the cache in the low half; the
// word, multiplied into place, adds the missing low bits of the result and the new cache. As the
// bits below the valid ones are zero, the halves do not overlap, and an OR joins them.
template <bool Bytewise>
inline uint32_t ReadBits(TmxBitReader* r, int n)
{
    const uint32_t word = Bytewise ? LoadBytewise(r->next) : LoadWord(r->next);
    const int left = r->bitsLeft - n;
    const uint32_t k = static_cast<uint32_t>(left + 32);
    const uint64_t window = (uint64_t(r->cache) << n) | (uint64_t(word) * kRead.behind[k]);
    r->bitsLeft = left < 0 ? static_cast<int>(k) : left;
    r->next += kRead.step[k];
    r->cache = static_cast<uint32_t>(window);
    return static_cast<uint32_t>(window >> 32);
}
inline void MoveTo(TmxBitReader* r, int64_t bitsFromNext)
{
    // floor division and a non-negative remainder, for negative distances too
    int64_t words = bitsFromNext / 32;
    int64_t rest = bitsFromNext % 32;
    if (rest < 0) {
        rest += 32;
        --words;
    }
    const uint8_t* word = r->next + words * 4;
    const uint32_t w = LoadWord(word);
    r->cache = rest == 0 ? w : w << rest;
    r->bitsLeft = 32 - static_cast<int32_t>(rest);
    r->next = word + 4;
}
}  // namespace tmxbits_detail

// -1 when length <= 0 (nothing changed); otherwise loads the bytes up to the next 4-byte boundary.
inline int TmxBitsInit(TmxBitReader* r, const uint8_t* source, int32_t length)
{
    if (length <= 0)
        return -1;
    r->start = source;
    r->length = length;
    const int k = 4 - static_cast<int>(reinterpret_cast<uintptr_t>(source) % 4);
    uint32_t cache = 0;
    for (int i = 0; i < k; ++i)
        cache |= uint32_t(source[i]) << (24 - 8 * i);
    r->cache = cache;
    r->bitsLeft = 8 * k;
    r->next = source + k;
    return 0;
}

// The next n bits (0..31; 32 gives what TmxBitsRead32 does) as an unsigned number; 0 for n = 0.
inline uint32_t TmxBitsRead(TmxBitReader* r, int n)
{
    return tmxbits_detail::ReadBits<false>(r, n);
}
// As TmxBitsRead for a reader whose `next` may have any alignment.
inline uint32_t TmxBitsReadBytewise(TmxBitReader* r, int n)
{
    return tmxbits_detail::ReadBits<true>(r, n);
}
inline void TmxBitsSkip(TmxBitReader* r, int n)
{
    tmxbits_detail::ReadBits<false>(r, n);
}

// The next 32 bits, for any bitsLeft.
inline uint32_t TmxBitsRead32(TmxBitReader* r)
{
    uint32_t result = r->cache;
    if (r->bitsLeft == 32) {
        r->cache = 0;
        r->bitsLeft = 0;
        return result;
    }
    const uint32_t w = tmxbits_detail::LoadWord(r->next);
    r->next += 4;
    result |= w >> r->bitsLeft;
    r->cache = r->bitsLeft == 0 ? 0 : w << (32 - r->bitsLeft);
    return result;
}
inline void TmxBitsRefill(TmxBitReader* r)
{
    TmxBitsRead32(r);
}

// The position in bits from `start`.
inline int64_t TmxBitsPosition(const TmxBitReader* r)
{
    return (r->next - r->start) * 8 - r->bitsLeft;
}

// Moves by delta bits either way; the target must stay inside the source.
inline void TmxBitsSeek(TmxBitReader* r, int64_t delta)
{
    tmxbits_detail::MoveTo(r, delta - r->bitsLeft);
}

// Skips to the next byte boundary.
inline void TmxBitsAlign(TmxBitReader* r)
{
    TmxBitsSkip(r, r->bitsLeft % 8);
}

// Moves `follower` to `reference`'s position when the reference is ahead (same source).
inline void TmxBitsSync(const TmxBitReader* reference, TmxBitReader* follower)
{
    const int64_t distance =
        (reference->next - follower->next) * 8 - reference->bitsLeft + follower->bitsLeft;
    if (distance > 0)
        TmxBitsSeek(follower, distance);
}

// Copies the reading state (not start and length).
inline TmxBitReader* TmxBitsCopy(TmxBitReader* destination, const TmxBitReader* source)
{
    destination->cache = source->cache;
    destination->bitsLeft = source->bitsLeft;
    destination->next = source->next;
    return destination;
}

// A bit reader that checks every read against its source.
class TmxCheckedBits
{
public:
    TmxCheckedBits(const uint8_t* data, int64_t length) : m_data(data), m_bits(length > 0 ? length * 8 : 0) {}

    // The next n bits (0..32); 0 and the overrun flag when they are not all inside the source.
    uint32_t Read(int n)
    {
        if (m_overrun || n < 0 || n > 32 || m_pos + n > m_bits) {
            m_overrun = true;
            return 0;
        }
        uint32_t value = 0;
        for (int done = 0; done < n;) {
            const int64_t byte = m_pos >> 3;
            const int offset = static_cast<int>(m_pos & 7);
            const int take = 8 - offset < n - done ? 8 - offset : n - done;
            const uint32_t bits = (uint32_t(m_data[byte]) >> (8 - offset - take)) & ((1u << take) - 1);
            value = take == 32 ? bits : (value << take) | bits;
            done += take;
            m_pos += take;
        }
        return value;
    }
    // Skips n bits; crossing the end sets the overrun flag.
    void Skip(int64_t n)
    {
        if (m_overrun || n < 0 || m_pos + n > m_bits)
            m_overrun = true;
        else
            m_pos += n;
    }
    void Align() { Skip((8 - (m_pos & 7)) & 7); }
    // Moves to bit `position` of the source; a position past the end sets the overrun flag.
    void MoveTo(int64_t position)
    {
        if (m_overrun || position < 0 || position > m_bits)
            m_overrun = true;
        else
            m_pos = position;
    }
    void SetOverrun() { m_overrun = true; }
    const uint8_t* Data() const { return m_data; }
    int64_t LengthBits() const { return m_bits; }
    int64_t Position() const { return m_pos; }
    int64_t BitsLeft() const { return m_overrun ? 0 : m_bits - m_pos; }
    bool Overrun() const { return m_overrun; }

private:
    const uint8_t* m_data;
    int64_t m_bits;
    int64_t m_pos = 0;
    bool m_overrun = false;
};
