// Voice channels: the record, its control thread (every engine operation of the channel, in the
// order posted), the receive thread that feeds the engine with the peer's packets, the engine's
// send hook, the microphone hook, DTMF, and the codec table with its capability queries.
#include "media/audio/AmrPayload.h"
#include "media/audio/AudioLibrary.h"
#include "media/audio/EvrcCodecPlugin.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace audio {

// A row's position is the codec index: onOpen reads kCodecs[c.codec] with the value selectCodec
// returned, and the order lists in MMAGetAllCodecCaps name rows by number. A row that moves here
// has to move in both of those places as well.
const Codec kCodecs[kCodecCount] = {
    {"PCMU", 0, 20, 1, "G.711 uLaw"}, {"PCMA", 8, 20, 1, "G.711 ALaw"},
    {"iLBC", 97, 20, 2, "iLBC"},      {"G729", 18, 20, 1, "G.729"},
    {"AMR", 96, 20, 8, "GSM AMR NB"}, {"G726", 106, 20, 1, "SPIRIT IP-MR Ver2.5"},
    {"EVRC", 102, 20, 4, "EVRC"},
};

namespace {

// Size of the stack buffer in sendHook. A telephone event grows by 4 bytes on its way out, so the
// longest one that fits has 764 bytes.
constexpr int kSendBuffer = 768;
constexpr int kReceiveBuffer = 1280;
// The payload type the engine puts on its telephone events. sendHook recognises them by it and
// swaps in the number agreed for the call.
constexpr int kEngineTelephoneEvent = 101;
// Bounds the waits of MMAOpen and MMAClose for the control thread. onClose may spend two thread
// joins of kThreadTimeoutMs inside it, 6 s of the 10 s, so the two limits have to be changed
// together.
constexpr int kControlTimeoutMs = 10000;
constexpr int kThreadTimeoutMs = 3000;

using Clock = std::chrono::steady_clock;

// Writes into the caller's buffer, which must hold INET_ADDRSTRLEN bytes, and returns that buffer
// so the call can stand inside a trace argument. The send hook and the receive thread each bring
// their own buffer and share nothing.
const char* addressText(const sockaddr_in& a, char* buffer)
{
    inet_ntop(AF_INET, &a.sin_addr, buffer, INET_ADDRSTRLEN);
    return buffer;
}

// Silences the microphone while muteCountdown is above zero. MMATriggerDTMF sets it to 16, each
// call with samples takes one off, and at zero the audio passes untouched.
void microphoneHook(TS_AudioHookData* data)
{
    if (!data || !data->user || data->kind != TS_HOOK_SAMPLES)
        return;
    Channel* c = static_cast<Channel*>(data->user);
    if (c->muteCountdown.load() <= 0)
        return;
    // The count is in samples, the clearing in bytes: 160 samples of 32 bits clear 640 bytes, 160
    // samples in another format clear 320.
    const size_t width = data->format == TS_SAMPLE_INT32 ? 4 : 2;
    if (data->samples && data->count > 0)
        std::memset(data->samples, 0, width * static_cast<size_t>(data->count));
    c->muteCountdown.fetch_sub(1);
}

// Picks the device by stored name or, when that is empty, by index, and makes it the engine's
// current one. The name used is left in chosen, which must hold TS_DEVICE_NAME_SIZE bytes. False
// means the lookup or the selection failed, and onOpen then gives up.
bool chooseDevice(bool input, const char* name, int32_t index, char* chosen)
{
    if (name[0]) {
        std::snprintf(chosen, TS_DEVICE_NAME_SIZE, "%s", name);
    } else {
        const int32_t r =
            input ? TSVoice_EnumInputDevices(index, chosen) : TSVoice_EnumOutputDevices(index, chosen);
        if (r != TS_OK) {
            MMA_TRACE(input ? "---Failed to call TSVoice_EnumInputDevices(%d):%d"
                            : "---Failed to call TSVoice_EnumOutputDevices(%d):%d",
                      index, r);
            return false;
        }
        MMA_TRACE(input ? "---Successfully to call TSVoice_EnumInputDevices(%s,%d)"
                        : "---Successfully to call TSVoice_EnumOutputDevices(%s,%d)",
                  chosen, index);
    }
    const int32_t r = input ? TSVoice_SetInputDevice(chosen) : TSVoice_SetOutputDevice(chosen);
    if (r != TS_OK) {
        MMA_TRACE(input ? "---Failed to call TSVoice_SetInputDevice(%s):%d"
                        : "---Failed to call TSVoice_SetOutputDevice(%s):%d",
                  chosen, r);
        return false;
    }
    return true;
}

// Reads a 16-bit gain, 0 to 65535. A failed read is traced but not reported, so the open goes on
// with the substitute value.
int32_t readGain(int32_t selector, const char* device, const char* paramName)
{
    uint16_t v = 0;
    const int32_t r = TSVoice_GetAudioParams(selector, &v);
    if (r != TS_OK) {
        MMA_TRACE("---Failed to call TSVoice_GetAudioParams(%s,%s):%d", device, paramName, r);
        return 52428;  // 80 % of full scale stands in for an unreadable gain
    }
    MMA_TRACE("---Successfully to call TSVoice_GetAudioParams(%s,%s,%d)", device, paramName, v);
    return v;
}

// The setting goes to the engine as a pointer to one byte. onOpen switches the mute on before the
// engine channel exists and off again as its last step.
void setMicMute(bool on)
{
    const uint8_t v = on ? 1 : 0;
    const int32_t r = TSVoice_SetAudioParams(ts_apm_system_mic_mute, &v);
    if (r != TS_OK)
        MMA_TRACE(on ? "---Failed to call TSVoice_SetAudioParams(ts_apm_system_mic_mute:true):%d"
                     : "---Failed to call TSVoice_SetAudioParams(ts_apm_system_mic_mute:false):%d",
                  r);
    else
        MMA_TRACE(on ? "---Successfully to call TSVoice_SetAudioParams(ts_apm_system_mic_mute:true)"
                     : "---Successfully to call TSVoice_SetAudioParams(ts_apm_system_mic_mute:false)");
}

// Starts the engine channel with external transport: outgoing packets come to sendHook with the
// record as user, so the record has to outlive the running engine channel.
bool startEngineChannel(Channel& c)
{
    TS_VoiceStartParams p{};
    p.transport = TS_TRANSPORT_EXTERNAL;
    p.send_hook = sendHook;
    p.user = &c;
    // Both directions are on before the engine starts: its first packets may reach the send hook
    // before StartChannel has returned.
    c.sendEnabled = 1;
    c.receiveEnabled = 1;
    const int32_t r = TSVoice_StartChannel(c.engineChannel, &p);
    if (r != TS_OK) {
        // A start that failed leaves neither direction enabled, which keeps the receive thread in
        // its sleeping branch.
        c.sendEnabled = 0;
        c.receiveEnabled = 0;
        MMA_TRACE("---Failed to call TSVoice_StartChannel(%d):%d", c.engineChannel, r);
        return false;
    }
    // Clearing this lets the control thread poll gains and levels in its idle turns and lengthens
    // the wait in take from 1 ms to 100 ms.
    c.notStarted = 0;
    MMA_TRACE("---Successfully to call TSVoice_StartChannel(%d)", c.engineChannel);
    return true;
}

// Runs on the control thread while MMAOpen waits for signalDone. The signal comes on an early
// failure or as soon as the engine channel exists, so codec, hook, threads and recording are set
// up when MMAOpen may already have returned. Every early return before that point must signal, or
// MMAOpen waits out its full timeout.
void onOpen(Channel& c)
{
    Library& l = library();
    MMA_TRACE("OnOpen(%p)", static_cast<void*>(&c));
    char input[TS_DEVICE_NAME_SIZE] = {};
    char output[TS_DEVICE_NAME_SIZE] = {};
    char micName[TS_DEVICE_NAME_SIZE], speakerName[TS_DEVICE_NAME_SIZE];
    {
        // The names are copied under the lock and used after it, so MMASetDevicesName cannot
        // change them halfway and is not held up by the engine's device calls.
        std::lock_guard<std::mutex> guard(l.namesLock);
        std::memcpy(micName, l.micName, sizeof micName);
        std::memcpy(speakerName, l.speakerName, sizeof speakerName);
    }
    // The output device is not tried when the input device has failed.
    if (!chooseDevice(true, micName, c.inputDevice, input) ||
        !chooseDevice(false, speakerName, c.outputDevice, output)) {
        c.signalDone();
        return;
    }
    // These become the library-wide gains, which setGain and setSystemVolume also update after
    // each change the engine accepted.
    l.micGain = readGain(ts_apm_system_mic_gain, input, "ts_apm_system_mic_gain");
    l.speakerGain = readGain(ts_apm_system_speaker_gain, output, "ts_apm_system_speaker_gain");
    const uint8_t off = 0;
    // onLoopStart switches this same loopback setting on for the loop test, so an open switches it
    // off. A failure is only traced.
    int32_t r = TSVoice_SetAudioParams(ts_apm_loopback, &off);
    if (r != TS_OK)
        MMA_TRACE("---Failed to call TSVoice_SetAudioParams(ts_apm_loopback:false):%d", r);
    setMicMute(true);
    // The sockets come before the engine channel, so a failure here leaves no engine channel to
    // delete.
    if (!openSockets(c)) {
        c.signalDone();
        return;
    }
    int32_t id = -1;
    if ((r = TSVoice_CreateChannel(&id)) != TS_OK) {
        MMA_TRACE("---Failed to call TSVoice_CreateChannel():%d", r);
        c.signalDone();
        return;
    }
    // Stored before the signal, so that MMAOpen, once woken, sees the id in its trace and in the
    // record it hands out.
    c.engineChannel = id;
    c.signalDone();

    TS_ArsParams ars{};
    // Switched off for every codec first; only AMR gets it back further down, with its own rates.
    // A failed read leaves the engine's setting as it is.
    if (TSVoice_GetArsParams(c.engineChannel, &ars) == TS_OK) {
        ars.enable = 0;
        TSVoice_SetArsParams(c.engineChannel, &ars);
    }
    const Codec& codec = kCodecs[c.codec];
    // EVRC is supplied by a plug-in object, which has to be registered with the engine channel
    // before SetEncoderParams can name the codec.
    if (c.codec == kCodecEvrc) {
        c.evrc = new (std::nothrow) EvrcCodecPlugin();
        if (!c.evrc)
            return;
        if ((r = TSVoice_RegisterCodec(c.engineChannel, EvrcCodecPlugin::table(), c.evrc->object())) !=
            TS_OK) {
            MMA_TRACE("---Failed to call TSVoice_RegisterCodec(%s): %d", "EVRC", r);
            // Freed and cleared here, so onClose does not try to unregister a codec the engine did
            // not take.
            delete c.evrc;
            c.evrc = nullptr;
            return;
        }
    }
    TS_CodecFormat f{};
    f.mask = 0x21F;
    f.name = codec.engineName;
    f.payload_type = c.payloadType;
    f.sample_width = 2;
    // Packet length in samples, not milliseconds: a packet time of 20 gives 160.
    f.samples = samplesPerPacket(c.packetTime);
    f.parameter = c.codecParameter;
    f.option_value = 0;
    f.option_mask = 31;
    if ((r = TSVoice_SetEncoderParams(c.engineChannel, &f)) != TS_OK) {
        MMA_TRACE("---Failed to call TSVoice_SetEncoderParams(%s,%d,%d):%d", codec.engineName, c.payloadType,
                  c.codecParameter, r);
        return;
    }
    // Follows the encoder setup and applies to AMR alone. 12200 and 4750 are the highest and
    // lowest bit rates of AMR narrowband, in bits per second.
    if (c.codec == kCodecAmr && TSVoice_GetArsParams(c.engineChannel, &ars) == TS_OK) {
        ars.enable = 1;
        ars.mode = 1;
        ars.rates[0] = 12200;
        ars.rates[1] = 4750;
        ars.rates[2] = 12200;
        TSVoice_SetArsParams(c.engineChannel, &ars);
    }
    // A failure here does not end the open: the call runs on, only without the microphone silence
    // after a DTMF digit. hookRegistered tells onClose whether there is a hook to remove.
    r = TSVoice_AudioDataHook_Register(c.engineChannel, ts_adhp_audiodevice_input, microphoneHook, &c, 2);
    if (r == TS_OK) {
        c.hookRegistered = true;
        MMA_TRACE("---Successfully to call TSVoice_AudioDataHook_Register(ts_adhp_audiodevice_input)");
    } else {
        MMA_TRACE("---Failed to call TSVoice_AudioDataHook_Register(ts_adhp_audiodevice_input): %d", r);
    }
    Channel* self = &c;
    if (!c.receive.start([self] { receiveThread(self); })) {
        MMA_TRACE("---Failed to call CreateThread(Rtp):%d", errno);
        return;
    }
    MMA_TRACE("---Successfully to call CreateThread(Rtp)");
    // Recording needs a started engine channel and a path from the open parameters; an empty path
    // means no recording.
    if (startEngineChannel(c) && !c.recordPath.empty()) {
        // Record flags of the open record: both bits both sides, 0x80000 the peer's, 0x40000 ours.
        const uint32_t sides = c.recordFlags & MMA_RECORD_BOTH_SIDES;
        // The peer's bit alone gives MMA_RECORD_PEER and both bits give MMA_RECORD_BOTH. With
        // neither bit the mode is 0 and no recording starts, even if a path was given.
        const int32_t mode = sides == MMA_RECORD_BOTH_SIDES   ? MMA_RECORD_BOTH
                             : sides == MMA_RECORD_PEER_SIDE  ? MMA_RECORD_PEER
                             : sides == MMA_RECORD_LOCAL_SIDE ? MMA_RECORD_LOCAL
                                                              : 0;
        if (mode)
            startWavRecording(c, c.recordPath.c_str(), mode);
    }
    // The call goes on without the network thread if it cannot be started; the failure is only
    // traced.
    if (c.network.start([self] { networkThread(self); }))
        MMA_TRACE("---Successfully to call CreateThread(Net)");
    else
        MMA_TRACE("---Failed to call CreateThread(Net):%d", errno);
    // Holds the control thread for 100 ms before the microphone is opened. Messages posted
    // meanwhile wait in the queue and are handled afterwards, in order.
    c.sleep(100);
    setMicMute(false);
    MMA_TRACE("OnOpen(%d)", c.engineChannel);
}

// False when a thread did not end: the record must then outlive it.
bool onClose(Channel& c)
{
    MMA_TRACE("OnClose(%p)", static_cast<void*>(&c));
    {
        // closing is set under sleepLock because Channel::sleep tests it under the same lock.
        // Without the lock a thread could test the flag, miss the notification and sleep its full
        // time.
        std::lock_guard<std::mutex> guard(c.sleepLock);
        c.closing = 1;
        c.sleepSignal.notify_all();
    }
    // The engine channel is stopped before the threads are joined and the hook, codec and sockets
    // are taken down, since sendHook works with this record and its sockets.
    if (c.engineChannel >= 0) {
        const int32_t r = TSVoice_StopChannel(c.engineChannel);
        if (r == TS_OK)
            MMA_TRACE("---Successfully to call TSVoice_StopChannel(%d)", c.engineChannel);
        else
            MMA_TRACE("---Failed to call TSVoice_StopChannel(%d):%d", c.engineChannel, r);
    }
    stopChannelSounds(c);
    bool ended = true;
    // Both joins are tried even if the first one times out. Either timeout makes the result false,
    // and the sockets and the record are then kept.
    if (!c.network.join(kThreadTimeoutMs)) {
        MMA_TRACE("---Timeout to call WaitForSingleObject(NetThread)");
        ended = false;
    }
    if (!c.receive.join(kThreadTimeoutMs)) {
        MMA_TRACE("---Timeout to call WaitForSingleObject(RtpThread)");
        ended = false;
    }
    if (c.hookRegistered) {
        TSVoice_AudioDataHook_Unregister(c.engineChannel, ts_adhp_audiodevice_input);
        c.hookRegistered = false;
    }
    // The plug-in is deleted only after the engine has let go of it. If unregistering fails the
    // object stays allocated, because the engine may still call it.
    if (c.evrc) {
        const int32_t r =
            TSVoice_UnregisterCodec(c.engineChannel, EvrcCodecPlugin::table(), c.evrc->object());
        if (r != TS_OK)
            MMA_TRACE("---Failed to call TSVoice_UnregisterCodec(%s): %d", "EVRC", r);
        else {
            delete c.evrc;
            c.evrc = nullptr;
        }
    }
    // Deleted last, after the hook and the codec were removed by this same id. The id stays in the
    // record for the closing traces.
    if (c.engineChannel >= 0) {
        const int32_t r = TSVoice_DeleteChannel(c.engineChannel);
        if (r == TS_OK)
            MMA_TRACE("---Successfully to call TSVoice_DeleteChannel(%d)", c.engineChannel);
        else
            MMA_TRACE("---Failed to call TSVoice_DeleteChannel(%d):%d", c.engineChannel, r);
    }
    // A thread still running may read the sockets: they stay open with the record.
    if (ended)
        closeSockets(c);
    MMA_TRACE("OnClose(%d)", c.engineChannel);
    return ended;
}

void onStart(Channel& c, int32_t bits)
{
    MMA_TRACE("OnStart(%p,%08x)", static_cast<void*>(&c), static_cast<unsigned>(bits));
    if (c.notStarted && c.engineChannel >= 0) {
        c.notStarted = 0;
        if (!startEngineChannel(c))
            return;
    }
    // The bits only switch on: MMA_SEND alone leaves the receive flag as it was. Switching off is
    // left to onStop.
    if (bits & MMA_SEND)
        c.sendEnabled = 1;
    if (bits & MMA_RECEIVE)
        c.receiveEnabled = 1;
    MMA_TRACE("OnStart(%d)", c.engineChannel);
}

// Only the flags change; the engine channel keeps running. With sending off, sendHook still lets
// RTCP and telephone events through and holds back the media. With receiving off, the receive
// thread sleeps in steps of 100 ms.
void onStop(Channel& c, int32_t bits)
{
    MMA_TRACE("OnStop(%p,%08x)", static_cast<void*>(&c), static_cast<unsigned>(bits));
    if (bits & MMA_SEND)
        c.sendEnabled = 0;
    if (bits & MMA_RECEIVE)
        c.receiveEnabled = 0;
    MMA_TRACE("OnStop(%d)", c.engineChannel);
}

}  // namespace

// Turns the payload type and name of the open parameters into a row of kCodecs, or -1. Below 96
// the number alone decides; from 96 to 127 the name alone does, so 100 with "AMR" gives kCodecAmr.
int selectCodec(int payloadType, const char* name)
{
    if (payloadType < 0 || payloadType > 127)
        return -1;
    // Fixed numbers ignore the name: 8 gives kCodecPcma whatever the caller wrote beside it.
    if (payloadType < 96) {
        switch (payloadType) {
            case 0:
                return kCodecPcmu;
            case 8:
                return kCodecPcma;
            case 18:
                return kCodecG729;
            default:
                return -1;
        }
    }
    // A null name becomes an empty one, which matches no codec. The comparison is case-sensitive,
    // so "ilbc" is not found.
    const char* n = name ? name : "";
    if (std::strcmp(n, "iLBC") == 0)
        return kCodecIlbc;
    if (std::strcmp(n, "AMR") == 0)
        return kCodecAmr;
    if (std::strcmp(n, "G726") == 0)
        return kCodecG726;
    if (std::strcmp(n, "EVRC") == 0)
        return kCodecEvrc;
    return -1;
}

// 8 samples per millisecond, the 8 kHz rate of telephone audio: 30 ms give 240. A time outside 1
// to 60 counts as 20 ms and gives 160.
int samplesPerPacket(int packetTime)
{
    return packetTime >= 1 && packetTime <= 60 ? packetTime * 8 : 160;
}

// May be called from any thread. The control thread takes messages strictly in the order they were
// posted, which is what keeps an open, a start and a close in sequence.
void Channel::post(int message, int32_t value)
{
    std::lock_guard<std::mutex> guard(queueLock);
    queue.emplace_back(message, value);
    queueSignal.notify_all();
}

// Returns the oldest message, or {0, 0} when none came in time. controlThread and loopThread read
// that 0 as an idle turn, so 0 cannot serve as a message number.
std::pair<int, int32_t> Channel::take()
{
    std::unique_lock<std::mutex> guard(queueLock);
    // The wait also sets the pace of the gain and level polling, about one round each 100 ms on an
    // idle, started channel.
    const auto wait = std::chrono::milliseconds(notStarted ? 1 : 100);
    // The condition catches a message posted before the wait began, as well as wakeups without a
    // message.
    queueSignal.wait_for(guard, wait, [&] { return !queue.empty(); });
    if (queue.empty())
        return {0, 0};
    const std::pair<int, int32_t> message = queue.front();
    queue.pop_front();
    return message;
}

// done stays set until a waitDone takes it, so a signal given before the other side starts to wait
// is not lost.
void Channel::signalDone()
{
    std::lock_guard<std::mutex> guard(doneLock);
    done = true;
    doneSignal.notify_all();
}

bool Channel::waitDone(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(doneLock);
    const bool got = doneSignal.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return done; });
    // Cleared so that the next wait needs a new signal. MMAOpen waits twice on the same flag,
    // first for the thread to run and then for onOpen.
    done = false;
    return got;
}

// True after the full time, false when the channel is closing. The condition is tested before
// waiting, so once closing is set the call returns at once.
bool Channel::sleep(int ms)
{
    std::unique_lock<std::mutex> guard(sleepLock);
    return !sleepSignal.wait_for(guard, std::chrono::milliseconds(ms), [&] { return closing.load() != 0; });
}

// The callback runs on the thread that raised the event, with the record as its handle. Without a
// callback the event is dropped.
void Channel::event(int32_t number, void* value)
{
    if (callback)
        callback(this, number, user, value);
}

// The first signal ends MMAOpen's wait for the thread to run. After that the loop alone decides
// when the record's engine work happens, until a close or quit message ends it.
void controlThread(Channel* c)
{
    MMA_TRACE("---CtlThreadProc(%p)", static_cast<void*>(c));
    c->signalDone();
    bool keep = false;
    for (;;) {
        const std::pair<int, int32_t> message = c->take();
        if (message.first == 0) {
            if (!c->notStarted)
                pollGainsAndLevels(*c);
            continue;
        }
        if (message.first == kMsgOpen) {
            onOpen(*c);
        } else if (message.first == kMsgClose) {
            // Messages still queued behind the close are not handled.
            keep = !onClose(*c);
            break;
        } else if (message.first == kMsgStart) {
            onStart(*c, message.second);
        } else if (message.first == kMsgStop) {
            onStop(*c, message.second);
        } else if (message.first == kMsgMixing) {
            // The value is reduced to 0 or 1 for the engine, while the traces show it as it was
            // posted.
            const int32_t r = TSVoice_SetMixing(c->engineChannel, message.second ? 1 : 0, 1);
            if (r == TS_OK)
                MMA_TRACE("---Successfully to call TSVoice_SetMixing(%d)", message.second);
            else
                MMA_TRACE("---Failed to call TSVoice_SetMixing(%d):%d", message.second, r);
        } else if (message.first == kMsgQuit) {
            break;
        }
    }
    MMA_TRACE("---CtlThreadProc(%d)", c->engineChannel);
    if (keep)
        c->closing = 2;  // a thread outlived the close: MMAClose leaves the record allocated
    // The thread uses the record up to here, so only a finished join, not this signal, allows the
    // record to be freed.
    c->signalDone();
}

// Copies an RTP telephone event, gives it the agreed payload type and appends 4 bytes of RTP
// padding. A 16-byte packet comes out with 20 bytes. Returns the new length, or -1 if the packet
// has no full header or does not fit with its padding.
int rewriteTelephoneEvent(const uint8_t* in, int length, int payloadType, uint8_t* out, int capacity)
{
    if (length < kRtpHeader || length + 4 > capacity)
        return -1;
    std::memcpy(out, in, static_cast<size_t>(length));
    // Sets the padding bit of the RTP header, which tells the receiver to look at the last byte:
    // 0x80 becomes 0xA0.
    out[0] |= 0x20;
    // Keeps the marker bit and replaces the type: 0xE5, marker plus 101, becomes 0xE0 when the
    // agreed number is 96.
    out[1] = static_cast<uint8_t>((out[1] & 0x80) | (payloadType & 0x7F));
    out[length] = 0;
    out[length + 1] = 0;
    out[length + 2] = 0;
    // The last padding byte holds the number of padding bytes, itself included.
    out[length + 3] = 4;
    return length + 4;
}

// The engine calls this for every outgoing packet of the channel, with the record as user. Returns
// what sendPacket returned, 0 for media held back while sending is off, and -1 for a packet it
// refused.
int32_t sendHook(void* user, int32_t kind, const uint8_t* data, int32_t length)
{
    Channel* c = static_cast<Channel*>(user);
    if (!c || !data || length <= 0)
        return -1;
    // RTCP goes out unchanged, whether or not sending is enabled.
    if (kind == TS_PACKET_RTCP)
        return sendPacket(c->rtcpSocket, data, length, c->remoteRtcp);
    if (kind != TS_PACKET_RTP || length < kRtpHeader)
        return -1;
    uint8_t buffer[kSendBuffer];
    int n;
    // The top bit of this byte is the marker and is masked off, so an event is recognised with or
    // without it.
    if ((data[1] & 0x7F) == kEngineTelephoneEvent) {
        // Events go out whether sending is on or off; one too long for the buffer is dropped.
        n = rewriteTelephoneEvent(data, length, c->telephoneEvent, buffer, kSendBuffer);
        if (n < 0) {
            c->dropped.fetch_add(1);
            return -1;
        }
    } else {
        // Returns 0 rather than -1: media held back by MMAStop is no failure and is not counted in
        // dropped.
        if (!c->sendEnabled)
            return 0;
        if (c->codec == kCodecAmr) {
            // The engine's AMR packet is repacked into the form chosen in MMAOpen; acceptMedia
            // does the reverse for the peer's packets.
            n = amrToWire(c->amrForm, data, length, buffer, kSendBuffer);
            if (n < 0) {
                c->dropped.fetch_add(1);
                return -1;
            }
        } else {
            if (length > kSendBuffer)
                return -1;
            std::memcpy(buffer, data, static_cast<size_t>(length));
            n = length;
        }
    }
    const int sent = sendPacket(c->rtpSocket, buffer, n, c->remoteRtp);
    // fetch_add returns the old count, hence the + 1: the line is traced at packet 3000, 6000 and
    // so on, about once a minute with 20 ms packets.
    if ((c->sentCounter.fetch_add(1) + 1) % 3000 == 0) {
        char text[INET_ADDRSTRLEN];
        MMA_TRACE("---After calling sendto(ts_packet_rtp:%s,%d):%d", addressText(c->remoteRtp, text),
                  ntohs(c->remoteRtp.sin_port), sent);
    }
    return sent;
}

// Decides whether a packet from the peer goes to the engine and in which form. On success *out
// points to packet itself or to converted, and the result is its length; -1 means drop it. The
// packet is changed in place, so it must be writable.
int acceptMedia(Channel& c, uint8_t* packet, int n, uint8_t* converted, int capacity, const uint8_t** out)
{
    if (n < kRtpHeader)
        return -1;
    // Clears the marker bit for good: 0xE0 becomes 0x60, type 96. The engine therefore gets the
    // packet without the marker.
    packet[1] &= 0x7F;
    const int type = packet[1];
    // Only the two agreed types pass. A telephone event number above 127 means the call has none.
    // Other types are dropped without being counted.
    if (type != c.payloadType && !(type == c.telephoneEvent && c.telephoneEvent <= 127))
        return -1;
    *out = packet;
    // Telephone events pass unconverted in an AMR call too, since only the AMR payload has a wire
    // form to undo.
    if (c.codec != kCodecAmr || type != c.payloadType)
        return n;
    const int length = amrFromWire(c.amrForm, packet, n, converted, capacity);
    if (length < 0) {
        c.dropped.fetch_add(1);
        return -1;
    }
    *out = converted;
    return length;
}

// Feeds the engine from both sockets until closing is set. It also keeps the silence count and
// reports the first packet of the peer.
void receiveThread(Channel* c)
{
    MMA_TRACE("---RtpThreadProc(%p,%d)", static_cast<void*>(c), c->engineChannel);
    uint8_t packet[kReceiveBuffer];
    // A second buffer, because the AMR conversion reads from packet and writes its result here.
    uint8_t converted[kReceiveBuffer];
    auto lastMedia = Clock::now();
    int32_t counter = -1;
    while (!c->closing) {
        // While receiving is off neither socket is read and silence is not counted.
        if (!c->receiveEnabled) {
            c->sleep(100);  // woken at once by the close
            continue;
        }
        sockaddr_in from{};
        const int n = receivePacket(c->rtpSocket, packet, kReceiveBuffer, from);
        // Starts at -1, so the first pass gives 0 and is traced; after that it is every 3000th
        // pass, whether or not a packet came.
        counter = (counter + 1) % 3000;
        if (counter == 0) {
            char text[INET_ADDRSTRLEN];
            MMA_TRACE("---After calling recvfrom(ts_packet_rtp:%s,%d):%d", addressText(from, text),
                      ntohs(from.sin_port), n);
        }
        // Only the address is compared, so the peer may send from a port other than the one it
        // receives on.
        if (n > 0 && from.sin_addr.s_addr == c->remoteRtp.sin_addr.s_addr) {
            // Any datagram from the peer ends the silence, even one acceptMedia then drops.
            lastMedia = Clock::now();
            c->silence = 0;
            // The exchange hands out the pending mark once, so the event is raised a single time.
            // The ring sound is stopped before the callback hears of the packet.
            if (c->firstPacketPending.exchange(0)) {
                MMA_TRACE("---Callback(MMA_FIRST_PACKET:%p,%08x)", static_cast<void*>(c),
                          static_cast<unsigned>(c->user));
                stopRingSound();
                c->event(MMA_FIRST_PACKET, nullptr);
            }
            const uint8_t* out = nullptr;
            const int length = acceptMedia(*c, packet, n, converted, kReceiveBuffer, &out);
            if (length > 0)
                TSVoice_PushMediaPacket(c->engineChannel, TS_PACKET_RTP, out, length);
        } else if (Clock::now() - lastMedia >= std::chrono::milliseconds(500)) {
            // Moving the time forward makes each further 500 ms count once: two seconds without
            // the peer add about 4.
            lastMedia = Clock::now();
            c->silence.fetch_add(1);
        }
        // Read on every pass, also when media came, so a steady media stream does not hold back
        // RTCP. These packets do not reset the silence.
        const int m = receivePacket(c->rtcpSocket, packet, kReceiveBuffer, from);
        if (m > 0 && from.sin_addr.s_addr == c->remoteRtcp.sin_addr.s_addr)
            TSVoice_PushMediaPacket(c->engineChannel, TS_PACKET_RTCP, packet, m);
        // Idle, the thread sleeps in poll until a datagram comes (a tunnel without readiness
        // waits 5 ms); 100 ms bound the time to see the close and to count silence.
        if (n <= 0 && m <= 0)
            waitReadable(*c, 100);
    }
    MMA_TRACE("---RtpThreadProc(%d)", c->engineChannel);
}

}  // namespace audio

using namespace audio;

extern "C" {

// MMA_OK means that the record and its control thread exist. A failure of devices, sockets or
// engine inside onOpen is only traced, and the caller still gets a handle that it must close with
// MMAClose.
int32_t MMAOpen(MMAHandle* out, const MMAOpenParams* p)
{
    if (!out || !p)
        return MMA_BAD_PARAM;
    *out = nullptr;
    Library& l = library();
    // While this is null, MMASetDevicesName only stores names and leaves the engine's devices
    // alone. It is set again once the open is through.
    l.lastChannel = nullptr;
    const int codec = selectCodec(p->payloadType, p->codecName);
    const char* name = p->codecName ? p->codecName : "";
    const char* fmtp = p->fmtp ? p->fmtp : "";
    if (codec < 0) {
        MMA_TRACE("---Failed to find codec(%s,%d)", name, p->payloadType);
        return MMA_BAD_PARAM;
    }
    MMA_TRACE("---OpenParams");
    MMA_TRACE("------device(%d,%d)", p->inputDevice, p->outputDevice);
    MMA_TRACE("------codec(%s%s%d,%d,%d%s%s)", name, name[0] ? "," : "", p->payloadType, p->codecParameter,
              p->packetTime, fmtp[0] ? "," : "", fmtp);
    MMA_TRACE("------televent(%d)", p->telephoneEventPayloadType);
    MMA_TRACE("------address(%s,%d %s,%d)", p->localAddress ? p->localAddress : "", p->localPort,
              p->remoteAddress ? p->remoteAddress : "", p->remotePort);
    MMA_TRACE("------callback(%p,%08x)", reinterpret_cast<void*>(p->callback),
              static_cast<unsigned>(p->user));
    MMA_TRACE("---OpenParams");
    Channel* c = new (std::nothrow) Channel();
    if (!c) {
        MMA_TRACE("---Failed to call malloc(MMA):%d", ENOMEM);
        return MMA_NO_MEMORY;
    }
    // Paths longer than 259 characters are cut to that length.
    if (p->recordPath)
        c->recordPath = std::string(p->recordPath).substr(0, 259);
    c->recordFlags = p->recordFlags;
    c->callback = p->callback;
    c->user = p->user;
    c->inputDevice = p->inputDevice;
    c->outputDevice = p->outputDevice;
    c->codec = codec;
    c->codecParameter = p->codecParameter;
    c->payloadType = p->payloadType;
    c->telephoneEvent = p->telephoneEventPayloadType;
    // 0 and values above 60 become 20; 30 stays 30.
    c->packetTime = p->packetTime == 0 || p->packetTime > 60 ? 20 : p->packetTime;
    // The library setting overrides the call: only without it does the fmtp text decide the AMR
    // form.
    c->amrForm = l.settings.amrPackFormat ? kAmrFrameList : amrFormFromFmtp(fmtp);
    c->tos = p->tos;
    parseAddress(p->localAddress, p->localPort, c->localRtp);
    // RTCP uses the port after the RTP one on both sides: 5004 for media gives 5005 here.
    parseAddress(p->localAddress, static_cast<uint16_t>(p->localPort + 1), c->localRtcp);
    parseAddress(p->remoteAddress, p->remotePort, c->remoteRtp);
    parseAddress(p->remoteAddress, static_cast<uint16_t>(p->remotePort + 1), c->remoteRtcp);
    // Every field is filled in before this point, because the new thread reads the record without
    // a lock.
    if (!c->control.start([c] { controlThread(c); })) {
        MMA_TRACE("---Failed to call CreateThread(Ctl):%d", errno);
        delete c;
        return MMA_FAILED;
    }
    if (!c->waitDone(1000)) {
        MMA_TRACE("---Timeout to run CtlThreadProc()");
        // The thread was started and may still come to life, so the record goes through MMAClose,
        // which joins the thread before freeing anything.
        MMAClose(c);
        return MMA_FAILED;
    }
    c->post(kMsgOpen);
    if (!c->waitDone(kControlTimeoutMs))
        MMA_TRACE("---Timeout to run OnOpen()");
    l.lastChannel = c;
    *out = c;
    MMA_TRACE("MMAOpen(%p,%d)", static_cast<void*>(c), c->engineChannel);
    return MMA_OK;
}

// Blocks until the control thread has worked through its queue and closed, for at most
// kControlTimeoutMs. The handle is invalid afterwards in every case, even if the record itself
// lives on for a while.
int32_t MMAClose(MMAHandle handle)
{
    if (!handle)
        return MMA_BAD_HANDLE;
    Channel* c = static_cast<Channel*>(handle);
    library().lastChannel = nullptr;
    // Copied now, because the last traces come after the record may have been deleted.
    const int32_t engineChannel = c->engineChannel;
    bool free = true;
    if (c->control.running()) {
        c->post(kMsgClose);
        if (!c->control.join(kControlTimeoutMs)) {
            // Never killed: the thread may still use the record, which therefore stays allocated.
            MMA_TRACE("---Timeout to call WaitForSingleObject(CtlThread)");
            free = false;
        } else {
            MMA_TRACE("---Successfully to call WaitForSingleObject(CtlThread)");
            // The control thread ended, but 2 says that the network or receive thread did not, and
            // those still use the record.
            free = c->closing.load() != 2;
        }
    }
    if (free) {
        delete c;
    } else {
        // No thread is killed: the record stays until every thread of the channel has ended, and
        // is freed then.
        MMA_TRACE("---Channel record kept: a thread of channel %d has not ended", engineChannel);
        try {
            // A detached thread takes over the record, so the caller does not wait any longer. It
            // waits for the control thread first, since that one may still be starting or joining
            // the other two, and closes the sockets only when no thread can read them.
            std::thread([c, engineChannel] {
                c->control.waitEnded();
                c->network.waitEnded();
                c->receive.waitEnded();
                closeSockets(*c);
                delete c;
                MMA_TRACE("---Channel record of %d freed after its threads ended", engineChannel);
            }).detach();
        } catch (...) {
            MMA_TRACE("---Failed to call CreateThread(Reaper):%d", errno);
        }
    }
    MMA_TRACE("MMAClose(%d)", engineChannel);
    return MMA_OK;
}

// MMA_OK means that the request is queued. The work is done later by onStart on the control
// thread, and its failures are only traced.
int32_t MMAStart(MMAHandle handle, int32_t directions)
{
    if (!handle)
        return MMA_BAD_HANDLE;
    Channel* c = static_cast<Channel*>(handle);
    if (!c->control.running())
        return MMA_FAILED;
    c->post(kMsgStart, directions);
    return MMA_OK;
}

// Queued like MMAStart, so packets may still flow until the control thread reaches the message.
int32_t MMAStop(MMAHandle handle, int32_t directions)
{
    if (!handle)
        return MMA_BAD_HANDLE;
    Channel* c = static_cast<Channel*>(handle);
    if (!c->control.running())
        return MMA_FAILED;
    c->post(kMsgStop, directions);
    return MMA_OK;
}

int32_t MMASetMixing(MMAHandle handle, int32_t on)
{
    if (!handle)
        return MMA_BAD_HANDLE;
    Channel* c = static_cast<Channel*>(handle);
    if (!c->control.running())
        return MMA_FAILED;
    c->post(kMsgMixing, on);
    return MMA_OK;
}

// Hands out a pointer into the record, not a copy: it shows the current id and must not be used
// after MMAClose.
int32_t MMAGetChannel(MMAHandle handle, const int32_t** out)
{
    if (!handle)
        return MMA_BAD_HANDLE;
    if (!out)
        return MMA_BAD_PARAM;
    *out = &static_cast<Channel*>(handle)->engineChannel;
    return MMA_OK;
}

// Works on the caller's thread, not through the queue. *digitRef points to the digit, 0 to 9 for
// the figures, 10 for the star and 11 for the hash. It is read as one byte out of band and as 32
// bits in band, so the caller's storage must match the mode.
int32_t MMATriggerDTMF(MMAHandle handle, const void* const* digitRef, int32_t outOfBand)
{
    if (!handle)
        return MMA_BAD_HANDLE;
    if (!digitRef || !*digitRef)
        return MMA_BAD_PARAM;
    Channel* c = static_cast<Channel*>(handle);
    TS_DTMFParams d{};
    int32_t r = TSVoice_GetDTMFParams(c->engineChannel, TS_DTMF_PARAMS, &d);
    if (r != TS_OK) {
        MMA_TRACE("---Failed to call TSVoice_GetDTMFParams():%d", r);
        return MMA_FAILED;
    }
    uint32_t digit;
    int32_t length;
    if (outOfBand) {
        // The parameters are written back only when the mode changes, and the other fields keep
        // the values just read.
        if (d.inband) {
            d.inband = 0;
            if ((r = TSVoice_SetDTMFParams(c->engineChannel, TS_DTMF_PARAMS, &d)) != TS_OK) {
                MMA_TRACE("---Failed to call TSVoice_SetDTMFParams(outof-band):%d", r);
                return MMA_FAILED;
            }
        }
        digit = *static_cast<const uint8_t*>(*digitRef);
        length = 120;
    } else {
        if (!d.inband) {
            d.inband = 1;
            if ((r = TSVoice_SetDTMFParams(c->engineChannel, TS_DTMF_PARAMS, &d)) != TS_OK) {
                MMA_TRACE("---Failed to call TSVoice_SetDTMFParams(in-band):%d", r);
                return MMA_FAILED;
            }
        }
        std::memcpy(&digit, *digitRef, sizeof digit);
        length = 60;
    }
    // microphoneHook blanks the next 16 sample blocks and counts this down. A further digit within
    // that time starts again at 16.
    c->muteCountdown = 16;
    if (digit > 11)
        return MMA_FAILED;
    const char text[2] = {"0123456789*#"[digit], 0};
    if ((r = TSVoice_PushDTMFString(c->engineChannel, text, length)) != TS_OK) {
        MMA_TRACE("---Failed to call TSVoice_PushDTMFString(%c):%d", text[0], r);
        return MMA_FAILED;
    }
    // The digit itself stays out of the log.
    MMA_TRACE("MMATriggerDTMF(%08x)", (digit + 0x3A5u) ^ 0x5C3Du);
    return MMA_OK;
}

int32_t MMAGetNumCodecs(int32_t* out)
{
    if (!out)
        return MMA_BAD_PARAM;
    *out = kCodecCount;
    return MMA_OK;
}

int32_t MMAGetCodecCaps(int32_t index, MMACodecCaps* caps)
{
    if (!caps || index < 0 || index >= kCodecCount)
        return MMA_BAD_PARAM;
    const Codec& codec = kCodecs[index];
    // Cleared first, so that fields not set below and the tails of the strings read as zero.
    std::memset(caps, 0, sizeof *caps);
    caps->mediaKind = 2;
    std::snprintf(caps->media, sizeof caps->media, "audio");
    std::snprintf(caps->name, sizeof caps->name, "%s", codec.name);
    std::snprintf(caps->engineName, sizeof caps->engineName, "%s", codec.engineName);
    caps->payloadType = codec.payloadType;
    caps->rateModes = codec.rateModes;
    caps->frameMs = codec.frameMs;
    // A library setting of 0 stands for 20 ms.
    caps->packetMs = library().settings.packetTime ? library().settings.packetTime : 20;
    caps->maxPacketMs = 60;
    MMA_TRACE("MMAGetCodecCaps(%s,%d)", codec.name, codec.payloadType);
    return MMA_OK;
}

// Fills in the first count codecs in the order of preference for the current network type. With
// type 2 and a count of 3 the caller gets rows 5, 2 and 3: G726, iLBC and G729.
int32_t MMAGetAllCodecCaps(MMACodecCaps* caps, int32_t count)
{
    if (!caps || count <= 0 || count > kCodecCount)
        return MMA_BAD_PARAM;
    // Each list holds every row number of kCodecs exactly once. A new codec needs a place in all
    // three, or a caller asking for the full count would miss it.
    static const int kOrder2[kCodecCount] = {5, 2, 3, 4, 6, 0, 1};
    static const int kOrder3[kCodecCount] = {5, 4, 6, 3, 2, 0, 1};
    static const int kOrderOther[kCodecCount] = {5, 0, 1, 2, 3, 4, 6};
    const int32_t type = library().networkType;
    const int* order = type == 2 ? kOrder2 : type == 3 ? kOrder3 : kOrderOther;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t r = MMAGetCodecCaps(order[i], &caps[i]);
        if (r != MMA_OK)
            MMA_TRACE("---Failed to call MMAGetCodecCaps(%d):%d", order[i], r);
    }
    MMA_TRACE("MMAGetAllCodecCaps(%d)", type);
    return MMA_OK;
}

}  // extern "C"
