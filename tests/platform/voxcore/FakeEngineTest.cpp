#include "platform/voxcore/FakeEngine.h"

#include <gtest/gtest.h>

namespace {

class FakeEngine : public ::testing::Test
{
protected:
    void SetUp() override { voxfake::reset(); }
};

int32_t countingSend(void* user, int32_t kind, const uint8_t*, int32_t length)
{
    *static_cast<int*>(user) += length + 100 * kind;
    return 7;
}
void doubling(TS_AudioHookData* d)
{
    for (int i = 0; i < d->count; ++i)
        d->samples[i] = static_cast<int16_t>(d->samples[i] * 2);
}

TEST_F(FakeEngine, RecordsCallsAndAnswersTheScript)
{
    int32_t ch = 0;
    ASSERT_EQ(TSVoice_CreateChannel(&ch), TS_OK);
    EXPECT_EQ(ch, 1);
    TS_CodecFormat f{};
    f.mask = 0x21F;
    f.name = "GSM AMR NB";
    f.payload_type = 97;
    f.samples = 160;
    f.parameter = 7;
    f.option_mask = 31;
    ASSERT_EQ(TSVoice_SetEncoderParams(ch, &f), TS_OK);
    const auto set = voxfake::calls("TSVoice_SetEncoderParams");
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].args[0], "1");
    EXPECT_EQ(set[0].args[1], "mask=543 name=GSM AMR NB pt=97 width=0 samples=160 parameter=7 option=0/31");
    voxfake::setResult("TSVoice_StartChannel", 9);
    TS_VoiceStartParams p{};
    EXPECT_EQ(TSVoice_StartChannel(ch, &p), 9);
    EXPECT_FALSE(voxfake::channelStarted(ch));
    voxfake::setResult("TSVoice_StartChannel", 0);
    voxfake::setInputDevices({"Mic A", "Mic B"});
    char name[TS_DEVICE_NAME_SIZE];
    EXPECT_EQ(TSVoice_EnumInputDevices(1, name), TS_OK);
    EXPECT_STREQ(name, "Mic B");
    EXPECT_EQ(TSVoice_EnumInputDevices(2, name), TS_ERR_ARGUMENT);
    voxfake::setLevels(1000, 2000);
    uint32_t level = 0;
    TSVoice_GetSpeakerLevel(&level);
    EXPECT_EQ(level, 2000u);
    EXPECT_EQ(voxfake::calls().back().name, "TSVoice_GetSpeakerLevel");
}

TEST_F(FakeEngine, TestCallsWhatWasRegisteredUntilItIsGone)
{
    int32_t ch = 0;
    TSVoice_CreateChannel(&ch);
    int sent = 0;
    TS_VoiceStartParams p{};
    p.send_hook = countingSend;
    p.user = &sent;
    ASSERT_EQ(TSVoice_StartChannel(ch, &p), TS_OK);
    int32_t result = 0;
    ASSERT_TRUE(voxfake::callSendHook(ch, TS_PACKET_RTCP, {1, 2, 3}, &result));
    EXPECT_EQ(result, 7);
    EXPECT_EQ(sent, 103);
    ASSERT_EQ(TSVoice_AudioDataHook_Register(ch, 7, doubling, nullptr, 2), TS_OK);
    std::vector<int16_t> samples{1, -2, 3};
    ASSERT_TRUE(voxfake::callAudioHook(ch, 7, samples));
    EXPECT_EQ(samples, (std::vector<int16_t>{2, -4, 6}));
    TSVoice_AudioDataHook_Unregister(ch, 7);
    TSVoice_StopChannel(ch);
    EXPECT_FALSE(voxfake::callAudioHook(ch, 7, samples));
    EXPECT_FALSE(voxfake::callSendHook(ch, TS_PACKET_RTP, {1}));
    const uint8_t packet[] = {0x80, 0, 0, 1};
    TSVoice_PushMediaPacket(ch, TS_PACKET_RTP, packet, 4);
    ASSERT_EQ(voxfake::pushedPackets(ch).size(), 1u);
    TS_RTCPReport reports[3] = {};
    reports[0].fraction_lost = 26;
    voxfake::setParticipant(ch, 0x1234, reports);
    uint32_t ssrc = 0;
    ASSERT_EQ(TSVoice_EnumParticipants(ch, 0, &ssrc), TS_OK);
    TS_RTCPReport got[3];
    ASSERT_EQ(TS_RTCP_GetParticipantReports(ch, ssrc, got), TS_OK);
    EXPECT_EQ(got[0].fraction_lost, 26);
}

void countBytes(void* user, const int16_t*, int32_t bytes)
{
    *static_cast<int*>(user) += bytes;
}

// A recording's callback is the test's to call while the recording runs and is not paused.
TEST_F(FakeEngine, RecordCallbackRunsUntilPausedOrStopped)
{
    int bytes = 0;
    TS_RecordSoundSettings rec{};
    rec.channel = -1;
    rec.source = TS_RECORD_BOTH;
    rec.callback = countBytes;
    rec.user = &bytes;
    int32_t handle = 0;
    ASSERT_EQ(TSRecordSound_StartEx(&rec, &handle), TS_OK);
    ASSERT_TRUE(voxfake::callRecordCallback(handle, std::vector<int16_t>(160)));
    EXPECT_EQ(bytes, 320);
    TS_RecordParams pause{TS_RECORD_PAUSE, 1};
    ASSERT_EQ(TSRecordSound_SetParams(handle, &pause), TS_OK);
    EXPECT_FALSE(voxfake::callRecordCallback(handle, std::vector<int16_t>(160)));
    pause.pause = 0;
    ASSERT_EQ(TSRecordSound_SetParams(handle, &pause), TS_OK);
    ASSERT_EQ(TSRecordSound_Stop(handle), TS_OK);
    EXPECT_FALSE(voxfake::callRecordCallback(handle, std::vector<int16_t>(160)));
    EXPECT_EQ(bytes, 320);
}

}  // namespace
