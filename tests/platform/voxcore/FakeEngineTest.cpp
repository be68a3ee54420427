/*
 * Exercises the fake voice and video engine from both sides: the TS functions are called as a
 * program would call them, while voxfake scripts results, supplies devices and levels, reads back
 * the recorded calls and fires registered callbacks. Callbacks report through a user pointer to
 * the test's own locals. The rule tested throughout is that a callback can be reached only while
 * its channel, capture or recording runs; otherwise the voxfake call returns false and nothing is
 * invoked. Engine state is shared between tests, so the fixture resets it before each one.
 */
#include "platform/voxcore/FakeEngine.h"

#include <gtest/gtest.h>

namespace {

class FakeEngine : public ::testing::Test
{
protected:
    // Without this, channels and recorded calls of an earlier test would carry over, and checks
    // such as the first channel being 1 would depend on test order.
    void SetUp() override { voxfake::reset(); }
};

// Folds length and kind into one sum: 3 bytes of RTCP add 103. The return value only has to be
// recognisable when the engine hands it back.
int32_t countingSend(void* user, int32_t kind, const uint8_t*, int32_t length)
{
    *static_cast<int*>(user) += length + 100 * kind;
    return 7;
}
// Works in place on the engine's buffer, so the caller of the hook sees the changed samples.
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
    // Asking by name gives only that function's calls, with the arguments kept as text and the
    // channel first.
    const auto set = voxfake::calls("TSVoice_SetEncoderParams");
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].args[0], "1");
    // The mask is printed in decimal (0x21F is 543), the unset width shows as 0, and option is
    // value/mask.
    EXPECT_EQ(set[0].args[1], "mask=543 name=GSM AMR NB pt=97 width=0 samples=160 parameter=7 option=0/31");
    // A scripted error is returned and the start has no effect, so the channel does not count as
    // started.
    voxfake::setResult("TSVoice_StartChannel", 9);
    TS_VoiceStartParams p{};
    EXPECT_EQ(TSVoice_StartChannel(ch, &p), 9);
    EXPECT_FALSE(voxfake::channelStarted(ch));
    voxfake::setResult("TSVoice_StartChannel", 0);
    voxfake::setInputDevices({"Mic A", "Mic B"});
    char name[TS_DEVICE_NAME_SIZE];
    // Device indexes start at 0, so with two devices index 2 is the first one refused.
    EXPECT_EQ(TSVoice_EnumInputDevices(1, name), TS_OK);
    EXPECT_STREQ(name, "Mic B");
    EXPECT_EQ(TSVoice_EnumInputDevices(2, name), TS_ERR_ARGUMENT);
    // The speaker level is the second value; two different numbers would expose a swap.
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
    // The sum proves that kind and length arrived (3 + 100), and result carries the hook's own
    // return value.
    ASSERT_TRUE(voxfake::callSendHook(ch, TS_PACKET_RTCP, {1, 2, 3}, &result));
    EXPECT_EQ(result, 7);
    EXPECT_EQ(sent, 103);
    // The 7 identifies the hook: firing and unregistering it use the same number.
    ASSERT_EQ(TSVoice_AudioDataHook_Register(ch, 7, doubling, nullptr, 2), TS_OK);
    std::vector<int16_t> samples{1, -2, 3};
    ASSERT_TRUE(voxfake::callAudioHook(ch, 7, samples));
    EXPECT_EQ(samples, (std::vector<int16_t>{2, -4, 6}));
    TSVoice_AudioDataHook_Unregister(ch, 7);
    TSVoice_StopChannel(ch);
    EXPECT_FALSE(voxfake::callAudioHook(ch, 7, samples));
    // The send hook was given at start and has no unregister call here, so the stop alone makes it
    // unreachable. The result pointer may be left out.
    EXPECT_FALSE(voxfake::callSendHook(ch, TS_PACKET_RTP, {1}));
    const uint8_t packet[] = {0x80, 0, 0, 1};
    // Pushed packets are recorded even though the channel has been stopped.
    TSVoice_PushMediaPacket(ch, TS_PACKET_RTP, packet, 4);
    ASSERT_EQ(voxfake::pushedPackets(ch).size(), 1u);
    TS_RTCPReport reports[3] = {};
    reports[0].fraction_lost = 26;
    voxfake::setParticipant(ch, 0x1234, reports);
    uint32_t ssrc = 0;
    // The enumerated ssrc is the key for reading the reports, which are set and fetched as an
    // array of three.
    ASSERT_EQ(TSVoice_EnumParticipants(ch, 0, &ssrc), TS_OK);
    TS_RTCPReport got[3];
    ASSERT_EQ(TS_RTCP_GetParticipantReports(ch, ssrc, got), TS_OK);
    EXPECT_EQ(got[0].fraction_lost, 26);
}

// Adds up the size in bytes, not samples.
void countBytes(void* user, const int16_t*, int32_t bytes)
{
    *static_cast<int*>(user) += bytes;
}

// A recording's callback is the test's to call while the recording runs and is not paused.
TEST_F(FakeEngine, RecordCallbackRunsUntilPausedOrStopped)
{
    int bytes = 0;
    TS_RecordSoundSettings rec{};
    // No channel has been created in this test; the recording starts with -1 all the same.
    rec.channel = -1;
    rec.source = TS_RECORD_BOTH;
    rec.callback = countBytes;
    rec.user = &bytes;
    int32_t handle = 0;
    ASSERT_EQ(TSRecordSound_StartEx(&rec, &handle), TS_OK);
    // 160 samples of 16 bits make the 320 bytes expected next.
    ASSERT_TRUE(voxfake::callRecordCallback(handle, std::vector<int16_t>(160)));
    EXPECT_EQ(bytes, 320);
    TS_RecordParams pause{TS_RECORD_PAUSE, 1};
    ASSERT_EQ(TSRecordSound_SetParams(handle, &pause), TS_OK);
    EXPECT_FALSE(voxfake::callRecordCallback(handle, std::vector<int16_t>(160)));
    // Resumed before the stop, so the last refusal comes from the stop and not from a pause still
    // in force.
    pause.pause = 0;
    ASSERT_EQ(TSRecordSound_SetParams(handle, &pause), TS_OK);
    ASSERT_EQ(TSRecordSound_Stop(handle), TS_OK);
    EXPECT_FALSE(voxfake::callRecordCallback(handle, std::vector<int16_t>(160)));
    EXPECT_EQ(bytes, 320);
}

}  // namespace

namespace {

// Holds the values of the latest render call and the number of calls. Values are copied out, so
// nothing depends on how long the frame's pixels live after the callback.
struct RenderSeen
{
    int calls = 0;
    int width = 0, height = 0, stride = 0, x = 0, y = 0;
    uint8_t first = 0;
};
void seeRender(void* user, const TS_VideoFrame* frame, int32_t x, int32_t y)
{
    auto* seen = static_cast<RenderSeen*>(user);
    ++seen->calls;
    seen->width = frame->width;
    seen->height = frame->height;
    seen->stride = frame->stride;
    seen->x = x;
    seen->y = y;
    seen->first = frame->pixels[0];
}
// In I420 the first width * height bytes are luma and the chroma planes follow, so the loop
// inverts brightness only: 10 becomes 245.
void invertLuma(TS_VideoHookData* d)
{
    for (int i = 0; i < d->width * d->height; ++i)
        d->i420[i] = static_cast<uint8_t>(255 - d->i420[i]);
    ++*static_cast<int*>(d->user);
}
// Like countingSend, with reserved weighted by 1000, so a non-zero value there would show up in
// the sum.
int32_t videoSend(void* user, int32_t kind, const uint8_t*, int32_t length, int32_t reserved)
{
    *static_cast<int*>(user) += length + 100 * kind + 1000 * reserved;
    return 3;
}

TEST_F(FakeEngine, VideoDevicesAreInjectedAndCaptureRendersUntilStopped)
{
    voxfake::setVideoDevices({"Camera A", "Camera B"});
    int32_t count = 0;
    ASSERT_EQ(TSVideo_GetDeviceCount(&count), TS_OK);
    EXPECT_EQ(count, 2);
    char name[TS_VIDEO_DEVICE_NAME_SIZE];
    int32_t length = 0;
    ASSERT_EQ(TSVideo_EnumCaptureDevices(1, name, sizeof name, &length), TS_OK);
    EXPECT_STREQ(name, "Camera B");
    // The length leaves out the terminating zero: "Camera B" has 8 characters.
    EXPECT_EQ(length, 8);
    EXPECT_EQ(TSVideo_EnumCaptureDevices(2, name, sizeof name, &length), TS_ERR_ARGUMENT);
    EXPECT_EQ(TSVideo_SetCaptureDevice("Camera C"), TS_ERR_NOT_FOUND);
    EXPECT_EQ(TSVideo_SetCaptureDevice("Camera A"), TS_OK);

    RenderSeen seen;
    TS_VideoRenderParams render{1, &seen, seeRender, 0, 176, 144, 4, 5};
    ASSERT_EQ(TSVideo_SetCaptureRender(&render), TS_OK);
    std::vector<uint8_t> bgr(176 * 144 * 3, 9);
    // The render callback is set and enabled, but that is not enough: capture must also be
    // switched on.
    EXPECT_FALSE(voxfake::callCaptureRender(176, 144, bgr));  // not capturing yet
    EXPECT_EQ(TSVideo_SetCaptureState(1), TS_OK);
    // Asking for the state already in force gets its own code, distinct from TS_OK.
    EXPECT_EQ(TSVideo_SetCaptureState(1), TS_VIDEO_NO_CHANGE);
    EXPECT_TRUE(voxfake::callCaptureRender(176, 144, bgr));
    EXPECT_EQ(seen.calls, 1);
    // Three bytes a pixel and no row padding: 528 bytes a row.
    EXPECT_EQ(seen.stride, 176 * 3);
    EXPECT_EQ(seen.x, 4);
    EXPECT_EQ(seen.y, 5);
    EXPECT_EQ(seen.first, 9);
    // A picture smaller than it says, a disabled callback and a stopped capture call nothing.
    std::vector<uint8_t> shortPicture(10);
    // The stated size needs 176 * 144 * 3 = 76032 bytes and only 10 are there.
    EXPECT_FALSE(voxfake::callCaptureRender(176, 144, shortPicture));
    render.enable = 0;
    ASSERT_EQ(TSVideo_SetCaptureRender(&render), TS_OK);
    EXPECT_FALSE(voxfake::callCaptureRender(176, 144, bgr));
    // Enabled again first, so that the next refusal can only be due to the stopped capture.
    render.enable = 1;
    ASSERT_EQ(TSVideo_SetCaptureRender(&render), TS_OK);
    EXPECT_EQ(TSVideo_SetCaptureState(0), TS_OK);
    EXPECT_FALSE(voxfake::callCaptureRender(176, 144, bgr));
    EXPECT_EQ(seen.calls, 1);
    // The first of three such calls. Its text still says enable=1 although render was changed
    // later, because the record is made at the time of the call; the callback shows only as
    // present.
    EXPECT_EQ(voxfake::calls("TSVideo_SetCaptureRender")[0].args[0],
              "enable=1 callback=1 size=176x144 at=4,5");
}

TEST_F(FakeEngine, VideoChannelKeepsItsSettingsAndCallsItsHooksOnlyWhileStarted)
{
    int32_t voice = 0, video = 0;
    ASSERT_EQ(TSVoice_CreateChannel(&voice), TS_OK);
    ASSERT_EQ(TSVideo_CreateChannel(&video), TS_OK);
    // Both kinds of id go through shared entry points such as TSVoice_PushMediaPacket, so they
    // must not collide.
    EXPECT_NE(voice, video);
    EXPECT_GT(video, voxfake::kFakeVideoChannelBase);

    TS_VideoEncoderParams enc{"SPIRIT H.264", 98, 384000, 15.0f, 3000, 352, 288, 0, 255};
    ASSERT_EQ(TSVideo_SetEncoderParams(video, &enc), TS_OK);
    EXPECT_EQ(voxfake::calls("TSVideo_SetEncoderParams")[0].args[1],
              "name=SPIRIT H.264 pt=98 bitrate=384000 fps=15 key=3000 size=352x288 quality=0/255");
    TS_VideoEncoderParams got{};
    ASSERT_EQ(TSVideo_GetEncoderParams(video, &got), TS_OK);
    EXPECT_STREQ(got.name, "SPIRIT H.264");
    EXPECT_EQ(got.height, 288);
    TS_VideoDecodeSettings decode{11, 15}, decodeGot{};
    ASSERT_EQ(TSVideo_SetDecodeSettings(video, 0, &decode), TS_OK);
    ASSERT_EQ(TSVideo_GetDecodeSettings(video, 0, &decodeGot), TS_OK);
    EXPECT_EQ(decodeGot.options, 11);
    EXPECT_EQ(decodeGot.frame_rate, 15);
    // The voice channel exists, yet a video call does not find it.
    EXPECT_EQ(TSVideo_SetEncoderParams(voice, &enc), TS_ERR_NOT_FOUND);

    // The SRTP keys are kept but never written into the call record.
    TS_SRTPParams key{16, 16, 0, 0, 80, {}};
    // Each byte differs, so a shifted or shortened copy would be noticed; the last one is 0xBD.
    for (int i = 0; i < 30; ++i)
        key.key[i] = static_cast<uint8_t>(0xA0 + i);
    ASSERT_EQ(TSVideo_SetSRTPParams(video, &key, nullptr), TS_OK);
    TS_SRTPParams send{}, receive{};
    // Only the send side was given, so the receive side reads back as zeros.
    ASSERT_TRUE(voxfake::srtpParams(video, send, receive));
    EXPECT_EQ(send.key[29], 0xA0 + 29);
    EXPECT_EQ(receive.auth_tag_bits, 0);
    EXPECT_EQ(voxfake::calls("TSVideo_SetSRTPParams")[0].args,
              (std::vector<std::string>{std::to_string(video), "send", "(null)"}));

    int hooked = 0, sent = 0;
    RenderSeen seen;
    TS_VideoRenderParams render{1, &seen, seeRender, 0, 0, 0, 0, 0};
    ASSERT_EQ(TSVideo_SetRenderParams(video, 0, &render), TS_OK);
    ASSERT_EQ(TSVideo_VideoDataHook_Register(video, TS_VIDEO_HOOK_CAPTURED, invertLuma, &hooked), TS_OK);
    // A 4x2 picture has 8 luma bytes and 4 chroma bytes, 12 in all, so index 8 is the first chroma
    // byte. The BGR form takes 24.
    std::vector<uint8_t> i420(4 * 2 * 3 / 2, 10);
    std::vector<uint8_t> bgr(4 * 2 * 3, 1);
    // Hook and render callback are both registered; only the start is still to come.
    EXPECT_FALSE(voxfake::callVideoHook(video, 4, 2, i420));
    EXPECT_FALSE(voxfake::callVideoRender(video, 4, 2, bgr));

    TS_VideoStartParams start{0, videoSend, &sent, 1, 0, TS_VIDEO_SECURITY_SRTP};
    ASSERT_EQ(TSVideo_StartChannel(video, &start), TS_OK);
    EXPECT_EQ(voxfake::calls("TSVideo_StartChannel")[0].args[1],
              "hook=1 external=1 receive_only=0 security=2");
    int32_t result = 0;
    EXPECT_TRUE(voxfake::callVideoSendHook(video, TS_PACKET_RTCP, {1, 2}, &result));
    EXPECT_EQ(result, 3);
    // 2 bytes + 100 for RTCP + 1000 * 0 for reserved.
    EXPECT_EQ(sent, 102);
    EXPECT_TRUE(voxfake::callVideoHook(video, 4, 2, i420));
    EXPECT_EQ(i420[0], 245);  // changed in place
    EXPECT_EQ(i420[8], 10);   // chroma left alone
    EXPECT_TRUE(voxfake::callVideoRender(video, 4, 2, bgr));
    EXPECT_EQ(seen.calls, 1);

    // Received datagrams of a video channel come in through the voice entry point.
    const uint8_t packet[] = {0x80, 98, 0, 1};
    ASSERT_EQ(TSVoice_PushMediaPacket(video, TS_PACKET_RTP, packet, 4), TS_OK);
    ASSERT_EQ(voxfake::pushedPackets(video).size(), 1u);
    EXPECT_TRUE(voxfake::pushedPackets(voice).empty());

    ASSERT_EQ(TSVideo_VideoDataHook_Unregister(video, TS_VIDEO_HOOK_CAPTURED), TS_OK);
    // The channel is still running, so this refusal is due to the unregistering alone. A second
    // unregister finds nothing to remove.
    EXPECT_FALSE(voxfake::callVideoHook(video, 4, 2, i420));
    EXPECT_EQ(TSVideo_VideoDataHook_Unregister(video, TS_VIDEO_HOOK_CAPTURED), TS_ERR_NOT_FOUND);
    ASSERT_EQ(TSVideo_StopChannel(video), TS_OK);
    EXPECT_FALSE(voxfake::callVideoRender(video, 4, 2, bgr));
    EXPECT_FALSE(voxfake::callVideoSendHook(video, TS_PACKET_RTP, {1}));
    // The refused calls before the start, after the unregister and after the stop never reached
    // the callbacks, so each count stays at 1.
    EXPECT_EQ(hooked, 1);
    EXPECT_EQ(seen.calls, 1);
    ASSERT_EQ(TSVideo_DeleteChannel(video), TS_OK);
    // Once deleted, the id is unknown to later calls.
    EXPECT_EQ(TSVideo_SendKeyFrame(video), TS_ERR_NOT_FOUND);
}

}  // namespace
