/*
 * Implements the engine's TS_ C interface without audio, video or network work, for code that is
 * tested against it. Each TS_ function takes the lock, adds its name and its arguments as text to
 * a call list, and returns early if a nonzero result was preset for that name; otherwise it
 * updates or answers from the state in `s`. The voxfake functions are the other side: they set
 * devices, levels and results, read back what the caller stored, and play the engine's part by
 * running the hooks, callbacks and codec plugins it registered. One recursive lock covers both
 * sides, callbacks included. reset() puts the state back to its start values and belongs between
 * independent uses.
 */
#include "platform/voxcore/FakeEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>

namespace voxfake {
namespace {

// The codec a channel was given by TSVoice_RegisterCodec. A null `table` means none is registered;
// `object` is handed back as the first argument of the table's functions. Neither is owned here,
// so both must live until they are unregistered or the channel goes.
struct Plugin
{
    const TS_CodecPluginTable* table = nullptr;
    void* object = nullptr;
};

// Lives from TSVoice_CreateChannel to TSVoice_DeleteChannel or reset(). Stopping clears `started`
// and `start` alone; codec, hooks, participants and pushed packets outlast a stop.
struct Channel
{
    bool started = false;
    TS_VoiceStartParams start{};
    // Own copy of the codec name. `format.name` still holds the pointer the caller passed, which
    // may be dead by now, so readers replace it before they hand the format out.
    std::string codecName;
    TS_CodecFormat format{};
    // One hook for each point 0 to 7; null marks a free point. `hookUsers` has the user pointer at
    // the same index.
    TS_AudioHook hooks[8] = {};
    void* hookUsers[8] = {};
    Plugin plugin;
    // Kind and bytes of each packet taken by TSVoice_PushMediaPacket, oldest first.
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> pushed;
    // Keyed by ssrc. The map's ascending order is what gives TSVoice_EnumParticipants a stable
    // index; each vector holds the three reports from setParticipant.
    std::map<uint32_t, std::vector<TS_RTCPReport>> participants;
    TS_ArsParams ars{};
    TS_DTMFParams dtmf{};
};

// The video counterpart of Channel, with the same lifetime and stop rules. `codecName` again owns
// the name that `encoder.name` merely points to.
struct VideoChannel
{
    bool started = false;
    TS_VideoStartParams start{};
    std::string codecName;
    TS_VideoEncoderParams encoder{};
    TS_VideoDecodeSettings decode{};
    TS_VideoRenderParams render{};
    TS_VideoArsParams ars{};
    TS_SRTPParams srtpSend{}, srtpReceive{};
    bool encrypted = false, muted = false;
    TS_VideoHook hook = nullptr;
    void* hookUser = nullptr;
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> pushed;
};

// A running recording; its entry in the map is what makes the handle valid. The callback may be
// null, and then callRecordCallback reports false.
struct Recorder
{
    bool paused = false;
    TS_RecordCallback callback = nullptr;
    void* user = nullptr;
};

// Everything the fake knows. The helpers below use it without locking, so their callers must
// already hold `lock`.
struct State
{
    // Recursive because hooks and callbacks run with the lock held and may call TS_ functions on
    // the same thread; a plain mutex would deadlock there.
    std::recursive_mutex lock;
    std::vector<Call> calls;
    // Preset results by function name. Zero is never stored: a missing name stands for TS_OK.
    std::map<std::string, int32_t> results;
    std::vector<std::string> inputs{"Fake microphone"}, outputs{"Fake speaker"};
    std::string input = "Fake microphone", output = "Fake speaker";
    uint32_t micLevel = 0, speakerLevel = 0;
    std::map<int32_t, Channel> channels;
    // Players and recorders draw from the same `nextHandle`, so a handle never names both.
    int32_t nextChannel = 1, nextHandle = 1;
    // The raw bytes of each parameter by selector; the string serves as a byte buffer and may
    // contain zero bytes.
    std::map<int, std::string> audioParams;
    TS_RealDuplexParams duplex{};
    // A player exists as long as its key does; lookups go by the key, not by the value.
    std::map<int32_t, bool> players;
    std::map<int32_t, Recorder> recorders;
    std::vector<std::string> cameras{"Fake camera"};
    std::string camera = "Fake camera";
    bool capturing = false;
    TS_VideoRenderParams captureRender{};
    std::map<int32_t, VideoChannel> videoChannels;
    // Video ids count up from above the base while audio ids count from 1, because pushedPackets
    // and TSVoice_PushMediaPacket tell the kind of channel from the id alone.
    int32_t nextVideoChannel = kFakeVideoChannelBase + 1;
};

State s;
using Guard = std::lock_guard<std::recursive_mutex>;

// Building a std::string from a null pointer is undefined, so null gets a text of its own. For a
// const char* this overload wins over the template below.
std::string text(const char* v)
{
    return v ? v : "(null)";
}
// Numbers go through std::to_string, so a float is written with six decimals: 15.0f becomes
// "15.000000". Comparisons with recorded arguments must expect that form.
template <class T>
std::string text(T v)
{
    return std::to_string(v);
}

// Adds the call first and looks up the preset result afterwards, so a call that is made to fail is
// listed too. Arguments are taken by value, which turns string literals into const char* and picks
// the right text(). Example: record("TSVoice_SetMixing", 1, 0, 2) stores the arguments "1", "0",
// "2" and returns TS_OK unless setResult named that function.
template <class... A>
int32_t record(const char* name, A... args)
{
    s.calls.push_back({name, {text(args)...}});
    auto it = s.results.find(name);
    return it == s.results.end() ? TS_OK : it->second;
}

// Puts the whole format into one recorded argument, so a comparison covers all these fields at
// once; a null format gives "(null)".
std::string formatText(const TS_CodecFormat* f)
{
    if (!f)
        return "(null)";
    std::ostringstream o;
    o << "mask=" << f->mask << " name=" << text(f->name) << " pt=" << f->payload_type
      << " width=" << f->sample_width << " samples=" << f->samples << " parameter=" << f->parameter
      << " option=" << f->option_value << "/" << f->option_mask;
    return o.str();
}

// Null for an unknown id. The pointer stays good while other channels are added, since map nodes
// do not move, but ends with the channel's deletion or reset(); use it only under the lock.
VideoChannel* videoChannel(int32_t id)
{
    auto it = s.videoChannels.find(id);
    return it == s.videoChannels.end() ? nullptr : &it->second;
}

// The callback is written as 1 or 0, not as an address, which would differ from run to run.
std::string renderText(const TS_VideoRenderParams* p)
{
    if (!p)
        return "(null)";
    std::ostringstream o;
    o << "enable=" << p->enable << " callback=" << (p->callback ? 1 : 0) << " size=" << p->width << "x"
      << p->height << " at=" << p->x << "," << p->y;
    return o.str();
}

// A render callback called with a BGR24 picture, if it is set and on.
bool render(const TS_VideoRenderParams& p, int32_t width, int32_t height, std::vector<uint8_t>& bgr)
{
    // The sign tests come before the casts, as a negative size would turn into a huge unsigned
    // one. A 4 x 2 picture needs 4 * 2 * 3 = 24 bytes; a larger buffer is accepted, a smaller one
    // is refused so that the callback cannot read past its end.
    if (!p.enable || !p.callback || width <= 0 || height <= 0 ||
        bgr.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        return false;
    // Rows are packed without padding, so a row takes width * 3 bytes, 12 for a width of 4. The
    // frame lives on this stack and points into `bgr`: it is good during the callback only.
    TS_VideoFrame frame{width, height, 0, bgr.data(), width * 3};
    p.callback(p.user, &frame, p.x, p.y);
    return true;
}

// Same rules as videoChannel: null for an unknown id, good until the channel is deleted, used
// under the lock.
Channel* channel(int32_t id)
{
    auto it = s.channels.find(id);
    return it == s.channels.end() ? nullptr : &it->second;
}

// Shared by the input and output enumerations; `fn` is the exported name, so the call is listed
// and preset under it. A caller that counts up from 0 learns the end from TS_ERR_ARGUMENT: with
// two names, 0 and 1 succeed and 2 fails.
int32_t enumDevice(const char* fn, const std::vector<std::string>& names, int32_t index, char* name)
{
    const int32_t r = record(fn, index);
    if (r)
        return r;
    if (!name || index < 0 || static_cast<size_t>(index) >= names.size())
        return TS_ERR_ARGUMENT;
    // `name` must have room for TS_DEVICE_NAME_SIZE bytes. A longer name is cut, and the text is
    // terminated in either case.
    std::snprintf(name, TS_DEVICE_NAME_SIZE, "%s", names[static_cast<size_t>(index)].c_str());
    return TS_OK;
}

}  // namespace

// Hooks, callbacks and plugins are dropped without being called. The id counters restart as well,
// so an id kept from before may later name a new channel, and name pointers handed out by the
// encoder getters are dead afterwards.
void reset()
{
    Guard g(s.lock);
    s.calls.clear();
    s.results.clear();
    s.inputs = {"Fake microphone"};
    s.outputs = {"Fake speaker"};
    s.input = s.inputs[0];
    s.output = s.outputs[0];
    s.micLevel = s.speakerLevel = 0;
    s.channels.clear();
    s.nextChannel = s.nextHandle = 1;
    s.audioParams.clear();
    s.duplex = TS_RealDuplexParams{};
    s.players.clear();
    s.recorders.clear();
    s.cameras = {"Fake camera"};
    s.camera = s.cameras[0];
    s.capturing = false;
    s.captureRender = TS_VideoRenderParams{};
    s.videoChannels.clear();
    s.nextVideoChannel = kFakeVideoChannelBase + 1;
}

// Returns a copy, so the caller can walk the list without the lock while other threads go on
// adding calls.
std::vector<Call> calls()
{
    Guard g(s.lock);
    return s.calls;
}

// The calls with exactly this name, in the order they were made.
std::vector<Call> calls(const std::string& name)
{
    Guard g(s.lock);
    std::vector<Call> out;
    for (const Call& c : s.calls)
        if (c.name == name)
            out.push_back(c);
    return out;
}

// The result stays in force for each later call of that function until it is set to 0 or reset()
// runs. A nonzero result makes the function return before it changes state or fills its outputs.
// The name is not checked, so a misspelt one has no effect.
void setResult(const std::string& name, int32_t result)
{
    Guard g(s.lock);
    if (result == 0)
        s.results.erase(name);
    else
        s.results[name] = result;
}

// Replaces the list alone; the selected device that TSVoice_GetInputDevice answers stays as it
// was.
void setInputDevices(const std::vector<std::string>& names)
{
    Guard g(s.lock);
    s.inputs = names;
}

void setOutputDevices(const std::vector<std::string>& names)
{
    Guard g(s.lock);
    s.outputs = names;
}

// The values that TSVoice_GetMicLevel and TSVoice_GetSpeakerLevel answer from now on.
void setLevels(uint32_t mic, uint32_t speaker)
{
    Guard g(s.lock);
    s.micLevel = mic;
    s.speakerLevel = speaker;
}

// Adds a participant or replaces the reports of a known ssrc. `reports` must point to three
// entries; an unknown channel is ignored silently.
void setParticipant(int32_t id, uint32_t ssrc, const TS_RTCPReport reports[3])
{
    Guard g(s.lock);
    if (Channel* ch = channel(id))
        ch->participants[ssrc].assign(reports, reports + 3);
}

// Plays the engine sending a packet through the caller's own transport. The return value tells
// whether the hook ran: false for an unknown or stopped channel or one started without a hook.
// What the hook itself answered goes to `result`, which may be null.
bool callSendHook(int32_t id, int32_t kind, const std::vector<uint8_t>& bytes, int32_t* result)
{
    // Held during the call, as the engine does, so that a stop waits for it.
    Guard g(s.lock);
    Channel* ch = channel(id);
    if (!ch || !ch->started || !ch->start.send_hook)
        return false;
    const int32_t r =
        ch->start.send_hook(ch->start.user, kind, bytes.data(), static_cast<int32_t>(bytes.size()));
    if (result)
        *result = r;
    return true;
}

// Runs the hook registered at `point`. Unlike the send hook, it does not need a started channel.
bool callAudioHook(int32_t id, int32_t point, std::vector<int16_t>& samples)
{
    // Held during the call, as the engine does, so that an unregister waits for it.
    Guard g(s.lock);
    Channel* ch = channel(id);
    if (!ch || point < 0 || point > 7 || !ch->hooks[point])
        return false;
    // Points straight into `samples`, so changes the hook makes through the data pointer are seen
    // by the caller. The struct is gone after the call, and the hook must not keep it.
    TS_AudioHookData data{TS_HOOK_SAMPLES, ch->hookUsers[point],
                          point,           8000,
                          TS_SAMPLE_INT16, static_cast<int32_t>(samples.size()),
                          samples.data()};
    ch->hooks[point](&data);
    return true;
}

// Takes the path of an encoding engine: asks the channel's plugin for its encoder, then has that
// encode `samples`. False without a plugin or when a step fails, and `packet` is then left
// untouched.
bool pluginEncode(int32_t id, const std::vector<int16_t>& samples, std::vector<uint8_t>& packet)
{
    Guard g(s.lock);
    Channel* ch = channel(id);
    if (!ch || !ch->plugin.table || !ch->plugin.table->get_encoder)
        return false;
    void* encoder = nullptr;
    void* again = nullptr;
    if (ch->plugin.table->get_encoder(ch->plugin.object, &encoder, &again) != 0 || !encoder)
        return false;
    // The encoder object begins with a pointer to its function table, the layout of a C++ object
    // with virtual functions. Hence the object is read as a pointer to a table pointer, and the
    // object itself is passed as the first argument of each function.
    auto* table = *static_cast<const TS_CodecEncoderTable* const*>(encoder);
    // The output starts as null and 0; the plugin points it at its own buffer.
    TS_EncodeArgs args{samples.data(), static_cast<int32_t>(samples.size()), nullptr, 0};
    if (table->encode(encoder, &args) != 0)
        return false;
    // Copied at once, since the bytes are not ours to keep. With a null packet the length counts
    // as 0, so the range is empty and a successful call gives an empty packet.
    packet.assign(args.packet, args.packet + (args.packet ? args.packet_length : 0));
    return true;
}

// The mirror of pluginEncode: packet bytes in, samples out, with the same object layout and the
// same untouched output on failure.
bool pluginDecode(int32_t id, const std::vector<uint8_t>& packet, std::vector<int16_t>& samples)
{
    Guard g(s.lock);
    Channel* ch = channel(id);
    if (!ch || !ch->plugin.table || !ch->plugin.table->get_decoder)
        return false;
    void* decoder = nullptr;
    void* again = nullptr;
    if (ch->plugin.table->get_decoder(ch->plugin.object, &decoder, &again) != 0 || !decoder)
        return false;
    auto* table = *static_cast<const TS_CodecDecoderTable* const*>(decoder);
    TS_DecodeArgs args{packet.data(), static_cast<int32_t>(packet.size()), nullptr, 0, 0};
    if (table->decode(decoder, &args) != 0)
        return false;
    // As for encoding, null samples make an empty range whatever the count says.
    samples.assign(args.samples, args.samples + (args.samples ? args.sample_count : 0));
    return true;
}

// The tests run from left to right, so a missing channel, plugin or function ends in false before
// anything is called through it.
bool pluginInfo(int32_t id, TS_CodecInfo& info)
{
    Guard g(s.lock);
    Channel* ch = channel(id);
    return ch && ch->plugin.table && ch->plugin.table->get_info &&
           ch->plugin.table->get_info(ch->plugin.object, &info) == 0;
}

bool pluginFormat(int32_t id, TS_CodecFormat& format)
{
    Guard g(s.lock);
    Channel* ch = channel(id);
    return ch && ch->plugin.table && ch->plugin.table->get_format &&
           ch->plugin.table->get_format(ch->plugin.object, &format) == 0;
}

// Plays a recording delivering sound. False for an unknown handle, a recorder without a callback
// or a paused one.
bool callRecordCallback(int32_t handle, const std::vector<int16_t>& pcm)
{
    Guard g(s.lock);
    auto it = s.recorders.find(handle);
    if (it == s.recorders.end() || !it->second.callback || it->second.paused)
        return false;
    // The callback gets its length in bytes, not samples: 160 samples are passed as 320.
    it->second.callback(it->second.user, pcm.data(), static_cast<int32_t>(2 * pcm.size()));
    return true;
}

// Serves both kinds of channel, video ids first, and returns a copy. An unknown id gives an empty
// list, the same as a channel that got no packets.
std::vector<std::pair<int32_t, std::vector<uint8_t>>> pushedPackets(int32_t id)
{
    Guard g(s.lock);
    if (VideoChannel* video = videoChannel(id))
        return video->pushed;
    Channel* ch = channel(id);
    // decltype only names the type and never evaluates its operand, so a null `ch` is not followed
    // here.
    return ch ? ch->pushed : decltype(ch->pushed){};
}

bool channelStarted(int32_t id)
{
    Guard g(s.lock);
    Channel* ch = channel(id);
    return ch && ch->started;
}

// What TSVoice_SetEncoderParams stored. The name comes separately as a string and `format.name` is
// cleared, so that no pointer of the original caller escapes. Before the first set the name is
// empty.
bool encoderParams(int32_t id, std::string& name, TS_CodecFormat& format)
{
    Guard g(s.lock);
    Channel* ch = channel(id);
    if (!ch)
        return false;
    name = ch->codecName;
    format = ch->format;
    format.name = nullptr;
    return true;
}

// Also moves the selection to the first camera, or to no name when the list is empty, which
// setInputDevices and setOutputDevices do not do.
void setVideoDevices(const std::vector<std::string>& names)
{
    Guard g(s.lock);
    s.cameras = names;
    s.camera = names.empty() ? std::string() : names.front();
}

// Plays a captured picture arriving. It is shown only while capture is on and the render settings
// are enabled with a callback.
bool callCaptureRender(int32_t width, int32_t height, std::vector<uint8_t>& bgr)
{
    // Held during the call, as the engine does, so that a change of the callback waits for it.
    Guard g(s.lock);
    return s.capturing && render(s.captureRender, width, height, bgr);
}

// Plays a decoded picture of a started channel going to its render callback; the size rules are
// those of render().
bool callVideoRender(int32_t id, int32_t width, int32_t height, std::vector<uint8_t>& bgr)
{
    Guard g(s.lock);
    VideoChannel* ch = videoChannel(id);
    return ch && ch->started && render(ch->render, width, height, bgr);
}

// Hands a captured picture to the channel's hook, which may change it in place in `i420`.
bool callVideoHook(int32_t id, int32_t width, int32_t height, std::vector<uint8_t>& i420)
{
    Guard g(s.lock);
    VideoChannel* ch = videoChannel(id);
    // I420 takes one and a half bytes a pixel: 320 x 240 gives 115200. This is computed before the
    // sizes are checked, but used only after the test below has ruled out zero and negative ones.
    const size_t length = static_cast<size_t>(width) * static_cast<size_t>(height) * 3 / 2;
    if (!ch || !ch->started || !ch->hook || width <= 0 || height <= 0 || i420.size() < length)
        return false;
    TS_VideoHookData data{TS_VIDEO_HOOK_CAPTURED,      ch->hookUser, width, height, i420.data(),
                          static_cast<int32_t>(length)};
    ch->hook(&data);
    return true;
}

// Like callSendHook, for video; the video hook takes one more argument, passed as 0.
bool callVideoSendHook(int32_t id, int32_t kind, const std::vector<uint8_t>& bytes, int32_t* result)
{
    Guard g(s.lock);
    VideoChannel* ch = videoChannel(id);
    if (!ch || !ch->started || !ch->start.send_hook)
        return false;
    const int32_t r =
        ch->start.send_hook(ch->start.user, kind, bytes.data(), static_cast<int32_t>(bytes.size()), 0);
    if (result)
        *result = r;
    return true;
}

bool videoChannelStarted(int32_t id)
{
    Guard g(s.lock);
    VideoChannel* ch = videoChannel(id);
    return ch && ch->started;
}

bool captureRunning()
{
    Guard g(s.lock);
    return s.capturing;
}

// The video form of encoderParams: the name as a string of its own, the pointer in `params`
// cleared.
bool videoEncoderParams(int32_t id, std::string& name, TS_VideoEncoderParams& params)
{
    Guard g(s.lock);
    VideoChannel* ch = videoChannel(id);
    if (!ch)
        return false;
    name = ch->codecName;
    params = ch->encoder;
    params.name = nullptr;
    return true;
}

// The way to see the keys a caller set, since the call list only notes which directions were
// given.
bool srtpParams(int32_t id, TS_SRTPParams& send, TS_SRTPParams& receive)
{
    Guard g(s.lock);
    VideoChannel* ch = videoChannel(id);
    if (!ch)
        return false;
    send = ch->srtpSend;
    receive = ch->srtpReceive;
    return true;
}

}  // namespace voxfake

using namespace voxfake;

// Looks up an audio channel into a new variable `var` and leaves the enclosing function when there
// is none. It expands to several statements, so it cannot be the body of an `if` without braces.
// The functions use it after record(), which fixes the order of answers: preset result first, then
// unknown id, then bad arguments.
#define FAKE_CHANNEL(var, id)   \
    Channel* var = channel(id); \
    if (!var)                   \
    return TS_ERR_NOT_FOUND

extern "C" {

// Only recorded: the other functions do not ask whether it was called.
int32_t TS_Init(void)
{
    Guard g(s.lock);
    return record("TS_Init");
}
// Leaves channels, players and recorders in place; reset() is what clears them.
int32_t TS_Exit(int32_t flags)
{
    Guard g(s.lock);
    return record("TS_Exit", flags);
}
int32_t TS_SetLogPath(const char* folder)
{
    Guard g(s.lock);
    return record("TS_SetLogPath", folder);
}
int32_t TS_SetLogLevel(int32_t level)
{
    Guard g(s.lock);
    return record("TS_SetLogLevel", level);
}
int32_t TS_SetSampleTrace(int32_t on)
{
    Guard g(s.lock);
    return record("TS_SetSampleTrace", on);
}

// Lists the names given to setInputDevices, one per index, by the rules of enumDevice.
int32_t TSVoice_EnumInputDevices(int32_t index, char* name)
{
    Guard g(s.lock);
    return enumDevice("TSVoice_EnumInputDevices", s.inputs, index, name);
}
int32_t TSVoice_EnumOutputDevices(int32_t index, char* name)
{
    Guard g(s.lock);
    return enumDevice("TSVoice_EnumOutputDevices", s.outputs, index, name);
}
// A null `name` is tolerated: the call is recorded and succeeds with nothing written. Otherwise
// the buffer must hold TS_DEVICE_NAME_SIZE bytes.
int32_t TSVoice_GetInputDevice(char* name)
{
    Guard g(s.lock);
    const int32_t r = record("TSVoice_GetInputDevice");
    if (!r && name)
        std::snprintf(name, TS_DEVICE_NAME_SIZE, "%s", s.input.c_str());
    return r;
}
// Takes a name whether or not it is in the device list, unlike TSVideo_SetCaptureDevice; null
// keeps the selection.
int32_t TSVoice_SetInputDevice(const char* name)
{
    Guard g(s.lock);
    const int32_t r = record("TSVoice_SetInputDevice", name);
    if (!r && name)
        s.input = name;
    return r;
}
int32_t TSVoice_GetOutputDevice(char* name)
{
    Guard g(s.lock);
    const int32_t r = record("TSVoice_GetOutputDevice");
    if (!r && name)
        std::snprintf(name, TS_DEVICE_NAME_SIZE, "%s", s.output.c_str());
    return r;
}
int32_t TSVoice_SetOutputDevice(const char* name)
{
    Guard g(s.lock);
    const int32_t r = record("TSVoice_SetOutputDevice", name);
    if (!r && name)
        s.output = name;
    return r;
}

// Audio params are kept as their bytes by selector: a Get answers the last Set.
static size_t paramSize(int32_t selector)
{
    // The width also decides how paramText reads the value. 0 marks a selector this fake does not
    // know, which Get and Set answer with TS_ERR_ARGUMENT.
    switch (selector) {
        case ts_apm_system_mic_gain:
        case ts_apm_system_speaker_gain:
            return sizeof(uint16_t);
        case ts_apm_mic_gain:
        case ts_apm_speaker_gain:
            return sizeof(float);
        case ts_apm_mic_mute:
        case ts_apm_speaker_mute:
        case ts_apm_system_mic_mute:
        case ts_apm_loopback:
            return 1;
        default:
            return 0;
    }
}
// Reads the value by its width: a uint16_t of 300 gives "300", a float of 0.5 gives "0.500000", a
// switch gives "0" or "1".
static std::string paramText(int32_t selector, const void* value)
{
    if (!value)
        return "(null)";
    if (paramSize(selector) == 2)
        return std::to_string(*static_cast<const uint16_t*>(value));
    if (paramSize(selector) == 4)
        return std::to_string(*static_cast<const float*>(value));
    // Reached by the one-byte selectors and by unknown ones too, of which just the first byte is
    // shown.
    return std::to_string(*static_cast<const uint8_t*>(value));
}

int32_t TSVoice_GetAudioParams(int32_t selector, void* value)
{
    Guard g(s.lock);
    const int32_t r = record("TSVoice_GetAudioParams", selector);
    const size_t n = paramSize(selector);
    // A preset result goes ahead of the argument error, and `value` is not written in either case.
    if (r || !value || !n)
        return r ? r : TS_ERR_ARGUMENT;
    // A parameter that was never set reads as zero bytes: gain 0, switch off.
    auto it = s.audioParams.find(selector);
    if (it != s.audioParams.end())
        std::memcpy(value, it->second.data(), n);
    else
        std::memset(value, 0, n);
    return TS_OK;
}
// Does the steps of record() by hand, in the same order: list the call, then look for a preset
// result.
int32_t TSVoice_SetAudioParams(int32_t selector, const void* value)
{
    Guard g(s.lock);
    s.calls.push_back({"TSVoice_SetAudioParams", {std::to_string(selector), paramText(selector, value)}});
    auto it = s.results.find("TSVoice_SetAudioParams");
    if (it != s.results.end())
        return it->second;
    const size_t n = paramSize(selector);
    if (!value || !n)
        return TS_ERR_ARGUMENT;
    // The length is passed along because the bytes may include zeros. The selector fixes the
    // width, so a later Get copies as many bytes as were stored.
    s.audioParams[selector].assign(static_cast<const char*>(value), n);
    return TS_OK;
}
int32_t TSVoice_GetRealDuplexParams(TS_RealDuplexParams* params)
{
    Guard g(s.lock);
    const int32_t r = record("TSVoice_GetRealDuplexParams");
    if (!r && params)
        *params = s.duplex;
    return r;
}
// Null is recorded as "(null)", leaves the stored settings alone and answers the preset result or
// TS_OK.
int32_t TSVoice_SetRealDuplexParams(const TS_RealDuplexParams* params)
{
    Guard g(s.lock);
    if (!params)
        return record("TSVoice_SetRealDuplexParams", "(null)");
    const int32_t r = record("TSVoice_SetRealDuplexParams", params->echo_cancel, params->duplex,
                             params->direct_loop, params->agc);
    if (!r)
        s.duplex = *params;
    return r;
}
int32_t TSVoice_GetMicLevel(uint32_t* level)
{
    Guard g(s.lock);
    const int32_t r = record("TSVoice_GetMicLevel");
    if (!r && level)
        *level = s.micLevel;
    return r;
}
int32_t TSVoice_GetSpeakerLevel(uint32_t* level)
{
    Guard g(s.lock);
    const int32_t r = record("TSVoice_GetSpeakerLevel");
    if (!r && level)
        *level = s.speakerLevel;
    return r;
}

// Ids run 1, 2, 3 and are not reused after a delete, only after reset(). A call that fails uses up
// no id.
int32_t TSVoice_CreateChannel(int32_t* id)
{
    Guard g(s.lock);
    const int32_t r = record("TSVoice_CreateChannel");
    if (r || !id)
        return r ? r : TS_ERR_ARGUMENT;
    *id = s.nextChannel++;
    s.channels[*id] = Channel{};
    return TS_OK;
}
// The parameters become one text before record() runs, so that a start that is made to fail still
// shows what was asked. The hook appears as 1 or 0.
int32_t TSVoice_StartChannel(int32_t id, const TS_VoiceStartParams* p)
{
    Guard g(s.lock);
    std::string what = "(null)";
    if (p) {
        std::ostringstream o;
        o << "transport=" << p->transport << " hook=" << (p->send_hook ? 1 : 0)
          << " local=" << p->local_address << ":" << p->local_port << " remote=" << p->remote_address << ":"
          << p->remote_port;
        what = o.str();
    }
    // Passed as c_str() because text() takes C strings and numbers, not std::string.
    const int32_t r = record("TSVoice_StartChannel", id, what.c_str());
    if (r)
        return r;
    FAKE_CHANNEL(ch, id);
    if (!p)
        return TS_ERR_ARGUMENT;
    // Starting a channel that already runs simply replaces its parameters.
    ch->start = *p;
    ch->started = true;
    return TS_OK;
}
// Clearing `start` drops the send hook and its user pointer. Since callSendHook holds the lock
// while the hook runs, no call from another thread is still inside it once this returns. A channel
// that was not started also answers TS_OK.
int32_t TSVoice_StopChannel(int32_t id)
{
    Guard g(s.lock);
    const int32_t r = record("TSVoice_StopChannel", id);
    if (r)
        return r;
    FAKE_CHANNEL(ch, id);
    ch->started = false;
    ch->start = TS_VoiceStartParams{};
    return TS_OK;
}
// Works on a running channel too and drops its hooks and plugin with it, without calling them.
int32_t TSVoice_DeleteChannel(int32_t id)
{
    Guard g(s.lock);
    const int32_t r = record("TSVoice_DeleteChannel", id);
    if (r)
        return r;
    return s.channels.erase(id) ? TS_OK : TS_ERR_NOT_FOUND;
}
int32_t TSVoice_SetEncoderParams(int32_t id, const TS_CodecFormat* f)
{
    Guard g(s.lock);
    const int32_t r = record("TSVoice_SetEncoderParams", id, formatText(f).c_str());
    if (r)
        return r;
    FAKE_CHANNEL(ch, id);
    if (!f)
        return TS_ERR_ARGUMENT;
    ch->format = *f;
    // A null name is kept as the text "(null)", so that is what the getters answer.
    ch->codecName = text(f->name);
    return TS_OK;
}
int32_t TSVoice_GetEncoderParams(int32_t id, TS_CodecFormat* f)
{
    Guard g(s.lock);
    const int32_t r = record("TSVoice_GetEncoderParams", id);
    if (r)
        return r;
    FAKE_CHANNEL(ch, id);
    if (!f)
        return TS_ERR_ARGUMENT;
    *f = ch->format;
    // Points into the channel's own string: good until the next TSVoice_SetEncoderParams on this
    // channel, its deletion or reset(). The caller must copy it to keep it.
    f->name = ch->codecName.c_str();
    return TS_OK;
}
int32_t TSVoice_GetArsParams(int32_t id, TS_ArsParams* p)
{
    Guard g(s.lock);
    const int32_t r = record("TSVoice_GetArsParams", id);
    if (r)
        return r;
    FAKE_CHANNEL(ch, id);
    if (!p)
        return TS_ERR_ARGUMENT;
    *p = ch->ars;
    return TS_OK;
}
// The record shows the first three rates; the whole struct is stored for TSVoice_GetArsParams.
int32_t TSVoice_SetArsParams(int32_t id, const TS_ArsParams* p)
{
    Guard g(s.lock);
    const int32_t r =
        p ? record("TSVoice_SetArsParams", id, p->enable, p->mode, p->rates[0], p->rates[1], p->rates[2])
          : record("TSVoice_SetArsParams", id, "(null)");
    if (r)
        return r;
    FAKE_CHANNEL(ch, id);
    if (!p)
        return TS_ERR_ARGUMENT;
    ch->ars = *p;
    return TS_OK;
}
// Only recorded; the channel id is not looked up.
int32_t TSVoice_SetMixing(int32_t id, int32_t on, int32_t flags)
{
    Guard g(s.lock);
    return record("TSVoice_SetMixing", id, on, flags);
}
// A channel takes one codec at a time: a second one, even the same again, gets TS_ERR_BUSY until
// the first is unregistered. The plugin is not called here, only by the voxfake plugin functions.
int32_t TSVoice_RegisterCodec(int32_t id, const TS_CodecPluginTable* table, void* plugin)
{
    Guard g(s.lock);
    const int32_t r = record("TSVoice_RegisterCodec", id);
    if (r)
        return r;
    FAKE_CHANNEL(ch, id);
    if (!table)
        return TS_ERR_ARGUMENT;
    if (ch->plugin.table)
        return TS_ERR_BUSY;
    ch->plugin = {table, plugin};
    return TS_OK;
}
// Both pointers must match the registered pair, so one plugin cannot remove another's.
int32_t TSVoice_UnregisterCodec(int32_t id, const TS_CodecPluginTable* table, void* plugin)
{
    Guard g(s.lock);
    const int32_t r = record("TSVoice_UnregisterCodec", id);
    if (r)
        return r;
    FAKE_CHANNEL(ch, id);
    if (ch->plugin.table != table || ch->plugin.object != plugin)
        return TS_ERR_NOT_FOUND;
    ch->plugin = Plugin{};
    return TS_OK;
}
// The selector is recorded but does not choose anything: a channel keeps one set of DTMF
// parameters for all selectors.
int32_t TSVoice_GetDTMFParams(int32_t id, int32_t selector, TS_DTMFParams* p)
{
    Guard g(s.lock);
    const int32_t r = record("TSVoice_GetDTMFParams", id, selector);
    if (r)
        return r;
    FAKE_CHANNEL(ch, id);
    if (!p)
        return TS_ERR_ARGUMENT;
    *p = ch->dtmf;
    return TS_OK;
}
int32_t TSVoice_SetDTMFParams(int32_t id, int32_t selector, const TS_DTMFParams* p)
{
    Guard g(s.lock);
    const int32_t r = p ? record("TSVoice_SetDTMFParams", id, selector, p->inband)
                        : record("TSVoice_SetDTMFParams", id, selector, "(null)");
    if (r)
        return r;
    FAKE_CHANNEL(ch, id);
    if (!p)
        return TS_ERR_ARGUMENT;
    ch->dtmf = *p;
    return TS_OK;
}
// The digits can be checked in the call list; they are not kept in the channel, nor is the id
// looked up.
int32_t TSVoice_PushDTMFString(int32_t id, const char* digits, int32_t duration_ms)
{
    Guard g(s.lock);
    return record("TSVoice_PushDTMFString", id, digits, duration_ms);
}
int32_t TSVoice_GetParticipantCount(int32_t id, int32_t* count)
{
    Guard g(s.lock);
    const int32_t r = record("TSVoice_GetParticipantCount", id);
    if (r)
        return r;
    FAKE_CHANNEL(ch, id);
    if (!count)
        return TS_ERR_ARGUMENT;
    *count = static_cast<int32_t>(ch->participants.size());
    return TS_OK;
}
// The index follows ascending ssrc, not the order of adding: after 7 and then 3 were set, index 0
// answers 3. Adding a participant may therefore shift the indexes of others.
int32_t TSVoice_EnumParticipants(int32_t id, int32_t index, uint32_t* ssrc)
{
    Guard g(s.lock);
    const int32_t r = record("TSVoice_EnumParticipants", id, index);
    if (r)
        return r;
    FAKE_CHANNEL(ch, id);
    if (!ssrc || index < 0 || static_cast<size_t>(index) >= ch->participants.size())
        return TS_ERR_ARGUMENT;
    auto it = ch->participants.begin();
    std::advance(it, index);
    *ssrc = it->first;
    return TS_OK;
}
// `reports` must have room for three entries, the number setParticipant stores.
int32_t TS_RTCP_GetParticipantReports(int32_t id, uint32_t ssrc, TS_RTCPReport reports[3])
{
    Guard g(s.lock);
    const int32_t r = record("TS_RTCP_GetParticipantReports", id, ssrc);
    if (r)
        return r;
    FAKE_CHANNEL(ch, id);
    auto it = ch->participants.find(ssrc);
    if (!reports)
        return TS_ERR_ARGUMENT;
    if (it == ch->participants.end())
        return TS_ERR_NOT_FOUND;
    std::copy(it->second.begin(), it->second.end(), reports);
    return TS_OK;
}
// Takes a received packet for either kind of channel. The list shows the length alone, and the
// bytes are copied for pushedPackets. The channel need not be started, and a length of 0 with a
// valid pointer is stored as an empty packet.
int32_t TSVoice_PushMediaPacket(int32_t id, int32_t kind, const uint8_t* data, int32_t length)
{
    Guard g(s.lock);
    const int32_t r = record("TSVoice_PushMediaPacket", id, kind, length);
    if (r)
        return r;
    if (!data || length < 0)
        return TS_ERR_ARGUMENT;
    // Video ids are tried first; any other id must be an audio channel or the call answers
    // TS_ERR_NOT_FOUND.
    if (VideoChannel* video = videoChannel(id)) {
        video->pushed.emplace_back(kind, std::vector<uint8_t>(data, data + length));
        return TS_OK;
    }
    FAKE_CHANNEL(ch, id);
    ch->pushed.emplace_back(kind, std::vector<uint8_t>(data, data + length));
    return TS_OK;
}
// A point holds one hook; registering again replaces it without an error.
int32_t TSVoice_AudioDataHook_Register(int32_t id, int32_t point, TS_AudioHook hook, void* user,
                                       int32_t flags)
{
    Guard g(s.lock);
    const int32_t r = record("TSVoice_AudioDataHook_Register", id, point, flags);
    if (r)
        return r;
    FAKE_CHANNEL(ch, id);
    if (point < 0 || point > 7 || !hook)
        return TS_ERR_ARGUMENT;
    ch->hooks[point] = hook;
    ch->hookUsers[point] = user;
    return TS_OK;
}
int32_t TSVoice_AudioDataHook_Unregister(int32_t id, int32_t point)
{
    Guard g(s.lock);
    const int32_t r = record("TSVoice_AudioDataHook_Unregister", id, point);
    if (r)
        return r;
    FAKE_CHANNEL(ch, id);
    if (point < 0 || point > 7 || !ch->hooks[point])
        return TS_ERR_NOT_FOUND;
    // Clearing the hook is enough, as callAudioHook tests it before it touches the user pointer.
    ch->hooks[point] = nullptr;
    return TS_OK;
}
// Nothing is played, so the sound never ends by itself: TSPlaySound_IsPlaying answers 1 until
// TSPlaySound_Stop or reset().
int32_t TSPlaySound_StartEx(const TS_PlaySoundSettings* p, int32_t* handle)
{
    Guard g(s.lock);
    const int32_t r =
        p ? record("TSPlaySound_StartEx", p->mask, p->file, p->channel, p->to_channel, p->repeat)
          : record("TSPlaySound_StartEx", "(null)");
    if (r)
        return r;
    if (!p || !handle)
        return TS_ERR_ARGUMENT;
    *handle = s.nextHandle++;
    s.players[*handle] = true;
    return TS_OK;
}
int32_t TSPlaySound_Stop(int32_t handle)
{
    Guard g(s.lock);
    const int32_t r = record("TSPlaySound_Stop", handle);
    if (r)
        return r;
    return s.players.erase(handle) ? TS_OK : TS_ERR_NOT_FOUND;
}
// An unknown or stopped handle is no error here; it simply answers 0.
int32_t TSPlaySound_IsPlaying(int32_t handle, int32_t* playing)
{
    Guard g(s.lock);
    const int32_t r = record("TSPlaySound_IsPlaying", handle);
    if (r)
        return r;
    if (!playing)
        return TS_ERR_ARGUMENT;
    *playing = s.players.count(handle) ? 1 : 0;
    return TS_OK;
}
// The recorder starts unpaused and gets its sound only from callRecordCallback.
int32_t TSRecordSound_StartEx(const TS_RecordSoundSettings* p, int32_t* handle)
{
    Guard g(s.lock);
    const int32_t r = p ? record("TSRecordSound_StartEx", p->channel, p->source, p->file)
                        : record("TSRecordSound_StartEx", "(null)");
    if (r)
        return r;
    if (!p || !handle)
        return TS_ERR_ARGUMENT;
    *handle = s.nextHandle++;
    s.recorders[*handle] = Recorder{false, p->callback, p->user};
    return TS_OK;
}
// Waits for a callback running on another thread, as callRecordCallback holds the lock; afterwards
// the handle is unknown.
int32_t TSRecordSound_Stop(int32_t handle)
{
    Guard g(s.lock);
    const int32_t r = record("TSRecordSound_Stop", handle);
    if (r)
        return r;
    return s.recorders.erase(handle) ? TS_OK : TS_ERR_NOT_FOUND;
}
int32_t TSRecordSound_SetParams(int32_t handle, const TS_RecordParams* p)
{
    Guard g(s.lock);
    const int32_t r = p ? record("TSRecordSound_SetParams", handle, p->mask, p->pause)
                        : record("TSRecordSound_SetParams", handle, "(null)");
    if (r)
        return r;
    auto it = s.recorders.find(handle);
    if (it == s.recorders.end())
        return TS_ERR_NOT_FOUND;
    // The pause field counts only when its mask bit is set; otherwise a known handle answers TS_OK
    // and keeps its state.
    if (p && (p->mask & TS_RECORD_PAUSE))
        it->second.paused = p->pause != 0;
    return TS_OK;
}

// FAKE_CHANNEL for video channels, with the same limits on where it can stand.
#define FAKE_VIDEO_CHANNEL(var, id)       \
    VideoChannel* var = videoChannel(id); \
    if (!var)                             \
    return TS_ERR_NOT_FOUND

int32_t TSVideo_GetDeviceCount(int32_t* count)
{
    Guard g(s.lock);
    const int32_t r = record("TSVideo_GetDeviceCount");
    if (r)
        return r;
    if (!count)
        return TS_ERR_ARGUMENT;
    *count = static_cast<int32_t>(s.cameras.size());
    return TS_OK;
}
// Unlike the audio enumerations, the caller states the size of its buffer, and `length` is
// optional.
int32_t TSVideo_EnumCaptureDevices(int32_t index, char* name, int32_t capacity, int32_t* length)
{
    Guard g(s.lock);
    const int32_t r = record("TSVideo_EnumCaptureDevices", index, capacity);
    if (r)
        return r;
    if (!name || capacity <= 0 || index < 0 || static_cast<size_t>(index) >= s.cameras.size())
        return TS_ERR_ARGUMENT;
    const std::string& camera = s.cameras[static_cast<size_t>(index)];
    std::snprintf(name, static_cast<size_t>(capacity), "%s", camera.c_str());
    // The characters written, without the terminator: "Fake camera" into a capacity of 5 gives
    // "Fake" and a length of 4.
    if (length)
        *length = static_cast<int32_t>(std::min(camera.size(), static_cast<size_t>(capacity - 1)));
    return TS_OK;
}
int32_t TSVideo_SetCaptureDevice(const char* name)
{
    Guard g(s.lock);
    const int32_t r = record("TSVideo_SetCaptureDevice", name);
    if (r)
        return r;
    if (!name)
        return TS_ERR_ARGUMENT;
    // The camera must be in the list, compared by its full name. The null test has to come first,
    // as the comparison reads the C string.
    if (std::find(s.cameras.begin(), s.cameras.end(), name) == s.cameras.end())
        return TS_ERR_NOT_FOUND;
    s.camera = name;
    return TS_OK;
}
int32_t TSVideo_SetCaptureFrameSize(int32_t width, int32_t height)
{
    Guard g(s.lock);
    return record("TSVideo_SetCaptureFrameSize", width, height);
}
int32_t TSVideo_SetCaptureFrameRate(float frames_per_second)
{
    Guard g(s.lock);
    return record("TSVideo_SetCaptureFrameRate", frames_per_second);
}
// Any nonzero `on` means on, so 2 while capture already runs counts as no change and answers
// TS_VIDEO_NO_CHANGE instead of TS_OK.
int32_t TSVideo_SetCaptureState(int32_t on)
{
    Guard g(s.lock);
    const int32_t r = record("TSVideo_SetCaptureState", on);
    if (r)
        return r;
    if ((on != 0) == s.capturing)
        return TS_VIDEO_NO_CHANGE;
    s.capturing = on != 0;
    return TS_OK;
}
// The settings are kept apart from the capture state, so they may be set before capture starts and
// survive its end.
int32_t TSVideo_SetCaptureRender(const TS_VideoRenderParams* p)
{
    Guard g(s.lock);
    const int32_t r = record("TSVideo_SetCaptureRender", renderText(p).c_str());
    if (r)
        return r;
    if (!p)
        return TS_ERR_ARGUMENT;
    s.captureRender = *p;
    return TS_OK;
}
int32_t TSVideo_CreateChannel(int32_t* id)
{
    Guard g(s.lock);
    const int32_t r = record("TSVideo_CreateChannel");
    if (r || !id)
        return r ? r : TS_ERR_ARGUMENT;
    *id = s.nextVideoChannel++;
    s.videoChannels[*id] = VideoChannel{};
    return TS_OK;
}
int32_t TSVideo_DeleteChannel(int32_t id)
{
    Guard g(s.lock);
    const int32_t r = record("TSVideo_DeleteChannel", id);
    if (r)
        return r;
    return s.videoChannels.erase(id) ? TS_OK : TS_ERR_NOT_FOUND;
}
// Same order as TSVoice_StartChannel: text, record, lookup, null check, then store.
int32_t TSVideo_StartChannel(int32_t id, const TS_VideoStartParams* p)
{
    Guard g(s.lock);
    std::string what = "(null)";
    if (p) {
        std::ostringstream o;
        o << "hook=" << (p->send_hook ? 1 : 0) << " external=" << int(p->external_transport)
          << " receive_only=" << int(p->receive_only) << " security=" << p->security;
        what = o.str();
    }
    const int32_t r = record("TSVideo_StartChannel", id, what.c_str());
    if (r)
        return r;
    FAKE_VIDEO_CHANNEL(ch, id);
    if (!p)
        return TS_ERR_ARGUMENT;
    ch->start = *p;
    ch->started = true;
    return TS_OK;
}
// Dropping `start` also drops the send hook; the render settings and the data hook stay for the
// next start.
int32_t TSVideo_StopChannel(int32_t id)
{
    Guard g(s.lock);
    const int32_t r = record("TSVideo_StopChannel", id);
    if (r)
        return r;
    FAKE_VIDEO_CHANNEL(ch, id);
    ch->started = false;
    ch->start = TS_VideoStartParams{};
    return TS_OK;
}
int32_t TSVideo_SetMute(int32_t id, int32_t on)
{
    Guard g(s.lock);
    const int32_t r = record("TSVideo_SetMute", id, on);
    if (r)
        return r;
    FAKE_VIDEO_CHANNEL(ch, id);
    ch->muted = on != 0;
    return TS_OK;
}
// Checks the id and nothing more; that a key frame was asked for shows in the call list.
int32_t TSVideo_SendKeyFrame(int32_t id)
{
    Guard g(s.lock);
    const int32_t r = record("TSVideo_SendKeyFrame", id);
    if (r)
        return r;
    FAKE_VIDEO_CHANNEL(ch, id);
    return TS_OK;
}
int32_t TSVideo_GetEncoderParams(int32_t id, TS_VideoEncoderParams* p)
{
    Guard g(s.lock);
    const int32_t r = record("TSVideo_GetEncoderParams", id);
    if (r)
        return r;
    FAKE_VIDEO_CHANNEL(ch, id);
    if (!p)
        return TS_ERR_ARGUMENT;
    *p = ch->encoder;
    // Like TSVoice_GetEncoderParams, lends a pointer into the channel's string that ends with the
    // next set, deletion or reset().
    p->name = ch->codecName.c_str();
    return TS_OK;
}
int32_t TSVideo_SetEncoderParams(int32_t id, const TS_VideoEncoderParams* p)
{
    Guard g(s.lock);
    std::string what = "(null)";
    if (p) {
        std::ostringstream o;
        o << "name=" << text(p->name) << " pt=" << p->payload_type << " bitrate=" << p->bitrate
          << " fps=" << p->frame_rate << " key=" << p->key_interval_ms << " size=" << p->width << "x"
          << p->height << " quality=" << p->quality_min << "/" << p->quality_max;
        what = o.str();
    }
    const int32_t r = record("TSVideo_SetEncoderParams", id, what.c_str());
    if (r)
        return r;
    FAKE_VIDEO_CHANNEL(ch, id);
    if (!p)
        return TS_ERR_ARGUMENT;
    ch->encoder = *p;
    ch->codecName = text(p->name);
    return TS_OK;
}
// The payload mapping is not stored, only recorded; a null name is refused once the channel is
// found.
int32_t TSVideo_SetDecoderPayload(int32_t id, const char* name, int32_t payload_type)
{
    Guard g(s.lock);
    const int32_t r = record("TSVideo_SetDecoderPayload", id, name, payload_type);
    if (r)
        return r;
    FAKE_VIDEO_CHANNEL(ch, id);
    return name ? TS_OK : TS_ERR_ARGUMENT;
}
// One set of decode settings serves the whole channel: the index is recorded but does not select.
int32_t TSVideo_GetDecodeSettings(int32_t id, int32_t index, TS_VideoDecodeSettings* p)
{
    Guard g(s.lock);
    const int32_t r = record("TSVideo_GetDecodeSettings", id, index);
    if (r)
        return r;
    FAKE_VIDEO_CHANNEL(ch, id);
    if (!p)
        return TS_ERR_ARGUMENT;
    *p = ch->decode;
    return TS_OK;
}
int32_t TSVideo_SetDecodeSettings(int32_t id, int32_t index, const TS_VideoDecodeSettings* p)
{
    Guard g(s.lock);
    // A null `p` appears as -1 in both places, so the number of recorded arguments stays the same.
    const int32_t r =
        record("TSVideo_SetDecodeSettings", id, index, p ? p->options : -1, p ? p->frame_rate : -1);
    if (r)
        return r;
    FAKE_VIDEO_CHANNEL(ch, id);
    if (!p)
        return TS_ERR_ARGUMENT;
    ch->decode = *p;
    return TS_OK;
}
// Stored for callVideoRender, again one set whatever the index.
int32_t TSVideo_SetRenderParams(int32_t id, int32_t index, const TS_VideoRenderParams* p)
{
    Guard g(s.lock);
    const int32_t r = record("TSVideo_SetRenderParams", id, index, renderText(p).c_str());
    if (r)
        return r;
    FAKE_VIDEO_CHANNEL(ch, id);
    if (!p)
        return TS_ERR_ARGUMENT;
    ch->render = *p;
    return TS_OK;
}
int32_t TSVideo_GetArsParams(int32_t id, TS_VideoArsParams* p)
{
    Guard g(s.lock);
    const int32_t r = record("TSVideo_GetArsParams", id);
    if (r)
        return r;
    FAKE_VIDEO_CHANNEL(ch, id);
    if (!p)
        return TS_ERR_ARGUMENT;
    *p = ch->ars;
    return TS_OK;
}
int32_t TSVideo_SetArsParams(int32_t id, const TS_VideoArsParams* p)
{
    Guard g(s.lock);
    const int32_t r = record("TSVideo_SetArsParams", id, p ? int(p->enable) : -1);
    if (r)
        return r;
    FAKE_VIDEO_CHANNEL(ch, id);
    if (!p)
        return TS_ERR_ARGUMENT;
    ch->ars = *p;
    return TS_OK;
}
int32_t TSVideo_SetEncryption(int32_t id, int32_t on)
{
    Guard g(s.lock);
    const int32_t r = record("TSVideo_SetEncryption", id, on);
    if (r)
        return r;
    FAKE_VIDEO_CHANNEL(ch, id);
    ch->encrypted = on != 0;
    return TS_OK;
}
int32_t TSVideo_SetSRTPParams(int32_t id, const TS_SRTPParams* send, const TS_SRTPParams* receive)
{
    Guard g(s.lock);
    // The keys themselves stay out of the record.
    const int32_t r =
        record("TSVideo_SetSRTPParams", id, send ? "send" : "(null)", receive ? "receive" : "(null)");
    if (r)
        return r;
    FAKE_VIDEO_CHANNEL(ch, id);
    // A null direction keeps the parameters it had, so the two can be set in separate calls.
    if (send)
        ch->srtpSend = *send;
    if (receive)
        ch->srtpReceive = *receive;
    return TS_OK;
}
int32_t TSVideo_VideoDataHook_Register(int32_t id, int32_t point, TS_VideoHook hook, void* user)
{
    Guard g(s.lock);
    const int32_t r = record("TSVideo_VideoDataHook_Register", id, point);
    if (r)
        return r;
    FAKE_VIDEO_CHANNEL(ch, id);
    // Video has a single hook point here, and other values are refused. A second registration
    // replaces the first.
    if (point != TS_VIDEO_HOOK_CAPTURED || !hook)
        return TS_ERR_ARGUMENT;
    ch->hook = hook;
    ch->hookUser = user;
    return TS_OK;
}
// TS_ERR_NOT_FOUND covers a wrong point as well as a hook that is not set, so a second unregister
// fails.
int32_t TSVideo_VideoDataHook_Unregister(int32_t id, int32_t point)
{
    Guard g(s.lock);
    const int32_t r = record("TSVideo_VideoDataHook_Unregister", id, point);
    if (r)
        return r;
    FAKE_VIDEO_CHANNEL(ch, id);
    if (point != TS_VIDEO_HOOK_CAPTURED || !ch->hook)
        return TS_ERR_NOT_FOUND;
    ch->hook = nullptr;
    ch->hookUser = nullptr;
    return TS_OK;
}

}  // extern "C"
