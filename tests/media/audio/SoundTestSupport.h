// What the device and sound file suites over the scripted engine share: the library copy with its
// log switched on, a channel opened on loopback, and the fake engine's calls by name.
#pragma once

#include "platform/mixer/FakeMixer.h"
#include "platform/voxcore/FakeEngine.h"
#include "tests/media/audio/AudioTestSupport.h"
#include "tests/media/video/VideoTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace soundtest {

constexpr const char* kFakeLibrary = "libaudio_fake.so";

class SoundFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        voxfake::reset();
        mixerfake::reset();
    }
};

// The arguments of each call of the fake engine's entry point, in order.
inline std::vector<std::vector<std::string>> argsOf(const std::string& name)
{
    std::vector<std::vector<std::string>> out;
    for (const voxfake::Call& c : voxfake::calls(name))
        out.push_back(c.args);
    return out;
}

inline bool logHas(const audiotest::LibraryCopy& lib, const std::string& line)
{
    return lib.logText().find(line) != std::string::npos;
}

// A channel towards an unused peer port on loopback; its engine channel in `id`.
inline MMAHandle openChannel(audiotest::LibraryCopy& lib, int32_t& id, MMAOpenParams* params = nullptr)
{
    MMAOpenParams p{};
    if (params)
        p = *params;
    else
        mma_loopback_params(&p, 0, "PCMU", nullptr, videotest::FreePortPair(), videotest::FreePortPair());
    MMAHandle h = nullptr;
    if (lib.api.Open(&h, &p) != MMA_OK)
        return nullptr;
    const int32_t* channel = nullptr;
    id = lib.api.GetChannel(h, &channel) == MMA_OK && channel ? *channel : -1;
    return h;
}

}  // namespace soundtest
