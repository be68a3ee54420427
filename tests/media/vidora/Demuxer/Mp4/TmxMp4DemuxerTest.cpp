/*
 * Makes real MP4, M4A and 3GP files with ffmpeg, plays them through the demuxer and holds the
 * result against ffprobe's packets and ffmpeg's decoded pictures. FeedFollowingJumps acts as the
 * file source: it sends pieces, repeats those not taken and moves when the demuxer asks for
 * another position. The notify object records packets, infos, errors and jumps, and can refuse
 * packets or jumps. On top of this the tests cover seeking, brands, a refused jump, H.264 decoding
 * and picture sizes taken from stream headers.
 */
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Decoder/TmxDecoder.h"
#include "media/vidora/Demuxer/Mp4/TmxMp4Demuxer.h"
#include "tests/common/TestSupport.h"
#include "tests/media/vidora/Decoder/TmxAmrMedia.h"
#include "tests/media/vidora/Demuxer/TmxDemuxFeed.h"
#include "tests/media/vidora/Demuxer/TmxDemuxNotify.h"
#include "tests/media/vidora/TmxTestMedia.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One stream's packets as ffprobe reads them: decode times in ms from the first, sizes, file
// positions, key flags and the sample bytes.
struct ProbedTrack
{
    std::vector<int32_t> ms;
    std::vector<int> sizes;
    std::vector<int64_t> positions;
    std::vector<bool> keys;
    std::vector<std::string> data;
};

// Turns ffprobe's dump back into bytes. A line has an offset, a colon and a space, then up to
// eight groups of four hex digits, then the same bytes as text.
std::string FromHexdump(const QString& dump)
{
    std::string bytes;
    for (const QString& line : dump.split('\n')) {
        const int colon = line.indexOf(':');
        // The dump also has blank lines, which carry no offset.
        if (colon < 0)
            continue;
        // Eight groups of four digits, each followed by a space, fill 40 columns. Taking more
        // would pull in the text column, whose characters may look like hex digits.
        const QString hex = line.mid(colon + 2, 40).remove(' ');
        bytes += QByteArray::fromHex(hex.toLatin1()).toStdString();
    }
    return bytes;
}

// Returns empty lists if the file has no such stream; the tests rely on this to know that a track
// should be missing.
ProbedTrack ProbeTrack(const QString& path, const char* stream)
{
    ProbedTrack track;
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", stream, "-show_data", "-show_entries",
                            "packet=dts,size,pos,flags,data:stream=time_base", "-of", "json", path});
    probe.waitForFinished(60000);
    const QJsonObject root = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
    const QJsonArray streams = root["streams"].toArray();
    if (streams.isEmpty())
        return track;
    // The time base is a fraction such as 1/15360; its denominator is the number of ticks in a
    // second.
    const QStringList base = streams[0].toObject()["time_base"].toString().split('/');
    const int64_t timescale = base.size() == 2 ? base[1].toLongLong() : 1;
    int64_t first = 0;
    for (const QJsonValue& v : root["packets"].toArray()) {
        const QJsonObject p = v.toObject();
        const int64_t dts = p["dts"].toVariant().toLongLong();
        if (track.ms.empty())
            first = dts;
        // Multiplies before dividing, in 64 bits, and cuts the rest off: 1024 ticks at 15360 a
        // second give 66 ms. The demuxer's times have to match this rounding exactly.
        track.ms.push_back(int32_t((dts - first) * 1000 / timescale));
        track.sizes.push_back(p["size"].toVariant().toInt());
        track.positions.push_back(p["pos"].toVariant().toLongLong());
        track.keys.push_back(p["flags"].toString().startsWith('K'));
        track.data.push_back(FromHexdump(p["data"].toString()));
    }
    return track;
}

// The NAL units of length-prefixed (4 bytes) or start-code data.
std::vector<std::string> UnitsOfLengthPrefixed(const std::string& sample)
{
    std::vector<std::string> units;
    // The loop needs four whole length bytes to go on. A length of 5 moves the position by 9, to
    // the next prefix.
    for (size_t p = 0; p + 4 <= sample.size();) {
        // The bytes are made unsigned first, because a negative char would spread its sign bit
        // over the higher bytes of the length.
        const size_t n = (size_t(uint8_t(sample[p])) << 24) | (size_t(uint8_t(sample[p + 1])) << 16) |
                         (size_t(uint8_t(sample[p + 2])) << 8) | uint8_t(sample[p + 3]);
        units.push_back(sample.substr(p + 4, n));
        p += 4 + n;
    }
    return units;
}

// Splits at three-byte start codes, each unit running up to the next code or the end. In front of
// a four-byte code the extra zero would stay on the unit before it, and the comparison with
// ffprobe's units would fail.
std::vector<std::string> UnitsOfAnnexB(const std::string& payload)
{
    std::vector<std::string> units;
    // The length is passed along because the pattern begins with zero bytes, which would otherwise
    // end the string at once.
    size_t at = payload.find(std::string("\0\0\1", 3));
    while (at != std::string::npos) {
        const size_t next = payload.find(std::string("\0\0\1", 3), at + 3);
        units.push_back(
            payload.substr(at + 3, next == std::string::npos ? std::string::npos : next - at - 3));
        at = next;
    }
    return units;
}

// Delivers the file as the engine's file source does, following the demuxer's jumps.
void FeedFollowingJumps(TmxDemuxer& demuxer, TmxDemuxNotify& notify, const std::string& file, int64_t from,
                        size_t piece)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    const auto total = static_cast<int64_t>(file.size());
    // Jumps recorded before this call, such as the one made by Seek, are already reflected in the
    // start position and must not be followed again.
    size_t jumps = notify.seeks.size();
    int rounds = 0;
    // The limit on rounds ends the loop when a demuxer keeps turning down the same piece or jumps
    // back and forth.
    for (int64_t position = from; position < total && rounds < 100000; ++rounds) {
        const auto n = static_cast<int32_t>(std::min<int64_t>(int64_t(piece), total - position));
        const bool taken = demuxer.Input(bytes + position, n, position, total);
        // A jump asked for during Input decides the next position, whatever Input returned.
        if (notify.seeks.size() > jumps) {
            jumps = notify.seeks.size();
            position = notify.seeks.back();
        } else if (taken) {
            // A piece that was not taken leaves the position alone, so the same bytes are sent
            // again in the next round.
            position += n;
        }
    }
    // At the end of the file, calls without data give the demuxer more turns to hand out packets
    // that were refused before.
    for (int i = 0; i < 100; ++i)
        demuxer.Input(nullptr, 0, total, total);
}

struct Clip
{
    const char* name;
    const char* file;
    QStringList encode;
    // True if moov is written behind mdat, so that the demuxer has to jump to it and back.
    bool moovLast;
    int32_t audioCodec, videoCodec, sampleRate, channels;
};

const QStringList kPicture = {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=15"};
// Five seconds at 15 pictures a second make 75 pictures, the number the decoder test expects.
const QStringList kExact = {"-t", "5", "-fflags", "+bitexact", "-map_metadata", "-1"};
// Built from the lists above it. Objects of one source file are initialised in the order they
// stand in, so these lists and the clips below must keep theirs.
const QStringList kSource =
    kPicture + QStringList{"-f", "lavfi", "-i", "sine=f=440:sample_rate=8000"} + kExact;
// Baseline has no B frames, so pictures are decoded in the order they are shown. A key frame at
// least every 15 pictures means one a second.
const QStringList kVideo = {"-c:v", "libx264", "-profile:v", "baseline", "-g", "15"};
const QStringList kAac = {"-c:a", "aac", "-b:a", "16k", "-ac", "1"};

QString Make(const mireltest::TempFolder& folder, const Clip& c)
{
    const QString path = folder.FilePath(c.file);
    std::string error;
    QStringList source = kSource;
    // The AMR clip gets a ready-made audio file in place of the sine source, and its encode list
    // copies that track unchanged.
    if (c.audioCodec == kTmxAudioAmrNb) {
        const QString amr = folder.FilePath("tone.amr");
        const std::vector<uint8_t> bytes = tmxmedia::AmrFile(250);
        QFile out(amr);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        // Closing flushes the file before ffmpeg, a separate process, reads it.
        out.close();
        source = kPicture + QStringList{"-i", amr} + kExact;
    }
    tmxmedia::Ffmpeg(source + c.encode + QStringList{path}, &error);
    EXPECT_TRUE(error.empty()) << error;
    return path;
}

// Other tests pick entry 0 for its moov at the end and entry 1 for its moov in front, so new clips
// belong behind these two.
const Clip kClips[] = {
    {"moov at end", "end.mp4", kVideo + kAac + QStringList{"-ar", "8000"}, true, kTmxAudioAac, kTmxVideoH264,
     8000, 1},
    {"faststart", "fast.mp4", kVideo + kAac + QStringList{"-ar", "8000", "-movflags", "+faststart"}, false,
     kTmxAudioAac, kTmxVideoH264, 8000, 1},
    {"brand mp42", "mp42.mp4", kVideo + kAac + QStringList{"-ar", "8000", "-brand", "mp42"}, true,
     kTmxAudioAac, kTmxVideoH264, 8000, 1},
    {"44.1 kHz stereo", "stereo.mp4",
     kVideo + QStringList{"-c:a", "aac", "-b:a", "64k", "-ar", "44100", "-ac", "2"}, true, kTmxAudioAac,
     kTmxVideoH264, 44100, 2},
    {"video only", "video.mp4", kVideo + QStringList{"-an"}, true, kTmxAudioNone, kTmxVideoH264, 0, 0},
    {"m4a", "audio.m4a", QStringList{"-vn"} + kAac + QStringList{"-ar", "8000", "-f", "ipod"}, true,
     kTmxAudioAac, kTmxVideoNone, 8000, 1},
    // AMR-NB from opencore's encoder (the Debian ffmpeg has none), muxed by ffmpeg.
    {"3gp with AMR", "clip.3gp", kVideo + QStringList{"-c:a", "copy", "-f", "3gp"}, true, kTmxAudioAmrNb,
     kTmxVideoH264, 8000, 1},
};

}  // namespace

TEST(TmxMp4Demuxer, SamplesEqualFfprobesForEveryKindOfFile)
{
    mireltest::TempFolder folder;
    for (const Clip& c : kClips) {
        SCOPED_TRACE(c.name);
        const QString path = Make(folder, c);
        const std::string file = tmxdemux::ReadAll(path);
        ASSERT_FALSE(file.empty());
        const ProbedTrack video = ProbeTrack(path, "v:0");
        const ProbedTrack audio = ProbeTrack(path, "a:0");

        TmxDemuxNotify notify;
        TmxMp4Demuxer demuxer(nullptr, &notify);
        ASSERT_TRUE(demuxer.Ready());
        FeedFollowingJumps(demuxer, notify, file, 0, 10240);
        EXPECT_TRUE(notify.errors.empty());
        // moov last: over mdat to moov, and back to mdat.
        EXPECT_EQ(notify.seeks.size(), c.moovLast ? 2u : 0u);
        ASSERT_FALSE(notify.infos.empty());
        const TmxMediaInfo& info = notify.infos.back();
        EXPECT_EQ(info.container, 2);
        EXPECT_EQ(info.audioCodec, c.audioCodec);
        EXPECT_EQ(info.videoCodec, c.videoCodec);
        EXPECT_EQ(info.sampleRate, c.sampleRate);
        EXPECT_EQ(info.channels, c.channels);
        // Audio comes in whole frames: at 8 kHz an AAC frame is 1024 samples or 128 ms, so a track
        // seldom ends on exactly five seconds.
        EXPECT_NEAR(info.durationMs, 5000, 150);
        if (c.videoCodec == kTmxVideoH264) {
            EXPECT_EQ(info.width, 320);
            EXPECT_EQ(info.height, 240);
            EXPECT_EQ(info.frameRate, 15);
        }

        // The box tree places every sample where ffprobe finds it.
        BoxMOOV* moov = const_cast<BoxMOOV*>(demuxer.Moov());
        ASSERT_NE(moov, nullptr);
        for (auto [trak, probed] :
             {std::pair{moov->video.get(), &video}, std::pair{moov->audio.get(), &audio}}) {
            // A track must exist in the box tree exactly when ffprobe found packets for it.
            ASSERT_EQ(trak != nullptr, !probed->sizes.empty());
            if (!trak)
                continue;
            ASSERT_EQ(trak->mdia->stsz->count, probed->sizes.size());
            for (uint32_t s = 0; s < probed->sizes.size(); ++s) {
                TmxMp4Location at;
                // Locate takes sample numbers from 0 and gives the place in the file, here checked
                // against ffprobe without going through the packets.
                ASSERT_TRUE(trak->mdia->Locate(s, &at));
                EXPECT_EQ(at.offset, probed->positions[s]) << s;
                EXPECT_EQ(int(at.size), probed->sizes[s]) << s;
            }
        }

        std::vector<TmxTakenPacket> videoPackets, audioPackets;
        // Video has track id 1. Audio must keep another id even in the file without video, or the
        // video count below would not be zero.
        for (const auto& p : notify.packets)
            (p.header.trackId == 1 ? videoPackets : audioPackets).push_back(p);
        ASSERT_EQ(videoPackets.size(), video.sizes.size());
        for (size_t i = 0; i < videoPackets.size(); ++i) {
            const TmxPacketHeader& h = videoPackets[i].header;
            EXPECT_EQ(h.timestamp, video.ms[i]) << i;
            EXPECT_EQ(h.key, video.keys[i] ? 1u : 0u) << i;
            EXPECT_EQ(h.seq, int32_t(i));
            // The demuxer swaps the length prefixes of the file for start codes, so both sides are
            // cut into bare units before they are compared.
            std::vector<std::string> units = UnitsOfAnnexB(videoPackets[i].data);
            if (i == 0) {
                // The parameter sets of avcC come first.
                ASSERT_GE(units.size(), 3u);
                // The low five bits of a unit's first byte are its type: 7 is a sequence parameter
                // set and 8 a picture parameter set.
                EXPECT_EQ(units[0][0] & 0x1F, 7);
                EXPECT_EQ(units[1][0] & 0x1F, 8);
                // The two sets come from avcC and not from the sample, so they are removed before
                // the comparison with ffprobe's data.
                units.erase(units.begin(), units.begin() + 2);
            }
            EXPECT_TRUE(units == UnitsOfLengthPrefixed(video.data[i])) << "packet " << i;
        }

        // Audio: whole samples in order, AAC each behind its ADTS header; a packet closes once it
        // holds more than 300 ms.
        size_t k = 0;
        for (size_t i = 0; i < audioPackets.size(); ++i) {
            const TmxTakenPacket& p = audioPackets[i];
            EXPECT_EQ(p.header.seq, int32_t(i));
            ASSERT_LT(k, audio.ms.size());
            // A packet carries the time of its first sample.
            EXPECT_EQ(p.header.timestamp, audio.ms[k]) << "packet " << i;
            size_t at = 0;
            for (uint32_t n = 0; n < p.header.valid; ++n, ++k) {
                ASSERT_LT(k, audio.data.size());
                if (c.audioCodec == kTmxAudioAac) {
                    ASSERT_EQ(uint8_t(p.data[at]), 0xFF);
                    // The frame length in ADTS has 13 bits spread over three bytes and includes
                    // the 7 header bytes. A sample of 100 bytes gives 107: 0 in byte 3, 13 in byte
                    // 4 and 3 in the top bits of byte 5.
                    const int length = ((p.data[at + 3] & 3) << 11) | (uint8_t(p.data[at + 4]) << 3) |
                                       (uint8_t(p.data[at + 5]) >> 5);
                    EXPECT_EQ(length, audio.sizes[k] + 7);
                    at += 7;
                }
                EXPECT_TRUE(p.data.substr(at, audio.sizes[k]) == audio.data[k]) << "sample " << k;
                at += audio.sizes[k];
            }
            // Nothing may follow the last sample that the header counts.
            EXPECT_EQ(at, p.data.size());
            // A packet with up to 300 ms may still take one sample, and the longest here is an AAC
            // frame of 128 ms at 8 kHz.
            EXPECT_LE(p.header.duration, 300 + 128);
        }
        // Reaching the last sample shows that the final packet was handed out although it may hold
        // less than 300 ms.
        EXPECT_EQ(k, audio.sizes.size());
    }
}

TEST(TmxMp4Demuxer, SeekLandsOnTheNearerSyncSampleAndAudioFollowsIt)
{
    mireltest::TempFolder folder;
    const QString path = Make(folder, kClips[1]);
    const std::string file = tmxdemux::ReadAll(path);
    const ProbedTrack audio = ProbeTrack(path, "a:0");
    // Sync samples lie one second apart. 1400 is 400 from 1000 and 600 from 2000, so it goes back;
    // 1600 goes forward.
    for (const auto& [ms, landed] : {std::pair{1400, 1000}, std::pair{1600, 2000}, std::pair{0, 0}}) {
        SCOPED_TRACE(ms);
        TmxDemuxNotify notify;
        TmxMp4Demuxer demuxer(nullptr, &notify);
        EXPECT_FALSE(demuxer.Seek(ms)) << "no moov yet";
        FeedFollowingJumps(demuxer, notify, file, 0, 10240);
        // Clears the packets of the first run, so that the first ones found below were made after
        // the seek.
        notify.packets.clear();
        // Refusing every fifth offer shows that the landing point holds even if packets have to be
        // offered again.
        notify.refuse = [](int offer) { return offer % 5 == 0; };
        ASSERT_TRUE(demuxer.Seek(ms));
        // With moov in front the first run makes no jump, so the only one recorded is the one from
        // Seek.
        ASSERT_EQ(notify.seeks.size(), 1u);
        FeedFollowingJumps(demuxer, notify, file, notify.seeks.back(), 4096);
        ASSERT_FALSE(notify.packets.empty());
        const TmxTakenPacket* firstVideo = nullptr;
        const TmxTakenPacket* firstAudio = nullptr;
        for (const auto& p : notify.packets) {
            // A reference to one of the two pointers, so the assignment below fills in the right
            // one, and only for its first packet.
            const TmxTakenPacket*& first = p.header.trackId == 1 ? firstVideo : firstAudio;
            if (!first)
                first = &p;
        }
        ASSERT_TRUE(firstVideo && firstAudio);
        EXPECT_EQ(firstVideo->header.timestamp, landed);
        EXPECT_EQ(firstVideo->header.key, 1u);
        // The audio sample nearest to the video sync sample's time.
        EXPECT_NEAR(firstAudio->header.timestamp, landed, 64);
        // Holds exactly when the jump does not go past the end of the file.
        EXPECT_EQ(notify.seeks[0], std::min<int64_t>(notify.seeks[0], int64_t(file.size())));
    }
    TmxDemuxNotify notify;
    TmxMp4Demuxer demuxer(nullptr, &notify);
    FeedFollowingJumps(demuxer, notify, file, 0, 10240);
    // The clip lasts about 5000 ms, so no sample lies at 6000. A negative time is refused as well.
    EXPECT_FALSE(demuxer.Seek(6000)) << "beyond the end";
    EXPECT_FALSE(demuxer.Seek(-1));
}

TEST(TmxMp4Demuxer, AnUnsupportedBrandOrARefusedJumpStopsTheDemuxer)
{
    mireltest::TempFolder folder;
    const std::string file = tmxdemux::ReadAll(Make(folder, kClips[0]));
    std::string patched = file;
    // The file starts with four size bytes and the type ftyp, so the major brand is at byte 8.
    patched.replace(8, 4, "xyz1");
    TmxDemuxNotify notify;
    TmxMp4Demuxer demuxer(nullptr, &notify);
    FeedFollowingJumps(demuxer, notify, patched, 0, 10240);
    ASSERT_EQ(notify.infos.size(), 1u);
    EXPECT_EQ(notify.infos[0].audioCodec, int32_t(kTmxAudioUnsupported));
    EXPECT_EQ(notify.infos[0].videoCodec, int32_t(kTmxVideoUnsupported));
    EXPECT_TRUE(notify.packets.empty());
    // The brand is judged before anything else is looked up: the demuxer does not even jump to the
    // moov at the end.
    EXPECT_TRUE(notify.seeks.empty());

    // Upper-case brands are folded: "MP42" plays.
    patched.replace(8, 4, "MP42");
    TmxDemuxNotify upper;
    TmxMp4Demuxer again(nullptr, &upper);
    FeedFollowingJumps(again, upper, patched, 0, 10240);
    EXPECT_FALSE(upper.packets.empty());

    TmxDemuxNotify refusing;
    refusing.allowSeek = false;
    TmxMp4Demuxer stuck(nullptr, &refusing);
    // Fed straight through, since the jump over mdat is turned down and there is no new position
    // to follow.
    tmxdemux::Feed(stuck, file, 10240);
    // Exactly one error, although the remaining pieces keep coming after it.
    EXPECT_EQ(refusing.errors, std::vector<int>{401});
    EXPECT_TRUE(refusing.packets.empty());
}

// The moov-at-end file read as the engine's file source delivers it: the demuxer jumps past mdat,
// reads moov, comes back, and its video packets decode to ffmpeg's pictures frame by frame.
TEST(TmxMp4Demuxer, MoovAtTheEndPlaysThroughTheH264DecoderAsFfmpegDecodesIt)
{
    mireltest::TempFolder folder;
    const QString path = Make(folder, kClips[0]);
    const std::string file = tmxdemux::ReadAll(path);
    std::string error;
    // The framemd5 output has one hash per picture, taken over its Y, U and V planes in that
    // order.
    const std::vector<std::string> md5s = tmxmedia::FrameMd5s(
        tmxmedia::Ffmpeg({"-i", path, "-map", "0:v", "-f", "framemd5", "-pix_fmt", "yuv420p", "-"}, &error));
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(md5s.size(), 75u);

    TmxDemuxNotify notify;
    // Refused packets must come again in the right order and unchanged, otherwise the decoded
    // pictures would differ.
    notify.refuse = [](int offer) { return offer % 7 == 0; };
    TmxMp4Demuxer demuxer(nullptr, &notify);
    FeedFollowingJumps(demuxer, notify, file, 0, 10240);
    // The search finds the type field; the box begins four bytes earlier, at its size.
    const size_t mdat = file.find("mdat") - 4;
    ASSERT_EQ(notify.seeks.size(), 2u);
    EXPECT_GT(notify.seeks[0], int64_t(mdat)) << "past mdat to moov";
    EXPECT_EQ(notify.seeks[1], int64_t(mdat)) << "back to mdat";

    TmxH264Decoder h264;
    ASSERT_TRUE(h264.Open());
    size_t frame = 0;
    size_t audio = 0;
    for (const TmxTakenPacket& p : notify.packets) {
        if (p.header.trackId != 1) {
            ++audio;
            continue;
        }
        // The decoder gets a padded copy, because H.264 bit readers may load a few bytes past the
        // end of the data.
        auto* data = static_cast<uint8_t*>(TmxMallocPadded(p.data.size()));
        std::memcpy(data, p.data.data(), p.data.size());
        // Decode fills this struct with pointers to the planes instead of copying pixels into the
        // buffer.
        TmxPlanes planes{};
        int size = 0;
        const bool decoded =
            h264.Decode(data, int(p.data.size()), reinterpret_cast<uint8_t*>(&planes), &size);
        // The input is released before the planes are read, so they must not point into it.
        TmxFree(&data);
        ASSERT_TRUE(decoded) << frame;
        // The size reported is that of the whole 4:2:0 picture, 115200 bytes, and not that of the
        // struct.
        ASSERT_EQ(size, 320 * 240 * 3 / 2);
        QCryptographicHash md5(QCryptographicHash::Md5);
        // Each plane is hashed as one block, which matches ffmpeg only if its rows lie close
        // together without padding.
        md5.addData(reinterpret_cast<const char*>(planes.y), 320 * 240);
        md5.addData(reinterpret_cast<const char*>(planes.u), 160 * 120);
        md5.addData(reinterpret_cast<const char*>(planes.v), 160 * 120);
        ASSERT_LT(frame, md5s.size());
        // Each video packet must give one picture right away, so the packet order is also the
        // order of the hashes.
        EXPECT_EQ(md5.result().toHex().toStdString(), md5s[frame]) << "frame " << frame;
        ++frame;
    }
    // Guards against an early end of the stream, which the loop itself would not notice.
    EXPECT_EQ(frame, 75u);
    EXPECT_GT(audio, 10u);
    h264.Close();
}

// MPEG-4 part 2 and H.263 tracks take their picture size from the stream's own headers, also
// when the sample entry's size is blanked: the decoder configuration for MPEG-4, the first
// picture header for H.263.
TEST(TmxMp4Demuxer, Mpeg4AndH263PictureSizesComeFromTheStreamHeaders)
{
    struct Case
    {
        const char* file;
        const char* size;
        QStringList codec;
        int32_t videoCodec;
        const char* entry;
    } cases[] = {{"cif.mp4", "352x288", {"-c:v", "mpeg4", "-bf", "0"}, kTmxVideoMpeg4, "mp4v"},
                 {"qcif.mp4", "176x144", {"-c:v", "mpeg4", "-bf", "0"}, kTmxVideoMpeg4, "mp4v"},
                 {"custom.mp4", "100x72", {"-c:v", "mpeg4", "-bf", "0"}, kTmxVideoMpeg4, "mp4v"},
                 {"qcif.3gp", "176x144", {"-c:v", "h263", "-f", "3gp"}, kTmxVideoH263, "s263"},
                 {"cif.3gp", "352x288", {"-c:v", "h263", "-f", "3gp"}, kTmxVideoH263, "s263"}};
    mireltest::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = folder.FilePath(c.file);
        std::string error;
        tmxmedia::Ffmpeg(QStringList{"-f", "lavfi", "-i", QString("testsrc2=size=%1:rate=15").arg(c.size),
                                     "-t", "1", "-an"} +
                             c.codec + QStringList{path},
                         &error);
        ASSERT_TRUE(error.empty()) << error;
        QProcess probe;
        probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                "stream=width,height", "-of", "csv=p=0", path});
        probe.waitForFinished(60000);
        const QStringList probed = QString(probe.readAllStandardOutput()).trimmed().split(',');
        ASSERT_EQ(probed.size(), 2);
        // Not const, because the second pass overwrites the size fields in place.
        std::string file = tmxdemux::ReadAll(path);
        // The untouched file goes first; the blanked fields are not restored afterwards.
        for (bool blank : {false, true}) {
            if (blank) {
                // The visual sample entry's width and height follow its type by 28 bytes.
                const size_t at = file.find(c.entry);
                ASSERT_NE(at, std::string::npos);
                // The 28 bytes are the type itself and the 24 in front of the width; the four
                // cleared ones are two 16-bit numbers.
                std::memset(&file[at + 28], 0, 4);
            }
            TmxDemuxNotify notify;
            TmxMp4Demuxer demuxer(nullptr, &notify);
            ASSERT_TRUE(demuxer.Ready());
            FeedFollowingJumps(demuxer, notify, file, 0, 10240);
            ASSERT_FALSE(notify.infos.empty());
            const TmxMediaInfo& info = notify.infos.back();
            EXPECT_EQ(info.videoCodec, c.videoCodec);
            // Both passes must give ffprobe's size, which was read before the blanking. The 100x72
            // clip also shows that the size is not rounded to whole macroblocks, which would make
            // it 112x80.
            EXPECT_EQ(info.width, probed[0].toInt()) << blank;
            EXPECT_EQ(info.height, probed[1].toInt()) << blank;
        }
    }
}
