// Devices and volumes of the audio library over the scripted engine and mixer: percent
// conversions and their clamping, the mixer's speaker volume and microphone boost (and the
// engine's value where there is no sound card), device lists and names in both charset modes,
// the automatic gain control, a channel's devices, test sound and recording, and the loop test.
#include "tests/media/audio/SoundTestSupport.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <mutex>

namespace {

using audiotest::LibraryCopy;
using mireltest::WaitFor;
using soundtest::argsOf;
using soundtest::logHas;
using soundtest::openChannel;

const std::string kLogOn = "[REGISTER]\nLogSwitch=1\n";

class AudioDevicesTest : public soundtest::SoundFixture
{
};

// The value of the last TSVoice_SetAudioParams call of the selector, or "" when there is none.
std::string lastSet(int selector)
{
    std::string value;
    for (const auto& a : argsOf("TSVoice_SetAudioParams"))
        if (a.at(0) == std::to_string(selector))
            value = a.at(1);
    return value;
}

TEST_F(AudioDevicesTest, SystemVolumesInPercent)
{
    LibraryCopy lib(soundtest::kFakeLibrary, kLogOn);
    ASSERT_EQ(lib.init(), MMA_OK);
    struct Case
    {
        int32_t percent;
        const char* engine;
        int32_t back;
    };
    for (const Case& c : {Case{150, "65535", 100}, Case{50, "32768", 50}, Case{0, "0", 0}, Case{-20, "0", 0},
                          Case{37, "24248", 37}}) {
        ASSERT_EQ(lib.api.SetSpeakerVolume(0, c.percent), MMA_OK);
        EXPECT_EQ(lastSet(ts_apm_system_speaker_gain), c.engine) << c.percent;
        ASSERT_EQ(lib.api.SetMicrophoneVolume(3, c.percent), MMA_OK);
        EXPECT_EQ(lastSet(ts_apm_system_mic_gain), c.engine) << c.percent;
        int32_t got = -1;
        ASSERT_EQ(lib.api.GetMicrophoneVolume(3, &got), MMA_OK);
        EXPECT_EQ(got, c.back);
        // No sound card: the speaker volume is the engine's.
        ASSERT_EQ(lib.api.GetSpeakerVolume(0, &got), MMA_OK);
        EXPECT_EQ(got, c.back);
    }
    EXPECT_TRUE(logHas(lib, "MMASetSpeakerVolume(150,65535)"));
    EXPECT_TRUE(logHas(lib, "no sound card serves the device"));
    EXPECT_EQ(lib.api.GetSpeakerVolume(0, nullptr), MMA_BAD_PARAM);
    EXPECT_EQ(lib.api.GetMicrophoneVolume(0, nullptr), MMA_BAD_PARAM);
    voxfake::setResult("TSVoice_SetAudioParams", TS_ERR_FAILED);
    EXPECT_EQ(lib.api.SetSpeakerVolume(0, 10), MMA_FAILED);
    voxfake::setResult("TSVoice_SetAudioParams", 0);
    voxfake::setResult("TSVoice_GetAudioParams", TS_ERR_FAILED);
    int32_t got = -1;
    EXPECT_EQ(lib.api.GetSpeakerVolume(0, &got), MMA_FAILED);
    EXPECT_EQ(got, 0);
}

TEST_F(AudioDevicesTest, SpeakerVolumeFromTheMixer)
{
    LibraryCopy lib(soundtest::kFakeLibrary, kLogOn);
    ASSERT_EQ(lib.init(), MMA_OK);
    ASSERT_EQ(lib.api.SetSpeakerVolume(0, 50), MMA_OK);
    mixerfake::Card loud, waveOnly, none;
    loud.masterPercent = {30, 70};
    waveOnly.master = false;
    waveOnly.wavePercent = {12};
    none.master = none.wave = false;
    mixerfake::setCards({loud, waveOnly, none});
    int32_t got = -1;
    ASSERT_EQ(lib.api.GetSpeakerVolume(0, &got), MMA_OK);
    EXPECT_EQ(got, 70);  // the loudest channel
    ASSERT_EQ(lib.api.GetSpeakerVolume(1, &got), MMA_OK);
    EXPECT_EQ(got, 12);
    // A card without a volume to read falls back to the engine's value.
    ASSERT_EQ(lib.api.GetSpeakerVolume(2, &got), MMA_OK);
    EXPECT_EQ(got, 50);
    EXPECT_TRUE(logHas(lib, "---Failed to call getPlayerVolume"));
    EXPECT_EQ(mixerfake::openMixers(), 0);
}

TEST_F(AudioDevicesTest, MicrophoneBoostAndGainControl)
{
    LibraryCopy lib(soundtest::kFakeLibrary, kLogOn);
    ASSERT_EQ(lib.init(), MMA_OK);
    int32_t on = -1;
    // No card: a clear failure.
    EXPECT_EQ(lib.api.SetMicBoostStatu(1, 1), MMA_FAILED);
    EXPECT_EQ(lib.api.GetMicBoostStatu(1, &on), MMA_FAILED);
    EXPECT_EQ(lib.api.GetMicBoostStatu(1, nullptr), MMA_BAD_PARAM);
    mixerfake::Card a, b, noBoost;
    b.boost = 1;
    noBoost.boost = -1;
    mixerfake::setCards({a, b, noBoost});
    // Devices 0 and 1 are both wave input 0; device 2 is input 1.
    ASSERT_EQ(lib.api.SetMicBoostStatu(1, 1), MMA_OK);
    ASSERT_EQ(lib.api.SetMicBoostStatu(0, 1), MMA_OK);
    ASSERT_EQ(lib.api.SetMicBoostStatu(2, 0), MMA_OK);
    EXPECT_EQ(mixerfake::cards().at(0).boost, 1);
    EXPECT_EQ(mixerfake::cards().at(1).boost, 0);
    const auto calls = mixerfake::calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "findCard(0,0)"), 4);  // two failed, two here
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "findCard(0,1)"), 1);
    ASSERT_EQ(lib.api.GetMicBoostStatu(0, &on), MMA_OK);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(lib.api.SetMicBoostStatu(3, 1), MMA_FAILED);  // the card has no boost control
    EXPECT_EQ(mixerfake::openMixers(), 0);

    // Gain control: unchanged wishes write nothing.
    int32_t agc = -1;
    ASSERT_EQ(lib.api.GetMicAGCStatu(&agc), MMA_OK);
    EXPECT_EQ(agc, 0);
    ASSERT_EQ(lib.api.SetMicAGCStatu(5), MMA_OK);
    ASSERT_EQ(argsOf("TSVoice_SetRealDuplexParams").size(), 1u);
    EXPECT_EQ(argsOf("TSVoice_SetRealDuplexParams").back().at(3), "1");
    ASSERT_EQ(lib.api.SetMicAGCStatu(5), MMA_OK);
    EXPECT_EQ(argsOf("TSVoice_SetRealDuplexParams").size(), 1u);
    ASSERT_EQ(lib.api.GetMicAGCStatu(&agc), MMA_OK);
    EXPECT_EQ(agc, 1);
    ASSERT_EQ(lib.api.SetMicAGCStatu(0), MMA_OK);
    EXPECT_EQ(argsOf("TSVoice_SetRealDuplexParams").back().at(3), "0");
    EXPECT_EQ(lib.api.GetMicAGCStatu(nullptr), MMA_BAD_PARAM);
    voxfake::setResult("TSVoice_GetRealDuplexParams", TS_ERR_FAILED);
    EXPECT_EQ(lib.api.SetMicAGCStatu(1), MMA_FAILED);
    EXPECT_EQ(lib.api.GetMicAGCStatu(&agc), MMA_FAILED);
}

TEST_F(AudioDevicesTest, ProcessingGainsAndMutes)
{
    LibraryCopy lib(soundtest::kFakeLibrary, kLogOn);
    ASSERT_EQ(lib.init(), MMA_OK);
    EXPECT_EQ(lib.api.ModifyCodec(nullptr, nullptr), MMA_BAD_PARAM);
    MMACodecSettings s{};
    s.flags = MMA_CODEC_SYSTEM_SPEAKER_GAIN;
    s.systemSpeakerGain = 50;
    ASSERT_EQ(lib.api.ModifyCodec(nullptr, &s), MMA_OK);
    EXPECT_EQ(lastSet(ts_apm_system_speaker_gain), "32768");
    // Gains above 100 % are full scale, as the volume functions have it.
    s.systemSpeakerGain = 150;
    ASSERT_EQ(lib.api.ModifyCodec(nullptr, &s), MMA_OK);
    EXPECT_EQ(lastSet(ts_apm_system_speaker_gain), "65535");
    s.flags = MMA_CODEC_SYSTEM_MIC_GAIN | MMA_CODEC_SPEAKER_GAIN | MMA_CODEC_MUTE;
    s.systemMicGain = 20;
    s.speakerGainStep = 2;
    s.mute = MMA_MUTE_SPEAKER;
    ASSERT_EQ(lib.api.ModifyCodec(nullptr, &s), MMA_OK);
    EXPECT_EQ(lastSet(ts_apm_system_mic_gain), "13107");
    EXPECT_EQ(lastSet(ts_apm_speaker_gain), "3.000000");
    EXPECT_EQ(lastSet(ts_apm_mic_mute), "0");
    EXPECT_EQ(lastSet(ts_apm_speaker_mute), "1");
    EXPECT_TRUE(logHas(lib, "MMAModifyCodec(80002001,00010000)"));

    // The microphone's software gain only while the boost is off.
    mixerfake::Card boosted;
    boosted.boost = 1;
    mixerfake::setCards({boosted});
    s = MMACodecSettings{};
    s.flags = MMA_CODEC_MIC_GAIN;
    s.micGainStep = 3;
    ASSERT_EQ(lib.api.ModifyCodec(nullptr, &s), MMA_OK);
    EXPECT_EQ(lastSet(ts_apm_mic_gain), "");
    boosted.boost = 0;
    mixerfake::setCards({boosted});
    ASSERT_EQ(lib.api.ModifyCodec(nullptr, &s), MMA_OK);
    EXPECT_EQ(lastSet(ts_apm_mic_gain), "4.000000");
    // Engine failures are traced only.
    voxfake::setResult("TSVoice_SetAudioParams", TS_ERR_FAILED);
    s.flags = MMA_CODEC_SYSTEM_MIC_GAIN;
    int32_t id = -1;
    MMAHandle h = openChannel(lib, id);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(lib.api.ModifyCodec(h, &s), MMA_OK);
    EXPECT_TRUE(logHas(lib, "MMAModifyCodec(" + std::to_string(id) + ",00000001,00000000)"));
    EXPECT_EQ(lib.api.Close(h), MMA_OK);
}

TEST_F(AudioDevicesTest, DeviceListsAndCounts)
{
    LibraryCopy lib(soundtest::kFakeLibrary);
    ASSERT_EQ(lib.init(), MMA_OK);
    voxfake::setInputDevices({"In A", "In B", "In C"});
    voxfake::setOutputDevices({"Out A"});
    int32_t n = -1;
    ASSERT_EQ(lib.api.GetNumDevices(0x10001, &n), MMA_OK);
    EXPECT_EQ(n, 3);
    ASSERT_EQ(lib.api.GetNumDevices(MMA_DEVICE_OUTPUT, &n), MMA_OK);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(lib.api.GetNumDevices(0, &n), MMA_FAILED);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(lib.api.GetNumDevices(1, nullptr), MMA_BAD_PARAM);
    MMADeviceCaps caps{};
    EXPECT_EQ(lib.api.GetDeviceCaps(0, nullptr), MMA_BAD_PARAM);
    EXPECT_EQ(lib.api.GetDeviceCaps(0, &caps), MMA_FAILED);  // no direction
    caps.direction = MMA_DEVICE_INPUT | MMA_DEVICE_OUTPUT;
    ASSERT_EQ(lib.api.GetDeviceCaps(2, &caps), MMA_OK);
    EXPECT_STREQ(caps.name, "In C");
    caps.direction = MMA_DEVICE_OUTPUT;
    EXPECT_EQ(lib.api.GetDeviceCaps(1, &caps), MMA_FAILED);
}

// Device names of the system, any bytes and any length, in charset mode 1 (local charset UTF-8
// here): what comes out is whole UTF-8 that fits the record, or a failure.
TEST_F(AudioDevicesTest, DeviceNamesInCharsetModeOne)
{
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    LibraryCopy lib(soundtest::kFakeLibrary);
    ASSERT_EQ(lib.init(), MMA_OK);
    ASSERT_EQ(lib.api.SetCharset(1), MMA_OK);
    std::string longName;
    for (int i = 0; i < 150; ++i)
        longName += "\xC3\xA9";  // é, two bytes each: the engine's 128 bytes end inside one
    struct Case
    {
        std::string system;
        int32_t result;
        std::string expected;
    };
    const Case cases[] = {
        {"Built-in Microphone", MMA_OK, "Built-in Microphone"},
        {"Mikrofon f\xC3\xBCr Konferenz \xE4\xB8\xAD", MMA_OK, "Mikrofon f\xC3\xBCr Konferenz \xE4\xB8\xAD"},
        {longName, MMA_OK, longName.substr(0, 126)},
        {"bad \xFF\xFE bytes", MMA_FAILED, ""},
        {"cut \xE4\xB8", MMA_OK, "cut "},
        {"", MMA_OK, ""},
    };
    for (const Case& c : cases) {
        voxfake::setInputDevices({c.system});
        MMADeviceCaps caps{};
        std::memset(caps.name, 'x', sizeof caps.name);
        caps.direction = MMA_DEVICE_INPUT;
        EXPECT_EQ(lib.api.GetDeviceCaps(0, &caps), c.result) << c.system;
        if (c.result == MMA_OK) {
            EXPECT_EQ(std::string(caps.name), c.expected) << c.system;
        }
    }
    // Mode 0: the bytes as the engine has them.
    ASSERT_EQ(lib.api.SetCharset(0), MMA_OK);
    voxfake::setInputDevices({"bad \xFF\xFE bytes"});
    MMADeviceCaps caps{};
    caps.direction = MMA_DEVICE_INPUT;
    ASSERT_EQ(lib.api.GetDeviceCaps(0, &caps), MMA_OK);
    EXPECT_STREQ(caps.name, "bad \xFF\xFE bytes");
    std::setlocale(LC_CTYPE, "C");
}

TEST_F(AudioDevicesTest, StoredNamesAndChannelDevices)
{
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    LibraryCopy lib(soundtest::kFakeLibrary, kLogOn);
    ASSERT_EQ(lib.init(), MMA_OK);
    ASSERT_EQ(lib.api.SetCharset(1), MMA_OK);
    const std::string mic = "Mikrofon \xC3\xA4";
    voxfake::setInputDevices({"Fake microphone", mic});
    voxfake::setOutputDevices({"Fake speaker", "Other speaker"});
    // Nothing open: only stored. A name that is no UTF-8 leaves its side alone.
    ASSERT_EQ(lib.api.SetDevicesName(mic.c_str(), "bad \xFF"), MMA_OK);
    EXPECT_TRUE(argsOf("TSVoice_SetInputDevice").empty());
    int32_t id = -1;
    MMAHandle h = openChannel(lib, id);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(argsOf("TSVoice_SetInputDevice").back().at(0), mic);
    EXPECT_EQ(argsOf("TSVoice_SetOutputDevice").back().at(0), "Fake speaker");  // by index 0
    // With a channel open the engine takes it at once.
    ASSERT_EQ(lib.api.SetDevicesName(nullptr, "Other speaker"), MMA_OK);
    EXPECT_EQ(argsOf("TSVoice_SetOutputDevice").back().at(0), "Other speaker");

    EXPECT_EQ(lib.api.ModifyDevice(nullptr, nullptr), MMA_BAD_HANDLE);
    EXPECT_EQ(lib.api.ModifyDevice(h, nullptr), MMA_BAD_PARAM);
    MMADeviceChange change{};
    change.flags = MMA_CHANGE_INPUT | MMA_CHANGE_OUTPUT | MMA_CHANGE_TEST_SOUND;
    change.inputDevice = 0;
    change.outputDevice = 1;
    change.soundPath = "/tmp/test sound.wav";
    ASSERT_EQ(lib.api.ModifyDevice(h, &change), MMA_OK);
    EXPECT_EQ(argsOf("TSVoice_SetInputDevice").back().at(0), "Fake microphone");
    EXPECT_EQ(argsOf("TSVoice_SetOutputDevice").back().at(0), "Other speaker");
    // mask, file, channel, into the channel, repeat
    const auto play = argsOf("TSPlaySound_StartEx").back();
    EXPECT_EQ(play, (std::vector<std::string>{"192", "/tmp/test sound.wav", std::to_string(id), "1", "0"}));
    // Bit 0 of the second word plays it on the device; starting again ends the first sound.
    change.flags = MMA_CHANGE_TEST_SOUND;
    change.recordFlags = MMA_TEST_SOUND_ON_DEVICE;
    ASSERT_EQ(lib.api.ModifyDevice(h, &change), MMA_OK);
    EXPECT_EQ(argsOf("TSPlaySound_StartEx").back().at(3), "0");
    EXPECT_EQ(argsOf("TSPlaySound_Stop").size(), 1u);
    change.soundPath = nullptr;
    ASSERT_EQ(lib.api.ModifyDevice(h, &change), MMA_OK);
    EXPECT_EQ(argsOf("TSPlaySound_Stop").size(), 2u);
    EXPECT_TRUE(logHas(lib, "MMAModifyDevice(00000002)"));

    // Recording by the change record: the sides by the record bits; no path stops.
    struct Side
    {
        uint32_t bits;
        const char* source;
    };
    for (const Side& side : {Side{MMA_RECORD_BOTH_SIDES, "196611"}, Side{MMA_RECORD_PEER_SIDE, "3"},
                             Side{MMA_RECORD_LOCAL_SIDE, "196608"}}) {
        change = MMADeviceChange{};
        change.flags = MMA_CHANGE_RECORD;
        change.recordPath = "/tmp/call.wav";
        change.recordFlags = side.bits;
        ASSERT_EQ(lib.api.ModifyDevice(h, &change), MMA_OK);
        const auto rec = argsOf("TSRecordSound_StartEx").back();
        EXPECT_EQ(rec, (std::vector<std::string>{std::to_string(id), side.source, "/tmp/call.wav"}));
        const size_t stops = argsOf("TSRecordSound_Stop").size();
        change.recordPath = nullptr;
        ASSERT_EQ(lib.api.ModifyDevice(h, &change), MMA_OK);
        EXPECT_EQ(argsOf("TSRecordSound_Stop").size(), stops + 1);
    }
    EXPECT_EQ(lib.api.Close(h), MMA_OK);
    std::setlocale(LC_CTYPE, "C");
}

std::mutex g_loopLock;
std::vector<int32_t> g_loopEvents;

void loopEvent(MMAHandle, int32_t number, int32_t user, void*)
{
    if (user != 77)
        return;
    std::lock_guard<std::mutex> guard(g_loopLock);
    g_loopEvents.push_back(number);
}

TEST_F(AudioDevicesTest, LoopTest)
{
    LibraryCopy lib(soundtest::kFakeLibrary, kLogOn);
    ASSERT_EQ(lib.init(), MMA_OK);
    voxfake::setLevels(1000, 2000);
    EXPECT_EQ(lib.api.LoopStart(nullptr), MMA_BAD_PARAM);
    EXPECT_EQ(lib.api.LoopStop(), MMA_BAD_PARAM);
    MMAOpenParams p{};
    p.callback = loopEvent;
    p.user = 77;
    ASSERT_EQ(lib.api.LoopStart(&p), MMA_OK);
    EXPECT_EQ(lib.api.LoopStart(&p), MMA_BAD_PARAM);
    ASSERT_TRUE(WaitFor([] { return voxfake::channelStarted(1); }));
    EXPECT_EQ(lastSet(ts_apm_loopback), "1");
    // echo cancel, duplex, direct loop, gain control
    EXPECT_EQ(argsOf("TSVoice_SetRealDuplexParams").back(), (std::vector<std::string>{"0", "0", "1", "0"}));
    EXPECT_EQ(argsOf("TSVoice_StartChannel").back().at(1),
              "transport=1 hook=0 local=127.0.0.1:23456 remote=127.0.0.1:23456");
    // The gain-and-level poll reports to the loop's callback.
    ASSERT_TRUE(WaitFor([] {
        std::lock_guard<std::mutex> guard(g_loopLock);
        return std::count(g_loopEvents.begin(), g_loopEvents.end(), MMA_SPEAKER_LEVEL) >= 2;
    }));
    ASSERT_EQ(lib.api.LoopStop(), MMA_OK);
    EXPECT_EQ(argsOf("TSVoice_DeleteChannel").back().at(0), "1");
    EXPECT_EQ(argsOf("TSVoice_SetRealDuplexParams").back(), (std::vector<std::string>{"0", "1", "1", "0"}));
    EXPECT_EQ(lib.api.LoopStop(), MMA_BAD_PARAM);
    // A start that fails leaves the thread waiting; stop ends it.
    voxfake::setResult("TSVoice_SetAudioParams", TS_ERR_FAILED);
    ASSERT_EQ(lib.api.LoopStart(&p), MMA_OK);
    ASSERT_TRUE(WaitFor([&] { return logHas(lib, "ts_apm_loopback:true):1"); }));
    EXPECT_EQ(lib.api.LoopStop(), MMA_OK);
    EXPECT_TRUE(logHas(lib, "MMALoopStop(00000000)"));
}

}  // namespace
