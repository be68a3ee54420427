// Writes each input to a file and plays it as the audio library plays a ring sound or a WAV file:
// the engine's sound player reads it (a failure result for what is no usable WAV), one turn mixes
// what it read into the speaker, and the sound is stopped.
#include "fuzz/common/FuzzTemp.h"
#include "platform/voxcore/EngineControl.h"
#include "platform/voxcore/voxcore.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Engine
{
    std::string path;
    Engine()
    {
        setenv("MIREL_AUDIO_DEVICE", "null", 1);
        voxcore::setManualClock(true);
        TS_Init();
        path = FuzzTempFolder() + "/wavplay-fuzz-" + std::to_string(::getpid()) + ".wav";
    }
    ~Engine() { std::remove(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Engine engine;
    FILE* f = std::fopen(engine.path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    TS_PlaySoundSettings s{};
    s.mask = TS_PLAY_FILE | TS_PLAY_TARGET | TS_PLAY_REPEAT;
    s.file = engine.path.c_str();
    s.channel = -1;
    s.repeat = size % 2;
    int32_t handle = 0;
    if (TSPlaySound_StartEx(&s, &handle) == TS_OK) {
        voxcore::step(1);
        int32_t playing = 0;
        TSPlaySound_IsPlaying(handle, &playing);
        TSPlaySound_Stop(handle);
    }
    return 0;
}
