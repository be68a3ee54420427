// Arbitrary "media.ini" files into the audio library's settings reader: each value is a number
// of the file or its default, and a file without the section gives every default.
#include "fuzz/common/FuzzTemp.h"
#include "media/audio/AudioLibrary.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = [] {
        std::string name = FuzzTempFolder() + "/mediaini-fuzz-XXXXXX";
        const char* made = mkdtemp(&name[0]);
        return (made ? name : FuzzTempFolder()) + "/";
    }();
    FILE* f = std::fopen((folder + "media.ini").c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const audio::Settings s = audio::readSettings(folder);
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find('[') == std::string::npos) {
        const audio::Settings defaults;
        if (s.logSwitch != defaults.logSwitch || s.recordFormat != defaults.recordFormat ||
            s.amrPackFormat != defaults.amrPackFormat || s.packetTime != defaults.packetTime)
            std::abort();
    }
    return 0;
}
