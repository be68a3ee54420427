// Inside the video library: the process-wide state, the channel and port pair records, and the
// steps the exports of the several files share.
#pragma once

#include "media/common/MediaLog.h"
#include "media/video/VideoConvert.h"
#include "media/video/mmv.h"
#include "platform/voxcore/voxcore.h"
#include "platform/x11/VideoSurface.h"

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mmv {

// A recursive lock with timed waits, on a plain mutex and a condition variable (the timed waits
// of the standard timed mutexes are not seen by the thread checker).
class TimedLock
{
public:
    template <class Duration>
    bool try_lock_for(Duration timeout)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        const auto self = std::this_thread::get_id();
        if (!m_free.wait_for(guard, timeout, [&] { return m_depth == 0 || m_owner == self; }))
            return false;
        m_owner = self;
        ++m_depth;
        return true;
    }
    void lock() { try_lock_for(std::chrono::hours(24 * 365)); }
    void unlock()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_depth > 0 && --m_depth == 0) {
            m_owner = std::thread::id();
            m_free.notify_one();
        }
    }

private:
    std::mutex m_lock;
    std::condition_variable m_free;
    std::thread::id m_owner;
    int m_depth = 0;
};

// ---- Frame ----
struct Settings
{
    int32_t logSwitch = 0;
    int32_t thirdPartyLog = 0;
    int32_t traceSample = 0;
    int32_t useCfg = 0;
    int32_t picFmt = 2;
    int32_t brOut = 128000;
    int32_t frOut = 15;
    int32_t keyPeriod = 0;
    int32_t pictureInterval() const { return 30 / frOut; }
};

struct PictureSize
{
    const char* name;
    int width;
    int height;
};
extern const PictureSize kPictureSizes[6];

struct Codec
{
    int payloadType;
    const char* name;
    const char* engineName;
};
extern const Codec kCodecs[3];

struct Library
{
    TimedLock lock;
    bool started = false;
    Settings settings;
    std::string folder;  // of the library file, with a trailing slash
    mediacommon::LibraryLog log;
    std::atomic<int32_t> charset{0};
    MMVCallback callback = nullptr;
    int32_t callbackUser = 0;
    std::atomic<bool> cameraOverlay{false};
};
Library& library();

#define MMV_TRACE(...) ::mmv::library().log.write(__VA_ARGS__)

// Takes the library lock for up to 1000 ms; `owned()` false when it could not be had.
class LibraryLock
{
public:
    LibraryLock();
    ~LibraryLock();
    bool owned() const { return m_owned; }
    void release();

private:
    bool m_owned = false;
};

// Reads "media.ini" from the library folder into the settings (defaults for what is missing).
void readSettings(const std::string& folder, Settings& settings);

// ---- Transport ----
struct Channel;

struct Tunnel;  // the bound tunnel functions (VideoTransport.cpp)

struct PortPair
{
    int rtpSocket = -1;
    int rtcpSocket = -1;
    sockaddr_in localRtp{}, localRtcp{};
    // The remote RTP and RTCP addresses as (IPv4 address << 16 | port), both in network order:
    // where the send callback sends, and the only source the receive thread takes datagrams from.
    std::atomic<uint64_t> remoteRtp{0};
    std::atomic<uint64_t> remoteRtcp{0};
    std::atomic<bool> stop{false};
    std::atomic<Channel*> channel{nullptr};
    std::atomic<int32_t> engineChannel{0};
    std::atomic<int32_t> state{0};  // 1 receiving, 0 idle, -1 reset requested
    std::thread thread;
    std::mutex eventLock;
    std::condition_variable event;
    bool signaled = false;
    std::atomic<bool> threadEnded{true};
    bool firstEarlyTraced = false;
    std::atomic<uint64_t> foreignDropped{0};  // datagrams from other sources, or cut off
    std::atomic<uint64_t> pushed{0};          // datagrams handed to the engine
};

uint64_t addressKey(uint32_t address, uint16_t port);  // both in network order
void setRemote(PortPair& pair, uint32_t address, uint16_t hostPort);
void unloadTunnel();

bool openSocket(PortPair& pair);
// True when the receive thread ended (or never ran); the record may then be freed.
bool closeSocket(PortPair& pair);
int32_t sendCallback(void* user, int32_t kind, const uint8_t* data, int32_t length, int32_t reserved);
void sendOpeningPacket(PortPair& pair);
void attach(PortPair& pair, Channel* channel);
bool reset(PortPair& pair);  // false when the receive thread did not acknowledge in time
// Parses dotted IPv4 text; text that is no address gives 255.255.255.255.
uint32_t parseAddress(const char* text);

// An auto-reset event: set() wakes one wait().
template <class T>
void setEvent(T& owner)
{
    std::lock_guard<std::mutex> guard(owner.eventLock);
    owner.signaled = true;
    owner.event.notify_all();
}
template <class T>
bool waitEvent(T& owner, int timeoutMs)
{
    std::unique_lock<std::mutex> guard(owner.eventLock);
    const bool got =
        owner.event.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return owner.signaled; });
    owner.signaled = false;
    return got;
}

// ---- Channels ----
enum { kRunLocal = 1, kRunRemote = 2 };
enum {
    kMsgStartLocal = 1136,
    kMsgStopLocal = 1137,
    kMsgStartRemote = 1138,
    kMsgStopRemote = 1139,
    kMsgKeyFrame = 1140,
    kMsgQuit = 18
};

// A worker's message queue, in place of a thread's message queue.
class MessageQueue
{
public:
    void post(int message);
    // The next message, or 0 when none waits.
    int take();

private:
    std::mutex m_lock;
    std::deque<int> m_messages;
};

struct Side
{
    TimedLock renderLock;
    std::thread worker;
    std::atomic<bool> workerRunning{false};
    MessageQueue queue;
    std::mutex eventLock;
    std::condition_variable event;
    bool signaled = false;
    std::atomic<bool> ended{true};
    MMVWindow window = 0;
    MMVRect rect{};
    x11video::Drawer drawer;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rowBuffer;
    std::atomic<uint64_t> frames{0};
};

struct Grab
{
    bool active = false;
    MMVWindow window = 0;
    MMVRect rect{};
    bool rectKnown = false;
    std::vector<uint8_t> rectPicture;    // BGR24 of the rectangle, top row first
    std::vector<uint8_t> framePicture;   // BGR24 of the frame size, top row first
    std::vector<uint8_t> cameraPicture;  // BGR24 of the captured picture
    x11video::Scaler scaler;
    x11video::Scaler cameraScaler;
    bool regionKnown = false;   // a camera region was placed
    bool regionActive = false;  // set up on an active grab
    MMVRect region{};
};

// A snapshot of one side: idle, pending (the file is open and takes that side's next picture) or
// held (the saved picture is shown in place of the live ones for 2 s).
enum { kSnapIdle = 0, kSnapPending = 1, kSnapHeld = 2 };
struct Snapshot
{
    std::atomic<int> phase{kSnapIdle};  // published last: side, crop and file are set before it
    std::atomic<int32_t> side{0};       // read by both sides' render callbacks
    MMVRect crop{};
    FILE* file = nullptr;
    std::vector<uint8_t> held;  // the saved frame, bottom-up, rows of width * 3 bytes
    uint32_t savedAt = 0;
};

struct Recording;

struct Channel
{
    int32_t device = 0;
    int32_t engineId = 0;
    PortPair* pair = nullptr;
    bool ownPair = false;
    Side local;
    Side remote;
    int encoderCodec = 0;
    uint8_t encoderPayload = 0;
    int32_t bitrate = 0;
    float frameRate = 15.0f;
    int decoderCodec = 0;
    uint8_t decoderPayload = 0;
    std::atomic<int32_t> running{0};
    TimedLock grabLock;
    bool grabLockMade = false;
    Grab grab;
    bool srtp = false;
    int32_t value1 = 0, value2 = 0;
    std::atomic<int> openingPackets{0};
    int32_t deviceCount = 0;
    Snapshot snapshot;
    // The recording: its record, taken by the remote render callback under recordLock; its state
    // (1 recording, 0 stop asked, -1 stop acknowledged by the remote render callback).
    std::mutex recordLock;
    Recording* recording = nullptr;
    std::atomic<Recording*> soundRecording{nullptr};  // what the audio hooks of the voice channel use
    std::atomic<int32_t> recordState{0};
    std::atomic<int32_t> voiceChannel{0};  // the bound voice channel of the engine; 0: none
};

// The channel of an export that took the library lock; null with the export's result when the
// lock was not had (1), the library is not started (2) or the handle is null (3).
Channel* checkedChannel(MMVHandle handle, LibraryLock& lock, int32_t& result);

// Steps of the channel shared by the files.
void startChannel(Channel& c);
void stopChannel(Channel& c);
void startLocal(Channel& c);
void stopLocal(Channel& c);
void updateEncoder(Channel& c, uint32_t flags);
bool setCaptureFrameSize(Channel& c);
bool engineDeviceCount(int32_t& count, const char* failureTrace);

// ---- Snapshots and recording ----
// Runs on each rendered picture of the side after its rows were turned bottom-up: the snapshot of
// that side, then (remote side) the recording.
void pictureStep(Channel& c, Side& side, uint8_t* pixels, int stride);
// For closing the channel: stops a running recording (while the remote side still renders), and,
// once the render callbacks ended, closes a pending snapshot's file.
void stopRecording(Channel& c);
void endSnapshot(Channel& c);
// Milliseconds of a monotonic clock.
uint32_t millisecondTimer();
// Text of the local code page to UTF-8 and back; capacity is in (the target's size) and out (the
// length written with its end zero, or the length needed when -1 is returned).
int convertCharToUtf8(const char* source, char* target, int& capacity);
int convertUtf8ToChar(const char* source, char* target, int& capacity);

// ---- Rendering and grab ----
void localRender(void* user, const TS_VideoFrame* frame, int32_t x, int32_t y);
void remoteRender(void* user, const TS_VideoFrame* frame, int32_t x, int32_t y);
void capturedFrameHook(TS_VideoHookData* data);
bool beginDrawing(Channel& c, Side& side);
// Grab set-up and removal under the grab lock (100 ms); false when the lock was not had.
bool setUpGrab(Channel& c, MMVWindow window, const MMVRect& rect);
bool removeGrab(Channel& c);
bool setUpRegion(Channel& c, const MMVRect& rect);
bool removeRegion(Channel& c);

// ---- Codecs ----
// The picture-size index and frame rate an H.263 fmtp names.
void readH263Fmtp(const char* fmtp, int& picture, float& frameRate);
// The picture-size index an MP4V-ES fmtp names (the text is lower-cased in place).
void readMp4Fmtp(char* fmtp, int& picture);
// Hexadecimal key text (two digits a byte, at most `digits` and 60 digits, up to the first pair
// that is no hexadecimal number) into 30 zero-filled key bytes.
void readSrtpKey(const char* text, int32_t digits, uint8_t key[30]);
// The value after the first "=" that follows the key's first occurrence, blanks skipped; 0 without.
int32_t keyValue(const char* text, const char* key);

}  // namespace mmv
