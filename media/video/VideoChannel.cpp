// Video channels: open, start, stop and close, SRTP, the two workers of each channel and the
// exports that change a running channel.
#include "media/video/VideoLibrary.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace mmv {

namespace {

constexpr int kWorkerStartWaitMs = 1000;
constexpr int kWorkerEndWaitMs = 10000;
constexpr int kPairResetWaitMs = 3000;
constexpr int kOpeningPackets = 100;

// Codec index of a codec part, -1 when it is not offered.
int codecIndex(const MMVCodecParams& p, const char* name)
{
    if (p.payloadType < 96)
        return p.payloadType == 34 ? 0 : -1;
    if (std::strcmp(name, "H264") == 0)
        return 1;
    if (std::strcmp(name, "MP4V-ES") == 0)
        return 2;
    return -1;
}

bool configLocal(Channel& c);
void configRemote(Channel& c);

bool setDevice(int32_t index)
{
    int32_t count = 0;
    if (!engineDeviceCount(count, "---------Failed to call TSVideo_GetDeviceCount():%d"))
        return false;
    if (index < 0 || index >= count) {
        MMV_TRACE("---------Failed to call SetDevice(%u:%u)", static_cast<unsigned>(index),
                  static_cast<unsigned>(count));
        return false;
    }
    char name[TS_VIDEO_DEVICE_NAME_SIZE] = {};
    int32_t length = 0;
    int32_t r = TSVideo_EnumCaptureDevices(index, name, sizeof name, &length);
    if (r != TS_OK) {
        MMV_TRACE("---------Failed to call TSVideo_EnumCaptureDevices():%d", r);
        return false;
    }
    r = TSVideo_SetCaptureDevice(name);
    if (r != TS_OK) {
        MMV_TRACE("---------Failed to call TSVideo_SetCaptureDevice(%s):%d", name, r);
        return false;
    }
    return true;
}

bool configLocal(Channel& c)
{
    MMV_TRACE("------ConfigLocal(%p)", static_cast<void*>(&c));
    if (!setDevice(c.device))
        return false;
    if (!setCaptureFrameSize(c))
        return false;
    const int32_t r = TSVideo_SetCaptureFrameRate(c.frameRate);
    if (r != TS_OK) {
        MMV_TRACE("---------Failed to call TSVideo_SetCaptureFrameRate():%d", r);
        return false;
    }
    updateEncoder(c, 1 | 2 | 4 | 8 | 16);
    MMV_TRACE("------ConfigLocal()");
    return true;
}

void configRemote(Channel& c)
{
    MMV_TRACE("------ConfigRemote(%p)", static_cast<void*>(&c));
    const Codec& codec = kCodecs[c.decoderCodec];
    int32_t r = TSVideo_SetDecoderPayload(c.engineId, codec.engineName, c.decoderPayload);
    if (r != TS_OK) {
        MMV_TRACE("---------Failed to call TSVideo_SetDecoderPayload(%d,%s,%d):%d", c.engineId,
                  codec.engineName, c.decoderPayload, r);
        return;
    }
    TS_VideoDecodeSettings settings{};
    settings.frame_rate = 15;
    r = TSVideo_GetDecodeSettings(c.engineId, 0, &settings);
    if (r != TS_OK) {
        MMV_TRACE("---------Failed to call TSVideo_GetDecodeSettings(%d):%d", c.engineId, r);
        return;
    }
    settings.options = 11;
    r = TSVideo_SetDecodeSettings(c.engineId, 0, &settings);
    if (r != TS_OK) {
        MMV_TRACE("---------Failed to call TSVideo_SetDecodeSettings(%d):%d", c.engineId, r);
        return;
    }
    MMV_TRACE("------ConfigRemote()");
}

TS_VideoRenderParams renderParams(Channel* c, TS_VideoRenderCallback callback, const Side& side)
{
    TS_VideoRenderParams p{};
    p.enable = 1;
    p.user = c;
    p.callback = callback;
    p.width = side.width;
    p.height = side.height;
    return p;
}

void startRemote(Channel& c)
{
    MMV_TRACE("---StartRemote(%p)", static_cast<void*>(&c));
    c.remote.frames = 0;
    const TS_VideoRenderParams p = renderParams(&c, remoteRender, c.remote);
    const int32_t r = TSVideo_SetRenderParams(c.engineId, 0, &p);
    if (r != TS_OK)
        MMV_TRACE("------Failed to call TSVideo_SetRenderParams(start):%d", r);
    MMV_TRACE("---StartRemote()");
}

void stopRemote(Channel& c)
{
    MMV_TRACE("---StopRemote(%p)", static_cast<void*>(&c));
    const TS_VideoRenderParams p = renderParams(nullptr, nullptr, c.remote);
    const int32_t r = TSVideo_SetRenderParams(c.engineId, 0, &p);
    if (r != TS_OK)
        MMV_TRACE("------Failed to call TSVideo_SetRenderParams(stop):%d", r);
    MMV_TRACE("---StopRemote(%lu)", static_cast<unsigned long>(c.remote.frames.load()));
}

void localWorker(Channel* c)
{
    MMV_TRACE("------LclThreadProc(%p)", static_cast<void*>(c));
    setEvent(c->local);
    configLocal(*c);
    int32_t devices = 0;
    engineDeviceCount(devices, "---------Failed to call TSVideo_GetDeviceCount():%d");
    for (;;) {
        const int message = c->local.queue.take();
        if (message == kMsgQuit)
            break;
        if (message == kMsgStartLocal && !(c->running & kRunLocal)) {
            startLocal(*c);
            c->running |= kRunLocal;
            c->openingPackets = 0;
        } else if (message == kMsgStopLocal && (c->running & kRunLocal)) {
            stopLocal(*c);
            c->running &= ~kRunLocal;
        } else if (message == kMsgKeyFrame) {
            const int32_t r = TSVideo_SendKeyFrame(c->engineId);
            if (r != TS_OK)
                MMV_TRACE("---------Failed to call TSVideo_SendKeyFrame(%d):%d", c->engineId, r);
        }
        // Without a camera the peer still learns where to send: opening packets go out.
        if (devices == 0 && c->openingPackets < kOpeningPackets) {
            ++c->openingPackets;
            sendOpeningPacket(*c->pair);
        }
        ::usleep(20000);
    }
    // A running side is stopped before the worker ends, so that no engine callback (the capture
    // render is process-wide) still holds the channel when it is freed.
    if (c->running & kRunLocal) {
        stopLocal(*c);
        c->running &= ~kRunLocal;
    }
    MMV_TRACE("------LclThreadProc()");
    c->local.ended = true;
    setEvent(c->local);
}

void remoteWorker(Channel* c)
{
    MMV_TRACE("------RmtThreadProc(%p)", static_cast<void*>(c));
    setEvent(c->remote);
    configRemote(*c);
    for (;;) {
        const int message = c->remote.queue.take();
        if (message == kMsgQuit)
            break;
        if (message == kMsgStartRemote && !(c->running & kRunRemote)) {
            startRemote(*c);
            c->running |= kRunRemote;
        } else if (message == kMsgStopRemote && (c->running & kRunRemote)) {
            stopRemote(*c);
            c->running &= ~kRunRemote;
        }
        ::usleep(20000);
    }
    if (c->running & kRunRemote) {
        stopRemote(*c);
        c->running &= ~kRunRemote;
    }
    MMV_TRACE("------RmtThreadProc()");
    c->remote.ended = true;
    setEvent(c->remote);
}

void openSide(Channel& c, Side& side, bool local)
{
    MMV_TRACE(local ? "---OpenLocal(%p)" : "---OpenRemote(%p)", static_cast<void*>(&c));
    if (local)
        c.grabLockMade = true;
    side.rowBuffer.assign(4224, 0);
    if (!beginDrawing(c, side))
        MMV_TRACE("------Failed to call DrawDibBegin():%d", 0);
    side.ended = false;
    try {
        side.worker = std::thread(local ? localWorker : remoteWorker, &c);
    } catch (...) {
        side.ended = true;
        MMV_TRACE("------Failed to call CreateThread():%d", errno);
        return;
    }
    side.workerRunning = true;
    waitEvent(side, kWorkerStartWaitMs);
    MMV_TRACE(local ? "---OpenLocal()" : "---OpenRemote()");
}

// Ends the side's worker; false when it did not end in time (it then keeps the channel record).
bool closeSide(Channel& c, Side& side, bool local)
{
    MMV_TRACE(local ? "---CloseLocal(%p)" : "---CloseRemote()", static_cast<void*>(&c));
    bool ended = true;
    if (side.worker.joinable()) {
        side.queue.post(kMsgQuit);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWorkerEndWaitMs);
        while (!side.ended.load() && std::chrono::steady_clock::now() < deadline)
            waitEvent(side, 50);
        if (side.ended.load()) {
            side.worker.join();
        } else {
            MMV_TRACE("------Timeout to call WaitForSingleObject(%s)",
                      local ? "LclThreadProc" : "RmtThreadProc");
            side.worker.detach();
            ended = false;
        }
    }
    side.workerRunning = false;
    {
        std::lock_guard<TimedLock> guard(side.renderLock);
        side.drawer.end();
    }
    if (local) {
        removeRegion(c);
        removeGrab(c);
        c.grabLockMade = false;
    }
    MMV_TRACE(local ? "---CloseLocal()" : "---CloseRemote()");
    return ended;
}

bool openChannel(Channel& c)
{
    MMV_TRACE("---OpenChannel(%p)", static_cast<void*>(&c));
    if (TSVideo_CreateChannel(&c.engineId) != TS_OK) {
        c.engineId = 0;
        MMV_TRACE("------Failed to call TSVideo_CreateChannel()");
        return false;
    }
    TS_VideoArsParams ars{};
    if (TSVideo_GetArsParams(c.engineId, &ars) == TS_OK) {
        ars.enable = 0;
        if (TSVideo_SetArsParams(c.engineId, &ars) != TS_OK)
            MMV_TRACE("------Failed to call TSVideo_SetArsParams()");
    } else {
        MMV_TRACE("------Failed to call TSVideo_GetArsParams()");
    }
    int32_t r = TSVideo_SetMute(c.engineId, 1);
    if (r != TS_OK)
        MMV_TRACE("------Failed to call TSVideo_SetMute(true):%d", r);
    r = TSVideo_SetCaptureState(0);
    if (r != TS_OK && r != TS_VIDEO_NO_CHANGE)
        MMV_TRACE("------Failed to call TSVideo_SetCaptureState(false):%d", r);
    MMV_TRACE("---OpenChannel(%d)", c.engineId);
    return true;
}

// Closes what the open made; false when a thread kept the record (it must then stay allocated).
bool closeChannelRecord(Channel* c)
{
    bool freeable = true;
    stopRecording(*c);
    if (c->pair) {
        if (!reset(*c->pair))
            MMV_TRACE("------Timeout to call WaitForSingleObject(RecvVideoData reset)");
        attach(*c->pair, nullptr);
    }
    freeable &= closeSide(*c, c->local, true);
    freeable &= closeSide(*c, c->remote, false);
    if (freeable)
        endSnapshot(*c);
    MMV_TRACE("---CloseChannel(%p)", static_cast<void*>(c));
    if (c->engineId) {
        const int32_t r = TSVideo_DeleteChannel(c->engineId);
        if (r != TS_OK)
            MMV_TRACE("------Failed to call TSVideo_DeleteChannel(%d):%d", c->engineId, r);
    }
    MMV_TRACE("---CloseChannel()");
    if (c->pair && c->ownPair) {
        if (closeSocket(*c->pair))
            delete c->pair;
        c->pair = nullptr;
    }
    return freeable;
}

void fillSides(Channel& c, int picture)
{
    for (Side* side : {&c.local, &c.remote}) {
        side->width = kPictureSizes[picture].width;
        side->height = kPictureSizes[picture].height;
    }
}

int32_t srtpSet(MMVHandle handle, const MMVSrtpKey* key, bool send, bool enable, const char* name)
{
    MMV_TRACE("%s(%p,%p)", name, handle, static_cast<const void*>(key));
    LibraryLock lock;
    if (!lock.owned())
        return MMV_FAILED;
    if (!library().started)
        return MMV_NOT_INITIALIZED;
    if (!handle)
        return MMV_BAD_HANDLE;
    if (enable && !key)
        return MMV_BAD_PARAM;
    Channel& c = *static_cast<Channel*>(handle);
    if (c.engineId == 0)
        return MMV_BAD_PARAM;
    TS_SRTPParams params{};
    if (enable) {
        params.cipher_key_length = 16;
        params.auth_key_length = 16;
        params.auth_tag_bits = 80;
        readSrtpKey(key->key, key->digits, params.key);
    }
    const int32_t r = send ? TSVideo_SetSRTPParams(c.engineId, &params, nullptr)
                           : TSVideo_SetSRTPParams(c.engineId, nullptr, &params);
    std::memset(&params, 0, sizeof params);
    if (r != TS_OK) {
        MMV_TRACE("TSVideo_SetSRTPParams: %d", r);
        return MMV_BAD_PARAM;
    }
    c.srtp = enable;
    MMV_TRACE("%s()", name);
    return MMV_OK;
}

}  // namespace

void MessageQueue::post(int message)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_messages.push_back(message);
}

int MessageQueue::take()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_messages.empty())
        return 0;
    const int m = m_messages.front();
    m_messages.pop_front();
    return m;
}

Channel* checkedChannel(MMVHandle handle, LibraryLock& lock, int32_t& result)
{
    if (!lock.owned()) {
        result = MMV_FAILED;
        return nullptr;
    }
    if (!library().started) {
        result = MMV_NOT_INITIALIZED;
        return nullptr;
    }
    if (!handle) {
        result = MMV_BAD_HANDLE;
        return nullptr;
    }
    return static_cast<Channel*>(handle);
}

bool engineDeviceCount(int32_t& count, const char* failureTrace)
{
    count = 0;
    const int32_t r = TSVideo_GetDeviceCount(&count);
    if (r != TS_OK) {
        MMV_TRACE(failureTrace, r);
        count = 0;
        return false;
    }
    return true;
}

bool setCaptureFrameSize(Channel& c)
{
    const int32_t r = TSVideo_SetCaptureFrameSize(c.local.width, c.local.height);
    if (r != TS_OK) {
        MMV_TRACE("---------Failed to call TSVideo_SetCaptureFrameSize():%d", r);
        return false;
    }
    return true;
}

void updateEncoder(Channel& c, uint32_t flags)
{
    TS_VideoEncoderParams p{};
    int32_t r = TSVideo_GetEncoderParams(c.engineId, &p);
    if (r != TS_OK) {
        MMV_TRACE("---------Failed to call TSVideo_GetEncoderParams(%d):%d", c.engineId, r);
        return;
    }
    if (flags & 1) {
        p.name = kCodecs[c.encoderCodec].engineName;
        p.payload_type = c.encoderPayload;
    }
    if (flags & 2)
        p.bitrate = c.bitrate;
    if (flags & 4)
        p.frame_rate = c.frameRate;
    if (flags & 8) {
        p.width = c.local.width;
        p.height = c.local.height;
    }
    if (flags & 16) {
        p.key_interval_ms = library().settings.keyPeriod * 1000;
        p.quality_min = 0;
        p.quality_max = 255;
    }
    r = TSVideo_SetEncoderParams(c.engineId, &p);
    if (r != TS_OK)
        MMV_TRACE("---------Failed to call TSVideo_SetEncoderParams(%d):%d", c.engineId, r);
}

void startChannel(Channel& c)
{
    MMV_TRACE("---StartChannel(%p)", static_cast<void*>(&c));
    int32_t devices = 0;
    if (!engineDeviceCount(devices, "---------Failed to call TSVideo_GetDeviceCount():%d"))
        return;
    if (devices == 0) {
        int32_t r = TSVideo_SetMute(c.engineId, 1);
        if (r != TS_OK)
            MMV_TRACE("------Failed to call TSVideo_SetMute(true):%d", r);
        r = TSVideo_SetCaptureState(0);
        if (r != TS_OK && r != TS_VIDEO_NO_CHANGE)
            MMV_TRACE("------Failed to call TSVideo_SetCaptureState(false):%d", r);
    }
    TS_VideoStartParams start{};
    start.send_hook = sendCallback;
    start.user = c.pair;
    start.external_transport = 1;
    start.receive_only = 0;
    start.security = c.srtp ? TS_VIDEO_SECURITY_SRTP : TS_VIDEO_SECURITY_NONE;
    const int32_t r = TSVideo_StartChannel(c.engineId, &start);
    if (r != TS_OK) {
        MMV_TRACE("------Failed to call TSVideo_StartChannel(%d):%d", c.engineId, r);
        return;
    }
    // The engine protects a stream with encryption on even before it has keys (it then sends
    // nothing): encryption follows the channel's SRTP switch.
    TSVideo_SetEncryption(c.engineId, c.srtp ? 1 : 0);
    MMV_TRACE("---StartChannel()");
}

void stopChannel(Channel& c)
{
    MMV_TRACE("---StopChannel(%p)", static_cast<void*>(&c));
    const int32_t r = TSVideo_StopChannel(c.engineId);
    if (r != TS_OK)
        MMV_TRACE("------Failed to call TSVideo_StopChannel(%d):%d", c.engineId, r);
    MMV_TRACE("---StopChannel()");
}

void startLocal(Channel& c)
{
    MMV_TRACE("---StartLocal(%p)", static_cast<void*>(&c));
    c.local.frames = 0;
    int32_t devices = 0;
    engineDeviceCount(devices, "---------Failed to call TSVideo_GetDeviceCount():%d");
    if (devices == 0)
        return;
    int32_t r = TSVideo_VideoDataHook_Register(c.engineId, TS_VIDEO_HOOK_CAPTURED, capturedFrameHook, &c);
    if (r != TS_OK)
        MMV_TRACE("------Failed to call TSVideo_VideoDataHook_Register(%d):%d", c.engineId, r);
    const TS_VideoRenderParams p = renderParams(&c, localRender, c.local);
    r = TSVideo_SetCaptureRender(&p);
    if (r != TS_OK)
        MMV_TRACE("------Failed to call TSVideo_SetCaptureRender(start):%d", r);
    r = TSVideo_SetCaptureState(1);
    if (r != TS_OK && r != TS_VIDEO_NO_CHANGE)
        MMV_TRACE("------Failed to call TSVideo_SetCaptureState(true):%d", r);
    r = TSVideo_SetMute(c.engineId, 0);
    if (r != TS_OK)
        MMV_TRACE("------Failed to call TSVideo_SetMute(false):%d", r);
    MMV_TRACE("---StartLocal()");
}

void stopLocal(Channel& c)
{
    MMV_TRACE("---StopLocal(%p)", static_cast<void*>(&c));
    int32_t devices = 0;
    engineDeviceCount(devices, "---------Failed to call TSVideo_GetDeviceCount():%d");
    if (devices == 0)
        return;
    TSVideo_SetMute(c.engineId, 1);
    TSVideo_SetCaptureState(0);
    const TS_VideoRenderParams p = renderParams(nullptr, nullptr, c.local);
    int32_t r = TSVideo_SetCaptureRender(&p);
    if (r != TS_OK)
        MMV_TRACE("------Failed to call TSVideo_SetCaptureRender(stop):%d", r);
    r = TSVideo_VideoDataHook_Unregister(c.engineId, TS_VIDEO_HOOK_CAPTURED);
    if (r != TS_OK)
        MMV_TRACE("------Failed to call TSVideo_VideoDataHook_Unregister(%d):%d", c.engineId, r);
    MMV_TRACE("---StopLocal(%lu)", static_cast<unsigned long>(c.local.frames.load()));
}

}  // namespace mmv

using namespace mmv;

extern "C" {

int32_t MMVOpen(MMVHandle* out, const MMVOpenParams* params)
{
    MMV_TRACE("MMVOpen(%p,%p)", static_cast<void*>(out), static_cast<const void*>(params));
    LibraryLock lock;
    if (!lock.owned())
        return MMV_FAILED;
    Library& l = library();
    if (!l.started)
        return MMV_NOT_INITIALIZED;
    if (!out)
        return MMV_BAD_PARAM;
    *out = nullptr;
    if (!params)
        return MMV_BAD_PARAM;
    PortPair* lent = static_cast<PortPair*>(params->pair);
    if (lent)
        lent->state = 1;
    const MMVCodecParams& enc = params->encoder;
    const MMVCodecParams& dec = params->decoder;
    const char* encName = enc.name ? enc.name : "";
    const char* decName = dec.name ? dec.name : "";
    const MMVTransParams& tr = params->trans;
    MMV_TRACE("---Params");
    MMV_TRACE("------device(%d)", params->device.device);
    const char* encFmtp = enc.fmtp ? enc.fmtp : "";
    MMV_TRACE("------codec(%s%s%d,%d,%d,%d%s%s,%s%s%d,%d)", encName, *encName ? "," : "", enc.payloadType,
              enc.picture, enc.frameRate, enc.bitrate, *encFmtp ? "," : "", encFmtp, decName,
              *decName ? "," : "", dec.payloadType, dec.picture);
    MMV_TRACE("------render(%08lx,%d,%d,%d,%d,%08lx,%d,%d,%d,%d)", params->local.window, params->local.rect.x,
              params->local.rect.y, params->local.rect.width, params->local.rect.height,
              params->remote.window, params->remote.rect.x, params->remote.rect.y, params->remote.rect.width,
              params->remote.rect.height);
    MMV_TRACE("------address(%p,%s,%d,%s,%d)", params->pair, tr.localAddress ? tr.localAddress : "",
              tr.localPort, tr.remoteAddress ? tr.remoteAddress : "", tr.remotePort);
    MMV_TRACE("---Params");

    float frameRate = enc.frameRate >= 5 ? enc.frameRate : (enc.fallbackRate ? 15.0f : 30.0f);
    int picture = enc.picture;
    const int encCodec = codecIndex(enc, encName);
    // The fmtp reading may lower-case the text, so it works on a copy of the caller's.
    std::string fmtp = enc.fmtp ? enc.fmtp : "";
    if (encCodec == 0 && !fmtp.empty())
        readH263Fmtp(fmtp.c_str(), picture, frameRate);
    else if (encCodec == 2 && !fmtp.empty())
        readMp4Fmtp(&fmtp[0], picture);
    const int decCodec = codecIndex(dec, decName);
    // Picture-size indexes past the table are refused rather than read beyond it.
    if (encCodec < 0 || decCodec < 0 || picture < 0 || picture > 5)
        return MMV_BAD_PARAM;

    Channel* c = new (std::nothrow) Channel;
    if (!c) {
        MMV_TRACE("---Failed to call malloc(MMA):%d", ENOMEM);
        return MMV_NO_MEMORY;
    }
    c->device = params->device.device;
    c->value1 = params->value1;
    c->value2 = params->value2;
    if (lent) {
        c->pair = lent;
    } else {
        c->pair = new (std::nothrow) PortPair;
        c->ownPair = true;
        if (!c->pair) {
            if (closeChannelRecord(c))
                delete c;
            return MMV_NO_MEMORY;
        }
    }
    if (l.settings.useCfg) {
        picture = l.settings.picFmt;
        c->bitrate = l.settings.brOut;
        frameRate = static_cast<float>(l.settings.frOut);
    } else {
        c->bitrate = enc.bitrate * 1000;
    }
    c->frameRate = frameRate;
    fillSides(*c, picture);
    c->encoderCodec = encCodec;
    c->encoderPayload = static_cast<uint8_t>(enc.payloadType & 0xFF);
    c->decoderCodec = decCodec;
    c->decoderPayload = static_cast<uint8_t>(dec.payloadType & 0xFF);
    c->local.window = params->local.window;
    c->local.rect = params->local.rect;
    c->remote.window = params->remote.window;
    c->remote.rect = params->remote.rect;
    PortPair& pair = *c->pair;
    const uint32_t remote = parseAddress(tr.remoteAddress);
    if (c->ownPair) {
        const uint32_t localAddress = parseAddress(tr.localAddress);
        pair.localRtp.sin_family = AF_INET;
        pair.localRtp.sin_addr.s_addr = localAddress;
        pair.localRtp.sin_port = htons(tr.localPort);
        pair.localRtcp = pair.localRtp;
        pair.localRtcp.sin_port = htons(static_cast<uint16_t>(tr.localPort + 1));
    }
    setRemote(pair, remote, tr.remotePort);

    if (!openChannel(*c)) {
        lock.release();
        if (closeChannelRecord(c))
            delete c;
        return MMV_FAILED;
    }
    openSide(*c, c->remote, false);
    if (c->ownPair && !openSocket(pair)) {
        lock.release();
        if (closeChannelRecord(c))
            delete c;
        return MMV_FAILED;
    }
    openSide(*c, c->local, true);
    pair.state = 1;
    attach(pair, c);
    *out = c;
    lock.release();
    MMV_TRACE("MMVOpen(%p)", static_cast<void*>(c));
    return MMV_OK;
}

int32_t MMVClose(MMVHandle handle)
{
    MMV_TRACE("MMVClose(%p)", handle);
    LibraryLock lock;
    int32_t result = MMV_OK;
    Channel* c = checkedChannel(handle, lock, result);
    if (!c)
        return result;
    if (closeChannelRecord(c))
        delete c;
    else
        MMV_TRACE("---a worker did not end: the channel record stays allocated");
    lock.release();
    MMV_TRACE("MMVClose()");
    return MMV_OK;
}

int32_t MMVStart(MMVHandle handle, int32_t sides)
{
    MMV_TRACE("MMVStart(%p,%08x)", handle, static_cast<unsigned>(sides));
    LibraryLock lock;
    int32_t result = MMV_OK;
    Channel* c = checkedChannel(handle, lock, result);
    if (!c)
        return result;
    startChannel(*c);
    if (sides & kRunRemote)
        c->remote.queue.post(kMsgStartRemote);
    if (sides & kRunLocal)
        c->local.queue.post(kMsgStartLocal);
    MMV_TRACE("MMVStart(%08x)", static_cast<unsigned>(c->running.load()));
    return MMV_OK;
}

int32_t MMVStop(MMVHandle handle, int32_t sides)
{
    MMV_TRACE("MMVStop(%p,%08x)", handle, static_cast<unsigned>(sides));
    LibraryLock lock;
    int32_t result = MMV_OK;
    Channel* c = checkedChannel(handle, lock, result);
    if (!c)
        return result;
    if (sides & kRunLocal)
        c->local.queue.post(kMsgStopLocal);
    if (sides & kRunRemote)
        c->remote.queue.post(kMsgStopRemote);
    stopChannel(*c);
    MMV_TRACE("MMVStop(%08x)", static_cast<unsigned>(c->running.load()));
    return MMV_OK;
}

int32_t MMVEnableSrtpSend(MMVHandle channel, const MMVSrtpKey* key)
{
    return srtpSet(channel, key, true, true, "MMVEnableSrtpSend");
}

int32_t MMVDisableSrtpSend(MMVHandle channel)
{
    return srtpSet(channel, nullptr, true, false, "MMVDisableSrtpSend");
}

int32_t MMVEnableSrtpRecv(MMVHandle channel, const MMVSrtpKey* key)
{
    return srtpSet(channel, key, false, true, "MMVEnableSrtpRecv");
}

int32_t MMVDisableSrtpRecv(MMVHandle channel)
{
    return srtpSet(channel, nullptr, false, false, "MMVDisableSrtpRecv");
}

int32_t MMVModifyDevice(MMVHandle handle, const MMVDeviceParams* device)
{
    MMV_TRACE("MMVModifyDevice(%p,%p)", handle, static_cast<const void*>(device));
    LibraryLock lock;
    int32_t result = MMV_OK;
    Channel* c = checkedChannel(handle, lock, result);
    if (!c)
        return result;
    if (!device || (device->flags & MMV_DEVICE_CHANGE_REFUSED))
        return MMV_BAD_PARAM;
    if (!setDevice(device->device))
        return MMV_BAD_PARAM;
    MMV_TRACE("MMVModifyDevice()");
    return MMV_OK;
}

int32_t MMVModifyCodec(MMVHandle handle, const MMVCodecParams* codec, int32_t apply)
{
    MMV_TRACE("MMVModifyCodec(%p,%p,%08x)", handle, static_cast<const void*>(codec),
              static_cast<unsigned>(apply));
    LibraryLock lock;
    int32_t result = MMV_OK;
    Channel* c = checkedChannel(handle, lock, result);
    if (!c)
        return result;
    if (!codec)
        return MMV_BAD_PARAM;
    if (!(apply & 1))
        return MMV_OK;
    MMV_TRACE("---local(%08x%s%d%s%d%s%d)", codec->flags, (codec->flags & 8) ? "," : "",
              (codec->flags & 8) ? codec->picture : 0, (codec->flags & 2) ? "," : "",
              (codec->flags & 2) ? codec->frameRate : 0, (codec->flags & 1) ? "," : "",
              (codec->flags & 1) ? codec->bitrate : 0);
    int32_t devices = 0;
    if (!engineDeviceCount(devices, "---------Failed to call TSVideo_GetDeviceCount():%d") || devices == 0)
        return MMV_OK;
    if ((codec->flags & MMV_CODEC_PICTURE) && codec->picture <= 5) {
        const bool ran = (c->running & kRunLocal) != 0;
        if (ran) {
            stopChannel(*c);
            stopLocal(*c);
        }
        c->local.width = kPictureSizes[codec->picture].width;
        c->local.height = kPictureSizes[codec->picture].height;
        setCaptureFrameSize(*c);
        updateEncoder(*c, 8);
        {
            std::lock_guard<TimedLock> guard(c->local.renderLock);
            beginDrawing(*c, c->local);
        }
        if (c->grab.rectKnown) {
            removeGrab(*c);
            setUpGrab(*c, c->grab.window, c->grab.rect);
        }
        if (ran) {
            startLocal(*c);
            startChannel(*c);
        }
    }
    if (codec->flags & MMV_CODEC_FRAMERATE) {
        c->frameRate = codec->frameRate;
        const int32_t r = TSVideo_SetCaptureFrameRate(c->frameRate);
        if (r != TS_OK)
            MMV_TRACE("---------Failed to call TSVideo_SetCaptureFrameRate():%d", r);
        updateEncoder(*c, 4);
    }
    if (codec->flags & MMV_CODEC_BITRATE) {
        c->bitrate = codec->bitrate * 1000;
        updateEncoder(*c, 2);
    }
    MMV_TRACE("MMVModifyCodec()");
    return MMV_OK;
}

int32_t MMVSendKeyFrame(MMVHandle handle)
{
    MMV_TRACE("MMVSendKeyFrame(%p)", handle);
    LibraryLock lock;
    int32_t result = MMV_OK;
    Channel* c = checkedChannel(handle, lock, result);
    if (!c)
        return result;
    if (!c->local.workerRunning) {
        MMV_TRACE("---------Failed to send key frame");
        return MMV_FAILED;
    }
    c->local.queue.post(kMsgKeyFrame);
    MMV_TRACE("MMVSendKeyFrame(%d)", c->engineId);
    return MMV_OK;
}

}  // extern "C"
