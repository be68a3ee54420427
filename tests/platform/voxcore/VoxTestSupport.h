// What the voice engine suites share: test sounds, a correlation measure, and a fixture that starts
// the engine on the null audio device with the manual clock.
#pragma once

#include "platform/voxcore/EngineControl.h"
#include "platform/voxcore/voxcore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace voxtest {

inline std::vector<int16_t> tone(double hz, int samples, double amplitude = 8000)
{
    std::vector<int16_t> out(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i)
        out[static_cast<size_t>(i)] = static_cast<int16_t>(amplitude * std::sin(2 * M_PI * hz * i / 8000.0));
    return out;
}

// The largest normalised cross-correlation of b against a over shifts 0..maxShift of b.
inline double bestCorrelation(const std::vector<int16_t>& a, const std::vector<int16_t>& b, int maxShift)
{
    double best = 0;
    for (int shift = 0; shift <= maxShift; ++shift) {
        double ab = 0, aa = 0, bb = 0;
        for (size_t i = 0; i < a.size() && i + static_cast<size_t>(shift) < b.size(); ++i) {
            const double x = a[i], y = b[i + static_cast<size_t>(shift)];
            ab += x * y;
            aa += x * x;
            bb += y * y;
        }
        if (aa > 0 && bb > 0)
            best = std::max(best, ab / std::sqrt(aa * bb));
    }
    return best;
}

// Encoder settings as the audio library gives them: mask 0x21F, 16-bit samples, option mask 31.
inline TS_CodecFormat encoderFormat(const char* name, int pt, int samples, int parameter)
{
    TS_CodecFormat f{};
    f.mask = 0x21F;
    f.name = name;
    f.payload_type = pt;
    f.sample_width = 2;
    f.samples = samples;
    f.parameter = parameter;
    f.option_mask = 31;
    return f;
}

// An audio hook that appends the samples to the std::vector<int16_t> given as user.
inline void collectSamples(TS_AudioHookData* d)
{
    auto* out = static_cast<std::vector<int16_t>*>(d->user);
    out->insert(out->end(), d->samples, d->samples + d->count);
}

// Starts two channels on external transport, each with its send hook and the same user.
inline void startPair(int32_t a, int32_t b, void* user, TS_SendHook fromA, TS_SendHook fromB)
{
    TS_VoiceStartParams p{};
    p.transport = TS_TRANSPORT_EXTERNAL;
    p.user = user;
    p.send_hook = fromA;
    ASSERT_EQ(TSVoice_StartChannel(a, &p), TS_OK);
    p.send_hook = fromB;
    ASSERT_EQ(TSVoice_StartChannel(b, &p), TS_OK);
}

class EngineFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("MIREL_AUDIO_DEVICE", device(), 1);
        voxcore::setManualClock(manual());
        voxcore::setClockSpeed(10.0);
        ASSERT_EQ(TS_Init(), TS_OK);
    }
    void TearDown() override { TS_Exit(1); }
    virtual const char* device() const { return "null"; }
    virtual bool manual() const { return true; }
};

}  // namespace voxtest
