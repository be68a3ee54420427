// The voice engine behind voxcore.h.
//
// One media thread serves every channel in 20 ms turns (turn()): it reads a frame from the audio
// device, and for each started channel takes in the datagrams that arrived (the engine's sockets or
// TSVoice_PushMediaPacket), builds the frame to send (device input, hook 1, sound files aimed at the
// channel, in-band tones, hook 6), encodes and sends whole packets or RFC 2833 events, plays one
// frame out of the jitter buffer (decoder, hook 7) into the speaker mix, and sends an RTCP report
// every five seconds. Then it plays the speaker mix and feeds the recorders.
//
// Locking: one recursive mutex, `g.lock`, held for a whole turn and by every entry point. So when
// an unregister or a stop returns, no hook, send hook or plug-in of it is running or will run; a
// hook that unregisters itself (on the media thread) simply holds the lock already. The media thread
// stops cooperatively: TS_Exit sets the stop flag, wakes it and joins it.
#include "platform/voxcore/voxcore.h"

#include "platform/audiodev/AudioDevice.h"
#include "platform/audiodev/WavFile.h"
#include "platform/voxcore/EngineControl.h"
#include "platform/voxcore/RtpPacket.h"
#include "platform/voxcore/VideoEngine.h"
#include "platform/voxcore/VoiceCodec.h"
#include "platform/win/PrivateFile.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace voxcore {
namespace {

constexpr int kFrame = 160;  // samples per 20 ms turn
constexpr int kTurnMicros = 20000;
constexpr int kReportTurns = 250;  // RTCP every 5 s
// Telephone events use this payload type in both directions. TSVoice_SetEncoderParams refuses it
// for sound, so that receiveRtp can tell the two apart.
constexpr int kEventPayloadType = 101;
// Fifty packets of 20 ms are one second of sound. When the buffer is full, receiveRtp throws out
// its oldest packet.
constexpr size_t kJitterCapacity = 50;
// Datagrams pushed between two turns wait in the inbox; at this limit the oldest makes room for
// the newest.
constexpr size_t kInboxCapacity = 500;
constexpr size_t kMaxDatagram = 1500;
constexpr size_t kMaxSources = 64;

// What is known of one remote SSRC: reception statistics, kept by countRtp, and the contents of
// its RTCP reports, kept by receiveRtcp. An entry can come from RTCP alone; seen is then false and
// the sequence fields mean nothing yet.
struct Source
{
    uint32_t ssrc = 0;
    bool seen = false;  // an RTP packet arrived
    uint16_t baseSeq = 0, maxSeq = 0;
    // cycles grows by 65536 with each wrap of the sequence number. The two Prior fields hold the
    // totals of the last report, from which sendReport works out the loss of the interval.
    uint32_t cycles = 0, received = 0, expectedPrior = 0, receivedPrior = 0;
    // In RTP timestamp units of 1/8000 s.
    double jitter = 0;
    int64_t lastTransit = 0;
    bool haveTransit = false;
    uint8_t fractionLost = 0;
    // From the participant's sender reports.
    uint32_t lastSr = 0;
    uint64_t lastSrArrival = 0;  // our NTP time of its arrival
    uint32_t srPackets = 0, srOctets = 0;
    // The participant's report block about our stream.
    bool haveRemote = false;
    TS_RTCPReport remote{};

    uint32_t extendedMax() const { return cycles + maxSeq; }
    int32_t cumulativeLost() const
    {
        // First and last packet both count, hence the + 1: a base of 65530 and an extended maximum
        // of 65545 expect 16 packets. Duplicates count as received, so the loss can fall below
        // zero. The clamp keeps it within the signed 24 bits of a report block.
        const int64_t expected = static_cast<int64_t>(extendedMax()) - baseSeq + 1;
        return static_cast<int32_t>(std::clamp<int64_t>(expected - received, -0x800000, 0x7FFFFF));
    }
};

struct Hook
{
    TS_AudioHook fn = nullptr;
    void* user = nullptr;
};

// Table and object remain the plug-in's own. The name is a copy taken at registration, and
// applyCodec matches on it.
struct Plugin
{
    const TS_CodecPluginTable* table;
    void* object;
    std::string name;
};

struct Digit
{
    uint8_t event;
    int samples;
};

// One voice channel: settings that outlive a stop, and stream state that stopChannel clears. It is
// held by shared_ptr, so the snapshot in turn() keeps the object alive when a hook deletes the
// channel.
struct Channel
{
    int32_t id = 0;
    bool started = false;
    TS_VoiceStartParams start{};
    // Sending.
    std::string codecName = "G.711 uLaw";
    int parameter = 7;
    int payloadType = 0;
    int packetSamples = 160;
    std::unique_ptr<VoiceCodec> codec;
    std::vector<Plugin> plugins;
    TS_ArsParams ars{};
    bool mixing = true;
    TS_DTMFParams dtmf{0, 10};
    uint32_t ssrc = 0;
    uint16_t sequence = 0;
    uint32_t clock = 0;  // RTP timestamp of the turn's first sample
    // RTP timestamp of the first sample in pending. It is taken from clock when pending is empty
    // and then moved on by each packet.
    uint32_t packetClock = 0;
    uint32_t sentPackets = 0, sentOctets = 0;
    bool sentSinceReport = false;
    // Samples waiting until a packet is full.
    std::vector<int16_t> pending;
    std::deque<Digit> digits;
    bool eventActive = false;
    int eventGap = 0;
    uint32_t eventStart = 0;
    int eventElapsed = 0;
    int toneElapsed = 0;
    // Asks for the RTP marker on the next sound packet, as at a start and after a telephone event.
    bool firstPacket = true;
    int reportCountdown = kReportTurns;
    // Receiving.
    std::deque<std::pair<int32_t, std::vector<uint8_t>>> inbox;
    std::map<uint32_t, std::vector<uint8_t>> jitter;  // by extended sequence number
    bool playing = false;
    // Extended number of the packet last taken for decoding; receiveRtp looks at it while playing
    // is true.
    uint32_t lastPlayed = 0;
    // The playout's own wrap count and highest number. They are apart from those in Source because
    // they follow playSsrc alone and begin anew when the source changes.
    uint32_t cycles = 0;
    uint16_t maxSeq = 0;
    bool haveSeq = false;
    uint32_t playSsrc = 0;
    // Decoded samples not yet played. Packets need not match the 160 samples of a turn, so a rest
    // may wait here.
    std::vector<int16_t> playout;
    std::map<uint32_t, Source> sources;
    Hook hooks[8];
    ChannelCounters counters;
    // Engine transport.
    int rtpSocket = -1, rtcpSocket = -1;
    sockaddr_in remote{};
    // The turn's frames, for recorders bound to the channel.
    std::vector<int16_t> sentFrame, playedFrame;
};

// The whole sound lies in memory and position is the next sample to play. With toChannel it goes
// into what that channel sends, otherwise into the speaker mix.
struct Player
{
    std::vector<int16_t> samples;
    size_t position = 0;
    bool repeat = false;
    bool toChannel = false;
    int32_t channel = -1;
    bool playing = true;
};

// A channel below zero records the microphone and the speaker mix; any other records the sent and
// played frames of that channel.
struct Recorder
{
    int32_t channel = -1;
    uint32_t source = TS_RECORD_MIC;
    audiodev::WavWriter writer;
    TS_RecordCallback callback = nullptr;
    void* user = nullptr;
    bool paused = false;
};

struct Engine
{
    std::recursive_mutex lock;
    bool initialised = false;
    // The audio and the video library share the engine: each TS_Init is matched by a TS_Exit,
    // and only the last TS_Exit shuts it down.
    int users = 0;
    bool manual = false;
    double speed = 1.0;
    std::thread thread;
    // Used with wake for the stop flag and the media thread's sleep, so that the thread can wait
    // without holding lock.
    std::mutex wakeLock;
    std::condition_variable wake;
    bool stopping = false;
    uint64_t turns = 0;
    uint64_t ntpBase = 0;
    std::unique_ptr<audiodev::AudioDevice> device;
    std::string input, output;
    std::map<int32_t, std::shared_ptr<Channel>> channels;
    int32_t nextChannel = 1;
    std::map<int32_t, std::shared_ptr<Player>> players;
    std::map<int32_t, std::shared_ptr<Recorder>> recorders;
    // Players and recorders draw their handles from this one counter, so a number does not stand
    // for both.
    int32_t nextHandle = 1;
    uint16_t systemMicGain = 65535, systemSpeakerGain = 65535;
    float micGain = 1.0f, speakerGain = 1.0f;
    bool micMute = false, speakerMute = false, systemMicMute = false, loopback = false;
    TS_RealDuplexParams duplex{};
    uint32_t micLevel = 0, speakerLevel = 0;
    std::string logPath;
    int logLevel = 0;
    bool sampleTrace = false;
    std::mt19937 random{std::random_device{}()};
};

Engine g;

using Guard = std::lock_guard<std::recursive_mutex>;

void log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void log(int level, const char* format, ...)
{
    // logLevel starts at 0 and the messages in this engine have level 1, so nothing is written
    // until both a folder and a level have been set. Callers hold g.lock, under which the two can
    // change.
    if (g.logPath.empty() || level > g.logLevel)
        return;
    // The file is opened and closed for each line. If it cannot be opened, the message is lost and
    // the engine goes on.
    FILE* f = win::OpenPrivateFile(g.logPath + "/voxcore.log", "a");
    if (!f)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(f, format, args);
    va_end(args);
    std::fputc('\n', f);
    std::fclose(f);
}

// Media time in microseconds: turns on the manual clock, otherwise the turn count as well (turns
// are paced by the real clock), so that timestamps, jitter and round trips stay consistent.
uint64_t nowMicros()
{
    return g.turns * kTurnMicros;
}
uint64_t ntpNow()
{
    return g.ntpBase + (nowMicros() << 32) / 1000000;
}
uint32_t ntpMiddle(uint64_t ntp)
{
    // The middle 32 bits hold seconds in their upper half and 1/65536 s in the lower, the form in
    // which RTCP carries report times and delays. A span of 1.5 s gives 0x18000.
    return static_cast<uint32_t>(ntp >> 16);
}

std::shared_ptr<Channel> findChannel(int32_t id)
{
    auto it = g.channels.find(id);
    return it == g.channels.end() ? nullptr : it->second;
}

int16_t clip(int v)
{
    return static_cast<int16_t>(std::clamp(v, -32768, 32767));
}

void scale(std::vector<int16_t>& frame, double factor)
{
    if (factor == 1.0)
        return;
    // Rounds to the nearest value and clips, so a gain above 1 flattens loud sound: 20000 at
    // factor 2 gives 32767.
    for (auto& s : frame)
        s = clip(static_cast<int>(std::lround(s * factor)));
}

uint32_t level(const std::vector<int16_t>& frame)
{
    int peak = 0;
    for (int16_t s : frame)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    // Doubling the peak spreads it over 0 to 65535: 16384 gives 32768. The magnitude of -32768
    // would double to 65536, hence the limit, and it is taken as an int because 32768 does not fit
    // int16_t.
    return static_cast<uint32_t>(std::min(65535, peak * 2));
}

void callHook(Channel& ch, int point, std::vector<int16_t>& frame)
{
    // A copy, since the hook may unregister itself while it runs. The hook works on the frame in
    // place, so what it writes is what the following steps use.
    const Hook hook = ch.hooks[point];
    if (!hook.fn)
        return;
    TS_AudioHookData data{
        TS_HOOK_SAMPLES, hook.user, point, 8000, TS_SAMPLE_INT16, static_cast<int32_t>(frame.size()),
        frame.data()};
    hook.fn(&data);
}

void closeSockets(Channel& ch)
{
    // Resetting to -1 makes a second call, or a later drainSocket, do nothing.
    for (int* s : {&ch.rtpSocket, &ch.rtcpSocket}) {
        if (*s >= 0)
            ::close(*s);
        *s = -1;
    }
}

void sendPacket(Channel& ch, int32_t kind, const std::vector<uint8_t>& bytes)
{
    if (kind == TS_PACKET_RTP)
        ++ch.counters.rtpSent;
    else
        ++ch.counters.rtcpSent;
    if (ch.start.transport == TS_TRANSPORT_EXTERNAL) {
        if (ch.start.send_hook)
            ch.start.send_hook(ch.start.user, kind, bytes.data(), static_cast<int32_t>(bytes.size()));
        return;
    }
    // RTCP goes to the port after the peer's RTP port, so the copy of the address is changed and
    // not ch.remote itself.
    sockaddr_in to = ch.remote;
    if (kind == TS_PACKET_RTCP)
        to.sin_port = htons(static_cast<uint16_t>(ntohs(to.sin_port) + 1));
    const int s = kind == TS_PACKET_RTP ? ch.rtpSocket : ch.rtcpSocket;
    ::sendto(s, bytes.data(), bytes.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

void sendRtp(Channel& ch, uint8_t payloadType, bool marker, uint32_t timestamp, const uint8_t* payload,
             size_t length)
{
    // Sound and events both go out through here, so they share one run of sequence numbers and one
    // set of sender totals. sequence wraps from 65535 to 0 by itself.
    RtpHeader h;
    h.payloadType = payloadType;
    h.marker = marker;
    h.sequence = ch.sequence++;
    h.timestamp = timestamp;
    h.ssrc = ch.ssrc;
    std::vector<uint8_t> bytes;
    writeRtp(bytes, h, payload, length);
    ++ch.sentPackets;
    // Payload bytes alone, without the RTP header, as a sender report counts them.
    ch.sentOctets += static_cast<uint32_t>(length);
    ch.sentSinceReport = true;
    sendPacket(ch, TS_PACKET_RTP, bytes);
}

// The participant of the SSRC, added on first sight; null once the channel knows kMaxSources, so
// that a stream of made-up sources cannot grow the table without end.
Source* source(Channel& ch, uint32_t ssrc)
{
    auto it = ch.sources.find(ssrc);
    if (it == ch.sources.end()) {
        if (ch.sources.size() >= kMaxSources)
            return nullptr;
        it = ch.sources.emplace(ssrc, Source{}).first;
        it->second.ssrc = ssrc;
    }
    return &it->second;
}

// Sequence and jitter bookkeeping of RFC 3550 appendix A.1 and A.8, without the probation.
bool countRtp(Channel& ch, const RtpHeader& h)
{
    // Unknown sources are added until the limit is reached; a packet from one beyond it counts as
    // dropped and is not used.
    Source* known = source(ch, h.ssrc);
    if (!known) {
        ++ch.counters.dropped;
        return false;
    }
    Source& s = *known;
    if (!s.seen) {
        s.seen = true;
        s.baseSeq = s.maxSeq = h.sequence;
    } else {
        // The 16-bit difference copes with the wrap: from 65534 to 1 it is 3, and as 1 is below
        // 65534 a cycle is added. An older packet gives a large difference (5 after 7 gives 65534)
        // and leaves maxSeq alone, though it still counts as received.
        const uint16_t delta = static_cast<uint16_t>(h.sequence - s.maxSeq);
        if (delta < 3000) {
            if (h.sequence < s.maxSeq)
                s.cycles += 65536;
            s.maxSeq = h.sequence;
        }
    }
    ++s.received;
    // Arrival in 1/8000 s, the unit of the timestamp. Media time moves by whole turns, so this
    // moves in steps of 160.
    const int64_t arrival = static_cast<int64_t>(nowMicros() * 8000 / 1000000);
    const int64_t transit = arrival - static_cast<int64_t>(h.timestamp);
    if (s.haveTransit) {
        const double d = static_cast<double>(std::llabs(transit - s.lastTransit));
        // A running mean with a gain of 1/16: starting from 0, a difference of 160 raises it to
        // 10.
        s.jitter += (d - s.jitter) / 16.0;
    }
    s.lastTransit = transit;
    s.haveTransit = true;
    return true;
}

void receiveRtp(Channel& ch, const uint8_t* data, size_t length)
{
    // Events are counted but not played. Sound of the channel's own payload type goes into the
    // jitter buffer under its extended sequence number, where playTurn picks it up.
    RtpHeader h;
    if (!parseRtp(data, length, h)) {
        ++ch.counters.dropped;
        return;
    }
    if (h.payloadType == kEventPayloadType) {
        TelephoneEvent e;
        if (!parseTelephoneEvent(h.payload, h.payloadLength, e)) {
            ++ch.counters.dropped;
            return;
        }
        // Events share the sequence numbers of the sound, so they have to go through countRtp too,
        // or each would look like a lost packet in the reports.
        if (countRtp(ch, h))
            ++ch.counters.eventsReceived;
        return;
    }
    if (h.payloadType != ch.payloadType || h.payloadLength == 0) {
        ++ch.counters.dropped;
        return;
    }
    if (!countRtp(ch, h))
        return;
    ++ch.counters.rtpReceived;
    // The jitter buffer follows one source: the first heard, or a new one once the old is quiet.
    if (!ch.haveSeq || (h.ssrc != ch.playSsrc && ch.jitter.empty())) {
        ch.haveSeq = true;
        ch.playSsrc = h.ssrc;
        ch.maxSeq = h.sequence;
        ch.cycles = 0;
        // Makes playTurn wait for two packets of the new source. It also turns off the lateness
        // test below, as lastPlayed still belongs to the numbers of the old source.
        ch.playing = false;
    }
    if (h.ssrc != ch.playSsrc)
        return;
    // A difference below 0x8000 means the same packet or a newer one. If 0 follows 65535, the
    // difference is 1, cycles rises to 65536 and the extended number is 65536, so the map keeps
    // its order across the wrap.
    const uint16_t delta = static_cast<uint16_t>(h.sequence - ch.maxSeq);
    uint32_t extended = ch.cycles + h.sequence;
    if (delta < 0x8000) {
        if (h.sequence < ch.maxSeq)
            ch.cycles += 65536;
        ch.maxSeq = h.sequence;
        extended = ch.cycles + h.sequence;
    } else if (h.sequence > ch.maxSeq && ch.cycles >= 65536) {
        // With maxSeq 2 and cycles 65536, a late 65534 would come out as 131070. One cycle less
        // gives 65534, its place ahead of the wrap.
        extended -= 65536;  // a late packet from before the last wrap
    }
    if (ch.playing && extended <= ch.lastPlayed) {
        ++ch.counters.dropped;  // too late to be played
        return;
    }
    // The map is ordered by extended number, so its first entry is the oldest packet.
    if (ch.jitter.size() >= kJitterCapacity)
        ch.jitter.erase(ch.jitter.begin());
    // A duplicate lands on the same key and replaces the first copy, so it is not played twice.
    ch.jitter[extended].assign(h.payload, h.payload + h.payloadLength);
}

void receiveRtcp(Channel& ch, const uint8_t* data, size_t length)
{
    std::vector<RtcpReport> reports;
    if (!parseRtcp(data, length, reports)) {
        ++ch.counters.dropped;
        return;
    }
    ++ch.counters.rtcpReceived;
    const uint64_t now = ntpNow();
    // One datagram may carry several reports. Each can add its sender to the sources before any
    // RTP of it has been heard.
    for (const RtcpReport& r : reports) {
        Source* known = source(ch, r.senderSsrc);
        if (!known)
            continue;
        Source& s = *known;
        if (r.isSender) {
            s.lastSr = ntpMiddle(r.ntp);
            // Kept as full NTP time; sendReport works out from it how long the report has been
            // held.
            s.lastSrArrival = now;
            s.srPackets = r.packets;
            s.srOctets = r.octets;
        }
        for (const ReportBlock& b : r.blocks) {
            // A participant reports on every stream it hears; blocks about others say nothing of
            // ours.
            if (b.ssrc != ch.ssrc)
                continue;
            s.haveRemote = true;
            s.remote.ssrc = ch.ssrc;
            s.remote.fraction_lost = b.fractionLost;
            s.remote.cumulative_lost = b.cumulativeLost;
            s.remote.highest_sequence = b.highestSequence;
            s.remote.jitter = b.jitter;
            // Zero says that the participant had no sender report of ours yet, so there is no
            // round trip to work out.
            if (b.lastSr != 0) {
                // The present time, less when our report was stamped, less how long the
                // participant held it. In 1/65536 s, 700000 - 300000 - 390000 leaves 10000, about
                // 153 ms. Media time moves in 20 ms steps, so a short trip can come out negative
                // and is then given as 0.
                const uint32_t rtt = ntpMiddle(now) - b.lastSr - b.delaySinceLastSr;
                s.remote.round_trip = static_cast<int32_t>(rtt) < 0 ? 0 : rtt;
            }
        }
    }
}

void sendReport(Channel& ch)
{
    RtcpReport r;
    r.senderSsrc = ch.ssrc;
    // A channel that has sent no RTP since its last report reports as a receiver only.
    r.isSender = ch.sentSinceReport;
    r.ntp = ntpNow();
    r.rtpTimestamp = ch.clock;
    r.packets = ch.sentPackets;
    r.octets = ch.sentOctets;
    for (auto& [ssrc, s] : ch.sources) {
        // Sources known from RTCP alone have no sequence numbers to report on.
        if (!s.seen)
            continue;
        const uint32_t expected = s.extendedMax() - s.baseSeq + 1;
        const int64_t expectedInterval = static_cast<int64_t>(expected) - s.expectedPrior;
        const int64_t receivedInterval = static_cast<int64_t>(s.received) - s.receivedPrior;
        const int64_t lostInterval = expectedInterval - receivedInterval;
        // The totals are stored before the next report, so each call starts a new loss interval.
        // Calling this at other times would shorten the interval.
        s.expectedPrior = expected;
        s.receivedPrior = s.received;
        // Loss in 256ths: 250 expected and 240 received give 10 * 256 / 250 = 10. The expected
        // count grows only along with a received packet, so in a positive interval less is lost
        // than expected and the result fits eight bits. Duplicates can push the loss below zero,
        // which is reported as 0.
        s.fractionLost = expectedInterval <= 0 || lostInterval <= 0
                             ? 0
                             : static_cast<uint8_t>((lostInterval << 8) / expectedInterval);
        ReportBlock b;
        b.ssrc = ssrc;
        b.fractionLost = s.fractionLost;
        b.cumulativeLost = s.cumulativeLost();
        b.highestSequence = s.extendedMax();
        b.jitter = static_cast<uint32_t>(s.jitter);
        if (s.lastSrArrival) {
            b.lastSr = s.lastSr;
            // In 1/65536 s: a sender report that arrived one second ago gives 65536.
            b.delaySinceLastSr = ntpMiddle(ntpNow() - s.lastSrArrival);
        }
        r.blocks.push_back(b);
    }
    ch.sentSinceReport = false;
    std::vector<uint8_t> bytes;
    writeRtcp(bytes, r, "voxcore@127.0.0.1");
    sendPacket(ch, TS_PACKET_RTCP, bytes);
}

void drainSocket(Channel& ch, int socket, int32_t kind)
{
    // With the external transport the sockets stay at -1 and packets come through the inbox
    // instead.
    if (socket < 0)
        return;
    uint8_t buffer[kMaxDatagram];
    // Takes in all that has arrived without waiting. recvfrom fails once the socket is empty, and
    // that ends the loop.
    for (;;) {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t n = ::recvfrom(socket, buffer, sizeof buffer, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &size);
        if (n < 0)
            return;
        // Only the peer the channel was started with is heard.
        if (from.sin_addr.s_addr != ch.remote.sin_addr.s_addr) {
            ++ch.counters.dropped;
            continue;
        }
        if (kind == TS_PACKET_RTP)
            receiveRtp(ch, buffer, static_cast<size_t>(n));
        else
            receiveRtcp(ch, buffer, static_cast<size_t>(n));
    }
}

// Dual tones of the digit (ITU-T Q.23) for in-band DTMF.
void addTone(std::vector<int16_t>& frame, uint8_t event, int elapsed)
{
    static const double kLow[4] = {697, 770, 852, 941};
    static const double kHigh[4] = {1209, 1336, 1477, 1633};
    // Keypad row and column by event code: event 5 has row 1 and column 1, so its tones are 770
    // and 1336 Hz.
    static const int kRow[16] = {3, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 0, 1, 2, 3};
    static const int kColumn[16] = {1, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 2, 3, 3, 3, 3};
    if (event > 15)
        return;
    for (size_t i = 0; i < frame.size(); ++i) {
        // elapsed carries the phase over from the turn before, so that the tone runs on without a
        // click at the frame's edge.
        const double t = (elapsed + static_cast<double>(i)) / 8000.0;
        // Two sines of 8000 reach at most 16000 together, which leaves room for the sound they are
        // laid over.
        const double v = 8000 * (std::sin(2 * M_PI * kLow[kRow[event]] * t) +
                                 std::sin(2 * M_PI * kHigh[kColumn[event]] * t));
        frame[i] = clip(frame[i] + static_cast<int>(v));
    }
}

// Sends this turn's part of the digit in front: RFC 2833 packets every 20 ms with the same
// timestamp and a growing duration, the end packet three times; 40 ms of gap after each digit.
// True while events replace the sound.
bool sendEvents(Channel& ch, std::vector<int16_t>& frame)
{
    // The gap of 2 set after a digit lasts two turns. With event packets the sound stays off
    // during it; with in-band tones it goes on.
    if (ch.eventGap > 0) {
        --ch.eventGap;
        return !ch.dtmf.inband;
    }
    if (ch.digits.empty())
        return false;
    Digit& d = ch.digits.front();
    // In-band tones are mixed into the frame and go out as sound, hence the false. A digit lasts
    // whole turns: 50 ms are 400 samples and take three of them.
    if (ch.dtmf.inband) {
        addTone(frame, d.event, ch.toneElapsed);
        ch.toneElapsed += kFrame;
        if (ch.toneElapsed >= d.samples) {
            ch.digits.pop_front();
            ch.toneElapsed = 0;
            ch.eventGap = 2;
        }
        return false;
    }
    bool first = false;
    if (!ch.eventActive) {
        ch.eventActive = true;
        // All packets of the digit carry this timestamp, though clock moves on with each turn.
        ch.eventStart = ch.clock;
        ch.eventElapsed = 0;
        first = true;
    }
    ch.eventElapsed += kFrame;
    TelephoneEvent e;
    e.event = d.event;
    e.volume = static_cast<uint8_t>(std::clamp(ch.dtmf.volume, 0, 63));
    e.duration = static_cast<uint16_t>(std::min(ch.eventElapsed, 65535));
    uint8_t payload[4];
    // A digit of 100 ms has 800 samples: four turns send durations of 160 to 640, and the fifth
    // reaches 800 and sends the end packets. A digit of 20 ms has its end in the first turn, so
    // the first end packet then bears the marker.
    if (ch.eventElapsed < d.samples) {
        writeTelephoneEvent(payload, e);
        sendRtp(ch, kEventPayloadType, first, ch.eventStart, payload, 4);
    } else {
        e.end = true;
        writeTelephoneEvent(payload, e);
        // The three copies differ in sequence number, so the receiver still learns the end when
        // one or two are lost.
        for (int i = 0; i < 3; ++i)
            sendRtp(ch, kEventPayloadType, first && i == 0, ch.eventStart, payload, 4);
        ch.digits.pop_front();
        ch.eventActive = false;
        ch.eventGap = 2;
    }
    // A half-filled packet would join sound from before and after the digit under one timestamp,
    // so it is thrown away and the sound starts anew with the marker.
    ch.pending.clear();
    ch.firstPacket = true;
    return true;
}

void mixPlayers(std::vector<int16_t>& frame, bool toChannel, int32_t channel)
{
    for (auto& [handle, p] : g.players) {
        // A sound aimed at a channel advances only in that channel's turn; the others advance once
        // per turn in the speaker mix.
        if (!p->playing || p->toChannel != toChannel || (toChannel && p->channel != channel))
            continue;
        for (int16_t& s : frame) {
            if (p->position >= p->samples.size()) {
                // A sound that has ended stays in g.players with playing false, so
                // TSPlaySound_IsPlaying can still answer for it. An empty sound ends even when it
                // is to repeat, as it has no sample to go back to.
                if (!p->repeat || p->samples.empty()) {
                    p->playing = false;
                    break;
                }
                p->position = 0;
            }
            s = clip(s + p->samples[p->position++]);
        }
    }
}

void sendTurn(Channel& ch, const std::vector<int16_t>& mic)
{
    // Each channel works on its own copy, so its hooks and sounds do not reach the next channel.
    // The first hook gets the microphone alone, the second also gets the sounds and tones mixed in
    // between.
    std::vector<int16_t> frame = mic;
    callHook(ch, ts_adhp_audiodevice_input, frame);
    // The hook may have stopped or deleted the channel, in which case nothing more is sent for it.
    if (!ch.started)
        return;
    mixPlayers(frame, true, ch.id);
    const bool events = sendEvents(ch, frame);
    callHook(ch, ts_adhp_encoder_input, frame);
    if (!ch.started)
        return;
    // Taken after the second hook, so recorders get what that hook left. It is kept during events
    // too, when the frame is not encoded.
    ch.sentFrame = frame;
    if (!events && ch.codec) {
        // With 240 samples a packet, the first turn leaves 160 waiting. The second sends 240 under
        // the first turn's clock and keeps 80, and the third sends again with a timestamp 240
        // higher. Resetting packetClock each turn would lose that count.
        if (ch.pending.empty())
            ch.packetClock = ch.clock;
        ch.pending.insert(ch.pending.end(), frame.begin(), frame.end());
        while (static_cast<int>(ch.pending.size()) >= ch.packetSamples && ch.started) {
            std::vector<uint8_t> payload;
            // A failed or empty encoding sends nothing. Its samples still leave pending and
            // packetClock still moves on, so later timestamps keep to the time.
            if (ch.codec->encode(ch.pending.data(), ch.packetSamples, payload) > 0) {
                sendRtp(ch, static_cast<uint8_t>(ch.payloadType), ch.firstPacket, ch.packetClock,
                        payload.data(), payload.size());
                ch.firstPacket = false;
            }
            ch.pending.erase(ch.pending.begin(), ch.pending.begin() + ch.packetSamples);
            ch.packetClock += static_cast<uint32_t>(ch.packetSamples);
        }
    }
    // Moves on whether or not anything was sent, so the receiver sees a pause as a step in the
    // timestamps.
    ch.clock += kFrame;
}

void playTurn(Channel& ch, std::vector<int16_t>& speaker)
{
    // Prime the buffer with two packets before playing, then take one whenever the frame runs dry.
    // Running dry primes it again, so that one late packet costs one gap rather than leaving the
    // buffer without its margin for the rest of the call.
    if (ch.playing && ch.jitter.empty() && static_cast<int>(ch.playout.size()) < kFrame)
        ch.playing = false;
    if (!ch.playing && ch.jitter.size() >= 2)
        ch.playing = true;
    // Packets of 80 samples need two rounds for a frame, while one of 480 lasts three turns with
    // the rest waiting in playout.
    while (ch.playing && static_cast<int>(ch.playout.size()) < kFrame && !ch.jitter.empty()) {
        auto first = ch.jitter.begin();
        // From here on receiveRtp refuses this number and any lower one, as their time has passed.
        ch.lastPlayed = first->first;
        if (ch.codec &&
            !ch.codec->decode(first->second.data(), static_cast<int>(first->second.size()), ch.playout))
            ++ch.counters.dropped;
        ch.jitter.erase(first);
        if (!ch.started)
            return;
    }
    if (!ch.haveSeq)
        return;  // nothing heard yet: no decoder output
    // Starting from silence, a playout that holds less than a frame gives a quiet end instead of a
    // short frame.
    std::vector<int16_t> frame(kFrame, 0);
    const size_t n = std::min<size_t>(kFrame, ch.playout.size());
    std::copy_n(ch.playout.begin(), n, frame.begin());
    ch.playout.erase(ch.playout.begin(), ch.playout.begin() + static_cast<long>(n));
    callHook(ch, ts_adhp_decoder_output, frame);
    if (!ch.started)
        return;
    // Kept before the mixing test, so a recorder hears the channel even when it is kept out of the
    // speaker mix.
    ch.playedFrame = frame;
    if (ch.mixing)
        for (int i = 0; i < kFrame; ++i)
            speaker[i] = clip(speaker[i] + frame[i]);
}

void feedRecorders(const std::vector<int16_t>& mic, const std::vector<int16_t>& speaker)
{
    for (auto& [handle, r] : g.recorders) {
        // A paused recorder takes nothing at all, so the pause leaves no stretch of silence in the
        // recording.
        if (r->paused)
            continue;
        const std::vector<int16_t>* in = &mic;
        const std::vector<int16_t>* out = &speaker;
        if (r->channel >= 0) {
            auto ch = findChannel(r->channel);
            // A recorder bound to a channel that is stopped or gone gets no frames; it stays
            // registered until it is stopped.
            if (!ch || !ch->started)
                continue;
            in = &ch->sentFrame;
            out = &ch->playedFrame;
        }
        std::vector<int16_t> frame(kFrame, 0);
        for (int i = 0; i < kFrame; ++i) {
            int v = 0;
            // A channel frame that has not been filled yet is empty; the size test makes it count
            // as silence.
            if ((r->source & TS_RECORD_MIC) && in->size() == kFrame)
                v += (*in)[i];
            if ((r->source & TS_RECORD_PLAYOUT) && out->size() == kFrame)
                v += (*out)[i];
            frame[i] = clip(v);
        }
        if (r->writer.isOpen())
            r->writer.write(frame.data(), frame.size());
        // The length is in bytes: 160 samples of two bytes are 320.
        if (r->callback)
            r->callback(r->user, frame.data(), 2 * kFrame);
    }
}

void turn()
{
    // The caller holds g.lock, be it the media thread or step(). The count goes up first, so all
    // media times within one turn are the same.
    ++g.turns;
    std::vector<int16_t> mic(kFrame, 0);
    if (g.device)
        g.device->read(mic.data(), kFrame);
    // A system gain of 65535 is a factor of 1, so 32768 together with a micGain of 2 leaves the
    // sound about as it was. Gain and mute are applied once, before any channel sees the frame.
    scale(mic, g.systemMicGain / 65535.0 * g.micGain);
    if (g.micMute || g.systemMicMute)
        std::fill(mic.begin(), mic.end(), 0);
    g.micLevel = level(mic);
    std::vector<int16_t> speaker(kFrame, 0);
    if (g.loopback)
        speaker = mic;
    // A hook may stop or delete channels: work on a snapshot and skip the stopped.
    std::vector<std::shared_ptr<Channel>> running;
    for (auto& [id, ch] : g.channels)
        if (ch->started)
            running.push_back(ch);
    for (auto& ch : running) {
        if (!ch->started)
            continue;
        // Arrivals are taken in before playing, so a packet can be heard in the same turn.
        drainSocket(*ch, ch->rtpSocket, TS_PACKET_RTP);
        drainSocket(*ch, ch->rtcpSocket, TS_PACKET_RTCP);
        while (!ch->inbox.empty()) {
            auto [kind, bytes] = std::move(ch->inbox.front());
            ch->inbox.pop_front();
            if (kind == TS_PACKET_RTP)
                receiveRtp(*ch, bytes.data(), bytes.size());
            else
                receiveRtcp(*ch, bytes.data(), bytes.size());
        }
        sendTurn(*ch, mic);
        if (!ch->started)
            continue;
        playTurn(*ch, speaker);
        if (!ch->started)
            continue;
        if (--ch->reportCountdown <= 0) {
            ch->reportCountdown = kReportTurns;
            sendReport(*ch);
        }
    }
    mixPlayers(speaker, false, -1);
    // Applied after everything has been mixed, so speaker gain and mute act on channels, sounds
    // and loopback alike.
    scale(speaker, g.systemSpeakerGain / 65535.0 * g.speakerGain);
    if (g.speakerMute)
        std::fill(speaker.begin(), speaker.end(), 0);
    g.speakerLevel = level(speaker);
    if (g.device)
        g.device->write(speaker.data(), kFrame);
    // The speaker frame is the one after gain and mute, so a recorder of the device hears silence
    // while the speaker is muted.
    feedRecorders(mic, speaker);
}

void mediaThread()
{
    auto next = std::chrono::steady_clock::now();
    // Worked out once as the thread starts, so a later setClockSpeed has no effect until the next
    // start. A speed of 2 gives 10 ms a turn. The floor of 0.01 keeps a zero or negative speed
    // from spoiling the division and gives 2 s.
    const auto period = std::chrono::microseconds(static_cast<long>(kTurnMicros / std::max(0.01, g.speed)));
    for (;;) {
        {
            Guard guard(g.lock);
            if (g.stopping)
                return;
            turn();
        }
        // The deadline moves on by a fixed step and not from the present time, so a turn that ran
        // long is made up for by the next ones. g.lock is free during the wait, which is when the
        // entry points get in.
        next += period;
        std::unique_lock<std::mutex> wait(g.wakeLock);
        if (g.wake.wait_until(wait, next, [] { return g.stopping; }))
            return;
    }
}

bool openSocket(int& fd, const char* address, uint16_t port)
{
    // On failure fd may still hold an open socket; TSVoice_StartChannel passes both of its sockets
    // to closeSockets then.
    fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (::inet_pton(AF_INET, *address ? address : "0.0.0.0", &a.sin_addr) != 1)
        return false;
    return ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

void stopChannel(Channel& ch)
{
    // Codec, hooks, plug-ins, settings and counters stay for the next start, and SSRC, sequence
    // and clock carry on from where they were. The sockets have to be closed here, as Channel has
    // no destructor to do it.
    ch.started = false;
    closeSockets(ch);
    ch.inbox.clear();
    ch.jitter.clear();
    ch.playout.clear();
    ch.pending.clear();
    ch.digits.clear();
    ch.eventActive = false;
    ch.playing = false;
    ch.haveSeq = false;
}

bool knownDevice(const std::vector<std::string>& names, const char* name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

int32_t enumDevice(bool input, int32_t index, char* name)
{
    Guard guard(g.lock);
    if (!g.initialised)
        return TS_ERR_STATE;
    if (!name || index < 0)
        return TS_ERR_ARGUMENT;
    const auto names = input ? g.device->inputNames() : g.device->outputNames();
    // A caller lists the devices by counting up from 0 until this answer comes.
    if (static_cast<size_t>(index) >= names.size())
        return TS_ERR_ARGUMENT;
    // name needs room for TS_DEVICE_NAME_SIZE bytes; a longer device name is cut to fit.
    std::snprintf(name, TS_DEVICE_NAME_SIZE, "%s", names[static_cast<size_t>(index)].c_str());
    return TS_OK;
}

int32_t setDevice(bool input, const char* name)
{
    Guard guard(g.lock);
    if (!g.initialised)
        return TS_ERR_STATE;
    if (!name)
        return TS_ERR_ARGUMENT;
    if (!knownDevice(input ? g.device->inputNames() : g.device->outputNames(), name))
        return TS_ERR_NOT_FOUND;
    (input ? g.input : g.output) = name;
    // The device is opened with both names together, so changing one direction closes and reopens
    // the other as well.
    g.device->close();
    return g.device->open(g.input, g.output) ? TS_OK : TS_ERR_IO;
}

int32_t getDevice(bool input, char* name)
{
    Guard guard(g.lock);
    if (!g.initialised)
        return TS_ERR_STATE;
    if (!name)
        return TS_ERR_ARGUMENT;
    std::snprintf(name, TS_DEVICE_NAME_SIZE, "%s", (input ? g.input : g.output).c_str());
    return TS_OK;
}

// Takes g.lock for the rest of the calling function and declares the channel under the given name.
// It expands to several statements with returns, so it belongs at the top of a function body and
// not under a bare if.
#define CHANNEL_OR_FAIL(var, id) \
    Guard guard(g.lock);         \
    if (!g.initialised)          \
        return TS_ERR_STATE;     \
    auto var = findChannel(id);  \
    if (!var)                    \
    return TS_ERR_NOT_FOUND

// Makes the channel's codec from its name, a registered plug-in's first. The old codec goes first,
// so that a plug-in's sides are released before they are taken again.
int32_t applyCodec(Channel& ch, int packetSamples)
{
    ch.codec.reset();
    // Of several plug-ins with the same name, the one registered first is used.
    for (const Plugin& p : ch.plugins) {
        if (p.name == ch.codecName) {
            ch.codec = createPluginCodec(p.table, p.object, packetSamples, ch.parameter);
            return TS_OK;
        }
    }
    ch.codec = createVoiceCodec(ch.codecName, ch.parameter);
    return ch.codec ? TS_OK : TS_ERR_UNSUPPORTED;
}

}  // namespace

void setManualClock(bool manual)
{
    // TS_Init goes by this flag when it decides whether to start the media thread, so it has to be
    // set before that call.
    g.manual = manual;
}
void setClockSpeed(double speed)
{
    g.speed = speed;
}

bool step(int turns)
{
    Guard guard(g.lock);
    if (!g.initialised || !g.manual)
        return false;
    // The turns run one after another on the caller's thread, so the hooks are called there too.
    // The lock is held until the last one is done.
    for (int i = 0; i < turns; ++i)
        turn();
    return true;
}

bool channelCounters(int32_t channel, ChannelCounters& counters)
{
    Guard guard(g.lock);
    auto ch = findChannel(channel);
    if (!ch)
        return false;
    // Copied under the lock, so the figures all belong to the same moment between turns.
    counters = ch->counters;
    return true;
}

}  // namespace voxcore

using namespace voxcore;

extern "C" {

int32_t TS_Init(void)
{
    Guard guard(g.lock);
    if (g.initialised) {
        ++g.users;
        return TS_OK;
    }
    g.users = 1;
    g.device = audiodev::createAudioDevice();
    const auto in = g.device->inputNames(), out = g.device->outputNames();
    g.input = in.empty() ? std::string() : in.front();
    g.output = out.empty() ? std::string() : out.front();
    // Not treated as an error: turns still run, so channels can send and receive without sound
    // hardware.
    if (!g.device->open(g.input, g.output))
        log(1, "audio devices did not open; running silent");
    // NTP time of the media clock's zero: now, seconds since 1900.
    const auto unix = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    // The seconds fill the upper 32 bits and the fraction starts at 0. 2208988800 is the number of
    // seconds from 1900 to 1970, where Unix time begins.
    g.ntpBase = ((static_cast<uint64_t>(unix) / 1000000 + 2208988800ULL) << 32);
    g.turns = 0;
    g.stopping = false;
    g.initialised = true;
    // The new thread has to wait for g.lock, which is held here until TS_Init returns, so it finds
    // the engine fully set up. On the manual clock step() takes its place.
    if (!g.manual)
        g.thread = std::thread(mediaThread);
    log(1, "TS_Init");
    return TS_OK;
}

int32_t TS_Exit(int32_t)
{
    {
        Guard guard(g.lock);
        if (!g.initialised)
            return TS_ERR_STATE;
        if (g.users > 1) {
            --g.users;
            return TS_OK;
        }
    }
    shutdownVideo();
    std::thread thread;
    {
        Guard guard(g.lock);
        // Asked again because the lock was free during shutdownVideo and another thread may have
        // ended the engine meanwhile.
        if (!g.initialised)
            return TS_ERR_STATE;
        {
            // Setting the flag under wakeLock closes the gap between the media thread's test of it
            // and its sleep. Without that the wake-up could fall into the gap and be missed until
            // the next deadline.
            std::lock_guard<std::mutex> w(g.wakeLock);
            g.stopping = true;
        }
        g.wake.notify_all();
        // The thread is joined with g.lock released, because it needs that lock for the test that
        // ends it. On the manual clock no thread was started, so there is nothing to join.
        thread = std::move(g.thread);
    }
    if (thread.joinable())
        thread.join();
    Guard guard(g.lock);
    // stopChannel closes the sockets before the objects go. Clearing the map then destroys the
    // codecs, which release their plug-in sides.
    for (auto& [id, ch] : g.channels)
        stopChannel(*ch);
    g.channels.clear();
    g.players.clear();
    for (auto& [h, r] : g.recorders)
        r->writer.close();
    g.recorders.clear();
    if (g.device)
        g.device->close();
    g.device.reset();
    g.initialised = false;
    log(1, "TS_Exit");
    return TS_OK;
}

int32_t TS_SetLogPath(const char* folder)
{
    if (!folder)
        return TS_ERR_ARGUMENT;
    Guard guard(g.lock);
    g.logPath = folder;
    return TS_OK;
}

int32_t TS_SetLogLevel(int32_t level)
{
    if (level < 0 || level > 3)
        return TS_ERR_ARGUMENT;
    Guard guard(g.lock);
    g.logLevel = level;
    return TS_OK;
}

int32_t TS_SetSampleTrace(int32_t on)
{
    Guard guard(g.lock);
    g.sampleTrace = on != 0;
    return TS_OK;
}

int32_t TSVoice_EnumInputDevices(int32_t index, char* name)
{
    return enumDevice(true, index, name);
}
int32_t TSVoice_EnumOutputDevices(int32_t index, char* name)
{
    return enumDevice(false, index, name);
}
int32_t TSVoice_GetInputDevice(char* name)
{
    return getDevice(true, name);
}
int32_t TSVoice_SetInputDevice(const char* name)
{
    return setDevice(true, name);
}
int32_t TSVoice_GetOutputDevice(char* name)
{
    return getDevice(false, name);
}
int32_t TSVoice_SetOutputDevice(const char* name)
{
    return setDevice(false, name);
}

int32_t TSVoice_GetAudioParams(int32_t selector, void* value)
{
    if (!value)
        return TS_ERR_ARGUMENT;
    Guard guard(g.lock);
    // The selector decides how much is written: uint16_t for the system gains, float for the
    // engine's own gains, one byte for each switch. value has to point to that type.
    switch (selector) {
        case ts_apm_system_mic_gain:
            *static_cast<uint16_t*>(value) = g.systemMicGain;
            return TS_OK;
        case ts_apm_system_speaker_gain:
            *static_cast<uint16_t*>(value) = g.systemSpeakerGain;
            return TS_OK;
        case ts_apm_mic_gain:
            *static_cast<float*>(value) = g.micGain;
            return TS_OK;
        case ts_apm_speaker_gain:
            *static_cast<float*>(value) = g.speakerGain;
            return TS_OK;
        case ts_apm_mic_mute:
            *static_cast<uint8_t*>(value) = g.micMute;
            return TS_OK;
        case ts_apm_speaker_mute:
            *static_cast<uint8_t*>(value) = g.speakerMute;
            return TS_OK;
        case ts_apm_system_mic_mute:
            *static_cast<uint8_t*>(value) = g.systemMicMute;
            return TS_OK;
        case ts_apm_loopback:
            *static_cast<uint8_t*>(value) = g.loopback;
            return TS_OK;
        default:
            return TS_ERR_ARGUMENT;
    }
}

int32_t TSVoice_SetAudioParams(int32_t selector, const void* value)
{
    if (!value)
        return TS_ERR_ARGUMENT;
    Guard guard(g.lock);
    switch (selector) {
        case ts_apm_system_mic_gain:
            g.systemMicGain = *static_cast<const uint16_t*>(value);
            return TS_OK;
        case ts_apm_system_speaker_gain:
            g.systemSpeakerGain = *static_cast<const uint16_t*>(value);
            return TS_OK;
        case ts_apm_mic_gain:
        case ts_apm_speaker_gain: {
            const float f = *static_cast<const float*>(value);
            // NaN and infinity are refused along with values outside 0 to 16, and the old gain
            // then stays. A gain of 1 leaves the sound unchanged.
            if (!std::isfinite(f) || f < 0 || f > 16)
                return TS_ERR_ARGUMENT;
            (selector == ts_apm_mic_gain ? g.micGain : g.speakerGain) = f;
            return TS_OK;
        }
        case ts_apm_mic_mute:
            g.micMute = *static_cast<const uint8_t*>(value) != 0;
            return TS_OK;
        case ts_apm_speaker_mute:
            g.speakerMute = *static_cast<const uint8_t*>(value) != 0;
            return TS_OK;
        case ts_apm_system_mic_mute:
            g.systemMicMute = *static_cast<const uint8_t*>(value) != 0;
            return TS_OK;
        case ts_apm_loopback:
            g.loopback = *static_cast<const uint8_t*>(value) != 0;
            return TS_OK;
        default:
            return TS_ERR_ARGUMENT;
    }
}

int32_t TSVoice_GetRealDuplexParams(TS_RealDuplexParams* params)
{
    if (!params)
        return TS_ERR_ARGUMENT;
    Guard guard(g.lock);
    *params = g.duplex;
    return TS_OK;
}

int32_t TSVoice_SetRealDuplexParams(const TS_RealDuplexParams* params)
{
    if (!params)
        return TS_ERR_ARGUMENT;
    Guard guard(g.lock);
    g.duplex = *params;
    return TS_OK;
}

int32_t TSVoice_GetMicLevel(uint32_t* value)
{
    if (!value)
        return TS_ERR_ARGUMENT;
    // The level is that of the last turn, taken after gain and mute, so a muted microphone reads
    // 0.
    Guard guard(g.lock);
    *value = g.micLevel;
    return TS_OK;
}

int32_t TSVoice_GetSpeakerLevel(uint32_t* value)
{
    if (!value)
        return TS_ERR_ARGUMENT;
    Guard guard(g.lock);
    *value = g.speakerLevel;
    return TS_OK;
}

int32_t TSVoice_CreateChannel(int32_t* channel)
{
    if (!channel)
        return TS_ERR_ARGUMENT;
    Guard guard(g.lock);
    if (!g.initialised)
        return TS_ERR_STATE;
    auto ch = std::make_shared<Channel>();
    ch->id = g.nextChannel++;
    // RTP wants the SSRC, the first sequence number and the first timestamp to be random, so they
    // are drawn anew for each channel.
    ch->ssrc = static_cast<uint32_t>(g.random());
    ch->sequence = static_cast<uint16_t>(g.random());
    ch->clock = static_cast<uint32_t>(g.random());
    ch->codec = createVoiceCodec(ch->codecName, ch->parameter);
    g.channels[ch->id] = ch;
    *channel = ch->id;
    return TS_OK;
}

int32_t TSVoice_StartChannel(int32_t channel, const TS_VoiceStartParams* params)
{
    CHANNEL_OR_FAIL(ch, channel);
    if (!params)
        return TS_ERR_ARGUMENT;
    if (ch->started)
        return TS_ERR_BUSY;
    // A channel has no codec after its plug-in was unregistered; it has to be given one before it
    // can start.
    if (!ch->codec)
        return TS_ERR_UNSUPPORTED;
    ch->start = *params;
    // The addresses are fixed arrays filled by the caller. Forcing the last byte to zero keeps
    // inet_pton from reading past them.
    ch->start.local_address[sizeof ch->start.local_address - 1] = 0;
    ch->start.remote_address[sizeof ch->start.remote_address - 1] = 0;
    if (params->transport == TS_TRANSPORT_ENGINE) {
        ch->remote = sockaddr_in{};
        ch->remote.sin_family = AF_INET;
        ch->remote.sin_port = htons(params->remote_port);
        if (::inet_pton(AF_INET, ch->start.remote_address, &ch->remote.sin_addr) != 1 ||
            params->remote_port == 0 ||
            !openSocket(ch->rtpSocket, ch->start.local_address, params->local_port) ||
            !openSocket(ch->rtcpSocket, ch->start.local_address,
                        static_cast<uint16_t>(params->local_port + 1))) {
            // If the second socket fails, the first one is open already and has to go too; one
            // that was never opened is still -1 and is passed over.
            closeSockets(*ch);
            return TS_ERR_IO;
        }
    } else if (params->transport != TS_TRANSPORT_EXTERNAL || !params->send_hook) {
        // With the external transport the send hook is the way out for packets, so a start without
        // one is refused, as is an unknown transport.
        return TS_ERR_ARGUMENT;
    }
    ch->firstPacket = true;
    ch->reportCountdown = kReportTurns;
    // Statistics of an earlier run do not mix into this one. The channel's counters, in contrast,
    // run on.
    ch->sources.clear();
    ch->started = true;
    log(1, "TSVoice_StartChannel(%d)", channel);
    return TS_OK;
}

int32_t TSVoice_StopChannel(int32_t channel)
{
    CHANNEL_OR_FAIL(ch, channel);
    if (!ch->started)
        return TS_ERR_STATE;
    stopChannel(*ch);
    log(1, "TSVoice_StopChannel(%d)", channel);
    return TS_OK;
}

int32_t TSVoice_DeleteChannel(int32_t channel)
{
    CHANNEL_OR_FAIL(ch, channel);
    // Comes first so that a turn under way, which has its own reference, finds started false and
    // passes the channel by.
    stopChannel(*ch);
    // Released now rather than with the last reference, which a running turn may hold.
    ch->codec.reset();
    ch->plugins.clear();
    g.channels.erase(channel);
    return TS_OK;
}

int32_t TSVoice_SetEncoderParams(int32_t channel, const TS_CodecFormat* format)
{
    CHANNEL_OR_FAIL(ch, channel);
    if (!format)
        return TS_ERR_ARGUMENT;
    // The wanted values are gathered in locals, so a refused one leaves the channel as it was.
    // Fields whose mask bit is not set keep their present value.
    std::string name = ch->codecName;
    int pt = ch->payloadType, samples = ch->packetSamples, parameter = ch->parameter;
    if (format->mask & TS_FMT_NAME) {
        if (!format->name)
            return TS_ERR_ARGUMENT;
        name = format->name;
    }
    if (format->mask & TS_FMT_PAYLOAD_TYPE)
        pt = format->payload_type;
    if (format->mask & TS_FMT_SAMPLES)
        samples = format->samples;
    if (format->mask & TS_FMT_PARAMETER)
        parameter = format->parameter;
    // 80 to 480 samples are packets of 10 to 60 ms.
    if (pt < 0 || pt > 127 || pt == kEventPayloadType || samples < 80 || samples > 480)
        return TS_ERR_ARGUMENT;
    const std::string oldName = ch->codecName;
    const int oldParameter = ch->parameter;
    ch->codecName = name;
    ch->parameter = parameter;
    // The codec is made anew even when its name stays the same, so encoder and decoder state begin
    // afresh after any such call. If the new one cannot be made, the old name and parameter are
    // put back and that codec is made again.
    if (applyCodec(*ch, samples) != TS_OK) {
        ch->codecName = oldName;
        ch->parameter = oldParameter;
        applyCodec(*ch, ch->packetSamples);
        return TS_ERR_UNSUPPORTED;
    }
    // A packet holds whole frames, at least one (10 ms asked of a 20 ms codec gives 20 ms).
    const int frame = std::max(1, ch->codec->frameSamples());
    // Asking G.729, with frames of 80, for 200 samples gives 160. Asking AMR, with frames of 160,
    // for 80 comes to 0 and is raised to 160.
    samples = std::max(frame, samples - samples % frame);
    ch->payloadType = pt;
    ch->packetSamples = samples;
    // The next packet begins at the new size, and sendTurn takes its timestamp from clock again.
    ch->pending.clear();
    return TS_OK;
}

int32_t TSVoice_GetEncoderParams(int32_t channel, TS_CodecFormat* format)
{
    CHANNEL_OR_FAIL(ch, channel);
    if (!format)
        return TS_ERR_ARGUMENT;
    // The returned name points into this buffer, which the same thread's next call overwrites; a
    // caller that needs it longer has to copy it.
    static thread_local std::string name;
    name = ch->codecName;
    *format = TS_CodecFormat{};
    format->mask =
        TS_FMT_NAME | TS_FMT_PAYLOAD_TYPE | TS_FMT_SAMPLE_WIDTH | TS_FMT_SAMPLES | TS_FMT_PARAMETER;
    format->name = name.c_str();
    format->payload_type = ch->payloadType;
    format->sample_width = 2;
    format->samples = ch->packetSamples;
    format->parameter = ch->parameter;
    return TS_OK;
}

int32_t TSVoice_GetArsParams(int32_t channel, TS_ArsParams* params)
{
    CHANNEL_OR_FAIL(ch, channel);
    if (!params)
        return TS_ERR_ARGUMENT;
    *params = ch->ars;
    return TS_OK;
}

int32_t TSVoice_SetArsParams(int32_t channel, const TS_ArsParams* params)
{
    CHANNEL_OR_FAIL(ch, channel);
    if (!params)
        return TS_ERR_ARGUMENT;
    ch->ars = *params;
    return TS_OK;
}

int32_t TSVoice_SetMixing(int32_t channel, int32_t on, int32_t)
{
    CHANNEL_OR_FAIL(ch, channel);
    // Decoding, the decoder hook and recording go on either way; the switch affects the speaker
    // mix alone.
    ch->mixing = on != 0;
    return TS_OK;
}

int32_t TSVoice_RegisterCodec(int32_t channel, const TS_CodecPluginTable* table, void* plugin)
{
    CHANNEL_OR_FAIL(ch, channel);
    if (!table)
        return TS_ERR_ARGUMENT;
    // Table and object together identify a plug-in, so the same table may be registered again with
    // another object.
    for (const Plugin& p : ch->plugins)
        if (p.table == table && p.object == plugin)
            return TS_ERR_BUSY;
    const std::string name = pluginName(table, plugin);
    if (name.empty())
        return TS_ERR_ARGUMENT;
    ch->plugins.push_back({table, plugin, name});
    // A channel already set to this name changes over to the plug-in at once, even while it is
    // running.
    if (name == ch->codecName)
        applyCodec(*ch, ch->packetSamples);
    return TS_OK;
}

int32_t TSVoice_UnregisterCodec(int32_t channel, const TS_CodecPluginTable* table, void* plugin)
{
    CHANNEL_OR_FAIL(ch, channel);
    auto it = std::find_if(ch->plugins.begin(), ch->plugins.end(),
                           [&](const Plugin& p) { return p.table == table && p.object == plugin; });
    if (it == ch->plugins.end())
        return TS_ERR_NOT_FOUND;
    const bool inUse = it->name == ch->codecName;
    ch->plugins.erase(it);
    // The channel is then without a codec: sendTurn sends no sound, and TSVoice_StartChannel
    // answers TS_ERR_UNSUPPORTED until one is set again.
    if (inUse)
        ch->codec.reset();  // the object may go now: nothing calls it any more
    return TS_OK;
}

int32_t TSVoice_GetDTMFParams(int32_t channel, int32_t selector, TS_DTMFParams* params)
{
    CHANNEL_OR_FAIL(ch, channel);
    if (!params || selector != TS_DTMF_PARAMS)
        return TS_ERR_ARGUMENT;
    *params = ch->dtmf;
    return TS_OK;
}

int32_t TSVoice_SetDTMFParams(int32_t channel, int32_t selector, const TS_DTMFParams* params)
{
    CHANNEL_OR_FAIL(ch, channel);
    if (!params || selector != TS_DTMF_PARAMS)
        return TS_ERR_ARGUMENT;
    // The volume is stored as given; sendEvents brings it into 0 to 63 when it builds a packet.
    ch->dtmf = *params;
    return TS_OK;
}

int32_t TSVoice_PushDTMFString(int32_t channel, const char* digits, int32_t duration_ms)
{
    CHANNEL_OR_FAIL(ch, channel);
    // 20 ms are one turn. 8000 ms are 64000 samples, which still fit the 16-bit duration of an
    // event packet.
    if (!digits || duration_ms < 20 || duration_ms > 8000)
        return TS_ERR_ARGUMENT;
    if (!ch->started)
        return TS_ERR_STATE;
    // A character's place in this string is its event code, so the order must stay: # is 11, and a
    // lower-case d is raised to D, 15.
    static const char kEvents[] = "0123456789*#ABCD";
    // Collected apart until the whole string has been checked, so 12x queues nothing at all. A
    // duration of 100 ms becomes 800 samples.
    std::vector<Digit> queued;
    for (const char* p = digits; *p; ++p) {
        const char* at = std::strchr(kEvents, std::toupper(static_cast<unsigned char>(*p)));
        if (!at)
            return TS_ERR_ARGUMENT;
        queued.push_back({static_cast<uint8_t>(at - kEvents), duration_ms * 8});
    }
    ch->digits.insert(ch->digits.end(), queued.begin(), queued.end());
    return TS_OK;
}

int32_t TSVoice_GetParticipantCount(int32_t channel, int32_t* count)
{
    CHANNEL_OR_FAIL(ch, channel);
    if (!count)
        return TS_ERR_ARGUMENT;
    *count = static_cast<int32_t>(ch->sources.size());
    return TS_OK;
}

int32_t TSVoice_EnumParticipants(int32_t channel, int32_t index, uint32_t* ssrc)
{
    CHANNEL_OR_FAIL(ch, channel);
    if (!ssrc || index < 0 || static_cast<size_t>(index) >= ch->sources.size())
        return TS_ERR_ARGUMENT;
    // The order is by SSRC, so a participant first heard between two calls can shift the indices
    // of others.
    auto it = ch->sources.begin();
    std::advance(it, index);
    *ssrc = it->first;
    return TS_OK;
}

int32_t TS_RTCP_GetParticipantReports(int32_t channel, uint32_t ssrc, TS_RTCPReport reports[3])
{
    CHANNEL_OR_FAIL(ch, channel);
    if (!reports)
        return TS_ERR_ARGUMENT;
    auto it = ch->sources.find(ssrc);
    if (it == ch->sources.end())
        return TS_ERR_NOT_FOUND;
    const Source& s = it->second;
    // The first report is our own view of the participant's stream, the second its view of ours,
    // and the third the totals from its sender reports. What is not known yet stays zero.
    reports[0] = TS_RTCPReport{};
    reports[0].ssrc = ssrc;
    // The loss of the last report interval; it changes when sendReport runs and not with each
    // packet.
    reports[0].fraction_lost = s.fractionLost;
    // For a source known from RTCP alone the formula would give 0 - 0 + 1 = 1 lost packet, hence
    // the test.
    reports[0].cumulative_lost = s.seen ? s.cumulativeLost() : 0;
    reports[0].highest_sequence = s.extendedMax();
    reports[0].jitter = static_cast<uint32_t>(s.jitter);
    reports[0].packets = s.received;
    reports[1] = s.haveRemote ? s.remote : TS_RTCPReport{};
    reports[2] = TS_RTCPReport{};
    reports[2].ssrc = ssrc;
    reports[2].packets = s.srPackets;
    reports[2].octets = s.srOctets;
    return TS_OK;
}

int32_t TSVoice_PushMediaPacket(int32_t channel, int32_t kind, const uint8_t* data, int32_t length)
{
    // Video channels have inboxes of their own, taken without the voice side's lock.
    if (isVideoChannel(channel))
        return pushVideoPacket(channel, kind, data, length);
    CHANNEL_OR_FAIL(ch, channel);
    if (kind != TS_PACKET_RTP && kind != TS_PACKET_RTCP)
        return TS_ERR_ARGUMENT;
    // A datagram refused for its size or a missing buffer shows up in the dropped counter as well
    // as in the answer.
    if (!data || length <= 0 || static_cast<size_t>(length) > kMaxDatagram) {
        ++ch->counters.dropped;
        return TS_ERR_ARGUMENT;
    }
    if (!ch->started)
        return TS_ERR_STATE;
    // The oldest entry makes way, as late sound is worth less than new sound.
    if (ch->inbox.size() >= kInboxCapacity) {
        ++ch->counters.dropped;
        ch->inbox.pop_front();
    }
    // The bytes are copied, so the caller's buffer is free again on return. They are parsed in the
    // channel's next turn.
    ch->inbox.emplace_back(kind, std::vector<uint8_t>(data, data + length));
    return TS_OK;
}

int32_t TSVoice_AudioDataHook_Register(int32_t channel, int32_t point, TS_AudioHook hook, void* user, int32_t)
{
    CHANNEL_OR_FAIL(ch, channel);
    // These three points are the ones that sendTurn and playTurn call; a hook at another point
    // would not be run.
    if (point != ts_adhp_audiodevice_input && point != ts_adhp_encoder_input &&
        point != ts_adhp_decoder_output)
        return TS_ERR_UNSUPPORTED;
    if (!hook)
        return TS_ERR_ARGUMENT;
    // Each point holds one hook, so a new one can be set only after the old has been unregistered.
    if (ch->hooks[point].fn)
        return TS_ERR_BUSY;
    ch->hooks[point] = {hook, user};
    return TS_OK;
}

int32_t TSVoice_AudioDataHook_Unregister(int32_t channel, int32_t point)
{
    CHANNEL_OR_FAIL(ch, channel);
    // The range has to be tested first, as point indexes the array of eight.
    if (point < 0 || point > 7 || !ch->hooks[point].fn)
        return TS_ERR_NOT_FOUND;
    ch->hooks[point] = Hook{};
    return TS_OK;
}

int32_t TSPlaySound_StartEx(const TS_PlaySoundSettings* settings, int32_t* handle)
{
    if (!settings || !handle || !(settings->mask & TS_PLAY_FILE) || !settings->file)
        return TS_ERR_ARGUMENT;
    Guard guard(g.lock);
    if (!g.initialised)
        return TS_ERR_STATE;
    auto p = std::make_shared<Player>();
    std::string error;
    // The file is read in full here, so playing it later does not touch the disk.
    if (!audiodev::readWav(settings->file, p->samples, &error)) {
        log(1, "TSPlaySound_StartEx(%s): %s", settings->file, error.c_str());
        return TS_ERR_IO;
    }
    // Without a target the sound goes to the speaker mix, as Player starts out that way.
    if (settings->mask & TS_PLAY_TARGET) {
        p->toChannel = settings->to_channel != 0;
        p->channel = settings->channel;
        if (p->toChannel && !findChannel(p->channel))
            return TS_ERR_NOT_FOUND;
    }
    p->repeat = (settings->mask & TS_PLAY_REPEAT) && settings->repeat;
    *handle = g.nextHandle++;
    g.players[*handle] = p;
    return TS_OK;
}

int32_t TSPlaySound_Stop(int32_t handle)
{
    Guard guard(g.lock);
    // Players live in this map alone and turns run under the same lock, so the sound is silent as
    // soon as this returns.
    return g.players.erase(handle) ? TS_OK : TS_ERR_NOT_FOUND;
}

int32_t TSPlaySound_IsPlaying(int32_t handle, int32_t* playing)
{
    if (!playing)
        return TS_ERR_ARGUMENT;
    Guard guard(g.lock);
    auto it = g.players.find(handle);
    if (it == g.players.end())
        return TS_ERR_NOT_FOUND;
    *playing = it->second->playing ? 1 : 0;
    return TS_OK;
}

int32_t TSRecordSound_StartEx(const TS_RecordSoundSettings* settings, int32_t* handle)
{
    if (!settings || !handle || (!settings->file && !settings->callback))
        return TS_ERR_ARGUMENT;
    // The source has to be the microphone, the playout or both; no bits at all, or unknown ones,
    // are refused.
    if ((settings->source & ~static_cast<uint32_t>(TS_RECORD_BOTH)) || !settings->source)
        return TS_ERR_ARGUMENT;
    Guard guard(g.lock);
    if (!g.initialised)
        return TS_ERR_STATE;
    // Any negative number stands for the device. The check holds for the start only, as the
    // channel may be deleted later.
    if (settings->channel >= 0 && !findChannel(settings->channel))
        return TS_ERR_NOT_FOUND;
    auto r = std::make_shared<Recorder>();
    r->channel = settings->channel;
    r->source = settings->source;
    r->callback = settings->callback;
    r->user = settings->user;
    // The last step that can fail. Handle and map entry come after it, so a failed start leaves
    // nothing behind.
    if (settings->file && !r->writer.open(settings->file))
        return TS_ERR_IO;
    *handle = g.nextHandle++;
    g.recorders[*handle] = r;
    return TS_OK;
}

int32_t TSRecordSound_Stop(int32_t handle)
{
    Guard guard(g.lock);
    auto it = g.recorders.find(handle);
    if (it == g.recorders.end())
        return TS_ERR_NOT_FOUND;
    // The recorder is removed whatever close answers; the answer decides the return value alone.
    const bool ok = it->second->writer.close();
    g.recorders.erase(it);
    return ok ? TS_OK : TS_ERR_IO;
}

int32_t TSRecordSound_SetParams(int32_t handle, const TS_RecordParams* params)
{
    if (!params)
        return TS_ERR_ARGUMENT;
    Guard guard(g.lock);
    auto it = g.recorders.find(handle);
    if (it == g.recorders.end())
        return TS_ERR_NOT_FOUND;
    // Without the pause bit in the mask the call changes nothing and still answers TS_OK.
    if (params->mask & TS_RECORD_PAUSE)
        it->second->paused = params->pause != 0;
    return TS_OK;
}

}  // extern "C"
