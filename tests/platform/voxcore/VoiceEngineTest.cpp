/*
 * Drives the voice engine through its C interface and checks the sound, packets, reports, counters
 * and files that come out. Many tests create two channels, give them send hooks that feed each
 * other, attach audio hooks or push datagrams, and then advance the engine with voxcore::step;
 * results are read after that. Relays between the channels drop or delay packets by known amounts,
 * so the reported figures can be worked out beforehand. A small codec plug-in and guarded
 * callbacks show which calls the engine makes and when they end. HookStress runs without step, so
 * it paces itself with sleeps and counts in atomics.
 */
#include "platform/voxcore/voxcore.h"

#include "platform/audiodev/WavFile.h"
#include "platform/voxcore/EngineControl.h"
#include "platform/voxcore/RtpPacket.h"
#include "tests/platform/voxcore/VoxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

using voxtest::EngineFixture;

// Two channels on external transport wired to each other through their send hooks. The relay
// can drop every n-th RTP packet and keeps what it carried.
struct Link
{
    int32_t a = 0, b = 0;
    // Zero lets everything through. With 10, the 10th, 20th, 30th RTP packet and so on are lost.
    int dropEvery = 0;
    // Advances only while dropEvery is nonzero, because the test in sendFromA short-circuits
    // before the increment.
    int rtpCount = 0;
    std::vector<std::vector<uint8_t>> fromA;  // RTP packets A sent
};

// Records each RTP packet before deciding its fate, so fromA.size() counts the dropped ones too
// and the loss test can derive the expected loss from it. RTCP is neither recorded nor dropped,
// which lets the reports about the loss get through.
int32_t sendFromA(void* user, int32_t kind, const uint8_t* data, int32_t length)
{
    auto* link = static_cast<Link*>(user);
    if (kind == TS_PACKET_RTP) {
        link->fromA.emplace_back(data, data + length);
        if (link->dropEvery && ++link->rtpCount % link->dropEvery == 0)
            return 0;
    }
    return TSVoice_PushMediaPacket(link->b, kind, data, length);
}

// The way back is neither recorded nor dropped, so loss in these tests exists in the direction
// from A to B only.
int32_t sendFromB(void* user, int32_t kind, const uint8_t* data, int32_t length)
{
    auto* link = static_cast<Link*>(user);
    return TSVoice_PushMediaPacket(link->a, kind, data, length);
}

struct ToneSource
{
    std::vector<int16_t> samples;
    // Runs on across callbacks and is never reset; the modulo in fillTone turns it into a position
    // in the loop.
    size_t at = 0;
};
// Overwrites whatever the engine put in the buffer, so the channel sends the tone instead of its
// own input. samples must not be empty, as its size is the divisor.
void fillTone(TS_AudioHookData* d)
{
    auto* src = static_cast<ToneSource*>(d->user);
    for (int i = 0; i < d->count; ++i)
        d->samples[i] = src->samples[src->at++ % src->samples.size()];
}

class VoiceEngine : public EngineFixture
{
protected:
    // Sets both encoder formats before the pair is started. The engine keeps the address of link
    // as the hooks' user pointer, so link has to stay in place while turns run. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void open(Link& link, const TS_CodecFormat& f)
    {
        ASSERT_EQ(TSVoice_CreateChannel(&link.a), TS_OK);
        ASSERT_EQ(TSVoice_CreateChannel(&link.b), TS_OK);
        ASSERT_EQ(TSVoice_SetEncoderParams(link.a, &f), TS_OK);
        ASSERT_EQ(TSVoice_SetEncoderParams(link.b, &f), TS_OK);
        voxtest::startPair(link.a, link.b, &link, sendFromA, sendFromB);
    }
};

struct EngineCodecCase
{
    const char* name;
    int pt;
    int samples;
    int parameter;
};

// Uses WithParamInterface and not TestWithParam, because VoiceEngine already brings in the test
// base class and a second copy would make it ambiguous.
class EngineCodecs : public VoiceEngine, public ::testing::WithParamInterface<EngineCodecCase>
{
};

// What channel A's encoder takes in comes out of channel B's decoder.
TEST_P(EngineCodecs, ToneCrossesBetweenTwoChannels)
{
    const EngineCodecCase c = GetParam();
    Link link;
    open(link, voxtest::encoderFormat(c.name, c.pt, c.samples, c.parameter));
    // 8000 samples hold exactly 500 periods of 16 samples, so the tone runs on without a jump when
    // fillTone wraps round.
    ToneSource source{voxtest::tone(500, 8000), 0};
    std::vector<int16_t> received;
    ASSERT_EQ(TSVoice_AudioDataHook_Register(link.a, ts_adhp_encoder_input, fillTone, &source, 2), TS_OK);
    ASSERT_EQ(
        TSVoice_AudioDataHook_Register(link.b, ts_adhp_decoder_output, voxtest::collectSamples, &received, 2),
        TS_OK);
    ASSERT_TRUE(voxcore::step(100));
    ASSERT_GT(received.size(), 8000u);
    // The two windows start at different places on purpose: the tone repeats every 16 samples, so
    // the correlation finds a match at some small shift. Starting 3200 samples into the received
    // sound leaves the start-up out.
    std::vector<int16_t> sent(source.samples.begin() + 1600, source.samples.begin() + 4800);
    std::vector<int16_t> got(received.begin() + 3200, received.end());
    EXPECT_GT(voxtest::bestCorrelation(sent, got, 800), 0.85) << c.name;
    for (const auto& packet : link.fromA) {
        voxcore::RtpHeader h;
        ASSERT_TRUE(voxcore::parseRtp(packet.data(), packet.size(), h));
        EXPECT_EQ(h.payloadType, c.pt);
    }
    // Nothing is lost on this link, so B must have received exactly as many RTP packets as A sent,
    // and dropped none.
    voxcore::ChannelCounters counters;
    ASSERT_TRUE(voxcore::channelCounters(link.b, counters));
    EXPECT_EQ(counters.dropped, 0u);
    EXPECT_EQ(counters.rtpReceived, link.fromA.size());
}

// The 240-sample case makes packets of 30 ms, which do not line up with the engine's 20 ms turns,
// so sound has to be carried over from one turn to the next.
INSTANTIATE_TEST_SUITE_P(Codecs, EngineCodecs,
                         ::testing::Values(EngineCodecCase{"G.711 uLaw", 0, 160, 0},
                                           EngineCodecCase{"G.711 ALaw", 8, 240, 0},
                                           EngineCodecCase{"GSM AMR NB", 97, 160, 7},
                                           EngineCodecCase{"GSM AMR NB", 97, 80, 7},  // one frame
                                           EngineCodecCase{"G.729", 18, 160, 0},
                                           EngineCodecCase{"SPIRIT IP-MR Ver2.5", 2, 160, 32}));

TEST_F(VoiceEngine, RefusesILbcAndKeepsTheCodecBefore)
{
    Link link;
    open(link, voxtest::encoderFormat("G.711 ALaw", 8, 160, 0));
    // The payload type differs from the one in use, so reading back 8 afterwards shows that the
    // refused call left the number alone as well as the name.
    const TS_CodecFormat ilbc = voxtest::encoderFormat("iLBC", 97, 240, 0);
    EXPECT_EQ(TSVoice_SetEncoderParams(link.a, &ilbc), TS_ERR_UNSUPPORTED);
    TS_CodecFormat now{};
    ASSERT_EQ(TSVoice_GetEncoderParams(link.a, &now), TS_OK);
    EXPECT_STREQ(now.name, "G.711 ALaw");
    EXPECT_EQ(now.payload_type, 8);
    // RTP has seven bits for the payload type, so 128 is the first value that does not fit.
    const TS_CodecFormat badPt = voxtest::encoderFormat("G.711 ALaw", 128, 160, 0);
    EXPECT_EQ(TSVoice_SetEncoderParams(link.a, &badPt), TS_ERR_ARGUMENT);
}

// A relay that drops every tenth packet shows as 10 % loss in both sides' reports, with a round
// trip once each side has heard the other's sender report.
TEST_F(VoiceEngine, ReportsShowTheRelaysLoss)
{
    Link link;
    link.dropEvery = 10;
    open(link, voxtest::encoderFormat("G.711 uLaw", 0, 160, 0));
    // 780 turns of 20 ms are 15.6 seconds, which leaves time for reports to cross in both
    // directions.
    ASSERT_TRUE(voxcore::step(260 * 3));
    int32_t count = 0;
    ASSERT_EQ(TSVoice_GetParticipantCount(link.b, &count), TS_OK);
    ASSERT_EQ(count, 1);
    uint32_t ssrcA = 0;
    ASSERT_EQ(TSVoice_EnumParticipants(link.b, 0, &ssrcA), TS_OK);
    // Index 1 is just past the only participant. The refused call gets the same variable that the
    // lookups below rely on, so it must leave the value untouched.
    EXPECT_EQ(TSVoice_EnumParticipants(link.b, 1, &ssrcA + 0), TS_ERR_ARGUMENT);
    TS_RTCPReport atB[3];
    ASSERT_EQ(TS_RTCP_GetParticipantReports(link.b, ssrcA, atB), TS_OK);
    // fraction_lost counts in 256ths: 10 % is 25.6, and integer division puts the bounds at 20 and
    // 30.
    EXPECT_GE(atB[0].fraction_lost, 256 * 8 / 100);
    EXPECT_LE(atB[0].fraction_lost, 256 * 12 / 100);
    // fromA includes the packets the relay swallowed, so a tenth of its size is the number lost.
    // After 780 packets that is about 78.
    EXPECT_NEAR(atB[0].cumulative_lost, static_cast<int>(link.fromA.size() / 10), 2);
    uint32_t ssrcB = 0;
    ASSERT_EQ(TSVoice_EnumParticipants(link.a, 0, &ssrcB), TS_OK);
    // Entry 0 is this side's own measure of the peer, entry 1 the peer's measure of this side, and
    // entry 2 comes from the peer's sender report. That is why entry 1 carries A's own ssrc.
    TS_RTCPReport atA[3];
    ASSERT_EQ(TS_RTCP_GetParticipantReports(link.a, ssrcB, atA), TS_OK);
    EXPECT_EQ(atA[1].ssrc, ssrcA);
    EXPECT_GE(atA[1].fraction_lost, 256 * 8 / 100);
    EXPECT_LE(atA[1].fraction_lost, 256 * 12 / 100);
    EXPECT_GT(atA[2].packets, 0u);  // B's sender report counts
    // Flipping one bit gives a source that the channel has not heard from.
    EXPECT_EQ(TS_RTCP_GetParticipantReports(link.a, ssrcB ^ 1, atA), TS_ERR_NOT_FOUND);
}

// A relay that holds every packet for a number of turns each way, and odd-numbered RTP packets
// one turn more. The test delivers what is due between turns.
struct DelayLine
{
    struct Held
    {
        // The value of turn at which the packet is handed over.
        int due;
        int32_t to, kind;
        std::vector<uint8_t> bytes;
    };
    int32_t a = 0, b = 0;
    int turn = 0, hold = 0;
    std::vector<Held> held;
    // Must run after each step, as it is what moves the clock. A packet sent in the first step
    // with hold 3 has due 3, is pushed after the third step and is seen by the receiver in the
    // fourth, 60 ms after it left.
    void deliver()
    {
        ++turn;
        // The partition has to be stable. An odd packet, held 4 turns, falls due together with the
        // even one sent a turn later; keeping the order they were queued in delivers them in
        // sequence.
        auto due =
            std::stable_partition(held.begin(), held.end(), [&](const Held& h) { return h.due <= turn; });
        // held must not grow inside this loop, since a push_back would invalidate the iterators.
        // Sending happens in step, so the pushes here add nothing to it.
        for (auto it = held.begin(); it != due; ++it)
            TSVoice_PushMediaPacket(it->to, it->kind, it->bytes.data(),
                                    static_cast<int32_t>(it->bytes.size()));
        held.erase(held.begin(), due);
    }
};
// Copies the bytes, because they are delivered turns after the hook has returned. It reports the
// full length as sent, so the engine does not notice the delay.
int32_t delayed(DelayLine* line, int32_t to, int32_t kind, const uint8_t* data, int32_t length)
{
    voxcore::RtpHeader h;
    // RTCP is never late, so the round trip stays at twice the hold while the RTP arrival times
    // still vary.
    const bool late = kind == TS_PACKET_RTP && voxcore::parseRtp(data, size_t(length), h) && (h.sequence & 1);
    line->held.push_back({line->turn + line->hold + (late ? 1 : 0), to, kind, {data, data + length}});
    return length;
}
// A send hook is not told the destination, so each direction has its own wrapper that picks the
// receiving channel from the line.
int32_t delayedToB(void* user, int32_t kind, const uint8_t* data, int32_t length)
{
    return delayed(static_cast<DelayLine*>(user), static_cast<DelayLine*>(user)->b, kind, data, length);
}
int32_t delayedToA(void* user, int32_t kind, const uint8_t* data, int32_t length)
{
    return delayed(static_cast<DelayLine*>(user), static_cast<DelayLine*>(user)->a, kind, data, length);
}

// Packets held 60 ms each way give a round trip of 120 ms; a 20 ms delay on every other packet
// shows as jitter of about 160 timestamp units.
TEST_F(VoiceEngine, ReportsShowTheRelaysDelayAndJitter)
{
    DelayLine line;
    // Three turns of 20 ms are the 60 ms each way.
    line.hold = 3;
    ASSERT_EQ(TSVoice_CreateChannel(&line.a), TS_OK);
    ASSERT_EQ(TSVoice_CreateChannel(&line.b), TS_OK);
    voxtest::startPair(line.a, line.b, &line, delayedToB, delayedToA);
    for (int i = 0; i < 260 * 3; ++i) {
        ASSERT_TRUE(voxcore::step(1));
        line.deliver();
    }
    // Delay and jitter are the same in both directions, so both ends have to report the same
    // figures.
    for (auto [from, to] : {std::pair{line.a, line.b}, std::pair{line.b, line.a}}) {
        uint32_t peer = 0;
        ASSERT_EQ(TSVoice_EnumParticipants(from, 0, &peer), TS_OK);
        TS_RTCPReport r[3];
        ASSERT_EQ(TS_RTCP_GetParticipantReports(from, peer, r), TS_OK);
        // Transit times alternate between 60 and 80 ms, so neighbouring packets differ by 20 ms,
        // or 160 units at 8000 a second. The running mean of a constant difference settles on that
        // difference.
        EXPECT_NEAR(r[0].jitter, 160, 30);  // our measure of the peer's stream
        EXPECT_NEAR(r[1].jitter, 160, 30);  // the peer's measure of ours
        EXPECT_EQ(r[0].fraction_lost, 0);
        // 0.120 seconds is about 7864 units, and the tolerance of 5 ms about 328.
        EXPECT_NEAR(r[1].round_trip, 0.120 * 65536, 0.005 * 65536);  // 65536 units a second
    }
}

TEST_F(VoiceEngine, DigitsGoOutAsTelephoneEvents)
{
    Link link;
    open(link, voxtest::encoderFormat("G.711 uLaw", 0, 160, 0));
    ASSERT_TRUE(voxcore::step(5));
    // One character that cannot be dialled refuses the whole string. If its "1" had been queued
    // all the same, 21 event packets would follow below and not 14.
    EXPECT_EQ(TSVoice_PushDTMFString(link.a, "1x", 100), TS_ERR_ARGUMENT);
    ASSERT_EQ(TSVoice_PushDTMFString(link.a, "1#", 100), TS_OK);
    // Discards the voice packets of the first five turns. The digits go out in the turns that
    // follow, so none of their packets are lost here.
    link.fromA.clear();
    ASSERT_TRUE(voxcore::step(30));
    struct Seen
    {
        uint8_t event;
        bool end;
        uint16_t duration;
        uint32_t timestamp;
        bool marker;
    };
    std::vector<Seen> events;
    for (const auto& packet : link.fromA) {
        voxcore::RtpHeader h;
        ASSERT_TRUE(voxcore::parseRtp(packet.data(), packet.size(), h));
        // 101 is the payload type the events arrive under; the other packets are ordinary voice.
        if (h.payloadType != 101)
            continue;
        voxcore::TelephoneEvent e;
        ASSERT_TRUE(voxcore::parseTelephoneEvent(h.payload, h.payloadLength, e));
        events.push_back({e.event, e.end, e.duration, h.timestamp, h.marker});
    }
    // Per digit: 4 packets of 20..80 ms, then the end (100 ms) three times.
    ASSERT_EQ(events.size(), 14u);
    for (int d = 0; d < 2; ++d) {
        // Each digit takes seven packets, so the second one starts at index 7.
        const Seen* digit = &events[static_cast<size_t>(7 * d)];
        // Telephone event codes 0 to 9 are the digits themselves, 10 is the star and 11 the hash
        // sign.
        EXPECT_EQ(digit[0].event, d == 0 ? 1 : 11);
        EXPECT_TRUE(digit[0].marker);
        for (int i = 0; i < 7; ++i) {
            // The timestamp stays at the start of the digit while the duration grows, so a
            // receiver can tell that the packets belong to one key press.
            EXPECT_EQ(digit[i].timestamp, digit[0].timestamp);
            EXPECT_EQ(digit[i].end, i >= 4);
            // Durations run 160, 320, 480, 640 and 800, and the last two packets repeat 800.
            // Losing one or two of the end packets therefore does not lose the end.
            EXPECT_EQ(digit[i].duration, std::min(i + 1, 5) * 160);
        }
    }
    voxcore::ChannelCounters counters;
    ASSERT_TRUE(voxcore::channelCounters(link.b, counters));
    // This counts packets, not digits, so two digits give 14.
    EXPECT_EQ(counters.eventsReceived, 14u);
}

// In-band digits are tones in the sound (697 and 1209 Hz for "1"), with no event packets.
TEST_F(VoiceEngine, InBandDigitsAreTonesInTheSound)
{
    Link link;
    open(link, voxtest::encoderFormat("G.711 uLaw", 0, 160, 0));
    const TS_DTMFParams inband{1, 10};
    ASSERT_EQ(TSVoice_SetDTMFParams(link.a, TS_DTMF_PARAMS, &inband), TS_OK);
    EXPECT_EQ(TSVoice_SetDTMFParams(link.a, 3, &inband), TS_ERR_ARGUMENT);
    std::vector<int16_t> received;
    ASSERT_EQ(
        TSVoice_AudioDataHook_Register(link.b, ts_adhp_decoder_output, voxtest::collectSamples, &received, 2),
        TS_OK);
    ASSERT_EQ(TSVoice_PushDTMFString(link.a, "1", 200), TS_OK);
    ASSERT_TRUE(voxcore::step(15));
    // Payload type 0 on every packet shows that the digit travelled as sound and that no event was
    // sent beside it.
    for (const auto& packet : link.fromA) {
        voxcore::RtpHeader h;
        ASSERT_TRUE(voxcore::parseRtp(packet.data(), packet.size(), h));
        EXPECT_EQ(h.payloadType, 0);
    }
    ASSERT_GE(received.size(), 160u * 12);
    // Takes 800 samples, from 80 to 180 ms, out of the middle of the 200 ms digit, clear of the
    // delay at the start and the fade at the end.
    std::vector<int16_t> middle(received.begin() + 160 * 4, received.begin() + 160 * 9);
    // Adds the row and column tones of one key. The sum is formed as an int and then narrowed, so
    // the two amplitudes together have to fit in 16 bits.
    const auto pair = [](double low, double high) {
        auto a = voxtest::tone(low, 800), b = voxtest::tone(high, 800);
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = static_cast<int16_t>(a[i] + b[i]);
        return a;
    };
    EXPECT_GT(voxtest::bestCorrelation(pair(697, 1209), middle, 80), 0.9);
    // These are the tones of "5", which shares neither its row nor its column with "1", so a match
    // would mean the comparison accepts anything.
    EXPECT_LT(voxtest::bestCorrelation(pair(770, 1336), middle, 80), 0.5);
}

TEST_F(VoiceEngine, MalformedDatagramsAreCountedAndDropped)
{
    Link link;
    open(link, voxtest::encoderFormat("G.711 uLaw", 0, 160, 0));
    // Three bytes, well short of the 12-byte RTP header.
    const uint8_t junk[] = {0x80, 0x00, 0x01};
    // A well-formed header with payload type 34, which this channel has no decoder for.
    const uint8_t foreign[] = {0x80, 0x22, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 1, 2};
    // The length field says 50, which stands for 51 words or 204 bytes, while only 8 are there.
    const uint8_t rtcp[] = {0x80, 200, 0, 50, 1, 2, 3, 4};
    // TS_OK means the datagram was accepted for the channel, not that it parses. The verdict shows
    // in the counters after the next turn.
    EXPECT_EQ(TSVoice_PushMediaPacket(link.b, TS_PACKET_RTP, junk, sizeof junk), TS_OK);
    EXPECT_EQ(TSVoice_PushMediaPacket(link.b, TS_PACKET_RTP, foreign, sizeof foreign), TS_OK);
    EXPECT_EQ(TSVoice_PushMediaPacket(link.b, TS_PACKET_RTCP, rtcp, sizeof rtcp), TS_OK);
    EXPECT_EQ(TSVoice_PushMediaPacket(link.b, 2, rtcp, sizeof rtcp), TS_ERR_ARGUMENT);
    EXPECT_EQ(TSVoice_PushMediaPacket(999, TS_PACKET_RTP, junk, sizeof junk), TS_ERR_NOT_FOUND);
    ASSERT_TRUE(voxcore::step(1));
    voxcore::ChannelCounters counters;
    ASSERT_TRUE(voxcore::channelCounters(link.b, counters));
    // Only the first three count: the wrong kind and the unknown channel were refused at the call
    // and never reached B.
    EXPECT_EQ(counters.dropped, 3u);
}

// Datagrams from ever new sources stop adding participants at 64 and are dropped.
TEST_F(VoiceEngine, MadeUpSourcesDoNotGrowWithoutEnd)
{
    Link link;
    open(link, voxtest::encoderFormat("G.711 uLaw", 0, 160, 0));
    // All 100 go in before the turn runs, so they are queued ahead of anything A sends and take up
    // the participant places.
    for (uint32_t ssrc = 1; ssrc <= 100; ++ssrc) {
        voxcore::RtpHeader h;
        h.ssrc = ssrc;
        const uint8_t payload[160] = {};
        std::vector<uint8_t> bytes;
        voxcore::writeRtp(bytes, h, payload, sizeof payload);
        ASSERT_EQ(TSVoice_PushMediaPacket(link.b, TS_PACKET_RTP, bytes.data(), int32_t(bytes.size())), TS_OK);
    }
    ASSERT_TRUE(voxcore::step(1));
    int32_t count = 0;
    ASSERT_EQ(TSVoice_GetParticipantCount(link.b, &count), TS_OK);
    EXPECT_EQ(count, 64);
    voxcore::ChannelCounters counters;
    ASSERT_TRUE(voxcore::channelCounters(link.b, counters));
    // With 64 places filled by made-up sources, 36 are turned away. It is a lower bound because
    // A's own packets may then find no place either.
    EXPECT_GE(counters.dropped, 100u - 64u);
}

// Calls that are allowed only while the test says so: a violation is a call after the unregister
// or stop that should have ended them.
struct Guarded
{
    std::atomic<bool> allowed{false};
    std::atomic<int> calls{0};
    std::atomic<int> violations{0};
    // A violation is counted as a call too, so calls is the total. The members are atomic because
    // the media thread enters while the test thread flips allowed and reads the counts.
    void enter()
    {
        if (!allowed.load())
            ++violations;
        ++calls;
    }
};

// A plug-in that sends the samples' high bytes: enough to see the engine use its tables.
struct BytePlugin
{
    const TS_CodecPluginTable* table;
    // getEncoder hands out nothing but this object's address, so the table pointer at its front is
    // what leads to the encoder functions. Keep it first; the same holds for Decoder.
    struct Encoder
    {
        const TS_CodecEncoderTable* table;
        // The encoded packet is returned as a pointer into this buffer, so the next encode
        // overwrites it. Its size matches the 480 samples that getInfo gives as the largest
        // packet.
        uint8_t packet[480];
    } encoder;
    struct Decoder
    {
        const TS_CodecDecoderTable* table;
        int16_t samples[480];
    } decoder;
    std::atomic<int> encodes{0}, decodes{0}, releases{0};
    std::atomic<int> formatSamples{0};
    Guarded* guard = nullptr;
};
int32_t noop(void*)
{
    return 0;
}
// The comma expression stores the encoder in both out parameters and then returns 0.
int32_t getEncoder(void* p, void** a, void** b)
{
    return *a = *b = &static_cast<BytePlugin*>(p)->encoder, 0;
}
int32_t getDecoder(void* p, void** a, void** b)
{
    return *a = *b = &static_cast<BytePlugin*>(p)->decoder, 0;
}
// The mask says which fields the caller wants, and only those are filled. The name is a string
// literal and so outlives the call.
int32_t getInfo(void*, TS_CodecInfo* info)
{
    if (info->mask & 1)
        info->name = "BYTES";
    if (info->mask & 4)
        info->frame_samples = 160, info->max_packet_samples = 480;
    return 0;
}
int32_t getFormat(void*, TS_CodecFormat*)
{
    return 0;
}
// The encoder and decoder functions receive only their own part, while the counters sit in the
// enclosing plug-in. Subtracting the member's offset leads back to it, so the flag must match the
// part that is passed.
BytePlugin* owner(void* side, bool encoder)
{
    auto* base =
        static_cast<char*>(side) - (encoder ? offsetof(BytePlugin, encoder) : offsetof(BytePlugin, decoder));
    return reinterpret_cast<BytePlugin*>(base);
}
int32_t setFormat(void* e, const TS_CodecFormat* f)
{
    // Without this bit the samples field is not meant to be read, and the stored value stays as it
    // was.
    if (f->mask & TS_FMT_SAMPLES)
        owner(e, true)->formatSamples = f->samples;
    return 0;
}
int32_t releaseEncoder(void* e)
{
    return ++owner(e, true)->releases, 0;
}
int32_t releaseDecoder(void* d)
{
    return ++owner(d, false)->releases, 0;
}
// Keeps the upper eight bits of each sample: 1000 becomes 3, and -1000 becomes -4, stored as 0xFC.
// The count is not clamped here; it relies on the 480-sample limit given in getInfo.
int32_t encodeBytes(void* e, TS_EncodeArgs* args)
{
    auto* enc = static_cast<BytePlugin::Encoder*>(e);
    for (int i = 0; i < args->sample_count; ++i)
        enc->packet[i] = static_cast<uint8_t>(args->samples[i] >> 8);
    args->packet = enc->packet;
    args->packet_length = args->sample_count;
    ++owner(e, true)->encodes;
    if (Guarded* g = owner(e, true)->guard)
        g->enter();
    return 0;
}
int32_t decodeBytes(void* d, TS_DecodeArgs* args)
{
    auto* dec = static_cast<BytePlugin::Decoder*>(d);
    const int n = std::min(args->packet_length, 480);
    // Goes through int8_t to get the sign back: 0xFC is -4 and gives -1024 for an original -1000.
    // The error stays below 256, which is small enough for the correlation check.
    for (int i = 0; i < n; ++i)
        dec->samples[i] = static_cast<int16_t>(static_cast<int8_t>(args->packet[i]) * 256);
    args->samples = dec->samples;
    args->sample_count = n;
    // Two bytes for each sample.
    args->sample_width = 2;
    ++owner(d, false)->decodes;
    if (Guarded* g = owner(d, false)->guard)
        g->enter();
    return 0;
}
const TS_CodecPluginTable kPluginTable = {noop, getEncoder, getDecoder, getInfo, getFormat};
const TS_CodecEncoderTable kEncoderTable = {releaseEncoder, noop, getFormat, setFormat, encodeBytes};
const TS_CodecDecoderTable kDecoderTable = {releaseDecoder, noop, decodeBytes};

TEST_F(VoiceEngine, RegisteredPluginCarriesTheChannelAndStopsAtUnregister)
{
    BytePlugin pa{&kPluginTable, {&kEncoderTable, {}}, {&kDecoderTable, {}}};
    BytePlugin pb{&kPluginTable, {&kEncoderTable, {}}, {&kDecoderTable, {}}};
    Link link;
    ASSERT_EQ(TSVoice_CreateChannel(&link.a), TS_OK);
    ASSERT_EQ(TSVoice_CreateChannel(&link.b), TS_OK);
    const TS_CodecFormat f = voxtest::encoderFormat("BYTES", 102, 160, 0);
    // A codec is known only to the channel it was registered on, so each channel gets a plug-in of
    // its own below.
    EXPECT_EQ(TSVoice_SetEncoderParams(link.a, &f), TS_ERR_UNSUPPORTED);  // not registered yet
    ASSERT_EQ(TSVoice_RegisterCodec(link.a, &kPluginTable, &pa), TS_OK);
    ASSERT_EQ(TSVoice_RegisterCodec(link.b, &kPluginTable, &pb), TS_OK);
    EXPECT_EQ(TSVoice_RegisterCodec(link.b, &kPluginTable, &pb), TS_ERR_BUSY);
    ASSERT_EQ(TSVoice_SetEncoderParams(link.a, &f), TS_OK);
    ASSERT_EQ(TSVoice_SetEncoderParams(link.b, &f), TS_OK);
    EXPECT_EQ(pa.formatSamples.load(), 160);
    EXPECT_EQ(pa.releases.load(), 0);
    voxtest::startPair(link.a, link.b, &link, sendFromA, sendFromB);
    ToneSource source{voxtest::tone(400, 8000), 0};
    std::vector<int16_t> received;
    TSVoice_AudioDataHook_Register(link.a, ts_adhp_encoder_input, fillTone, &source, 2);
    TSVoice_AudioDataHook_Register(link.b, ts_adhp_decoder_output, voxtest::collectSamples, &received, 2);
    ASSERT_TRUE(voxcore::step(50));
    // 50 turns of one packet each allow for one missed encode. The decoder gets more slack, since
    // playing starts only after some packets have arrived.
    EXPECT_GE(pa.encodes.load(), 49);
    EXPECT_GE(pb.decodes.load(), 45);
    std::vector<int16_t> sent(source.samples.begin() + 800, source.samples.begin() + 4000);
    EXPECT_GT(voxtest::bestCorrelation(sent, received, 800), 0.95);
    // Unregistering releases both sides and ends the calls; deleting a channel does the same.
    ASSERT_EQ(TSVoice_UnregisterCodec(link.a, &kPluginTable, &pa), TS_OK);
    // One release for the encoder and one for the decoder, both through the same counter.
    EXPECT_EQ(pa.releases.load(), 2);
    // Taken after the unregister has returned, so a single later encode would make the comparison
    // fail.
    const int before = pa.encodes.load();
    ASSERT_TRUE(voxcore::step(20));
    EXPECT_EQ(pa.encodes.load(), before);
    EXPECT_EQ(TSVoice_UnregisterCodec(link.a, &kPluginTable, &pa), TS_ERR_NOT_FOUND);
    ASSERT_EQ(TSVoice_DeleteChannel(link.b), TS_OK);
    EXPECT_EQ(pb.releases.load(), 2);
}

class SoundFiles : public VoiceEngine
{
protected:
    // The process id keeps test runs that go on at the same time out of each other's folder.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("voxcore-sound-" + std::to_string(::getpid()));
    void SetUp() override
    {
        std::filesystem::create_directories(dir);
        VoiceEngine::SetUp();
    }
    // The engine goes first, as a test may end with a player still holding a file in the folder.
    void TearDown() override
    {
        VoiceEngine::TearDown();
        std::filesystem::remove_all(dir);
    }
    std::string write(const char* name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = (dir / name).string();
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }
};

// A WAV played into channel A reaches B; a recorder on B writes what B played to a WAV.
TEST_F(SoundFiles, PlayIntoAChannelAndRecordTheOtherSide)
{
    const std::string source = (dir / "tone.wav").string();
    const auto samples = voxtest::tone(600, 4000);
    {
        audiodev::WavWriter w;
        ASSERT_TRUE(w.open(source));
        ASSERT_TRUE(w.write(samples.data(), samples.size()));
    }
    Link link;
    open(link, voxtest::encoderFormat("G.711 uLaw", 0, 160, 0));
    TS_PlaySoundSettings play{};
    // The mask names the fields that count, so each field set below needs its bit here.
    play.mask = TS_PLAY_FILE | TS_PLAY_TARGET | TS_PLAY_REPEAT;
    play.file = source.c_str();
    play.channel = link.a;
    play.to_channel = 1;
    play.repeat = 1;
    int32_t player = 0;
    ASSERT_EQ(TSPlaySound_StartEx(&play, &player), TS_OK);
    const std::string target = (dir / "out.wav").string();
    TS_RecordSoundSettings rec{};
    rec.channel = link.b;
    rec.source = TS_RECORD_PLAYOUT;
    rec.file = target.c_str();
    int32_t recorder = 0;
    ASSERT_EQ(TSRecordSound_StartEx(&rec, &recorder), TS_OK);
    ASSERT_TRUE(voxcore::step(50));
    int32_t playing = 0;
    ASSERT_EQ(TSPlaySound_IsPlaying(player, &playing), TS_OK);
    EXPECT_EQ(playing, 1);  // shorter than the run, but repeating
    // The recorder has to stop before the file is read back, so that everything recorded is in it.
    ASSERT_EQ(TSRecordSound_Stop(recorder), TS_OK);
    ASSERT_EQ(TSPlaySound_Stop(player), TS_OK);
    EXPECT_EQ(TSPlaySound_IsPlaying(player, &playing), TS_ERR_NOT_FOUND);
    std::vector<int16_t> recorded;
    ASSERT_TRUE(audiodev::readWav(target, recorded));
    // 50 turns could give 50 packets of sound; up to five are allowed for the start-up.
    EXPECT_GE(recorded.size(), 45u * 160);
    // The lag range is one full pass of the 4000-sample file, so the opening half is found
    // wherever the recording happened to start in the loop.
    EXPECT_GT(voxtest::bestCorrelation(std::vector<int16_t>(samples.begin(), samples.begin() + 2000),
                                       std::vector<int16_t>(recorded.begin() + 800, recorded.end()), 4000),
              0.95);
}

TEST_F(SoundFiles, FilesThatAreNotUsableWavFail)
{
    // Room for a 44-byte header and 160 samples of two bytes; the resize below trims it to what
    // was really read.
    std::vector<uint8_t> good(44 + 320, 0);
    audiodev::WavWriter w;
    const std::string okPath = (dir / "ok.wav").string();
    ASSERT_TRUE(w.open(okPath));
    std::vector<int16_t> silence(160);
    w.write(silence.data(), silence.size());
    w.close();
    FILE* f = std::fopen(okPath.c_str(), "rb");
    good.resize(static_cast<size_t>(std::fread(good.data(), 1, good.size(), f)));
    std::fclose(f);
    // Works on a copy, so each bad file differs from the good one in a single header field and its
    // refusal can be put down to that field.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        auto b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    // The offsets follow the usual WAV header: 16 is the size of the format chunk, 20 the format
    // tag, 22 the channels, 24 the rate and 34 the bits per sample. The cut at 30 bytes falls
    // inside the format chunk.
    const std::pair<const char*, std::vector<uint8_t>> bad[] = {
        {"text.wav", {'h', 'e', 'l', 'l', 'o'}},
        {"cut.wav", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"huge-fmt.wav", patched(16, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"no-channels.wav", patched(22, {0, 0})},
        {"absurd-rate.wav", patched(24, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"float.wav", patched(20, {3, 0})},
        {"bits-12.wav", patched(34, {12, 0})},
    };
    TS_PlaySoundSettings play{};
    play.mask = TS_PLAY_FILE;
    int32_t handle = 0;
    for (const auto& [name, bytes] : bad) {
        const std::string path = write(name, bytes);
        play.file = path.c_str();
        EXPECT_EQ(TSPlaySound_StartEx(&play, &handle), TS_ERR_IO) << name;
    }
    const std::string missing = (dir / "missing.wav").string();
    play.file = missing.c_str();
    EXPECT_EQ(TSPlaySound_StartEx(&play, &handle), TS_ERR_IO);
    // The unpatched file plays with the same settings, which shows that the refusals above came
    // from the files and not from the call.
    play.file = okPath.c_str();
    EXPECT_EQ(TSPlaySound_StartEx(&play, &handle), TS_OK);
    TS_RecordSoundSettings rec{};
    rec.channel = -1;
    rec.source = TS_RECORD_MIC;
    const std::string unwritable = (dir / "no-such-folder" / "x.wav").string();
    rec.file = unwritable.c_str();
    EXPECT_EQ(TSRecordSound_StartEx(&rec, &handle), TS_ERR_IO);
    // The path is a usable one this time, so the unknown source is what the call has to object to.
    rec.file = okPath.c_str();
    rec.source = 0x100;
    EXPECT_EQ(TSRecordSound_StartEx(&rec, &handle), TS_ERR_ARGUMENT);
}

// On the real media thread: once an unregister or a stop has returned, the hook is never entered
// again, while the test keeps registering and stopping as fast as it can.
class HookStress : public VoiceEngine
{
protected:
    // With false the engine's own thread runs the turns, so this fixture's test never calls step.
    bool manual() const override { return false; }
};

void guardedHook(TS_AudioHookData* d)
{
    static_cast<Guarded*>(d->user)->enter();
}
// Sends the channel's packets back to itself, so that its decoder and hook 7 run as well.
struct LoopedSend
{
    Guarded guard;
    int32_t channel = 0;
};
int32_t guardedSend(void* user, int32_t kind, const uint8_t* data, int32_t length)
{
    auto* l = static_cast<LoopedSend*>(user);
    l->guard.enter();
    return TSVoice_PushMediaPacket(l->channel, kind, data, length);
}

TEST_F(HookStress, NoHookRunsAfterUnregisterOrStop)
{
    int32_t ch = 0;
    ASSERT_EQ(TSVoice_CreateChannel(&ch), TS_OK);
    Guarded hooks, codec;
    LoopedSend sends;
    sends.channel = ch;
    BytePlugin plugin{&kPluginTable, {&kEncoderTable, {}}, {&kDecoderTable, {}}};
    plugin.guard = &codec;
    const TS_CodecFormat f = voxtest::encoderFormat("BYTES", 102, 160, 0);
    TS_VoiceStartParams p{};
    p.send_hook = guardedSend;
    p.user = &sends;
    // One point on the way in, one before the encoder and one after the decoder, so both
    // directions are covered.
    const int points[] = {ts_adhp_audiodevice_input, ts_adhp_encoder_input, ts_adhp_decoder_output};
    for (int round = 0; round < 60; ++round) {
        // Each guard opens before the call that can bring callbacks and closes only after the call
        // that ends them has returned. Any entry outside that span is a violation.
        codec.allowed = true;
        ASSERT_EQ(TSVoice_RegisterCodec(ch, &kPluginTable, &plugin), TS_OK);
        ASSERT_EQ(TSVoice_SetEncoderParams(ch, &f), TS_OK);
        sends.guard.allowed = true;
        ASSERT_EQ(TSVoice_StartChannel(ch, &p), TS_OK);
        for (int i = 0; i < 5; ++i) {
            hooks.allowed = true;
            for (int point : points)
                ASSERT_EQ(TSVoice_AudioDataHook_Register(ch, point, guardedHook, &hooks, 2), TS_OK);
            // Sleeps of 500 to 1700 microseconds make the unregister meet the media thread at
            // different moments of its work.
            std::this_thread::sleep_for(std::chrono::microseconds(500 + 300 * i));
            for (int point : points)
                ASSERT_EQ(TSVoice_AudioDataHook_Unregister(ch, point), TS_OK);
            hooks.allowed = false;
        }
        // Allowed before the register: the media thread may enter the hook before it returns.
        hooks.allowed = true;
        ASSERT_EQ(TSVoice_AudioDataHook_Register(ch, ts_adhp_encoder_input, guardedHook, &hooks, 2), TS_OK);
        std::this_thread::sleep_for(std::chrono::microseconds(700));
        // Every other round the plug-in goes while the channel runs; otherwise the stop comes first.
        if (round % 2) {
            ASSERT_EQ(TSVoice_UnregisterCodec(ch, &kPluginTable, &plugin), TS_OK);
            codec.allowed = false;
            // Gives a late call time to happen while the guard is closed; without the pause it
            // could slip past unnoticed.
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        ASSERT_EQ(TSVoice_StopChannel(ch), TS_OK);
        sends.guard.allowed = false;
        hooks.allowed = false;
        codec.allowed = false;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        // The registration outlives the stop, so it still has to be removed and is expected to be
        // found.
        ASSERT_EQ(TSVoice_AudioDataHook_Unregister(ch, ts_adhp_encoder_input), TS_OK);
        // The codec guard is already closed here. That is fine, because the release functions do
        // not enter it; only an encode or decode would count.
        if (round % 2 == 0) {
            ASSERT_EQ(TSVoice_UnregisterCodec(ch, &kPluginTable, &plugin), TS_OK);
        }
    }
    // Zero violations mean nothing if nothing ran, so these lower bounds come first and show that
    // each kind of callback was busy.
    EXPECT_GT(hooks.calls.load(), 100);
    EXPECT_GT(sends.guard.calls.load(), 10);
    EXPECT_GT(codec.calls.load(), 10);
    EXPECT_GT(plugin.decodes.load(), 0);
    EXPECT_EQ(hooks.violations.load(), 0);
    EXPECT_EQ(sends.guard.violations.load(), 0);
    EXPECT_EQ(codec.violations.load(), 0);
}

// A hook may unregister itself or stop its channel from the media thread.
void selfRemoving(TS_AudioHookData* d)
{
    const int32_t ch = *static_cast<int32_t*>(d->user);
    TSVoice_AudioDataHook_Unregister(ch, ts_adhp_decoder_output);
    TSVoice_StopChannel(ch);
}

TEST_F(VoiceEngine, HookMayStopItsOwnChannel)
{
    Link link;
    open(link, voxtest::encoderFormat("G.711 uLaw", 0, 160, 0));
    ASSERT_EQ(TSVoice_AudioDataHook_Register(link.b, ts_adhp_decoder_output, selfRemoving, &link.b, 2),
              TS_OK);
    // The turn in which the hook stops the channel must still finish, and so must the ones after
    // it.
    ASSERT_TRUE(voxcore::step(10));
    EXPECT_EQ(TSVoice_StopChannel(link.b), TS_ERR_STATE);  // already stopped by its hook
    EXPECT_EQ(TSVoice_AudioDataHook_Unregister(link.b, ts_adhp_decoder_output), TS_ERR_NOT_FOUND);
}

TEST_F(VoiceEngine, DevicesAndProcessing)
{
    char name[TS_DEVICE_NAME_SIZE];
    ASSERT_EQ(TSVoice_EnumInputDevices(0, name), TS_OK);
    EXPECT_STREQ(name, "Null input");
    // Index 0 is the only input device here, so 1 is already past the end.
    EXPECT_EQ(TSVoice_EnumInputDevices(1, name), TS_ERR_ARGUMENT);
    EXPECT_EQ(TSVoice_SetOutputDevice("No such speaker"), TS_ERR_NOT_FOUND);
    ASSERT_EQ(TSVoice_SetOutputDevice("Null output"), TS_OK);
    ASSERT_EQ(TSVoice_GetOutputDevice(name), TS_OK);
    EXPECT_STREQ(name, "Null output");
    // The value type depends on the parameter: this gain is a uint16_t, the microphone gain below
    // a float. 32768 does not fit a signed 16-bit number, so reading it back shows that it is kept
    // unsigned.
    const uint16_t gain = 32768;
    ASSERT_EQ(TSVoice_SetAudioParams(ts_apm_system_speaker_gain, &gain), TS_OK);
    uint16_t back = 0;
    ASSERT_EQ(TSVoice_GetAudioParams(ts_apm_system_speaker_gain, &back), TS_OK);
    EXPECT_EQ(back, 32768);
    // Every ordered comparison with NaN is false, so a check that only asks whether a value is too
    // low or too high would let it in.
    const float nan = std::nanf("");
    EXPECT_EQ(TSVoice_SetAudioParams(ts_apm_mic_gain, &nan), TS_ERR_ARGUMENT);
    EXPECT_EQ(TSVoice_SetAudioParams(99, &gain), TS_ERR_ARGUMENT);
    TS_RealDuplexParams duplex{};
    duplex.direct_loop = 1;
    ASSERT_EQ(TSVoice_SetRealDuplexParams(&duplex), TS_OK);
    TS_RealDuplexParams got{};
    ASSERT_EQ(TSVoice_GetRealDuplexParams(&got), TS_OK);
    EXPECT_EQ(got.direct_loop, 1);
}

}  // namespace
