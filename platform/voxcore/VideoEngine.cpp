// The video side of the engine behind voxcore.h.
//
// One video thread serves the capture and every video channel. When the capture runs it reads a
// picture from the capture source (platform/capture) at the set rate, hands it to the capture render
// callback as BGR24, and for each started sending channel scales it to the encoder's size, passes
// it to the captured-frame hook, codes it, cuts it into RTP packets of the codec's payload format,
// protects them with SRTP where asked, and gives them to the channel's send hook. Between pictures
// it takes the received datagrams out of each channel's inbox, checks and unprotects them, puts the
// pictures together, decodes them and hands them to the channel's render callback.
//
// Locking: `v.lock` (recursive) is held for every piece of that work and by every entry point, so
// when an unregister, a stop of the capture or a channel's stop returns, none of its callbacks is
// running or will run. The inboxes have a lock of their own, so TSVoice_PushMediaPacket (also called
// from send hooks) never waits for the video thread. The thread stops cooperatively: shutdownVideo
// sets the stop flag, wakes it and joins it.
#include "platform/voxcore/voxcore.h"

#include "platform/capture/CaptureSource.h"
#include "platform/voxcore/EngineControl.h"
#include "platform/voxcore/RtpPacket.h"
#include "platform/voxcore/VideoCodec.h"
#include "platform/voxcore/VideoEngine.h"

#include <srtp2/srtp.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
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

// Counts codec payload only. The RTP header and the SRTP trailer come on top, and the sum stays
// below the kMaxDatagram that a receiving channel lets in.
constexpr size_t kMaxPayload = 1200;
// Datagrams that may wait for one channel; a push beyond that gets TS_ERR_BUSY and counts as
// dropped.
constexpr size_t kInboxCapacity = 2000;
constexpr size_t kMaxDatagram = 1500;
// Five seconds between sender reports. The time is checked only after a picture has been sent, so
// a muted or receive-only channel sends no reports.
constexpr int kReportMicros = 5000000;

using Clock = std::chrono::steady_clock;

// Owns one libsrtp session of one direction. A null session is allowed and is what makeSession
// leaves behind after a failed srtp_create.
struct Srtp
{
    srtp_t session = nullptr;
    ~Srtp()
    {
        if (session)
            srtp_dealloc(session);
    }
};

// Everything about one channel except its inbox; guarded by `v.lock`. It is held through
// shared_ptr so that capturePicture can go on with its copy of the list after a callback has
// deleted a channel.
struct VideoChannel
{
    int32_t id = 0;
    bool started = false;
    TS_VideoStartParams start{};
    // Sending.
    VideoCodecKind kind = VideoCodecKind::H263;
    // The name stays null in this copy: TSVideo_SetEncoderParams clears the caller's pointer and
    // TSVideo_GetEncoderParams fills the name in from `kind`.
    TS_VideoEncoderParams encoderParams{nullptr, 34, 256000, 15.0f, 0, 352, 288, 0, 255};
    std::unique_ptr<VideoEncoder> encoder;
    int encoderWidth = 0, encoderHeight = 0;
    // Stays set until the encoder has really given out a picture, so a request made while the
    // channel is muted, or for a picture that the codec held back, is not lost.
    bool keyRequested = true;
    bool muted = false;
    // The share of a picture that the channel may send; sendPicture adds to it for each captured
    // picture and takes 1 for each one it goes on to code.
    double credit = 1.0;
    uint32_t ssrc = 0;
    // Starts at a random value and wraps from 65535 to 0.
    uint16_t sequence = 0;
    uint32_t timestampBase = 0;
    // Totals for the sender reports. The octets are payload bytes without RTP headers, and both
    // counts wrap at 32 bits.
    uint32_t sentPackets = 0, sentOctets = 0;
    Clock::time_point nextReport{};
    PictureScaler sendScaler;
    std::vector<uint8_t> sendPicture, coded;
    TS_VideoHook hook = nullptr;
    void* hookUser = nullptr;
    // Protection.
    bool encryption = false;
    // Replaced only by TSVideo_SetSRTPParams. stopChannel leaves them alone, so a channel that
    // starts again goes on with the same keys and replay state.
    std::unique_ptr<Srtp> srtpSend, srtpReceive;
    // Receiving.
    std::map<int32_t, VideoCodecKind> payloads;
    TS_VideoDecodeSettings decodeSettings{};
    TS_VideoRenderParams render{};
    TS_VideoArsParams ars{};
    std::unique_ptr<VideoDecoder> decoder;
    std::unique_ptr<VideoDepacketiser> depacketiser;
    // The codec that `decoder` and `depacketiser` were made for; a packet of another codec makes
    // receiveRtp replace both.
    VideoCodecKind decoderKind = VideoCodecKind::H263;
    // `havePicture`: packets of the picture `pictureTimestamp` are being collected. `broken`: part
    // of it is lost or was refused, so it will not be decoded. `haveSequence`: `expected` holds a
    // real number.
    bool havePicture = false, broken = false, haveSequence = false;
    uint32_t pictureTimestamp = 0;
    uint16_t expected = 0;
    DecodedPicture decoded;
    PictureScaler renderScaler;
    std::vector<uint8_t> bgr;
    VideoCounters counters;

    // Two independent switches turn protection on, the start parameters and TSVideo_SetEncryption.
    // A stop clears the first with `start` but keeps the second.
    bool protectedStream() const { return encryption || start.security == TS_VIDEO_SECURITY_SRTP; }
};

// Datagrams of one channel as they were pushed, each with its packet kind; guarded by
// `v.inboxLock`, not by `v.lock`.
struct Inbox
{
    std::deque<std::pair<int32_t, std::vector<uint8_t>>> packets;
    // Pushes refused since the last drain. They are kept here because a push may not touch the
    // channel's counters, which need `v.lock`; drainInboxes moves them over.
    uint64_t overflow = 0;
};

// Lock order: `lock` comes first, then either `wakeLock` or `inboxLock`. Those two are never held
// together, and nothing takes `lock` while holding one of them.
struct VideoState
{
    // Recursive because callbacks run with it held and may call entry points, which take it again
    // on the same thread.
    std::recursive_mutex lock;
    std::map<int32_t, std::shared_ptr<VideoChannel>> channels;
    int32_t nextChannel = kVideoChannelBase + 1;
    // Capture.
    std::string device = capture::kTestPatternName;
    int width = 352, height = 288;
    double frameRate = 15;
    bool capturing = false;
    std::shared_ptr<capture::CaptureSource> source;
    // Goes up with each start and stop of the capture, so that a picture read from an earlier
    // source can be told from one of the current source.
    uint64_t sourceGeneration = 0;
    TS_VideoRenderParams captureRender{};
    PictureScaler previewScaler;
    std::vector<uint8_t> previewBgr;
    // When the next picture is due; used only for sources that leave the pace to the engine.
    Clock::time_point nextPicture{};
    // The zero point of the media clock, common to all channels; each adds its own random base.
    Clock::time_point epoch = Clock::now();
    // The thread.
    std::thread thread;
    std::mutex wakeLock;
    std::condition_variable wake;
    bool stopping = false;
    // Remembers a wake that comes while the thread is at work and not waiting; without it that
    // notification would be lost and the datagram would wait for the timeout.
    bool woken = false;
    // Inboxes, under their own lock.
    std::mutex inboxLock;
    // TSVideo_CreateChannel makes the entry and TSVideo_DeleteChannel removes it; a push to an id
    // without one gets TS_ERR_NOT_FOUND.
    std::map<int32_t, Inbox> inboxes;
    std::mt19937 random{std::random_device{}()};

    // A program that never called TS_Exit: the thread is ended before the state goes.
    ~VideoState()
    {
        {
            // Set under `wakeLock`, so the change cannot fall between the thread's test of the
            // flag and its going to sleep.
            std::lock_guard<std::mutex> w(wakeLock);
            stopping = true;
        }
        wake.notify_all();
        // Destroying a std::thread that is still joinable would end the program through
        // std::terminate.
        if (thread.joinable())
            thread.join();
    }
};

VideoState v;
using Guard = std::lock_guard<std::recursive_mutex>;

// The caller holds `v.lock`. Null for an id that is not in the list.
std::shared_ptr<VideoChannel> findChannel(int32_t id)
{
    auto it = v.channels.find(id);
    return it == v.channels.end() ? nullptr : it->second;
}

void wakeThread()
{
    {
        std::lock_guard<std::mutex> w(v.wakeLock);
        v.woken = true;
    }
    v.wake.notify_all();
}

bool srtpReady()
{
    // The static runs srtp_init once, at the first call, even with several threads. A failure is
    // remembered too, and every later makeSession then ends with TS_ERR_FAILED.
    static const bool ready = srtp_init() == srtp_err_status_ok;
    return ready;
}

// A session of one direction from the caller's parameters: AES-128 counter mode with HMAC-SHA1 and
// an 80- or 32-bit tag.
std::unique_ptr<Srtp> makeSession(const TS_SRTPParams& p, bool outbound, int32_t& result)
{
    result = TS_OK;
    // A key length of 0 is taken like 16: the same cipher is set up and the same bytes of `p.key`
    // are read.
    if ((p.cipher_key_length != 16 && p.cipher_key_length != 0) ||
        (p.auth_tag_bits != 80 && p.auth_tag_bits != 32)) {
        result = TS_ERR_UNSUPPORTED;
        return nullptr;
    }
    if (!srtpReady()) {
        result = TS_ERR_FAILED;
        return nullptr;
    }
    srtp_policy_t policy;
    // Fields not set below must be zero, above all `next`, since srtp_create walks the policies as
    // a linked list.
    std::memset(&policy, 0, sizeof policy);
    if (p.auth_tag_bits == 80) {
        srtp_crypto_policy_set_aes_cm_128_hmac_sha1_80(&policy.rtp);
        srtp_crypto_policy_set_aes_cm_128_hmac_sha1_80(&policy.rtcp);
    } else {
        srtp_crypto_policy_set_aes_cm_128_hmac_sha1_32(&policy.rtp);
        // The short tag is for RTP only; RTCP keeps the 80-bit tag in both cases.
        srtp_crypto_policy_set_aes_cm_128_hmac_sha1_80(&policy.rtcp);
    }
    // The session takes any SSRC of its direction, so the far side's SSRC need not be known before
    // its first packet.
    policy.ssrc.type = outbound ? ssrc_any_outbound : ssrc_any_inbound;
    // libsrtp expects the 16-byte master key followed directly by the 14-byte salt, 30 bytes in
    // all.
    uint8_t key[30];
    std::memcpy(key, p.key, sizeof key);
    policy.key = key;
    // The replay window in packets: one that arrives further behind the newest, or a second time,
    // fails in srtp_unprotect.
    policy.window_size = 1024;
    auto session = std::make_unique<Srtp>();
    const srtp_err_status_t status = srtp_create(&session->session, &policy);
    std::memset(key, 0, sizeof key);
    if (status != srtp_err_status_ok) {
        // Nothing was created, so the destructor must not find a session to release.
        session->session = nullptr;
        result = TS_ERR_FAILED;
        return nullptr;
    }
    return session;
}

uint32_t mediaTimestamp(const VideoChannel& ch)
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - v.epoch).count();
    // Microseconds to the 90 kHz clock of RTP video: one second, 1000000 * 9 / 100, gives 90000.
    // The product is made in 64 bits, and the cut to 32 bits gives the wrap that RTP timestamps
    // have, after about 13 hours.
    return ch.timestampBase + static_cast<uint32_t>(static_cast<uint64_t>(micros) * 9 / 100);
}

// Protects (where asked) and sends one packet; a protected channel without its key sends nothing.
void sendPacket(VideoChannel& ch, int32_t kind, std::vector<uint8_t>& packet)
{
    if (ch.protectedStream()) {
        if (!ch.srtpSend) {
            ++ch.counters.dropped;
            return;
        }
        const size_t plain = packet.size();
        // libsrtp protects in place and writes its trailer behind the packet, so the room must be
        // there before the call; the resize after it cuts the buffer to the real length.
        packet.resize(plain + SRTP_MAX_TRAILER_LEN);
        int length = static_cast<int>(plain);
        const srtp_err_status_t status =
            kind == TS_PACKET_RTP ? srtp_protect(ch.srtpSend->session, packet.data(), &length)
                                  : srtp_protect_rtcp(ch.srtpSend->session, packet.data(), &length);
        // A packet that could not be protected is dropped and never goes out in the clear.
        if (status != srtp_err_status_ok) {
            ++ch.counters.dropped;
            return;
        }
        packet.resize(static_cast<size_t>(length));
    }
    // Runs with `v.lock` held and may stop its own channel, which clears `ch.start` and
    // `ch.started`; sendPicture therefore tests `ch.started` again after each packet.
    if (ch.start.send_hook)
        ch.start.send_hook(ch.start.user, kind, packet.data(), static_cast<int32_t>(packet.size()), 0);
    if (kind == TS_PACKET_RTP)
        ++ch.counters.rtpSent;
    else
        ++ch.counters.rtcpSent;
}

// Builds a sender report that pairs the wall clock with the channel's RTP clock at the same
// moment, which lets a receiver place the pictures in real time.
void sendReport(VideoChannel& ch)
{
    RtcpReport report;
    report.senderSsrc = ch.ssrc;
    report.isSender = true;
    const auto unix = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    // NTP counts seconds from 1900 and Unix time from 1970; the constant is the distance between
    // the two.
    const uint64_t seconds = static_cast<uint64_t>(unix) / 1000000 + 2208988800ULL;
    // The part of a second in units of 1/2^32: 500000 microseconds become 2147483648, half the
    // range. The product stays far below 64 bits.
    const uint64_t fraction = (static_cast<uint64_t>(unix) % 1000000) * 4294967296ULL / 1000000;
    report.ntp = (seconds << 32) | fraction;
    report.rtpTimestamp = mediaTimestamp(ch);
    report.packets = ch.sentPackets;
    report.octets = ch.sentOctets;
    std::vector<uint8_t> packet;
    writeRtcp(packet, report, "mirel-video");
    sendPacket(ch, TS_PACKET_RTCP, packet);
}

// Makes the encoder on first use and again whenever the wanted size changes. False when none could
// be made; the next picture then tries again.
bool ensureEncoder(VideoChannel& ch, int width, int height)
{
    // A width or height of 0 in the parameters follows the captured picture, so a new capture size
    // also leads to a new encoder.
    const int w = ch.encoderParams.width > 0 ? ch.encoderParams.width : width;
    const int h = ch.encoderParams.height > 0 ? ch.encoderParams.height : height;
    if (ch.encoder && ch.encoderWidth == w && ch.encoderHeight == h)
        return true;
    VideoEncoderSettings settings;
    settings.width = w;
    settings.height = h;
    settings.bitrate = ch.encoderParams.bitrate;
    settings.frameRate = ch.encoderParams.frame_rate;
    // Milliseconds to pictures: 2000 ms at 15 pictures a second give 30. A short interval such as
    // 10 ms would come out as 0, which means no regular key frames, so it is raised to 1.
    settings.keyIntervalFrames = ch.encoderParams.key_interval_ms > 0
                                     ? std::max(1, static_cast<int>(ch.encoderParams.key_interval_ms *
                                                                    ch.encoderParams.frame_rate / 1000))
                                     : 0;
    ch.encoder = VideoEncoder::create(ch.kind, settings);
    ch.encoderWidth = w;
    ch.encoderHeight = h;
    // A new encoder begins a new stream, which the receiver can only enter at an intra picture.
    ch.keyRequested = true;
    return ch.encoder != nullptr;
}

void sendPicture(VideoChannel& ch, const capture::Frame& frame)
{
    if (!ch.started || ch.start.receive_only || ch.muted)
        return;
    // The encoder's rate may be below the capture's: pictures are skipped evenly.
    ch.credit += std::min(1.0, ch.encoderParams.frame_rate / std::max(1.0, v.frameRate));
    // With capture at 30 and the encoder at 15 each picture adds 0.5. From the starting 1.0 the
    // first two pictures go out (1.5, then 1.0), and after that every second one. The small
    // tolerance keeps rounding in sums of fractions from costing a picture.
    if (ch.credit < 1.0 - 1e-9)
        return;
    ch.credit -= 1.0;
    if (!ensureEncoder(ch, frame.width, frame.height))
        return;
    const uint8_t* picture = frame.i420.data();
    // With a hook the picture is copied even when the size already fits: `frame` is shared by all
    // channels, so whatever a hook does to the picture must stay in this channel's own buffer.
    if (ch.encoderWidth != frame.width || ch.encoderHeight != frame.height || ch.hook) {
        if (ch.encoderWidth == frame.width && ch.encoderHeight == frame.height)
            ch.sendPicture = frame.i420;
        else if (!ch.sendScaler.toI420(picture, frame.width, frame.height, ch.encoderWidth, ch.encoderHeight,
                                       ch.sendPicture))
            return;
        picture = ch.sendPicture.data();
    }
    if (ch.hook) {
        TS_VideoHookData data{TS_VIDEO_HOOK_CAPTURED, ch.hookUser,
                              ch.encoderWidth,        ch.encoderHeight,
                              ch.sendPicture.data(),  static_cast<int32_t>(ch.sendPicture.size())};
        ch.hook(&data);
        // stopChannel has released the encoder by then, so the encode call below must not be
        // reached.
        if (!ch.started)  // the hook stopped its channel
            return;
    }
    bool isKey = false;
    // Returning here leaves `keyRequested` as it was, so the next picture asks for an intra
    // picture again.
    if (!ch.encoder->encode(picture, ch.keyRequested, ch.coded, isKey) || ch.coded.empty())
        return;
    ch.keyRequested = false;
    ++ch.counters.picturesSent;
    if (isKey)
        ++ch.counters.keyPicturesSent;
    // Taken once for the whole picture: the receiving side recognises the packets of one picture
    // by their equal timestamp.
    const uint32_t timestamp = mediaTimestamp(ch);
    const auto payloads = packetiseVideo(ch.kind, ch.coded.data(), ch.coded.size(), kMaxPayload);
    std::vector<uint8_t> packet;
    // The send hook may stop the channel in the middle of a picture; the remaining packets are
    // then not sent.
    for (size_t i = 0; i < payloads.size() && ch.started; ++i) {
        RtpHeader h;
        h.payloadType = static_cast<uint8_t>(ch.encoderParams.payload_type & 0x7F);
        // The marker is set on the last packet only; receiveRtp decodes the picture as soon as it
        // sees it.
        h.marker = i + 1 == payloads.size();
        h.sequence = ch.sequence++;
        h.timestamp = timestamp;
        h.ssrc = ch.ssrc;
        writeRtp(packet, h, payloads[i].data(), payloads[i].size());
        ++ch.sentPackets;
        ch.sentOctets += static_cast<uint32_t>(payloads[i].size());
        sendPacket(ch, TS_PACKET_RTP, packet);
    }
    if (ch.started && Clock::now() >= ch.nextReport) {
        ch.nextReport = Clock::now() + std::chrono::microseconds(kReportMicros);
        sendReport(ch);
    }
}

// Scales a picture to the callback's size and calls it.
void renderTo(const TS_VideoRenderParams& render, PictureScaler& scaler, std::vector<uint8_t>& bgr,
              const uint8_t* i420, int width, int height)
{
    if (!render.enable || !render.callback)
        return;
    // A size of 0 in the parameters means the picture's own size.
    const int w = render.width > 0 ? render.width : width;
    const int h = render.height > 0 ? render.height : height;
    if (!scaler.toBgr(i420, width, height, w, h, bgr))
        return;
    // The frame points into `bgr`, which the next picture overwrites, so a callback must copy
    // whatever it wants to keep.
    TS_VideoFrame frame{w, h, 0, bgr.data(), w * 3};
    render.callback(render.user, &frame, render.x, render.y);
}

// Ends the collected picture, either at its marker or when a packet with another timestamp shows
// that the marker never came. `expected` is left alone because sequence numbers run on from one
// picture to the next.
void finishPicture(VideoChannel& ch)
{
    // A picture with a gap is not given to the decoder at all; it is only counted.
    if (ch.broken || !ch.depacketiser->picture().size()) {
        ++ch.counters.picturesBroken;
    } else if (ch.decoder->decode(ch.depacketiser->picture().data(), ch.depacketiser->picture().size(),
                                  ch.decoded)) {
        ++ch.counters.picturesDecoded;
        renderTo(ch.render, ch.renderScaler, ch.bgr, ch.decoded.i420.data(), ch.decoded.width,
                 ch.decoded.height);
    } else {
        ++ch.counters.picturesBroken;
    }
    ch.depacketiser->clear();
    ch.havePicture = false;
    ch.broken = false;
}

void receiveRtp(VideoChannel& ch, std::vector<uint8_t>& packet)
{
    if (ch.protectedStream()) {
        int length = static_cast<int>(packet.size());
        // Without a receive session each packet of a protected channel is rejected, so plain RTP
        // is not accepted in its place.
        if (!ch.srtpReceive ||
            srtp_unprotect(ch.srtpReceive->session, packet.data(), &length) != srtp_err_status_ok) {
            ++ch.counters.srtpRejected;
            return;
        }
        packet.resize(static_cast<size_t>(length));
    }
    RtpHeader h;
    if (!parseRtp(packet.data(), packet.size(), h)) {
        ++ch.counters.dropped;
        return;
    }
    // The types set with TSVideo_SetDecoderPayload come first. Failing that, the channel's own
    // sending type is taken with its sending codec, so two sides with equal settings need no
    // mapping.
    auto it = ch.payloads.find(h.payloadType);
    VideoCodecKind kind;
    if (it != ch.payloads.end())
        kind = it->second;
    else if (h.payloadType == ch.encoderParams.payload_type)
        kind = ch.kind;
    else {
        ++ch.counters.dropped;
        return;
    }
    ++ch.counters.rtpReceived;
    // Made by the first packet, since only its payload type tells the codec. A change of codec
    // throws away what was collected of the current picture.
    if (!ch.decoder || ch.decoderKind != kind) {
        ch.decoder = VideoDecoder::create(kind);
        ch.depacketiser = std::make_unique<VideoDepacketiser>(kind);
        ch.decoderKind = kind;
        ch.havePicture = ch.broken = ch.haveSequence = false;
        if (!ch.decoder)
            return;
    }
    // Packets are taken in the order of arrival and are not sorted: 10, 12, 11 inside one picture
    // breaks it at 12, where 11 was expected.
    const bool newPicture = !ch.havePicture || h.timestamp != ch.pictureTimestamp;
    if (ch.havePicture && newPicture) {
        // The last packet of the picture before was lost.
        ch.broken = true;
        finishPicture(ch);
    }
    // A loss inside a picture breaks it; one before a picture's first packet only broke the
    // pictures before.
    if (!newPicture && ch.haveSequence && h.sequence != ch.expected)
        ch.broken = true;
    ch.haveSequence = true;
    // The cast makes 0 follow 65535, so the wrap is not taken for a loss.
    ch.expected = static_cast<uint16_t>(h.sequence + 1);
    ch.havePicture = true;
    ch.pictureTimestamp = h.timestamp;
    // After a refused payload the picture is still collected up to its marker, so that it is
    // counted as one broken picture.
    if (!ch.depacketiser->add(h.payload, h.payloadLength)) {
        ++ch.counters.dropped;
        ch.broken = true;
    }
    if (h.marker)
        finishPicture(ch);
}

void receiveRtcp(VideoChannel& ch, std::vector<uint8_t>& packet)
{
    if (ch.protectedStream()) {
        int length = static_cast<int>(packet.size());
        // The same session serves RTP and RTCP, but libsrtp has separate calls for them, because a
        // protected RTCP packet carries an index of its own in its trailer.
        if (!ch.srtpReceive ||
            srtp_unprotect_rtcp(ch.srtpReceive->session, packet.data(), &length) != srtp_err_status_ok) {
            ++ch.counters.srtpRejected;
            return;
        }
        packet.resize(static_cast<size_t>(length));
    }
    std::vector<RtcpReport> reports;
    if (!parseRtcp(packet.data(), packet.size(), reports)) {
        ++ch.counters.dropped;
        return;
    }
    ++ch.counters.rtcpReceived;
}

// Handles everything that has arrived for all channels. The caller holds `v.lock`; the render
// callbacks run on the calling thread.
void drainInboxes()
{
    for (auto& [id, ch] : v.channels) {
        std::deque<std::pair<int32_t, std::vector<uint8_t>>> packets;
        {
            std::lock_guard<std::mutex> l(v.inboxLock);
            auto it = v.inboxes.find(id);
            if (it == v.inboxes.end())
                continue;
            // The whole queue is taken in one swap, so `inboxLock` is free again before the slow
            // decoding and pushes can go on meanwhile.
            packets.swap(it->second.packets);
            ch->counters.dropped += it->second.overflow;
            it->second.overflow = 0;
        }
        for (auto& [kind, bytes] : packets) {
            // Datagrams that were pushed to a channel that is not started are thrown away here
            // without being counted.
            if (!ch->started)
                break;
            if (kind == TS_PACKET_RTP)
                receiveRtp(*ch, bytes);
            else
                receiveRtcp(*ch, bytes);
        }
    }
}

void capturePicture()
{
    std::shared_ptr<capture::CaptureSource> source;
    uint64_t generation;
    {
        Guard guard(v.lock);
        if (!v.capturing || !v.source)
            return;
        // This reference keeps the source alive when TSVideo_SetCaptureState lets go of it during
        // the read.
        source = v.source;
        generation = v.sourceGeneration;
    }
    // A camera's read blocks: outside the lock, so that the entry points stay free meanwhile.
    capture::Frame frame;
    const bool read = source->read(frame, 200);
    Guard guard(v.lock);
    // The capture may have been stopped during the read, or stopped and started again. In the
    // second case `capturing` is true once more and only the generation shows that the picture is
    // from the old source.
    if (!read || !v.capturing || v.sourceGeneration != generation)
        return;
    renderTo(v.captureRender, v.previewScaler, v.previewBgr, frame.i420.data(), frame.width, frame.height);
    // A callback may have deleted a channel: the list is walked over a copy.
    const auto channels = v.channels;
    // The copy also holds a reference to each channel, so one deleted by a callback is still valid
    // here; it is no longer started, and sendPicture returns at once.
    for (auto& [id, ch] : channels)
        sendPicture(*ch, frame);
}

void videoThread()
{
    for (;;) {
        // The longest wait of a round when nothing wakes the thread before.
        Clock::time_point next = Clock::now() + std::chrono::milliseconds(5);
        bool pictureDue = false;
        bool paced = true;
        {
            Guard guard(v.lock);
            drainInboxes();
            if (v.capturing && v.source) {
                // A paced source is read when `nextPicture` is due. Any other sets the pace itself
                // through its blocking read, so it is read in every round.
                paced = v.source->paced();
                pictureDue = !paced || Clock::now() >= v.nextPicture;
                if (pictureDue && paced) {
                    const auto period = std::chrono::microseconds(static_cast<int64_t>(1e6 / v.frameRate));
                    // Counted from the time the picture was due and not from now, so small delays
                    // do not add up and the average rate holds.
                    v.nextPicture += period;
                    if (v.nextPicture < Clock::now())  // fell behind: no burst to catch up
                        v.nextPicture = Clock::now() + period;
                }
                if (paced)
                    next = std::min(next, v.nextPicture);
            }
        }
        if (pictureDue)
            capturePicture();
        std::unique_lock<std::mutex> w(v.wakeLock);
        if (v.stopping)
            return;
        // After reading a source that sets its own pace there is no wait here, because the read
        // has already taken the time.
        if (paced || !pictureDue)
            v.wake.wait_until(w, next, [] { return v.stopping || v.woken; });
        // Cleared before the next round drains the inboxes, so a datagram pushed during this round
        // is still picked up without delay.
        v.woken = false;
        if (v.stopping)
            return;
    }
}

// The caller holds `v.lock`, so two entry points cannot both start a thread. The new thread needs
// the same lock for its first round and so waits until the caller is done.
void ensureThread()
{
    if (v.thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> w(v.wakeLock);
        // Lets the engine run again after shutdownVideo, which leaves the flag set.
        v.stopping = false;
    }
    v.thread = std::thread(videoThread);
}

// The caller holds `v.lock`. The id, SSRC, sequence number, keys, payload types and encoder
// parameters stay, so the channel can be started again.
void stopChannel(VideoChannel& ch)
{
    ch.started = false;
    ch.start = TS_VideoStartParams{};
    ch.encoder.reset();
    ch.decoder.reset();
    ch.depacketiser.reset();
    ch.havePicture = ch.broken = ch.haveSequence = false;
    std::lock_guard<std::mutex> l(v.inboxLock);
    // Otherwise datagrams from before the stop would be handled after the next start.
    v.inboxes[ch.id].packets.clear();
}

}  // namespace

// Takes only `inboxLock` and then `wakeLock`, each for a moment. The bytes are copied, so the
// caller may reuse its buffer at once.
int32_t pushVideoPacket(int32_t channel, int32_t kind, const uint8_t* data, int32_t length)
{
    if (kind != TS_PACKET_RTP && kind != TS_PACKET_RTCP)
        return TS_ERR_ARGUMENT;
    {
        std::lock_guard<std::mutex> l(v.inboxLock);
        auto it = v.inboxes.find(channel);
        if (it == v.inboxes.end())
            return TS_ERR_NOT_FOUND;
        // An unusable datagram for a known channel is counted as well and shows up in `dropped`.
        if (!data || length <= 0 || static_cast<size_t>(length) > kMaxDatagram) {
            ++it->second.overflow;
            return TS_ERR_ARGUMENT;
        }
        if (it->second.packets.size() >= kInboxCapacity) {
            ++it->second.overflow;
            return TS_ERR_BUSY;
        }
        it->second.packets.emplace_back(kind, std::vector<uint8_t>(data, data + length));
    }
    wakeThread();
    return TS_OK;
}

// Must not be called from a callback on the video thread, which would then have to join itself.
void shutdownVideo()
{
    std::thread thread;
    {
        Guard guard(v.lock);
        {
            std::lock_guard<std::mutex> w(v.wakeLock);
            v.stopping = true;
        }
        v.wake.notify_all();
        // Moved out so that the join can happen without `v.lock`: the thread needs that lock to
        // finish its round, and joining with it held would never end.
        thread = std::move(v.thread);
    }
    if (thread.joinable())
        thread.join();
    Guard guard(v.lock);
    v.capturing = false;
    v.source.reset();
    ++v.sourceGeneration;
    for (auto& [id, ch] : v.channels)
        stopChannel(*ch);
    v.channels.clear();
    std::lock_guard<std::mutex> l(v.inboxLock);
    v.inboxes.clear();
}

// Does the receiving work now, on the caller's thread, without waiting for the video thread.
void drainVideoInboxes()
{
    Guard guard(v.lock);
    drainInboxes();
}

bool videoChannelCounters(int32_t channel, VideoCounters& counters)
{
    Guard guard(v.lock);
    auto ch = findChannel(channel);
    if (!ch)
        return false;
    counters = ch->counters;
    std::lock_guard<std::mutex> l(v.inboxLock);
    // Adds the refused pushes that no drain has moved yet; drainInboxes sets the count to zero
    // when it moves them, so none is counted twice.
    counters.dropped += v.inboxes[channel].overflow;
    return true;
}

}  // namespace voxcore

using namespace voxcore;

// Not wrapped in a block on purpose of scope: the guard and `var` must live in the entry point
// itself, so that the lock is held until it returns. It fits once in a function, as a statement of
// its own.
#define VIDEO_CHANNEL_OR_FAIL(var, id) \
    Guard guard(v.lock);               \
    auto var = findChannel(id);        \
    if (!var)                          \
    return TS_ERR_NOT_FOUND

extern "C" {

int32_t TSVideo_GetDeviceCount(int32_t* count)
{
    if (!count)
        return TS_ERR_ARGUMENT;
    *count = static_cast<int32_t>(capture::deviceNames().size());
    return TS_OK;
}

int32_t TSVideo_EnumCaptureDevices(int32_t index, char* name, int32_t capacity, int32_t* length)
{
    if (!name || capacity <= 0 || index < 0)
        return TS_ERR_ARGUMENT;
    const auto names = capture::deviceNames();
    if (static_cast<size_t>(index) >= names.size())
        return TS_ERR_ARGUMENT;
    const std::string& n = names[static_cast<size_t>(index)];
    // A long name is cut to leave room for the final zero: with a capacity of 8 a name of 12 bytes
    // gives 7 bytes and the zero, and `length` gets 7.
    const size_t copied = std::min(n.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(name, n.data(), copied);
    name[copied] = 0;
    if (length)
        *length = static_cast<int32_t>(copied);
    return TS_OK;
}

int32_t TSVideo_SetCaptureDevice(const char* name)
{
    if (!name)
        return TS_ERR_ARGUMENT;
    const auto names = capture::deviceNames();
    if (std::find(names.begin(), names.end(), name) == names.end())
        return TS_ERR_NOT_FOUND;
    Guard guard(v.lock);
    // Only noted here; a running capture keeps its device until it is switched off and on. The
    // same holds for the frame size.
    v.device = name;
    return TS_OK;
}

int32_t TSVideo_SetCaptureFrameSize(int32_t width, int32_t height)
{
    // Both sides must be even because I420 stores its colour planes at half the width and half the
    // height.
    if (width < 16 || height < 16 || width > 4096 || height > 4096 || (width & 1) || (height & 1))
        return TS_ERR_ARGUMENT;
    Guard guard(v.lock);
    v.width = width;
    v.height = height;
    return TS_OK;
}

int32_t TSVideo_SetCaptureFrameRate(float frames_per_second)
{
    // Written as a negated range test so that NaN, for which every comparison is false, is refused
    // too.
    if (!(frames_per_second >= 1.0f && frames_per_second <= 60.0f))
        return TS_ERR_ARGUMENT;
    Guard guard(v.lock);
    // The video thread reads this for each picture, so a paced source that is already running
    // changes its rate at once.
    v.frameRate = frames_per_second;
    return TS_OK;
}

int32_t TSVideo_SetCaptureState(int32_t on)
{
    Guard guard(v.lock);
    if ((on != 0) == v.capturing)
        return TS_VIDEO_NO_CHANGE;
    ++v.sourceGeneration;
    if (!on) {
        v.capturing = false;
        v.source.reset();
        return TS_OK;
    }
    v.source = capture::openDevice(v.device, v.width, v.height, v.frameRate);
    // `capturing` is still false here, so the caller can simply try to switch the capture on
    // again.
    if (!v.source)
        return TS_ERR_IO;
    v.capturing = true;
    // The first picture is due at once.
    v.nextPicture = Clock::now();
    ensureThread();
    wakeThread();
    return TS_OK;
}

int32_t TSVideo_SetCaptureRender(const TS_VideoRenderParams* params)
{
    if (!params || params->width < 0 || params->height < 0 || params->width > 4096 || params->height > 4096)
        return TS_ERR_ARGUMENT;
    Guard guard(v.lock);
    v.captureRender = *params;
    return TS_OK;
}

int32_t TSVideo_CreateChannel(int32_t* channel)
{
    if (!channel)
        return TS_ERR_ARGUMENT;
    Guard guard(v.lock);
    auto ch = std::make_shared<VideoChannel>();
    ch->id = v.nextChannel++;
    // Random starting values, as RTP asks for: they make it unlikely that two streams share an
    // SSRC.
    ch->ssrc = v.random();
    ch->sequence = static_cast<uint16_t>(v.random());
    ch->timestampBase = v.random();
    v.channels[ch->id] = ch;
    {
        std::lock_guard<std::mutex> l(v.inboxLock);
        // The inbox must exist before the caller learns the id, or its first pushes would be
        // refused.
        v.inboxes[ch->id] = Inbox{};
    }
    *channel = ch->id;
    ensureThread();
    return TS_OK;
}

int32_t TSVideo_DeleteChannel(int32_t channel)
{
    VIDEO_CHANNEL_OR_FAIL(ch, channel);
    // Has to come before the inbox is erased, since stopChannel reaches it through operator[] and
    // would make a new entry. It also clears `started` for a capturePicture that still holds the
    // channel in its copy.
    stopChannel(*ch);
    v.channels.erase(channel);
    std::lock_guard<std::mutex> l(v.inboxLock);
    v.inboxes.erase(channel);
    return TS_OK;
}

int32_t TSVideo_StartChannel(int32_t channel, const TS_VideoStartParams* params)
{
    VIDEO_CHANNEL_OR_FAIL(ch, channel);
    // The send hook is required for receive-only channels as well.
    if (!params || !params->send_hook)
        return TS_ERR_ARGUMENT;
    if (ch->started)
        return TS_ERR_BUSY;
    ch->start = *params;
    ch->started = true;
    ch->keyRequested = true;
    // Full credit, so the first captured picture after the start is not skipped.
    ch->credit = 1.0;
    ch->nextReport = Clock::now() + std::chrono::microseconds(kReportMicros);
    ensureThread();
    return TS_OK;
}

int32_t TSVideo_StopChannel(int32_t channel)
{
    VIDEO_CHANNEL_OR_FAIL(ch, channel);
    if (!ch->started)
        return TS_ERR_STATE;
    stopChannel(*ch);
    return TS_OK;
}

int32_t TSVideo_SetMute(int32_t channel, int32_t on)
{
    VIDEO_CHANNEL_OR_FAIL(ch, channel);
    if (ch->muted && !on)
        ch->keyRequested = true;  // the receiver starts again from a whole picture
    ch->muted = on != 0;
    return TS_OK;
}

int32_t TSVideo_SendKeyFrame(int32_t channel)
{
    VIDEO_CHANNEL_OR_FAIL(ch, channel);
    // Takes effect with the next picture that is coded; several requests before it give one key
    // frame.
    ch->keyRequested = true;
    return TS_OK;
}

int32_t TSVideo_GetEncoderParams(int32_t channel, TS_VideoEncoderParams* params)
{
    VIDEO_CHANNEL_OR_FAIL(ch, channel);
    if (!params)
        return TS_ERR_ARGUMENT;
    *params = ch->encoderParams;
    params->name = videoCodecName(ch->kind);
    return TS_OK;
}

int32_t TSVideo_SetEncoderParams(int32_t channel, const TS_VideoEncoderParams* params)
{
    VIDEO_CHANNEL_OR_FAIL(ch, channel);
    if (!params)
        return TS_ERR_ARGUMENT;
    VideoCodecKind kind;
    if (!videoCodecFromName(params->name, kind))
        return TS_ERR_UNSUPPORTED;
    // All values are checked before the channel is changed, so a refused call leaves the old
    // settings and the running encoder in place.
    if (params->payload_type < 0 || params->payload_type > 127 || params->bitrate <= 0 ||
        !(params->frame_rate >= 1.0f && params->frame_rate <= 60.0f) || params->key_interval_ms < 0 ||
        params->width < 0 || params->height < 0 || params->width > 4096 || params->height > 4096 ||
        (params->width & 1) || (params->height & 1))
        return TS_ERR_ARGUMENT;
    ch->kind = kind;
    ch->encoderParams = *params;
    // The caller's string need not outlive the call, and `kind` already holds what it said.
    ch->encoderParams.name = nullptr;
    ch->encoder.reset();  // made again with the next picture, which is then a key frame
    return TS_OK;
}

int32_t TSVideo_SetDecoderPayload(int32_t channel, const char* name, int32_t payload_type)
{
    VIDEO_CHANNEL_OR_FAIL(ch, channel);
    VideoCodecKind kind;
    if (!videoCodecFromName(name, kind))
        return TS_ERR_UNSUPPORTED;
    if (payload_type < 0 || payload_type > 127)
        return TS_ERR_ARGUMENT;
    // Replaces an earlier entry for the same type. If the codec differs, receiveRtp changes the
    // decoder at the next packet of that type.
    ch->payloads[payload_type] = kind;
    return TS_OK;
}

int32_t TSVideo_GetDecodeSettings(int32_t channel, int32_t index, TS_VideoDecodeSettings* settings)
{
    VIDEO_CHANNEL_OR_FAIL(ch, channel);
    if (!settings || index != 0)
        return TS_ERR_ARGUMENT;
    *settings = ch->decodeSettings;
    return TS_OK;
}

int32_t TSVideo_SetDecodeSettings(int32_t channel, int32_t index, const TS_VideoDecodeSettings* settings)
{
    VIDEO_CHANNEL_OR_FAIL(ch, channel);
    if (!settings || index != 0)
        return TS_ERR_ARGUMENT;
    ch->decodeSettings = *settings;
    return TS_OK;
}

int32_t TSVideo_SetRenderParams(int32_t channel, int32_t index, const TS_VideoRenderParams* params)
{
    VIDEO_CHANNEL_OR_FAIL(ch, channel);
    if (!params || index != 0 || params->width < 0 || params->height < 0 || params->width > 4096 ||
        params->height > 4096)
        return TS_ERR_ARGUMENT;
    ch->render = *params;
    return TS_OK;
}

int32_t TSVideo_GetArsParams(int32_t channel, TS_VideoArsParams* params)
{
    VIDEO_CHANNEL_OR_FAIL(ch, channel);
    if (!params)
        return TS_ERR_ARGUMENT;
    *params = ch->ars;
    return TS_OK;
}

int32_t TSVideo_SetArsParams(int32_t channel, const TS_VideoArsParams* params)
{
    VIDEO_CHANNEL_OR_FAIL(ch, channel);
    if (!params)
        return TS_ERR_ARGUMENT;
    ch->ars = *params;
    return TS_OK;
}

int32_t TSVideo_SetEncryption(int32_t channel, int32_t on)
{
    VIDEO_CHANNEL_OR_FAIL(ch, channel);
    // Applies from the next packet in both directions. Until TSVideo_SetSRTPParams has given the
    // keys, a protected channel neither sends nor accepts anything.
    ch->encryption = on != 0;
    return TS_OK;
}

int32_t TSVideo_SetSRTPParams(int32_t channel, const TS_SRTPParams* send, const TS_SRTPParams* receive)
{
    VIDEO_CHANNEL_OR_FAIL(ch, channel);
    int32_t result = TS_OK;
    std::unique_ptr<Srtp> sendSession, receiveSession;
    // Both sessions are made before either is put in place, so a failure in the second leaves the
    // channel with its old pair. A null argument keeps the session of that direction.
    if (send && !(sendSession = makeSession(*send, true, result)))
        return result;
    if (receive && !(receiveSession = makeSession(*receive, false, result)))
        return result;
    if (send)
        ch->srtpSend = std::move(sendSession);
    if (receive)
        ch->srtpReceive = std::move(receiveSession);
    return TS_OK;
}

int32_t TSVideo_VideoDataHook_Register(int32_t channel, int32_t point, TS_VideoHook hook, void* user)
{
    VIDEO_CHANNEL_OR_FAIL(ch, channel);
    if (point != TS_VIDEO_HOOK_CAPTURED || !hook)
        return TS_ERR_ARGUMENT;
    // One hook per channel; the old one must be unregistered first, even to set the same one
    // again.
    if (ch->hook)
        return TS_ERR_BUSY;
    ch->hook = hook;
    ch->hookUser = user;
    return TS_OK;
}

int32_t TSVideo_VideoDataHook_Unregister(int32_t channel, int32_t point)
{
    VIDEO_CHANNEL_OR_FAIL(ch, channel);
    if (point != TS_VIDEO_HOOK_CAPTURED || !ch->hook)
        return TS_ERR_NOT_FOUND;
    ch->hook = nullptr;
    ch->hookUser = nullptr;
    return TS_OK;
}

}  // extern "C"
