// Sound files: a channel's call recorded to WAV (by the engine, or as G.729 Annex A by this
// library when "RecordFormat" is 18) or to MP3, the microphone alone recorded to a file, the ring
// sound on a chosen output device and WAV files played on the current one.
#include "media/audio/AudioLibrary.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace audio {

namespace {

// Records and plays sound through engine handles, where a recorder below 0 or a sound of 0 means
// that none runs. Call recordings belong to a Channel and change under its record lock; the
// microphone recording and the ring sound exist once per process and are started and stopped under
// filesLock. Where the library writes the file itself, the engine feeds a writer object through a
// callback, so the writer is made before the recorder starts and closed after it stops. The
// microphone recording and the ring sound also switch the engine's current device and put the
// earlier one back when they are stopped through their own export.
constexpr int32_t kRecordFormatG729 = 18;

// The caller gives either `file`, which the engine writes itself, or `callback` with `user`, which
// receives the sound instead. `handle` is -1 after a failure, so a value of 0 or more can stand
// for a running recorder.
bool startRecorder(int32_t channel, uint32_t source, const char* file, TS_RecordCallback callback, void* user,
                   int32_t& handle)
{
    TS_RecordSoundSettings s{};
    s.channel = channel;
    s.source = source;
    s.file = file;
    s.callback = callback;
    s.user = user;
    handle = -1;
    int32_t h = -1;
    const int32_t r = TSRecordSound_StartEx(&s, &h);
    if (r != TS_OK) {
        MMA_TRACE("---Failed to call TSRecordSound_StartEx(%d,%s):%d", channel, file ? file : "callback", r);
        return false;
    }
    handle = h;
    return true;
}

void stopRecorder(int32_t channel, int32_t& handle)
{
    if (handle < 0)
        return;
    const int32_t r = TSRecordSound_Stop(handle);
    if (r != TS_OK)
        MMA_TRACE("---Failed to call TSRecordSound_Stop(%d,%d):%d", channel, handle, r);
    // Forgotten even when the engine's stop failed, so a second stop does nothing and a new
    // recording can start.
    handle = -1;
}

// Pauses or resumes the channel's WAV recording or its MMARecordStart recording.
int32_t pauseRecording(MMAHandle handle, bool wav, int32_t pause)
{
    if (!handle)
        return MMA_BAD_PARAM;
    Channel& c = *static_cast<Channel*>(handle);
    std::lock_guard<std::mutex> guard(c.recordLock);
    TS_RecordParams p{};
    p.mask = TS_RECORD_PAUSE;
    p.pause = pause ? 1 : 0;
    // With no recording running this is -1 and goes to the engine as it is. Whatever the engine
    // answers is only traced, and the caller gets MMA_OK.
    const int32_t recorder = wav ? c.wavRecord : c.record;
    const int32_t r = TSRecordSound_SetParams(recorder, &p);
    if (r != TS_OK)
        MMA_TRACE("---Failed to call TSRecordSound_SetParams(%d,%d):%d", c.engineChannel, recorder, r);
    MMA_TRACE(wav ? "MMARecordWavfilePause(%d,%d)" : "MMARecordPause(%d,%d)", c.engineChannel, pause);
    return MMA_OK;
}

// The kind of a recording by the last four characters of its path: 'w' WAV, 'm' MP3, 0 neither.
char recordKind(const char* path)
{
    // A bare ".wav" is refused because nothing stands before it. "call.WAV" gives the tail ".wav"
    // and 'w'; the dot is not required, so "mywav" counts as WAV too.
    const size_t n = std::strlen(path);
    if (n <= 4)
        return 0;
    char tail[5] = {};
    // The cast is needed because tolower is undefined for negative values, which bytes of
    // non-ASCII names can be where char is signed.
    for (int i = 0; i < 4; ++i)
        tail[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(path[n - 4 + i])));
    if (std::strstr(tail, "wav"))
        return 'w';
    if (std::strstr(tail, "mp3"))
        return 'm';
    return 0;
}

// MMARecordStop's work; the caller holds the channel's record lock.
void stopRecording(Channel& c)
{
    // The engine calls the writer until its recorder has stopped: only then is it closed.
    stopRecorder(c.engineChannel, c.record);
    if (c.mp3) {
        // A failed close is only traced; the writer is dropped either way, so the next recording
        // starts with a new one.
        if (!c.mp3->close())
            MMA_TRACE("---Failed to finish the MP3 file(%s)", c.mp3Path.c_str());
        c.mp3.reset();
    }
    c.mp3Path.clear();
}

bool setOutputDevice(const char* name)
{
    const int32_t r = TSVoice_SetOutputDevice(name);
    if (r != TS_OK)
        MMA_TRACE("---Failed to call TSVoice_SetOutputDevice(%s):%d", name, r);
    return r == TS_OK;
}

bool setInputDevice(const char* name)
{
    const int32_t r = TSVoice_SetInputDevice(name);
    if (r != TS_OK)
        MMA_TRACE("---Failed to call TSVoice_SetInputDevice(%s):%d", name, r);
    return r == TS_OK;
}

}  // namespace

// Any mode other than peer or local, unknown values included, records both sides.
uint32_t recordSource(int32_t mode)
{
    switch (mode) {
        case MMA_RECORD_PEER:
            return TS_RECORD_PLAYOUT;
        case MMA_RECORD_LOCAL:
            return TS_RECORD_MIC;
        default:
            return TS_RECORD_BOTH;
    }
}

int32_t startWavRecording(Channel& c, const char* path, int32_t mode)
{
    char buffer[kPathSize];
    const char* file = callerPath(path, buffer, "MMARecordWavfileStart");
    if (!file)
        return MMA_FAILED;
    std::lock_guard<std::mutex> guard(c.recordLock);
    // A second start is refused and leaves the running recording untouched, rather than replacing
    // it.
    if (c.wavRecord >= 0) {
        MMA_TRACE("---WAV recording of channel %d runs already", c.engineChannel);
        return MMA_FAILED;
    }
    bool ok;
    // For G.729 the engine gets no file name and hands its sound to the writer; otherwise it
    // writes the WAV file itself and no writer is involved.
    if (library().settings.recordFormat == kRecordFormatG729) {
        // A writer whose file could not be made still takes the engine's blocks and writes nothing.
        if (!c.g729)
            c.g729.reset(new (std::nothrow) G729WavWriter());
        if (c.g729 && !c.g729->create(file))
            MMA_TRACE("---Failed to create the G.729 WAV file(%s)", file);
        ok = startRecorder(c.engineChannel, recordSource(mode), nullptr, G729WavWriter::callback,
                           c.g729.get(), c.wavRecord);
    } else {
        ok = startRecorder(c.engineChannel, recordSource(mode), file, nullptr, nullptr, c.wavRecord);
    }
    if (!ok)
        return MMA_FAILED;
    MMA_TRACE("MMARecordWavfileStart(%d,%d,%s)", c.engineChannel, c.wavRecord, file);
    return MMA_OK;
}

int32_t stopWavRecording(Channel& c)
{
    std::lock_guard<std::mutex> guard(c.recordLock);
    // The recorder must stop first, because until then the engine may still call the writer closed
    // below. With no recording running this does nothing and the function still succeeds.
    stopRecorder(c.engineChannel, c.wavRecord);
    if (c.g729) {
        // A writer whose file was never created is not open; it is dropped without tracing a
        // failed finish.
        if (c.g729->isOpen() && !c.g729->close())
            MMA_TRACE("---Failed to finish the G.729 WAV file of channel %d", c.engineChannel);
        c.g729.reset();
    }
    MMA_TRACE("MMARecordWavfileStop(%d,%d)", c.engineChannel, c.wavRecord);
    return MMA_OK;
}

void stopChannelSounds(Channel& c)
{
    // Called before the lock is taken because it locks recordLock itself, and a std::mutex cannot
    // be locked twice by one thread. stopRecording, in contrast, expects the lock to be held.
    stopWavRecording(c);
    std::lock_guard<std::mutex> guard(c.recordLock);
    stopRecording(c);
    if (c.testSound) {
        TSPlaySound_Stop(c.testSound);
        c.testSound = 0;
    }
}

int32_t startOnOwnTransport(int32_t channel)
{
    TS_VoiceStartParams p{};
    p.transport = TS_TRANSPORT_ENGINE;
    std::snprintf(p.local_address, sizeof p.local_address, "127.0.0.1");
    std::snprintf(p.remote_address, sizeof p.remote_address, "127.0.0.1");
    // Both ends share one loopback address and port, so the channel's packets stay on this
    // machine.
    p.local_port = p.remote_port = 23456;
    return TSVoice_StartChannel(channel, &p);
}

void stopRingSound()
{
    // The exchange takes the handle in one step: of two threads arriving together, only one gets
    // it and stops the sound. filesLock is not needed, so the caller never waits for a file
    // operation. The output device is not put back here; that happens when MMAPlayFile is called
    // with its handle.
    const int32_t h = library().ringSound.exchange(0);
    if (!h)
        return;
    const int32_t r = TSPlaySound_Stop(h);
    if (r != TS_OK)
        MMA_TRACE("---Failed to call TSPlaySound_Stop(%d):%d", h, r);
}

}  // namespace audio

using namespace audio;

extern "C" {

int32_t MMARecordStart(MMAHandle handle, const MMARecordRequest* request)
{
    if (!handle || !request || !request->path)
        return MMA_BAD_PARAM;
    Channel& c = *static_cast<Channel*>(handle);
    char buffer[kPathSize];
    const char* path = callerPath(request->path, buffer, "MMARecordStart");
    if (!path)
        return MMA_FAILED;
    // Judged on the converted path, the same text that is opened below.
    const char kind = recordKind(path);
    if (!kind) {
        MMA_TRACE("---MMARecordStart(%s): neither a WAV nor an MP3 path", path);
        return MMA_BAD_PARAM;
    }
    std::lock_guard<std::mutex> guard(c.recordLock);
    if (c.record >= 0) {
        MMA_TRACE("---MMARecordStart(%d): a recording runs already", c.engineChannel);
        return MMA_FAILED;
    }
    // No recorder runs at this point, so this can only drop a leftover MP3 writer and path.
    stopRecording(c);
    c.mp3Path = path;
    bool ok;
    if (kind == 'w') {
        ok = startRecorder(c.engineChannel, recordSource(request->mode), path, nullptr, nullptr, c.record);
    } else {
        // The MP3 writer has to exist and be open before the recorder starts, since the engine may
        // call it from then on. For WAV the engine writes the file alone.
        c.mp3.reset(new (std::nothrow) Mp3Writer());
        if (!c.mp3) {
            stopRecording(c);
            return MMA_FAILED;
        }
        const Mp3Writer::Step step = c.mp3->open(path);
        if (step != Mp3Writer::kOk) {
            if (step == Mp3Writer::kOpenFile)
                MMA_TRACE("---Failed to call fopen(%s):%d", path, errno);
            else if (step == Mp3Writer::kInitStream)
                MMA_TRACE("---Failed to call Mp3_InitStream():%d", -1);
            // Dropped before stopRecording, which would otherwise try to close a writer that never
            // opened and trace a second failure.
            c.mp3.reset();
            stopRecording(c);
            return MMA_FAILED;
        }
        ok = startRecorder(c.engineChannel, recordSource(request->mode), nullptr, Mp3Writer::callback,
                           c.mp3.get(), c.record);
    }
    if (!ok) {
        // Closes the MP3 writer opened above, if there is one, and clears the path, so the channel
        // is ready for another start.
        stopRecording(c);
        return MMA_FAILED;
    }
    MMA_TRACE("MMARecordStart(%d,%d,%s)", c.engineChannel, c.record, path);
    return MMA_OK;
}

int32_t MMARecordStop(MMAHandle handle)
{
    if (!handle)
        return MMA_BAD_PARAM;
    Channel& c = *static_cast<Channel*>(handle);
    std::lock_guard<std::mutex> guard(c.recordLock);
    // Copied for the trace, because stopRecording sets the field to -1.
    const int32_t record = c.record;
    stopRecording(c);
    MMA_TRACE("MMARecordStop(%d,%d)", c.engineChannel, record);
    return MMA_OK;
}

int32_t MMARecordPause(MMAHandle handle, int32_t pause)
{
    return pauseRecording(handle, false, pause);
}

int32_t MMARecordWavfileStart(MMAHandle handle, const char* path, int32_t mode)
{
    // Mode 0 is refused only at this export. A direct call of startWavRecording with 0 would
    // record both sides.
    if (!handle || !path || mode == 0)
        return MMA_BAD_PARAM;
    return startWavRecording(*static_cast<Channel*>(handle), path, mode);
}

int32_t MMARecordWavfileStop(MMAHandle handle)
{
    if (!handle)
        return MMA_BAD_PARAM;
    return stopWavRecording(*static_cast<Channel*>(handle));
}

int32_t MMARecordWavfilePause(MMAHandle handle, int32_t pause)
{
    return pauseRecording(handle, true, pause);
}

// One export for both directions: a path starts the recording and a null path stops it. A start
// while one runs and a stop while none runs both give MMA_BAD_PARAM.
int32_t MMARecordFile(int32_t inputDevice, const char* path, int32_t extra1, int32_t extra2)
{
    Library& l = library();
    MMA_TRACE("MMARecordFile(%d,%s,%d,%d)", inputDevice, path ? path : "(null)", extra1, extra2);
    std::lock_guard<std::mutex> guard(l.filesLock);
    int32_t r;
    if (!path) {
        if (l.fileRecord < 0)
            return MMA_BAD_PARAM;
        // The stop undoes the start in reverse: recorder, channel, then input device. Failures on
        // the way are only traced, so the state is cleared and a new recording can start in any
        // case.
        if ((r = TSRecordSound_Stop(l.fileRecord)) != TS_OK)
            MMA_TRACE("---Failed to call TSRecordSound_Stop(%d):%d", l.fileRecord, r);
        if (l.fileRecordChannel >= 0) {
            if ((r = TSVoice_StopChannel(l.fileRecordChannel)) != TS_OK)
                MMA_TRACE("---Failed to call TSVoice_StopChannel(%d):%d", l.fileRecordChannel, r);
            if ((r = TSVoice_DeleteChannel(l.fileRecordChannel)) != TS_OK)
                MMA_TRACE("---Failed to call TSVoice_DeleteChannel(%d):%d", l.fileRecordChannel, r);
        }
        setInputDevice(l.fileRecordInput);
        MMA_TRACE("MMARecordFile(%d)", l.fileRecord);
        l.fileRecord = -1;
        l.fileRecordChannel = -1;
        return MMA_OK;
    }
    if (l.fileRecord >= 0)
        return MMA_BAD_PARAM;
    char buffer[kPathSize];
    const char* file = callerPath(path, buffer, "MMARecordFile");
    if (!file)
        return MMA_FAILED;
    std::memset(l.fileRecordInput, 0, sizeof l.fileRecordInput);
    // Must be asked before the switch below, or the device to return to would be lost.
    if ((r = TSVoice_GetInputDevice(l.fileRecordInput)) != TS_OK)
        MMA_TRACE("---Failed to call TSVoice_GetInputDevice():%d", r);
    char name[TS_DEVICE_NAME_SIZE] = {};
    // The engine selects a device by name, so the index is first turned into one. If that fails,
    // the current device stays and the recording goes on with it.
    if ((r = TSVoice_EnumInputDevices(inputDevice, name)) != TS_OK)
        MMA_TRACE("---Failed to call TSVoice_EnumInputDevices():%d", r);
    else
        setInputDevice(name);
    int32_t channel = -1;
    // Neither a failed creation nor a failed start of the channel ends the call. The recorder is
    // still tried, with -1 when there is no channel, and its result alone decides.
    if ((r = TSVoice_CreateChannel(&channel)) != TS_OK) {
        MMA_TRACE("---Failed to call TSVoice_CreateChannel():%d", r);
        channel = -1;
    } else if ((r = startOnOwnTransport(channel)) != TS_OK) {
        MMA_TRACE("---Failed to call TSVoice_StartChannel(%d):%d", channel, r);
    }
    TS_RecordSoundSettings s{};
    s.channel = channel;
    s.source = TS_RECORD_MIC;
    s.file = file;
    int32_t handle = -1;
    if ((r = TSRecordSound_StartEx(&s, &handle)) != TS_OK) {
        MMA_TRACE("---Failed to call TSRecordSound_StartEx(%s):%d", file, r);
        // Undoes the channel and the device switch, so a failed start leaves nothing behind for a
        // later stop.
        if (channel >= 0) {
            TSVoice_StopChannel(channel);
            TSVoice_DeleteChannel(channel);
        }
        setInputDevice(l.fileRecordInput);
        return MMA_FAILED;
    }
    // Stored only once the recorder runs, as a value of 0 or more is what marks a recording in
    // progress.
    l.fileRecord = handle;
    l.fileRecordChannel = channel;
    MMA_TRACE("MMARecordFile(%d, %s)", handle, file);
    return MMA_OK;
}

// The caller's handle chooses the direction: 0 starts a sound and receives its handle, anything
// else stops that sound and is set back to 0. If a start gives 7, the next call with the same
// variable stops 7.
int32_t MMAPlayFile(int32_t* handleRef, const MMAPlayFileParams* play)
{
    if (!handleRef)
        return MMA_BAD_PARAM;
    Library& l = library();
    std::lock_guard<std::mutex> guard(l.filesLock);
    int32_t r;
    if (*handleRef != 0) {
        const int32_t h = *handleRef;
        if ((r = TSPlaySound_Stop(h)) != TS_OK)
            MMA_TRACE("---Failed to call TSPlaySound_Stop(%d):%d", h, r);
        // An empty name means that no earlier device is known; the current one is then left in
        // place.
        if (l.ringOutput[0])
            setOutputDevice(l.ringOutput);
        l.ringSound = 0;
        *handleRef = 0;
        MMA_TRACE("MMAPlayFile(%d)", h);
        return MMA_OK;
    }
    if (!play || !play->path)
        return MMA_BAD_PARAM;
    char buffer[kPathSize];
    const char* file = callerPath(play->path, buffer, "MMAPlayFile");
    if (!file)
        return MMA_FAILED;
    std::memset(l.ringOutput, 0, sizeof l.ringOutput);
    if ((r = TSVoice_GetOutputDevice(l.ringOutput)) != TS_OK)
        MMA_TRACE("---Failed to call TSVoice_GetOutputDevice():%d", r);
    char name[TS_DEVICE_NAME_SIZE] = {};
    // When the index has no name, the sound plays on the current device instead of failing.
    if ((r = TSVoice_EnumOutputDevices(play->outputDevice, name)) != TS_OK)
        MMA_TRACE("---Failed to call TSVoice_EnumOutputDevices():%d", r);
    else
        setOutputDevice(name);
    TS_PlaySoundSettings s{};
    s.mask = TS_PLAY_FILE | TS_PLAY_TARGET | TS_PLAY_REPEAT;
    s.file = file;
    s.channel = -1;
    s.to_channel = 0;
    s.to_device = 1;
    // The engine gets a flag, not a count: 0 and 1 become 0, while 2 and more become 1.
    s.repeat = play->repeat > 1 ? 1 : 0;
    int32_t h = 0;
    if ((r = TSPlaySound_StartEx(&s, &h)) != TS_OK) {
        MMA_TRACE("---Failed to call TSPlaySound_StartEx(%s):%d", file, r);
        if (l.ringOutput[0])
            setOutputDevice(l.ringOutput);
        return MMA_FAILED;
    }
    // From here on stopRingSound can end the sound. The caller's handle stays set in that case, so
    // its own stop call still restores the output device.
    l.ringSound = h;
    *handleRef = h;
    MMA_TRACE("MMAPlayFile(%d,%s)", h, file);
    return MMA_OK;
}

int32_t MMAPlayWavfileStart(const char* path, int32_t* out)
{
    if (!path || !out)
        return MMA_BAD_PARAM;
    char buffer[kPathSize];
    const char* file = callerPath(path, buffer, "MMAPlayWavfileStart");
    if (!file)
        return MMA_FAILED;
    // The braces leave the target and repeat fields at zero although the mask names them. The
    // output device is not switched and the library keeps no record of the sound, so the caller's
    // handle is the only way to stop it.
    TS_PlaySoundSettings s{};
    s.mask = TS_PLAY_FILE | TS_PLAY_TARGET | TS_PLAY_REPEAT;
    s.file = file;
    s.channel = -1;
    int32_t h = 0;
    const int32_t r = TSPlaySound_StartEx(&s, &h);
    if (r != TS_OK) {
        MMA_TRACE("---Failed to call TSPlaySound_StartEx():%d", r);
        return MMA_FAILED;
    }
    *out = h;
    MMA_TRACE("MMAPlayWavfileStart(%d,%s)", h, file);
    return MMA_OK;
}

int32_t MMAPlayWavfileStop(int32_t handle)
{
    MMA_TRACE("MMAWavfileStop(%08x)", static_cast<unsigned>(handle));
    if (handle == 0)
        return MMA_BAD_PARAM;
    // A failed stop, for instance, is only traced; apart from the refused 0 the caller gets
    // MMA_OK.
    const int32_t r = TSPlaySound_Stop(handle);
    if (r != TS_OK)
        MMA_TRACE("---Failed to call TSPlaySound_Stop(%d):%d", handle, r);
    MMA_TRACE("MMAWavfileStop(%d)", handle);
    return MMA_OK;
}

int32_t MMAPlayWavfileIsPlaying(int32_t handle, int32_t* out)
{
    MMA_TRACE("MMAPlayWavfileIsPlaying(%08x)", static_cast<unsigned>(handle));
    if (handle == 0 || !out)
        return MMA_BAD_PARAM;
    int32_t playing = 0;
    const int32_t r = TSPlaySound_IsPlaying(handle, &playing);
    if (r != TS_OK) {
        MMA_TRACE("---Failed to call TSPlaySound_IsPlaying(%d):%d", handle, r);
        // A failed query is reported as not playing together with MMA_OK, so a caller polling for
        // the end of a sound does not wait forever on a handle the engine rejects.
        playing = 0;
    }
    *out = playing ? 1 : 0;
    MMA_TRACE("MMAPlayWavfileIsPlaying(%d,%d)", handle, *out);
    return MMA_OK;
}

}  // extern "C"
