// Devices and volumes: the engine's device lists and choice, the system gains in percent, the
// engine's processing gains and mutes, the microphone boost in the system mixer, the automatic
// gain control, a channel's devices, test sound and WAV recording, and the loop test that plays
// the microphone on the speaker.
#include "media/audio/AudioLibrary.h"
#include "platform/mixer/Mixer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace audio {

namespace {

// The first limit covers only the start of the loop thread, up to its signal. The second covers
// its whole end, including the engine calls in onLoopStop.
constexpr int kLoopReadyMs = 1000;
constexpr int kLoopStopMs = 8000;

// Maps 0 to 100 percent onto the engine's 0 to 65535, rounded to the nearest step: 80 gives 52428
// and 100 gives 65535. Values outside are clamped first, so 150 counts as 100 and the result
// cannot overflow 16 bits.
uint16_t engineGain(int32_t percent)
{
    const int32_t p = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    return static_cast<uint16_t>(p * 655.35 + 0.5);
}

// The inverse of engineGain: 52428 gives 80. One percent spans about 655 steps, so a percentage
// set and read back unchanged comes out the same.
int32_t gainPercent(uint32_t value)
{
    return static_cast<int32_t>(value / 655.35 + 0.5);
}

const char* boolText(bool on)
{
    return on ? "true" : "false";
}

// Sets a 16-bit gain and, only if the engine accepted it, records it in lastSeen. The stored value
// therefore never runs ahead of a failed call. A null lastSeen skips the recording.
void setGain(int32_t selector, const char* name, uint16_t value, std::atomic<int32_t>* lastSeen)
{
    const int32_t r = TSVoice_SetAudioParams(selector, &value);
    if (r != TS_OK) {
        MMA_TRACE("---Failed to call TSVoice_SetAudioParams(%s:%d,%d):%d", name, value, value, r);
        return;
    }
    MMA_TRACE("---Successfully to call TSVoice_SetAudioParams(%s:%d,%d)", name, value, value);
    if (lastSeen)
        *lastSeen = value;
}

// The engine takes a float one above the step: step 0 gives 1.0 and step 3 gives 4.0. The traces
// show the step, not the float.
void setStep(int32_t selector, const char* name, int32_t step)
{
    const float value = static_cast<float>(step) + 1.0f;
    const int32_t r = TSVoice_SetAudioParams(selector, &value);
    if (r != TS_OK)
        MMA_TRACE("---Failed to call TSVoice_SetAudioParams(%s:%d,%d):%d", name, step, step, r);
    else
        MMA_TRACE("---Successfully to call TSVoice_SetAudioParams(%s:%d,%d)", name, step, step);
}

// Hands the engine a single byte, 0 or 1; a failure is only traced.
void setMute(int32_t selector, const char* name, bool on)
{
    const uint8_t value = on ? 1 : 0;
    const int32_t r = TSVoice_SetAudioParams(selector, &value);
    if (r != TS_OK)
        MMA_TRACE("---Failed to call TSVoice_SetAudioParams(%s:%s):%d", name, boolText(on), r);
    else
        MMA_TRACE("---Successfully to call TSVoice_SetAudioParams(%s:%s)", name, boolText(on));
}

// A name of the caller for the engine: converted in charset mode 1, at most 127 characters.
bool callerName(const char* name, char (&out)[TS_DEVICE_NAME_SIZE])
{
    // The whole array is cleared because MMASetDevicesName later copies all of it into the
    // library, not just the text.
    std::memset(out, 0, sizeof out);
    if (library().charset == 1) {
        int capacity = TS_DEVICE_NAME_SIZE;
        const int r = convertUtf8ToChar(name, out, capacity);
        if (r != 0) {
            MMA_TRACE("---Failed to call ConvertUtf8ToChar(%d):%d", 1, r);
            return false;
        }
        return true;
    }
    // In the other charset modes the name is taken byte for byte and cut to fit, with a
    // terminating zero in any case.
    std::snprintf(out, sizeof out, "%s", name);
    return true;
}

// The system speaker or microphone gain set from percent (clamped to 0..100) and read as percent.
int32_t setSystemVolume(bool speaker, int32_t percent)
{
    const uint16_t value = engineGain(percent);
    const int32_t r =
        TSVoice_SetAudioParams(speaker ? ts_apm_system_speaker_gain : ts_apm_system_mic_gain, &value);
    if (r != TS_OK) {
        MMA_TRACE(speaker ? "---Failed to call TSVoice_SetAudioParams(ts_apm_system_speaker_gain:%d,%d):%d"
                          : "---Failed to call TSVoice_SetAudioParams(ts_apm_system_mic_gain:%d,%d):%d",
                  percent, value, r);
        // The library's stored gain is left alone when the engine refused the new one.
        return MMA_FAILED;
    }
    (speaker ? library().speakerGain : library().micGain) = value;
    MMA_TRACE(speaker ? "MMASetSpeakerVolume(%d,%d)" : "MMASetMicrophoneVolume(%d,%d)", percent, value);
    return MMA_OK;
}

// On failure percent is left untouched. Only the microphone is traced here, because
// MMAGetSpeakerVolume may still replace the speaker value and traces both itself.
bool readSystemVolume(bool speaker, int32_t& percent)
{
    uint16_t value = 0;
    const int32_t r =
        TSVoice_GetAudioParams(speaker ? ts_apm_system_speaker_gain : ts_apm_system_mic_gain, &value);
    if (r != TS_OK) {
        MMA_TRACE(speaker ? "---Failed to call TSVoice_GetAudioParams(ts_apm_system_speaker_gain):%d"
                          : "---Failed to call TSVoice_GetAudioParams(ts_apm_system_mic_gain):%d",
                  r);
        return false;
    }
    percent = gainPercent(value);
    if (!speaker)
        MMA_TRACE("MMAGetMicrophoneVolume(%d,%d)", percent, value);
    return true;
}

// The engine selects devices by name, so the index is first turned into one. Both kinds of failure
// are traced and give false.
bool useDeviceAt(bool input, int32_t index)
{
    char name[TS_DEVICE_NAME_SIZE] = {};
    int32_t r = input ? TSVoice_EnumInputDevices(index, name) : TSVoice_EnumOutputDevices(index, name);
    if (r != TS_OK) {
        MMA_TRACE(input ? "---Failed to call TSVoice_EnumInputDevices(%d):%d"
                        : "---Failed to call TSVoice_EnumOutputDevices(%d):%d",
                  index, r);
        return false;
    }
    r = input ? TSVoice_SetInputDevice(name) : TSVoice_SetOutputDevice(name);
    if (r != TS_OK) {
        MMA_TRACE(input ? "---Failed to call TSVoice_SetInputDevice(%s):%d"
                        : "---Failed to call TSVoice_SetOutputDevice(%s):%d",
                  name, r);
        return false;
    }
    return true;
}

// The boost of wave input `device` - 1 (device 0 is input 0 as well): read into `on` when
// `write` is false, else set to `on`. 0, or 1 after tracing.
int32_t micBoost(int32_t device, bool write, bool& on)
{
    const int32_t number = device > 0 ? device - 1 : 0;
    int card = -1;
    // The mixer works by sound card, so the input number is first mapped to the card that carries
    // it.
    int r = mixer::findCard(false, number, &card);
    if (r != mixer::kOk) {
        MMA_TRACE("---Failed to call waveInOpen():%d", r);
        MMA_TRACE("---waveInOpen(%d): %s", number, mixer::resultText(r));
        return MMA_FAILED;
    }
    std::string error;
    // Opened for this one call. Every path after a successful open has to close it, the failed
    // read or write included.
    mixer::Mixer* m = mixer::openMixer(card, &error);
    if (!m) {
        MMA_TRACE("---Failed to call openRecorder():%d", mixer::kFailed);
        MMA_TRACE("---openRecorder(%d): %s", card, error.c_str());
        return MMA_FAILED;
    }
    r = write ? mixer::setRecorderBoost(m, on) : mixer::recorderBoost(m, &on);
    if (r != mixer::kOk) {
        MMA_TRACE(write ? "---Failed to call setRecorderBoost fail():%d "
                        : "---Failed to call getRecorderBoost():%d",
                  r);
        mixer::closeMixer(m);
        return MMA_FAILED;
    }
    mixer::closeMixer(m);
    return MMA_OK;
}

// Callers read the whole set of parameters, change their own fields and write the set back, so the
// fields they do not touch keep the engine's values.
bool readDuplex(TS_RealDuplexParams& p, const char* what)
{
    const int32_t r = TSVoice_GetRealDuplexParams(&p);
    if (r != TS_OK)
        MMA_TRACE("---Failed to call TSVoice_GetRealDuplexParams():%d", r);
    (void)what;
    return r == TS_OK;
}

// Runs on the loop thread after MMALoopStart has returned, so failures can only be traced. Each
// early return leaves notStarted at 1, and loopThread then does no polling for this record.
void onLoopStart(Channel& c)
{
    Library& l = library();
    MMA_TRACE("onLoopStart(%p)", static_cast<void*>(&c));
    char mic[TS_DEVICE_NAME_SIZE], speaker[TS_DEVICE_NAME_SIZE];
    {
        // Copied under the lock and used after it, so the engine calls below do not hold up
        // MMASetDevicesName.
        std::lock_guard<std::mutex> guard(l.namesLock);
        std::memcpy(mic, l.micName, sizeof mic);
        std::memcpy(speaker, l.speakerName, sizeof speaker);
    }
    int32_t r;
    // No stored name keeps the engine's current device.
    if (mic[0] && (r = TSVoice_SetInputDevice(mic)) != TS_OK) {
        MMA_TRACE("---Failed to call TSVoice_SetInputDevice(%s):%d", mic, r);
        return;
    }
    // Unlike a failed microphone, a speaker that cannot be selected does not end the test; it goes
    // on with the device the engine already has.
    if (speaker[0] && (r = TSVoice_SetOutputDevice(speaker)) != TS_OK)
        MMA_TRACE("---Failed to call TSVoice_SetOutputDevice(%s):%d", speaker, r);
    const uint8_t on = 1;
    if ((r = TSVoice_SetAudioParams(ts_apm_loopback, &on)) != TS_OK) {
        MMA_TRACE("---Failed to call TSVoice_SetAudioParams(ts_apm_loopback:true):%d", r);
        return;
    }
    TS_RealDuplexParams d{};
    if (!readDuplex(d, "onLoopStart"))
        return;
    // Only these three fields change. direct_loop sends the microphone to the speaker inside the
    // engine, which is why a channel whose own transport failed still loops.
    d.echo_cancel = 0;
    d.duplex = 0;
    d.direct_loop = 1;
    if ((r = TSVoice_SetRealDuplexParams(&d)) != TS_OK) {
        MMA_TRACE("---Failed to call TSVoice_SetRealDuplexParams(%d):%d", 1, r);
        return;
    }
    int32_t id = -1;
    if ((r = TSVoice_CreateChannel(&id)) != TS_OK) {
        MMA_TRACE("---Failed to call TSVoice_CreateChannel():%d", r);
        return;
    }
    // Stored before the start is tried, so onLoopStop finds and deletes the engine channel even if
    // the start fails.
    c.engineChannel = id;
    // The loop itself is the engine's: a channel whose sockets are taken still loops.
    if ((r = startOnOwnTransport(id)) != TS_OK)
        MMA_TRACE("---Failed to call TSVoice_StartChannel():%d", r);
    // From here on the idle turns of loopThread poll gains and levels for this record.
    c.notStarted = 0;
    MMA_TRACE("onLoopStart(%d)", c.engineChannel);
}

void onLoopStop(Channel& c)
{
    MMA_TRACE("onLoopStop(%p)", static_cast<void*>(&c));
    int32_t r;
    // A negative id means that onLoopStart stopped before creating an engine channel, so there is
    // nothing to stop or delete.
    if (c.engineChannel >= 0) {
        if ((r = TSVoice_StopChannel(c.engineChannel)) != TS_OK)
            MMA_TRACE("---Failed to call TSVoice_StopChannel():%d", r);
        if ((r = TSVoice_DeleteChannel(c.engineChannel)) != TS_OK)
            MMA_TRACE("---Failed to call TSVoice_DeleteChannel():%d", r);
        c.engineChannel = -1;
    }
    TS_RealDuplexParams d{};
    if (readDuplex(d, "onLoopStop")) {
        // duplex, which onLoopStart had set to 0, goes back to 1. This is done whether or not an
        // engine channel had been created.
        d.echo_cancel = 0;
        d.duplex = 1;
        if ((r = TSVoice_SetRealDuplexParams(&d)) != TS_OK)
            MMA_TRACE("---Failed to call TSVoice_SetRealDuplexParams():%d", r);
    }
    c.notStarted = 1;
    MMA_TRACE("onLoopStop()");
}

// Frees the loop record once its thread has ended; one that has not ended keeps it.
void releaseLoop(Channel* c, bool ended)
{
    // ended is the result of joining the loop thread. Only then can the record go at once, since
    // the thread uses it up to its last statement.
    if (ended) {
        delete c;
        return;
    }
    MMA_TRACE("---Loop record kept: its thread has not ended");
    try {
        // Waits in the background for the late thread and frees the record after it. If this
        // helper cannot be started, the record stays allocated.
        std::thread([c] {
            c->control.waitEnded();
            delete c;
        }).detach();
    } catch (...) {
        MMA_TRACE("---Failed to call CreateThread(Reaper):%d", errno);
    }
}

}  // namespace

// The loop test's counterpart of controlThread, with the same queue and idle turns. Its first
// signal tells MMALoopStart that the thread runs.
void loopThread(Channel* c)
{
    MMA_TRACE("LoopThreadProc(%p)", static_cast<void*>(c));
    c->signalDone();
    for (;;) {
        const std::pair<int, int32_t> message = c->take();
        if (message.first == 0) {
            if (!c->notStarted)
                pollGainsAndLevels(*c);
        } else if (message.first == kMsgLoopStart) {
            onLoopStart(*c);
        } else if (message.first == kMsgLoopStop) {
            onLoopStop(*c);
            // One stop ends the thread, so every loop test has its own record and thread.
            break;
        } else if (message.first == kMsgQuit) {
            // Posted when MMALoopStart gave up waiting for the first signal. No start message was
            // queued in that case, so there is no engine channel to take down.
            break;
        }
    }
    MMA_TRACE("LoopThreadProc(%p)", static_cast<void*>(c));
    c->signalDone();
}

}  // namespace audio

using namespace audio;

extern "C" {

// With both direction bits set the inputs are counted. With neither, the result is MMA_FAILED and
// *out is 0.
int32_t MMAGetNumDevices(int32_t direction, int32_t* out)
{
    if (!out)
        return MMA_BAD_PARAM;
    *out = 0;
    if (direction & MMA_DEVICE_INPUT)
        *out = countDevices(true);
    else if (direction & MMA_DEVICE_OUTPUT)
        *out = countDevices(false);
    else
        return MMA_FAILED;
    MMA_TRACE("MMAGetNumDevices(%d)", *out);
    return MMA_OK;
}

int32_t MMAGetDeviceCaps(int32_t index, MMADeviceCaps* caps)
{
    if (!caps)
        return MMA_BAD_PARAM;
    // direction is an input of this call: the caller sets it in caps before calling, and input
    // wins when both bits are set.
    const bool input = (caps->direction & MMA_DEVICE_INPUT) != 0;
    if (!input && !(caps->direction & MMA_DEVICE_OUTPUT))
        return MMA_FAILED;
    char name[TS_DEVICE_NAME_SIZE] = {};
    const int32_t r = input ? TSVoice_EnumInputDevices(index, name) : TSVoice_EnumOutputDevices(index, name);
    if (r != TS_OK) {
        MMA_TRACE(input ? "---Failed to call TSVoice_EnumInputDevices(%d):%d"
                        : "---Failed to call TSVoice_EnumOutputDevices(%d):%d",
                  index, r);
        return MMA_FAILED;
    }
    // Guarantees an end to the text before it is converted or copied, even if a name fills the
    // buffer.
    name[sizeof name - 1] = 0;
    if (library().charset == 1) {
        if (!deviceNameToUtf8(name, caps->name, sizeof caps->name)) {
            MMA_TRACE("---Failed to call ConvertCharToUtf8(%d):%d", 1, -1);
            return MMA_FAILED;
        }
    } else {
        // Copies as many bytes as the caller's field holds, so that field must not be larger than
        // TS_DEVICE_NAME_SIZE.
        std::memcpy(caps->name, name, sizeof caps->name);
    }
    MMA_TRACE("MMAGetDeviceCaps(%d,%s)", index, caps->name);
    return MMA_OK;
}

// Stores the names the next open or loop test will use. A null name leaves its side unchanged, and
// so does one that cannot be converted. An empty stored name makes chooseDevice go by index. The
// result is MMA_OK in all these cases.
int32_t MMASetDevicesName(const char* microphone, const char* speaker)
{
    Library& l = library();
    MMA_TRACE("MMASetDevicesName(%s,%s)", microphone ? microphone : "(null)", speaker ? speaker : "(null)");
    char name[TS_DEVICE_NAME_SIZE];
    for (int side = 0; side < 2; ++side) {
        const char* given = side == 0 ? microphone : speaker;
        if (!given || !callerName(given, name))
            continue;
        {
            // Held for the copy only, not across the engine call below.
            std::lock_guard<std::mutex> guard(l.namesLock);
            std::memcpy(side == 0 ? l.micName : l.speakerName, name, sizeof name);
        }
        // Without an open channel the name is only stored; with one the engine is switched over
        // right away.
        if (!l.lastChannel.load())
            continue;
        const int32_t r = side == 0 ? TSVoice_SetInputDevice(name) : TSVoice_SetOutputDevice(name);
        if (r != TS_OK)
            MMA_TRACE(side == 0 ? "---Failed to call TSVoice_SetInputDevice(%s):%d"
                                : "---Failed to call TSVoice_SetOutputDevice(%s):%d",
                      name, r);
    }
    MMA_TRACE("MMASetDevicesName()");
    return MMA_OK;
}

// Works on the caller's thread and handles the flagged parts in a fixed order: devices, test
// sound, recording. Failures are traced and the next part is still tried, except that a sound path
// that cannot be used ends the call with MMA_FAILED.
int32_t MMAModifyDevice(MMAHandle handle, const MMADeviceChange* change)
{
    if (!handle)
        return MMA_BAD_HANDLE;
    if (!change)
        return MMA_BAD_PARAM;
    Channel& c = *static_cast<Channel*>(handle);
    const uint32_t flags = change->flags;
    if (flags & MMA_CHANGE_INPUT)
        useDeviceAt(true, change->inputDevice);
    if (flags & MMA_CHANGE_OUTPUT)
        useDeviceAt(false, change->outputDevice);
    if (flags & MMA_CHANGE_TEST_SOUND) {
        // Held from the stop of the old sound to the storing of the new handle, so two callers
        // cannot both start a sound and lose one of the handles.
        std::lock_guard<std::mutex> guard(c.recordLock);
        // The old sound is stopped first, whether or not a new one follows. The flag with a null
        // soundPath is therefore the way to end the test sound.
        if (c.testSound) {
            const int32_t r = TSPlaySound_Stop(c.testSound);
            if (r == TS_OK)
                MMA_TRACE("---Successfully to call TSPlaySound_Stop(%d,%d)", c.engineChannel, c.testSound);
            else
                MMA_TRACE("---Failed to call TSPlaySound_Stop(%d,%d):%d", c.engineChannel, c.testSound, r);
            // Cleared even if the stop failed, so the next change does not try the same handle
            // again.
            c.testSound = 0;
        }
        if (change->soundPath) {
            char buffer[kPathSize];
            // The result may point into buffer, which therefore has to live until the sound has
            // been started.
            const char* file = callerPath(change->soundPath, buffer, "MMAModifyDevice");
            if (!file)
                return MMA_FAILED;
            TS_PlaySoundSettings s{};
            s.mask = TS_PLAY_FILE | TS_PLAY_TARGET;
            s.file = file;
            s.channel = c.engineChannel;
            // The target bit travels in recordFlags beside the recording sides. Without it the
            // sound goes to the channel.
            s.to_channel = (change->recordFlags & MMA_TEST_SOUND_ON_DEVICE) ? 0 : 1;
            s.to_device = 0;
            int32_t h = 0;
            const int32_t r = TSPlaySound_StartEx(&s, &h);
            if (r == TS_OK) {
                // Kept only when the start succeeded; 0 means that there is nothing to stop.
                c.testSound = h;
                MMA_TRACE("---Successfully to call TSPlaySound_StartEx(%d,%d,%s)", c.engineChannel, h, file);
            } else {
                MMA_TRACE("---Failed to call TSPlaySound_StartEx(%d,%s):%d", c.engineChannel, file, r);
            }
        }
    }
    if (flags & MMA_CHANGE_RECORD) {
        // The record flag with a null path ends the recording, and with a path it starts one.
        if (!change->recordPath) {
            stopWavRecording(c);
        } else {
            // The same choice as in onOpen: the local bit alone gives MMA_RECORD_LOCAL. No bit
            // gives 0, which is traced and starts nothing.
            const uint32_t sides = change->recordFlags & MMA_RECORD_BOTH_SIDES;
            const int32_t mode = sides == MMA_RECORD_BOTH_SIDES   ? MMA_RECORD_BOTH
                                 : sides == MMA_RECORD_PEER_SIDE  ? MMA_RECORD_PEER
                                 : sides == MMA_RECORD_LOCAL_SIDE ? MMA_RECORD_LOCAL
                                                                  : 0;
            if (mode)
                startWavRecording(c, change->recordPath, mode);
            else
                MMA_TRACE("---MMAModifyDevice: no side to record (%08x)", change->recordFlags);
        }
    }
    MMA_TRACE("MMAModifyDevice(%08x)", flags);
    return MMA_OK;
}

// device has no effect: the value goes to the engine's system speaker gain. Percentages outside 0
// to 100 are clamped rather than refused.
int32_t MMASetSpeakerVolume(int32_t device, int32_t percent)
{
    (void)device;
    return setSystemVolume(true, percent);
}

// Asks two sources. The engine's gain must be readable, or the call fails; the mixer's player
// volume of the device replaces it when it can be read. With 80 from the engine and 65 from the
// mixer the caller gets 65, and without a mixer 80.
int32_t MMAGetSpeakerVolume(int32_t device, int32_t* out)
{
    if (!out)
        return MMA_BAD_PARAM;
    *out = 0;
    int32_t engine = 0;
    if (!readSystemVolume(true, engine))
        return MMA_FAILED;
    int32_t result = engine;
    int card = -1;
    const int found = mixer::findCard(true, device, &card);
    if (found != mixer::kOk) {
        MMA_TRACE("---Failed to call waveOutOpen");
        MMA_TRACE("---waveOutOpen(%d): %s", device, mixer::resultText(found));
    } else {
        std::string error;
        if (mixer::Mixer* m = mixer::openMixer(card, &error)) {
            int percent = 0;
            const int read = mixer::playerVolume(m, &percent);
            if (read == mixer::kOk)
                result = percent;
            else
                MMA_TRACE("---Failed to call getPlayerVolume");
            mixer::closeMixer(m);
        } else {
            MMA_TRACE("---Failed to call openPlayer");
            MMA_TRACE("---openPlayer(%d): %s", card, error.c_str());
        }
    }
    *out = result;
    MMA_TRACE("MMAGetSpeakerVolume(%d,%d)", result, engine);
    return MMA_OK;
}

// device has no effect here either; the value is clamped and stored as the library's microphone
// gain.
int32_t MMASetMicrophoneVolume(int32_t device, int32_t percent)
{
    (void)device;
    return setSystemVolume(false, percent);
}

int32_t MMAGetMicrophoneVolume(int32_t device, int32_t* out)
{
    (void)device;
    if (!out)
        return MMA_BAD_PARAM;
    *out = 0;
    // If the read fails, *out keeps the 0 set above.
    return readSystemVolume(false, *out) ? MMA_OK : MMA_FAILED;
}

// The settings belong to the engine as a whole, not to one channel. handle may be null and serves
// only the trace. Single failures are traced, and the result is still MMA_OK.
int32_t MMAModifyCodec(MMAHandle handle, const MMACodecSettings* s)
{
    if (!s)
        return MMA_BAD_PARAM;
    Library& l = library();
    const uint32_t flags = s->flags;
    // The first mask covers the microphone half, the second the speaker half. They share the top
    // byte, 0xFF000000, so a flag in that byte enters both blocks.
    if (flags & 0xFF000FFFu) {
        if (flags & MMA_CODEC_SYSTEM_MIC_GAIN)
            setGain(ts_apm_system_mic_gain, "ts_apm_system_mic_gain", engineGain(s->systemMicGain),
                    &l.micGain);
        if (flags & MMA_CODEC_MIC_GAIN) {
            // The software gain applies only while the boost is off (a boost that cannot be read
            // counts as off).
            int32_t boost = 0;
            MMAGetMicBoostStatu(0, &boost);
            if (!boost)
                setStep(ts_apm_mic_gain, "ts_apm_mic_gain", s->micGainStep);
        }
        // The flag says that mute is to be applied, and the bit in s->mute says how: a missing
        // MMA_MUTE_MIC opens the microphone again. The speaker block does the same with its own
        // bit.
        if (flags & MMA_CODEC_MUTE)
            setMute(ts_apm_mic_mute, "ts_apm_mic_mute", (s->mute & MMA_MUTE_MIC) != 0);
    }
    if (flags & 0xFFFFF000u) {
        if (flags & MMA_CODEC_SYSTEM_SPEAKER_GAIN)
            setGain(ts_apm_system_speaker_gain, "ts_apm_system_speaker_gain",
                    engineGain(s->systemSpeakerGain), &l.speakerGain);
        if (flags & MMA_CODEC_SPEAKER_GAIN)
            setStep(ts_apm_speaker_gain, "ts_apm_speaker_gain", s->speakerGainStep);
        if (flags & MMA_CODEC_MUTE)
            setMute(ts_apm_speaker_mute, "ts_apm_speaker_mute", (s->mute & MMA_MUTE_SPEAKER) != 0);
    }
    if (handle)
        MMA_TRACE("MMAModifyCodec(%d,%08x,%08x)", static_cast<Channel*>(handle)->engineChannel, flags,
                  s->mute);
    else
        MMA_TRACE("MMAModifyCodec(%08x,%08x)", flags, s->mute);
    return MMA_OK;
}

int32_t MMASetMicBoostStatu(int32_t device, int32_t on)
{
    bool value = on != 0;
    const int32_t r = micBoost(device, true, value);
    if (r == MMA_OK)
        MMA_TRACE("MMASetMicBoostStatu()");
    return r;
}

// *out is written only on success. MMAModifyCodec relies on that: it presets 0, so a failed read
// counts as boost off.
int32_t MMAGetMicBoostStatu(int32_t device, int32_t* out)
{
    if (!out)
        return MMA_BAD_PARAM;
    bool value = false;
    const int32_t r = micBoost(device, false, value);
    if (r != MMA_OK)
        return r;
    *out = value ? 1 : 0;
    MMA_TRACE("MMAGetMicBoostStatu(%d,%d)", device, *out);
    return MMA_OK;
}

int32_t MMASetMicAGCStatu(int32_t on)
{
    TS_RealDuplexParams d{};
    if (!readDuplex(d, "MMASetMicAGCStatu"))
        return MMA_FAILED;
    const uint8_t wish = on ? 1 : 0;
    // When the engine is already in the wanted state nothing is written, and the call still
    // succeeds.
    if (d.agc == wish)
        return MMA_OK;
    d.agc = wish;
    const int32_t r = TSVoice_SetRealDuplexParams(&d);
    if (r != TS_OK) {
        MMA_TRACE("---Failed to call TSVoice_SetRealDuplexParams(%d):%d", wish, r);
        return MMA_FAILED;
    }
    MMA_TRACE("MMASetMicAGCStatu()");
    return MMA_OK;
}

int32_t MMAGetMicAGCStatu(int32_t* out)
{
    if (!out)
        return MMA_BAD_PARAM;
    TS_RealDuplexParams d{};
    if (!readDuplex(d, "MMAGetMicAGCStatu"))
        return MMA_FAILED;
    *out = d.agc ? 1 : 0;
    MMA_TRACE("MMAGetMicAGCStatu(%d)", *out);
    return MMA_OK;
}

// Starts the loop test on a record and thread of its own; of the parameters only the callback and
// its user value are used. One test runs at a time: a second start gets MMA_BAD_PARAM until
// MMALoopStop. MMA_OK comes before the engine work, which onLoopStart does later.
int32_t MMALoopStart(const MMAOpenParams* params)
{
    Library& l = library();
    MMA_TRACE("MMALoopStart(%p)", static_cast<const void*>(params));
    // Held to the end, through the wait for the thread, so a stop called meanwhile waits and then
    // finds either a complete loop or none.
    std::lock_guard<std::mutex> guard(l.loopLock);
    if (!params || l.loop)
        return MMA_BAD_PARAM;
    Channel* c = new (std::nothrow) Channel();
    if (!c) {
        MMA_TRACE("---Failed to call malloc():NULL");
        return MMA_NO_MEMORY;
    }
    c->callback = params->callback;
    c->user = params->user;
    // Keeps the idle turns of loopThread from polling until onLoopStart has set up the engine.
    c->notStarted = 1;
    if (!c->control.start([c] { loopThread(c); })) {
        MMA_TRACE("---Failed to call CreateThread(loop):%d", errno);
        delete c;
        return MMA_FAILED;
    }
    if (!c->waitDone(kLoopReadyMs)) {
        MMA_TRACE("---Timeout to run LoopThreadProc()");
        // A late thread finds the quit message first and leaves. The record is freed at once if it
        // ends in time, or in the background if not.
        c->post(kMsgQuit);
        releaseLoop(c, c->control.join(kLoopStopMs));
        return MMA_FAILED;
    }
    // Published only after the thread has reported, so MMALoopStop never meets a loop whose start
    // was given up.
    l.loop = c;
    c->post(kMsgLoopStart);
    MMA_TRACE("MMALoopStart(%p)", static_cast<void*>(c));
    return MMA_OK;
}

// Ends the loop test and waits up to kLoopStopMs for its thread. Without a running test the result
// is MMA_BAD_PARAM.
int32_t MMALoopStop(void)
{
    Library& l = library();
    std::lock_guard<std::mutex> guard(l.loopLock);
    MMA_TRACE("MMALoopStop(%p)", static_cast<void*>(l.loop));
    Channel* c = l.loop;
    if (!c)
        return MMA_BAD_PARAM;
    // Cleared before the wait, so this record is no longer reachable from the library even if its
    // thread ends late, and a new test can start.
    l.loop = nullptr;
    bool ended = true;
    if (c->control.running()) {
        c->post(kMsgLoopStop);
        ended = c->control.join(kLoopStopMs);
        if (!ended)
            MMA_TRACE("---Timeout to call WaitForSingleObject(LoopThread)");
    }
    // After a timeout the thread may still be inside onLoopStop, so freeing the record is left to
    // the background helper.
    releaseLoop(c, ended);
    MMA_TRACE("MMALoopStop(%08x)", 0);
    return MMA_OK;
}

}  // extern "C"
