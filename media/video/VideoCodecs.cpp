// The offered codecs, the SDP format parameters of the offers and answers, and the readings of
// H.263 and MP4V-ES format parameters at open.
#include "media/video/VideoLibrary.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

namespace mmv {

namespace {
// Converts the caller's own buffer up to its terminator, so the original case is gone afterwards.
void lowerInPlace(char* text)
{
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which bytes above 127 become where char is signed.
    for (; *text; ++text)
        *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}
}  // namespace

// Reads the integer after the first '=' that follows the first occurrence of key; with "width=
// 352;height=288" and "width" it yields 352, stopping at the ';'. The search is case-sensitive, so
// callers lowercase the text and pass lowercase keys. A missing key, a missing '=' and a value
// without digits all give 0, the same as a written zero.
int32_t keyValue(const char* text, const char* key)
{
    const char* at = std::strstr(text, key);
    if (!at)
        return 0;
    const char* eq = std::strchr(at + std::strlen(key), '=');
    if (!eq)
        return 0;
    ++eq;
    while (*eq == ' ')
        ++eq;
    // A plain decimal conversion, clamped to the 32-bit range.
    bool negative = false;
    if (*eq == '-' || *eq == '+')
        negative = *eq++ == '-';
    long long v = 0;
    for (; *eq >= '0' && *eq <= '9'; ++eq) {
        v = v * 10 + (*eq - '0');
        // Testing after each digit keeps v at or below INT_MAX before the next multiplication, so
        // the 64-bit value cannot overflow however many digits follow.
        if (v > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int32_t>(negative ? -v : v);
}

// The first character alone selects picture, and an empty text falls to the default of 2. "CIF=2"
// gives 3 and 15 frames per second; "QCIF=1" gives 2 and 30.
void readH263Fmtp(const char* fmtp, int& picture, float& frameRate)
{
    switch (fmtp[0]) {
        case '1':
            picture = 5;
            break;
        case '4':
            picture = 4;
            break;
        case 'C':
        case 'c':
            picture = 3;
            break;
        case 'S':
        case 's':
            picture = 1;
            break;
        default:
            picture = 2;
            break;
    }
    frameRate = 15.0f;
    const char* eq = std::strchr(fmtp, '=');
    // The digit divides a base rate of 30. Requiring more than '0' rules out a division by zero
    // and also keeps 15 when nothing follows the '='.
    if (eq && static_cast<unsigned char>(eq[1]) > '0')
        frameRate = 30.0f / static_cast<float>(static_cast<unsigned char>(eq[1]) - '0');
}

// Rewrites fmtp in lowercase as a side effect, since the key search is case-sensitive. Picture is
// 3 for levels 2, 3 and 34 and stays 2 otherwise, also when the key is absent.
void readMp4Fmtp(char* fmtp, int& picture)
{
    picture = 2;
    lowerInPlace(fmtp);
    if (!std::strstr(fmtp, "profile-level-id"))
        return;
    const int32_t level = keyValue(fmtp, "profile-level-id");
    if (level == 2 || level == 3 || level == 34)
        picture = 3;
}

// Decodes pairs of hex digits into at most 30 bytes. Zeroing first gives every byte a defined
// value when text is null or short. An odd final digit is ignored: 5 digits fill two bytes.
void readSrtpKey(const char* text, int32_t digits, uint8_t key[30])
{
    std::memset(key, 0, 30);
    if (!text)
        return;
    auto hex = [](char ch) {
        if (ch >= '0' && ch <= '9')
            return ch - '0';
        if (ch >= 'A' && ch <= 'F')
            return ch - 'A' + 10;
        if (ch >= 'a' && ch <= 'f')
            return ch - 'a' + 10;
        return -1;
    };
    const int32_t limit = digits < 60 ? digits : 60;
    for (int32_t i = 0; i + 1 < limit; i += 2) {
        const int hi = hex(text[i]);
        // The second digit is read only after a valid first one, so a terminator in the first
        // position ends the loop without reading beyond it.
        const int lo = hi < 0 ? -1 : hex(text[i + 1]);
        if (hi < 0 || lo < 0)
            break;
        key[i / 2] = static_cast<uint8_t>(hi << 4 | lo);
    }
}

}  // namespace mmv

using namespace mmv;

extern "C" {

int32_t MMVGetCodecsCount(int32_t* count)
{
    MMV_TRACE("MMVGetCodecsCount(%p)", static_cast<void*>(count));
    LibraryLock lock;
    if (!lock.owned())
        return MMV_FAILED;
    // The started check precedes the argument check, so a null count before initialization reports
    // MMV_NOT_INITIALIZED.
    if (!library().started)
        return MMV_NOT_INITIALIZED;
    if (!count)
        return MMV_BAD_PARAM;
    *count = 3;
    MMV_TRACE("MMVGetCodecsCount(%d)", *count);
    return MMV_OK;
}

int32_t MMVGetCodecCaps(int32_t index, MMVCodecCaps* caps)
{
    MMV_TRACE("MMVGetCodecCaps(%d,%p)", index, static_cast<void*>(caps));
    LibraryLock lock;
    if (!lock.owned())
        return MMV_FAILED;
    if (!library().started)
        return MMV_NOT_INITIALIZED;
    // The upper bound 2 belongs to the count of 3 reported by MMVGetCodecsCount; change them
    // together with kCodecs.
    if (index < 0 || index > 2 || !caps)
        return MMV_BAD_PARAM;
    std::memset(caps, 0, sizeof *caps);
    caps->kind = 2;
    std::snprintf(caps->name, sizeof caps->name, "%s", kCodecs[index].name);
    std::snprintf(caps->engineName, sizeof caps->engineName, "%s", kCodecs[index].engineName);
    caps->payloadType = kCodecs[index].payloadType;
    MMV_TRACE("MMVGetCodecCaps(%d,%s)", caps->payloadType, caps->name);
    return MMV_OK;
}

// text is both input and output: capabilities are read from it, then the format parameters replace
// them. It must have room for the result, which can be longer than the input. The lowercasing
// remains even when an error is returned.
int32_t MMVBuildFmtp(int32_t payloadType, char* text)
{
    MMV_TRACE("MMVBuildFmtp(%d,%p)", payloadType, static_cast<void*>(text));
    if (!text)
        return MMV_BAD_PARAM;
    MMV_TRACE("---fmtp(%s)", text);
    lowerInPlace(text);
    const int32_t width = keyValue(text, "width");
    const int32_t height = keyValue(text, "height");
    const int32_t bitrate = keyValue(text, "bitrate");
    const int32_t framerate = keyValue(text, "framerate");
    const bool complete = width > 0 && height > 0 && bitrate > 0 && framerate > 0;
    // Settings are read without the lock: they change only in MMVInit.
    const Settings s = library().settings;
    char result[128];
    switch (payloadType) {
        case 34:
            // Configured settings take precedence over the capability text, which then has no
            // influence on the result.
            if (s.useCfg) {
                if (s.picFmt != 0)
                    std::snprintf(result, sizeof result, "%s=%d MaxBR=%d", kPictureSizes[s.picFmt].name,
                                  s.pictureInterval(), s.brOut / 100);
                else
                    std::snprintf(result, sizeof result, "CIF=%d QCIF=%d MaxBR=%d", s.pictureInterval(),
                                  s.pictureInterval(), s.brOut / 100);
            } else if (complete) {
                const char* name = nullptr;
                if (width == 176 && height == 144)
                    name = "QCIF";
                else if (width == 352 && height == 288)
                    name = "CIF";
                else
                    return MMV_BAD_PARAM;
                // The bit rate times 10 is kept in range for absurd capability texts.
                const long long maxBr = static_cast<long long>(bitrate) * 10;
                // For 352 x 288, bitrate 384 and framerate 15 this writes "CIF=2 MaxBR=3840", the
                // interval being 30 / 15.
                std::snprintf(result, sizeof result, "%s=%d MaxBR=%lld", name, 30 / framerate, maxBr);
            } else {
                std::snprintf(result, sizeof result, "CIF=2 QCIF=2 MaxBR=3840");
            }
            break;
        case 98:
            std::snprintf(result, sizeof result, "profile-level-id=3");
            break;
        case 106:
            if (s.useCfg)
                std::snprintf(result, sizeof result, "profile-level-id=420D1E;max-br=%d", s.brOut / 100);
            else if (complete)
                std::snprintf(result, sizeof result, "profile-level-id=420D1E;max-br=%lld",
                              static_cast<long long>(bitrate) * 10);
            else
                std::snprintf(result, sizeof result, "profile-level-id=420D1E");
            break;
        default:
            return MMV_FAILED;
    }
    // The result is assembled in a separate buffer and copied only here, so the error returns
    // above leave no partial result in text.
    std::strcpy(text, result);
    MMV_TRACE("MMVBuildFmtp(%s)", text);
    return MMV_OK;
}

// Accepts the three codec names in exact case and answers with the offer unchanged. answer needs
// room for the whole offer and its terminator.
int32_t MMVNegotiateFmtp(const char* codec, char* answer, const char* offer)
{
    MMV_TRACE("MMVNegotiateFmtp(%p,%p,%p)", static_cast<const void*>(codec), static_cast<void*>(answer),
              static_cast<const void*>(offer));
    if (!codec || !answer || !offer)
        return MMV_BAD_PARAM;
    if (std::strcmp(codec, "H263") != 0 && std::strcmp(codec, "H264") != 0 &&
        std::strcmp(codec, "MP4V-ES") != 0)
        return MMV_FAILED;
    // memmove permits answer and offer to overlap or be the same buffer.
    std::memmove(answer, offer, std::strlen(offer) + 1);
    MMV_TRACE("MMVNegotiateFmtp(%s)", offer);
    return MMV_OK;
}

}  // extern "C"
