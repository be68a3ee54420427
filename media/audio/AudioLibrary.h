// Inside the audio library: the process-wide state, the channel record and the steps the exports
// of the several files share.
#pragma once

#include "media/audio/AudioFiles.h"
#include "media/audio/mma.h"
#include "media/common/MediaLog.h"
#include "platform/voxcore/voxcore.h"

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace audio {

class EvrcCodecPlugin;
struct Channel;

struct Settings
{
    int32_t logSwitch = 0;
    int32_t thirdPartyLog = 0;
    int32_t traceSample = 0;
    int32_t packetTime = 0;
    int32_t recordFormat = 255;
    int32_t amrPackFormat = 0;
};
// Reads "media.ini" of the folder (defaults for what is missing or is no number).
Settings readSettings(const std::string& folder);

struct Library
{
    Settings settings;
    std::string folder;  // of the library file, with a trailing slash
    mediacommon::LibraryLog log;
    std::mutex namesLock;  // guards the two names
    char micName[TS_DEVICE_NAME_SIZE] = {};
    char speakerName[TS_DEVICE_NAME_SIZE] = {};
    std::atomic<MMACallback> callback{nullptr};
    std::atomic<int32_t> callbackUser{0};
    std::atomic<int32_t> charset{0};
    std::atomic<int32_t> networkType{0};
    std::atomic<void*> lastChannel{nullptr};
    // The device-count watcher.
    std::thread watcher;
    std::atomic<bool> watcherStop{true};
    std::mutex watcherLock;
    std::condition_variable watcherWake;
    int32_t inputCount = 0;
    int32_t outputCount = 0;
    // Last-seen system gains, shared by the channels' polls.
    std::atomic<int32_t> micGain{-1};
    std::atomic<int32_t> speakerGain{-1};
    // The ring sound of MMAPlayFile (0: none) and the output device that was current before it.
    std::mutex filesLock;  // guards the ring sound's and the microphone recording's state
    std::atomic<int32_t> ringSound{0};
    char ringOutput[TS_DEVICE_NAME_SIZE] = {};
    // The microphone recording of MMARecordFile (-1: none), its engine channel and the input
    // device that was current before it.
    int32_t fileRecord = -1;
    int32_t fileRecordChannel = -1;
    char fileRecordInput[TS_DEVICE_NAME_SIZE] = {};
    // The loop test (one per process).
    std::mutex loopLock;
    Channel* loop = nullptr;
};
Library& library();
// The engine's input or output devices, counted by asking for names until one fails.
int32_t countDevices(bool input);

#define MMA_TRACE(...) ::audio::library().log.write(__VA_ARGS__)

// ---- Charset ----
// Text of the local code page to UTF-8 and back. `capacity` is the target's size on entry and the
// converted length with its end zero on exit; when the result does not fit, the length it needs
// is stored and -1 returned. A null or empty source, or bytes that are not text of the source's
// charset, fail with -1 as well.
int convertUtf8ToChar(const char* source, char* target, int& capacity);
int convertCharToUtf8(const char* source, char* target, int& capacity);
// A device name of the system (any bytes, perhaps cut inside a character by the engine's buffer)
// as UTF-8 in `target` of `capacity` bytes: a character cut at the end is dropped and a result too
// long is cut at a character's boundary. False for bytes that are not text of the local charset.
bool deviceNameToUtf8(const char* source, char* target, size_t capacity);
constexpr int kPathSize = 260;
// The caller's path as the library uses it: in charset mode 1 converted into `buffer`, else as
// given. Null (traced with `what`) when the conversion fails.
const char* callerPath(const char* path, char (&buffer)[kPathSize], const char* what);

// ---- Codec table ----
struct Codec
{
    const char* name;
    int payloadType;
    int frameMs;
    int rateModes;
    const char* engineName;
};
constexpr int kCodecCount = 7;
enum { kCodecPcmu = 0, kCodecPcma, kCodecIlbc, kCodecG729, kCodecAmr, kCodecG726, kCodecEvrc };
extern const Codec kCodecs[kCodecCount];
// The table id for the payload type and SDP name, or -1.
int selectCodec(int payloadType, const char* name);
int samplesPerPacket(int packetTime);

// ---- Threads ----
// A thread with a timed join: the thread sets its ended flag last, so a join that times out
// leaves it detached and running, and whoever owns what it uses must then keep it.
class Worker
{
public:
    template <class F>
    bool start(F&& f)
    {
        m_ended = false;
        try {
            m_thread = std::thread([this, f]() mutable {
                f();
                std::lock_guard<std::mutex> guard(m_lock);
                m_ended = true;
                m_endedSignal.notify_all();
            });
        } catch (...) {
            m_ended = true;
            return false;
        }
        return true;
    }
    bool running() const { return m_thread.joinable(); }
    // True when the thread ended (joined) or never ran; false on time-out (left running).
    bool join(int timeoutMs);
    // Waits without limit until the thread's work has ended (also after a join timed out).
    void waitEnded();

private:
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_endedSignal;
    bool m_ended = true;
};

// ---- Channel ----
enum { kMsgOpen = 1024 + 110, kMsgClose, kMsgStart, kMsgStop, kMsgMixing, kMsgQuit };
enum { kMsgLoopStart = 1024 + 120, kMsgLoopStop };

struct Channel
{
    // Control thread and its queue.
    Worker control;
    std::mutex queueLock;
    std::condition_variable queueSignal;
    std::deque<std::pair<int, int32_t>> queue;
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;
    // Receive and network threads.
    Worker receive;
    Worker network;
    std::mutex sleepLock;
    std::condition_variable sleepSignal;  // wakes the threads' sleeps at close
    std::atomic<int32_t> closing{0};
    std::atomic<int32_t> silence{0};
    int32_t engineChannel = -1;
    std::string recordPath;
    uint32_t recordFlags = 0;
    MMACallback callback = nullptr;
    int32_t user = 0;
    int32_t inputDevice = 0;
    int32_t outputDevice = 0;
    int codec = 0;
    int32_t codecParameter = 0;
    EvrcCodecPlugin* evrc = nullptr;
    int32_t payloadType = 0;
    int32_t telephoneEvent = 101;
    int32_t packetTime = 20;
    int32_t amrForm = 0;
    std::atomic<int32_t> notStarted{1};
    std::atomic<int32_t> firstPacketPending{1};
    std::atomic<int32_t> sendEnabled{0};
    std::atomic<int32_t> receiveEnabled{0};
    std::atomic<int32_t> sentCounter{-1};
    std::atomic<int32_t> muteCountdown{0};
    int rtpSocket = -1;
    int rtcpSocket = -1;
    sockaddr_in localRtp{}, remoteRtp{}, localRtcp{}, remoteRtcp{};
    int32_t tos = 0;
    bool hookRegistered = false;
    std::atomic<uint64_t> dropped{0};  // packets dropped by a check
    // Sound files of the channel. The engine calls the writers on its thread until the recorder
    // is stopped; only then are they closed.
    std::mutex recordLock;   // start and stop of the recordings and the test sound
    int32_t wavRecord = -1;  // the WAV recording (MMARecordWavfileStart, the open sequence)
    std::unique_ptr<G729WavWriter> g729;
    int32_t record = -1;  // the recording of MMARecordStart
    std::unique_ptr<Mp3Writer> mp3;
    std::string mp3Path;
    int32_t testSound = 0;

    void post(int message, int32_t value = 0);
    // The next message of the queue, waiting 1 ms while not started and 100 ms once started;
    // {0, 0} when none came.
    std::pair<int, int32_t> take();
    void signalDone();
    bool waitDone(int timeoutMs);
    // Sleeps up to `ms` or until closing is set; false when closing.
    bool sleep(int ms);
    void event(int32_t number, void* value);
};

void controlThread(Channel* c);
// The engine's recorder source of a record mode.
uint32_t recordSource(int32_t mode);
// Starts the channel's WAV recording (MMARecordWavfileStart without the checks of its arguments).
int32_t startWavRecording(Channel& c, const char* path, int32_t mode);
int32_t stopWavRecording(Channel& c);
// The close sequence's part: the WAV and MP3 recordings and the test sound end.
void stopChannelSounds(Channel& c);
// Starts an engine channel on the engine's own transport, 127.0.0.1 port 23456 at both ends.
int32_t startOnOwnTransport(int32_t channel);
// The first media packet of a channel ends the ring sound.
void stopRingSound();
// The loop test's thread.
void loopThread(Channel* c);
void receiveThread(Channel* c);
void networkThread(Channel* c);
void pollGainsAndLevels(Channel& c);
// A datagram of the peer as the engine takes it: marker bit cleared, only the channel's media and
// event payload types, AMR converted to the engine's form into `converted`. The length to push
// (the bytes at `*out`), or -1 to drop it.
int acceptMedia(Channel& c, uint8_t* packet, int n, uint8_t* converted, int capacity, const uint8_t** out);
int32_t sendHook(void* user, int32_t kind, const uint8_t* data, int32_t length);
// Rewrites an engine telephone-event packet (payload type 101) with the channel's event payload
// type and four bytes of RTP padding; -1 when it does not fit `capacity`.
int rewriteTelephoneEvent(const uint8_t* in, int length, int payloadType, uint8_t* out, int capacity);

// ---- Transport ----
// Creates and binds the channel's sockets; false when the RTP socket is not ready.
bool openSockets(Channel& c);
void closeSockets(Channel& c);
int sendPacket(int socket, const uint8_t* data, int length, const sockaddr_in& to);
// Reads one datagram without waiting; the length, or 0 or less when nothing came.
int receivePacket(int socket, uint8_t* buffer, int capacity, sockaddr_in& from);
// Waits up to `ms` for a datagram on either socket; through a tunnel it sleeps at most 5 ms.
void waitReadable(const Channel& c, int ms);
void unloadTunnel();
bool parseAddress(const char* text, uint16_t port, sockaddr_in& out);

}  // namespace audio
