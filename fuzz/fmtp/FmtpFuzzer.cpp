// Arbitrary texts into the video library's readers of outside text: the first byte picks the
// reader (an offer answered by MMVNegotiateFmtp under each codec name, the H.263 and the MP4V-ES
// fmtp readers of the open, MMVBuildFmtp on a capability text, an SRTP key text); the rest is the
// text. Each reader must answer a result or its default and stay inside its buffers.
#include "media/video/VideoLibrary.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t pick = data[0];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    text = text.c_str();  // texts cross the interface zero-terminated
    switch (pick % 5) {
        case 0: {
            static const char* names[] = {"H263", "H264", "MP4V-ES", "VP8", ""};
            std::vector<char> answer(text.size() + 1);
            const int32_t r = MMVNegotiateFmtp(names[(pick / 5) % 5], answer.data(), text.c_str());
            if (r == MMV_OK && std::strcmp(answer.data(), text.c_str()) != 0)
                std::abort();
            if (r != MMV_OK && r != MMV_FAILED)
                std::abort();
            break;
        }
        case 1: {
            int picture = -1;
            float rate = 0;
            mmv::readH263Fmtp(text.c_str(), picture, rate);
            if (picture < 1 || picture > 5 || !(rate > 0.0f && rate <= 30.0f))
                std::abort();
            break;
        }
        case 2: {
            int picture = -1;
            mmv::readMp4Fmtp(&text[0], picture);
            if (picture != 2 && picture != 3)
                std::abort();
            break;
        }
        case 3: {
            // The buffer holds the capability text and, on return, the result (at most 64 bytes).
            std::vector<char> buffer(text.size() + 64);
            std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
            static const int types[] = {34, 98, 106, 0};
            const int32_t r = MMVBuildFmtp(types[(pick / 5) % 4], buffer.data());
            if (r != MMV_OK && r != MMV_FAILED && r != MMV_BAD_PARAM)
                std::abort();
            break;
        }
        default: {
            uint8_t key[30];
            mmv::readSrtpKey(text.c_str(), static_cast<int32_t>(pick) * 3 - 100, key);
            break;
        }
    }
    return 0;
}
