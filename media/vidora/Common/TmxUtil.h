// Small helpers of the play engine: byte-array sort and search, processor features, decimal
// parsing and lower-casing for the URL, SDP, RTSP and HTTP code, and the log form of a URL.
#pragma once

#include <cstddef>
#include <cstdint>

// Sorts the first `length` bytes ascending (unsigned).
void TmxSortBytes(uint8_t* bytes, int length);
// 1 when `value` occurs among the first `count` bytes of the ascending array, else 0.
int TmxBytesContain(const uint8_t* bytes, int count, uint8_t value);

// Processor feature flags.
enum TmxCpuFlag : uint32_t {
    kTmxCpuMmx = 0x001,
    kTmxCpuMmxExt = 0x002,
    kTmx3DNow = 0x004,
    kTmxCpuSse = 0x008,
    kTmxCpuSse2 = 0x010,
    kTmx3DNowExt = 0x020,
    kTmxCpuSse3 = 0x040,
    kTmxCpuSsse3 = 0x080,
    kTmxCpuSse41 = 0x100,
    kTmxCpuSse42 = 0x200,
    kTmxCpuAtom = 0x800,
};
// The features of this processor; 0 without CPUID (and on processors other than x86).
uint32_t TmxCpuFeatures();

// Signed decimal: an optional sign, then digits up to the first non-digit; saturates at the
// 32-bit range. Null or no digits: 0.
int32_t TmxAtoi(const char* text);
// Unsigned decimal with an optional '+'; a value that does not fit gives all ones. Null: 0.
uint32_t TmxAtou(const char* text);
uint64_t TmxAtou64(const char* text);
// Lower-cases 'A'..'Z' in place; answers `text`.
char* TmxStrLower(char* text);
// Copies at most size - 1 bytes of `text` lower-cased and terminates the copy. A null text or a
// size below 1 leaves `destination` untouched.
char* TmxStrLowerCopy(char* destination, const char* text, int size);

// The form of `url` that may be logged: without its query (and what follows it), which can carry
// tokens. Writes at most size - 1 bytes and a terminator; answers `out`.
char* TmxUrlForLog(char* out, size_t size, const char* url);
