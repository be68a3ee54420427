// Snapshots of the local or remote picture into BMP files, and recordings of the remote picture
// into AVI files with the sound of a bound voice channel (its microphone before encoding mixed
// with the peer's sound after decoding, through the engine's audio hooks). Both work on the
// pictures the render callbacks draw.
#include "media/video/VideoLibrary.h"
#include "media/video/VideoRecording.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace mmv {

// A channel's recording: the AVI file, the frame positions, the stop handshake and the sound.
struct Recording
{
    AviWriter avi;
    int width = 0;
    int height = 0;
    uint32_t start = 0;
    std::atomic<int64_t> frameIndex{0};
    int64_t firstIndex = -1;
    // The stop event (auto-reset), set by the remote render callback when it saw the stop.
    std::mutex eventLock;
    std::condition_variable event;
    bool signaled = false;
    bool sound = false;
    std::atomic<uint64_t> soundWritten{0};
    SoundMixer mixer;
    int16_t mixed[SoundMixer::kChunk] = {};
    int32_t voiceChannel = 0;
    bool microphoneHook = false;
    bool mixingHook = false;
};

namespace {

constexpr uint32_t kHoldMs = 2000;
constexpr uint32_t kFrameMs = 67;  // about 15 frames a second
constexpr int kStopWaitMs = 1000;
constexpr int kPathSize = 260;

// The caller's path, converted to the local code page in charset mode 1; false when that fails.
bool callerPath(const char* path, char (&buffer)[kPathSize], const char*& out)
{
    out = path;
    if (library().charset != 1)
        return true;
    int capacity = kPathSize;
    const int r = convertUtf8ToChar(path, buffer, capacity);
    if (r != 0) {
        MMV_TRACE("---Failed to call ConvertUtf8ToChar(%d):%d", library().charset.load(), r);
        return false;
    }
    out = buffer;
    return true;
}

// The crop against the side's picture size, as unsigned values.
bool cropFitsSide(const MMVRect& k, const Side& side)
{
    return cropFits(static_cast<uint32_t>(k.x), static_cast<uint32_t>(k.y), static_cast<uint32_t>(k.width),
                    static_cast<uint32_t>(k.height), static_cast<uint32_t>(side.width),
                    static_cast<uint32_t>(side.height));
}

void copyRows(const uint8_t* src, int srcStride, uint8_t* dst, int dstStride, int rowBytes, int rows)
{
    for (int r = 0; r < rows; ++r)
        std::memcpy(dst + static_cast<size_t>(r) * dstStride, src + static_cast<size_t>(r) * srcStride,
                    static_cast<size_t>(rowBytes));
}

void snapshotStep(Channel& c, Side& side, uint8_t* pixels, int stride)
{
    Snapshot& s = c.snapshot;
    const int phase = s.phase.load(std::memory_order_acquire);
    if (phase == kSnapIdle || &side != (s.side == 1 ? &c.local : &c.remote))
        return;
    const int rowBytes = side.width * 3;
    if (phase == kSnapPending) {
        // The side's size may have changed since the request (a new picture size).
        if (!cropFitsSide(s.crop, side)) {
            MMV_TRACE("---Snap crop outside the picture(%d,%d)", side.width, side.height);
            std::fclose(s.file);
            s.file = nullptr;
            s.phase.store(kSnapIdle, std::memory_order_release);
            return;
        }
        if (!writeBmp(s.file, pixels, stride, side.width, side.height, s.crop.x, s.crop.y, s.crop.width,
                      s.crop.height))
            MMV_TRACE("---Failed to write the snapshot:%d", errno);
        std::fclose(s.file);
        s.file = nullptr;
        s.held.resize(static_cast<size_t>(rowBytes) * side.height);
        copyRows(pixels, stride, s.held.data(), rowBytes, rowBytes, side.height);
        s.savedAt = millisecondTimer();
        s.phase.store(kSnapHeld, std::memory_order_release);
        return;
    }
    if (millisecondTimer() - s.savedAt < kHoldMs) {
        // The window (and the recording) go on showing the saved picture.
        if (s.held.size() == static_cast<size_t>(rowBytes) * side.height)
            copyRows(s.held.data(), rowBytes, pixels, stride, rowBytes, side.height);
        return;
    }
    std::vector<uint8_t>().swap(s.held);
    s.savedAt = 0;
    s.side = 0;
    s.phase.store(kSnapIdle, std::memory_order_release);
}

void recordingStep(Channel& c, Side& side, const uint8_t* pixels, int stride)
{
    std::lock_guard<std::mutex> guard(c.recordLock);
    Recording* r = c.recording;
    if (!r)
        return;
    const int32_t state = c.recordState.load();
    if (state == 0) {
        c.recordState = -1;
        setEvent(*r);
        return;
    }
    if (state != 1 || side.width != r->width || side.height != r->height)
        return;
    const uint32_t now = millisecondTimer();
    const int64_t index = (now - r->start) / kFrameMs;
    r->frameIndex = index;
    if (r->firstIndex < 0) {
        r->firstIndex = index;
        MMV_TRACE("---First video frame(%lu,%d)!", static_cast<unsigned long>(now), static_cast<int>(index));
    }
    r->avi.writePicture(index, pixels, stride);
}

Recording* soundRecording(TS_AudioHookData* data, int32_t point)
{
    if (!data || !data->user || data->point != point || data->format != TS_SAMPLE_INT16 || !data->samples ||
        data->count <= 0)
        return nullptr;
    Channel& c = *static_cast<Channel*>(data->user);
    Recording* r = c.soundRecording.load();
    if (c.recordState.load() == 0 || !r || !r->avi.hasSound())
        return nullptr;
    return r;
}

void microphoneHook(TS_AudioHookData* data)
{
    if (Recording* r = soundRecording(data, ts_adhp_encoder_input))
        r->mixer.microphone(data->samples, data->count);
}

void mixingHook(TS_AudioHookData* data)
{
    Recording* r = soundRecording(data, ts_adhp_decoder_output);
    if (!r)
        return;
    // Longer deliveries are mixed and written 160 samples at a time.
    for (int done = 0; done < data->count; done += SoundMixer::kChunk) {
        const int n = std::min(SoundMixer::kChunk, data->count - done);
        r->mixer.mix(data->samples + done, n, r->mixed);
        r->avi.writeSound(r->mixed, n);
        r->soundWritten += static_cast<uint64_t>(n);
    }
}

void unregisterHooks(Recording& r)
{
    if (r.microphoneHook) {
        const int32_t e = TSVoice_AudioDataHook_Unregister(r.voiceChannel, ts_adhp_encoder_input);
        if (e != TS_OK)
            MMV_TRACE("---Failed to call TSVoice_AudioDataHook_Unregister(ts_adhp_encoder_input): %d", e);
    }
    if (r.mixingHook) {
        const int32_t e = TSVoice_AudioDataHook_Unregister(r.voiceChannel, ts_adhp_decoder_output);
        if (e != TS_OK)
            MMV_TRACE("---Failed to call TSVoice_AudioDataHook_Unregister(ts_adhp_decoder_output): %d", e);
    }
    r.microphoneHook = r.mixingHook = false;
}

// Completes and frees the channel's recording. The remote render callback is asked to
// acknowledge the stop first, whatever frame positions were written, so that no picture is being
// written while the file closes; the record is taken away under the lock that callback holds.
void releaseRecording(Channel& c)
{
    Recording* r = c.recording;
    if (!r)
        return;
    if (c.recordState.load() == 0)
        waitEvent(*r, kStopWaitMs);
    unregisterHooks(*r);
    c.soundRecording = nullptr;
    {
        std::lock_guard<std::mutex> guard(c.recordLock);
        c.recording = nullptr;
        c.recordState = 0;
    }
    r->avi.close();
    delete r;
}

bool setUpRecording(Channel& c, const char* path, bool sound)
{
    Recording* r = new (std::nothrow) Recording;
    if (!r) {
        MMV_TRACE("---Failed to call malloc(record):%d", ENOMEM);
        return false;
    }
    r->width = c.remote.width;
    r->height = c.remote.height;
    std::string step;
    int error = 0;
    if (!r->avi.open(path, r->width, r->height, c.bitrate, sound, step, error)) {
        // The file could not be made, or a stream of it not set up.
        if (step == "avio_open" || step == "avformat_alloc_output_context2")
            MMV_TRACE("---Failed call AVIFileOpen():%d", error);
        else
            MMV_TRACE("---Failed to call AVIFileCreateStream():%d (%s)", error, step.c_str());
        delete r;
        return false;
    }
    r->sound = r->avi.hasSound();
    r->voiceChannel = c.voiceChannel.load();
    r->firstIndex = -1;
    r->start = millisecondTimer();
    c.recordState = 1;
    {
        std::lock_guard<std::mutex> guard(c.recordLock);
        c.recording = r;
    }
    c.soundRecording = r;
    if (r->sound && r->voiceChannel != 0) {
        int32_t e =
            TSVoice_AudioDataHook_Register(r->voiceChannel, ts_adhp_encoder_input, microphoneHook, &c, 2);
        if (e == TS_OK)
            r->microphoneHook = true;
        else
            MMV_TRACE("---Failed to call TSVoice_AudioDataHook_Register(ts_adhp_encoder_input): %d", e);
        e = TSVoice_AudioDataHook_Register(r->voiceChannel, ts_adhp_decoder_output, mixingHook, &c, 2);
        if (e == TS_OK)
            r->mixingHook = true;
        else
            MMV_TRACE("---Failed to call TSVoice_AudioDataHook_Register(ts_adhp_decoder_output): %d", e);
    }
    return true;
}

}  // namespace

uint32_t millisecondTimer()
{
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

void pictureStep(Channel& c, Side& side, uint8_t* pixels, int stride)
{
    snapshotStep(c, side, pixels, stride);
    if (&side == &c.remote)
        recordingStep(c, side, pixels, stride);
}

void stopRecording(Channel& c)
{
    if (c.recording) {
        c.recordState = 0;
        releaseRecording(c);
    }
}

void endSnapshot(Channel& c)
{
    // The render callbacks have ended: a snapshot still pending gives up its file.
    if (c.snapshot.phase.load() == kSnapPending && c.snapshot.file) {
        std::fclose(c.snapshot.file);
        c.snapshot.file = nullptr;
    }
    c.snapshot.phase = kSnapIdle;
    std::vector<uint8_t>().swap(c.snapshot.held);
}

}  // namespace mmv

using namespace mmv;

extern "C" {

int32_t MMVSnap(MMVHandle handle, const MMVSnapParams* request)
{
    MMV_TRACE("MMVSnap(%p,%p)", handle, static_cast<const void*>(request));
    LibraryLock lock;
    int32_t result;
    Channel* c = checkedChannel(handle, lock, result);
    if (!c)
        return result;
    if (!request || !request->path)
        return MMV_BAD_PARAM;
    char buffer[kPathSize] = {};
    const char* path = nullptr;
    if (!callerPath(request->path, buffer, path))
        return MMV_FAILED;
    const MMVRect& crop = request->crop;
    MMV_TRACE("---params(%s,%d,%d,%d,%d,%d)", path, request->side, crop.x, crop.y, crop.width, crop.height);
    if (request->side != 1 && request->side != 2)
        return MMV_BAD_PARAM;
    const Side& side = request->side == 1 ? c->local : c->remote;
    if (!cropFitsSide(crop, side))
        return MMV_BAD_PARAM;
    Snapshot& s = c->snapshot;
    if (s.phase.load(std::memory_order_acquire) != kSnapIdle) {
        MMV_TRACE("---Snap is running");
        return MMV_FAILED;
    }
    s.side = request->side;
    s.crop = crop;
    std::FILE* file = std::fopen(path, "w+b");
    if (!file) {
        MMV_TRACE("---Failed to call fopen():%d", errno);
        return MMV_FAILED;
    }
    s.file = file;
    // Published last: from here on the side's render callback owns the file.
    s.phase.store(kSnapPending, std::memory_order_release);
    MMV_TRACE("MMVSnap(%p)", static_cast<void*>(file));
    return MMV_OK;
}

int32_t MMVRecord(MMVHandle handle, const MMVRecordParams* request)
{
    MMV_TRACE("MMVRecord(%p,%p)", handle, static_cast<const void*>(request));
    LibraryLock lock;
    int32_t result;
    Channel* c = checkedChannel(handle, lock, result);
    if (!c)
        return result;
    if (!request) {
        Recording* r = c->recording;
        if (!r)
            return MMV_FAILED;
        const int64_t index = r->frameIndex;
        const uint64_t written = r->soundWritten.load(), received = r->mixer.received();
        c->recordState = 0;
        const uint32_t stopAt = millisecondTimer();
        releaseRecording(*c);
        MMV_TRACE("MMVRecord(%lu,%lu,%lu,%lu)", static_cast<unsigned long>(stopAt),
                  static_cast<unsigned long>(index), static_cast<unsigned long>(written),
                  static_cast<unsigned long>(received));
        return MMV_OK;
    }
    if (!request->path)
        return MMV_FAILED;
    char buffer[kPathSize] = {};
    const char* path = nullptr;
    if (!callerPath(request->path, buffer, path))
        return MMV_FAILED;
    const int32_t* l = request->layout;
    MMV_TRACE("---Params");
    MMV_TRACE("------File(%s)", path);
    MMV_TRACE("------Direction(%d)", request->direction);
    MMV_TRACE("------Layout(%d,%d,%d,%d,%d,%d,%d,%d,%d,%d)", l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7],
              l[8], l[9]);
    MMV_TRACE("---Params");
    // One recording a channel: a second start leaves the running one alone.
    if (c->recording) {
        MMV_TRACE("---Record is running");
        return MMV_FAILED;
    }
    if (!setUpRecording(*c, path, request->audio != 0))
        return MMV_FAILED;
    MMV_TRACE("MMVRecord(%lu)", static_cast<unsigned long>(c->recording->start));
    return MMV_OK;
}

int32_t MMVBindAudio(MMVHandle handle, const int32_t* voiceChannel)
{
    MMV_TRACE("MMVBindAudio(%p,%p)", handle, static_cast<const void*>(voiceChannel));
    LibraryLock lock;
    int32_t result;
    Channel* c = checkedChannel(handle, lock, result);
    if (!c)
        return result;
    if (!voiceChannel)
        return MMV_BAD_PARAM;
    c->voiceChannel = *voiceChannel;
    MMV_TRACE("MMVBindAudio(%d)", *voiceChannel);
    return MMV_OK;
}

}  // extern "C"
