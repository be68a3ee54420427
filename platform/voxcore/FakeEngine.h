// voxcore_fake: an in-process stand-in of the voice engine for the tests of the libraries above it.
// It implements every entry point of voxcore.h without sound or network: each call is recorded with
// its arguments, answers what the test scripted (results, device lists, levels, RTCP reports), and
// keeps what was registered (send hooks, audio hooks, codec plug-ins) so that the test can call
// them as the engine's threads would.
#pragma once

#include "platform/voxcore/voxcore.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace voxfake {

struct Call
{
    std::string name;               // e.g. "TSVoice_StartChannel"
    std::vector<std::string> args;  // each argument as text; records as "field=value ..."
};

// Forgets every call, script and registration; channel ids and handles start at 1 again.
void reset();
std::vector<Call> calls();
// The calls of one entry point, in order.
std::vector<Call> calls(const std::string& name);

// Makes the entry point answer `result` from now on (0 restores it); the call is still recorded
// and changes nothing else.
void setResult(const std::string& name, int32_t result);
void setInputDevices(const std::vector<std::string>& names);
void setOutputDevices(const std::vector<std::string>& names);
void setLevels(uint32_t mic, uint32_t speaker);
// What TSVoice_EnumParticipants and TS_RTCP_GetParticipantReports answer for the channel.
void setParticipant(int32_t channel, uint32_t ssrc, const TS_RTCPReport reports[3]);

// The registrations, used as the engine's threads would. Each returns false and does nothing when
// nothing is registered; a stopped channel has no send hook.
bool callSendHook(int32_t channel, int32_t kind, const std::vector<uint8_t>& bytes,
                  int32_t* result = nullptr);
bool callAudioHook(int32_t channel, int32_t point, std::vector<int16_t>& samples);
bool pluginEncode(int32_t channel, const std::vector<int16_t>& samples, std::vector<uint8_t>& packet);
bool pluginDecode(int32_t channel, const std::vector<uint8_t>& packet, std::vector<int16_t>& samples);
bool pluginInfo(int32_t channel, TS_CodecInfo& info);
bool pluginFormat(int32_t channel, TS_CodecFormat& format);
// Hands the samples to the callback of a recording started with one, as the engine's thread would;
// false for an unknown, stopped or paused recording or one that writes a file.
bool callRecordCallback(int32_t handle, const std::vector<int16_t>& pcm);
// The packets given to TSVoice_PushMediaPacket: kind and bytes.
std::vector<std::pair<int32_t, std::vector<uint8_t>>> pushedPackets(int32_t channel);
bool channelStarted(int32_t channel);
// The encoder settings last set on the channel (name copied).
bool encoderParams(int32_t channel, std::string& name, TS_CodecFormat& format);

// ---- Video ----
// Video channel ids start at kFakeVideoChannelBase + 1, apart from the voice ids, so that
// TSVoice_PushMediaPacket takes both (its packets of video channels answer pushedPackets too).
constexpr int32_t kFakeVideoChannelBase = 0x10000;
// What TSVideo_GetDeviceCount and TSVideo_EnumCaptureDevices answer (one "Fake camera" at first).
void setVideoDevices(const std::vector<std::string>& names);
// The capture render callback and a channel's render callback called with a BGR24 picture of
// width * height * 3 bytes, as the engine's threads would; false when none is set or it is off.
bool callCaptureRender(int32_t width, int32_t height, std::vector<uint8_t>& bgr);
bool callVideoRender(int32_t channel, int32_t width, int32_t height, std::vector<uint8_t>& bgr);
// The channel's captured-frame hook with an I420 picture it may change in place.
bool callVideoHook(int32_t channel, int32_t width, int32_t height, std::vector<uint8_t>& i420);
// The send hook of a started video channel.
bool callVideoSendHook(int32_t channel, int32_t kind, const std::vector<uint8_t>& bytes,
                       int32_t* result = nullptr);
bool videoChannelStarted(int32_t channel);
bool captureRunning();
// The encoder settings last set on the video channel (name copied).
bool videoEncoderParams(int32_t channel, std::string& name, TS_VideoEncoderParams& params);
// The SRTP parameters last set on the video channel for sending and receiving (the keys are kept
// here only, never in the call record).
bool srtpParams(int32_t channel, TS_SRTPParams& send, TS_SRTPParams& receive);

}  // namespace voxfake
