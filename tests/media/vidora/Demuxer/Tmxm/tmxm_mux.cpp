// Test-only writer of TMXM streams: reads a file through libavformat (an H.264 track and an AAC or
// AMR-NB track) and writes the header, the descriptors, the index of key-frame times and positions
// and the `$` packets (H.264 in Annex B with the parameter sets before every key frame, raw AAC
// frames, AMR frames with their header bytes).
//   tmxm_mux IN OUT [--live] [--garbage] [--short] [--wrap] [--track3]
// --live: durations 0 and no index; --garbage: bytes between packets after every tenth; --short: a
// packet of length 3 after every tenth; --wrap: timestamps start 1 s before the 29-bit wrap;
// --track3: the audio descriptor says track 3.
extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Be(uint32_t v, int n)
{
    std::string s;
    for (int i = n - 1; i >= 0; --i)
        s += char((v >> (8 * i)) & 0xFF);
    return s;
}

// The parameter sets of an avcC record in Annex B.
std::string AvccParameterSets(const uint8_t* d, int n)
{
    std::string out;
    if (n < 7 || d[0] != 1)
        return out;
    int at = 5;
    for (int pass = 0; pass < 2; ++pass) {
        if (at >= n)
            break;
        const int count = pass == 0 ? d[at] & 0x1F : d[at];
        ++at;
        for (int i = 0; i < count && at + 2 <= n; ++i) {
            const int len = (d[at] << 8) | d[at + 1];
            at += 2;
            if (at + len > n)
                break;
            out += std::string("\0\0\0\1", 4) + std::string(reinterpret_cast<const char*>(d + at), len);
            at += len;
        }
    }
    return out;
}

std::string ToAnnexB(const uint8_t* d, int n)
{
    std::string out;
    for (int at = 0; at + 4 <= n;) {
        const uint32_t len = (uint32_t(d[at]) << 24) | (d[at + 1] << 16) | (d[at + 2] << 8) | d[at + 3];
        at += 4;
        if (len > uint32_t(n - at))
            break;
        out += std::string("\0\0\0\1", 4) + std::string(reinterpret_cast<const char*>(d + at), len);
        at += int(len);
    }
    return out;
}

struct Unit
{
    bool video;
    bool key;
    uint32_t ms;
    std::string payload;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: tmxm_mux IN OUT [--live] [--garbage] [--short] [--wrap] [--track3]\n");
        return 2;
    }
    bool live = false, garbage = false, shortPacket = false, wrap = false, track3 = false;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        live |= a == "--live";
        garbage |= a == "--garbage";
        shortPacket |= a == "--short";
        wrap |= a == "--wrap";
        track3 |= a == "--track3";
    }
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, argv[1], nullptr, nullptr) < 0 ||
        avformat_find_stream_info(in, nullptr) < 0) {
        std::fprintf(stderr, "tmxm_mux: cannot read %s\n", argv[1]);
        return 1;
    }
    int v = -1, a = -1;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVCodecParameters* p = in->streams[i]->codecpar;
        if (p->codec_id == AV_CODEC_ID_H264 && v < 0)
            v = int(i);
        if ((p->codec_id == AV_CODEC_ID_AAC || p->codec_id == AV_CODEC_ID_AMR_NB) && a < 0)
            a = int(i);
    }
    std::string parameterSets;
    if (v >= 0) {
        const AVCodecParameters* p = in->streams[v]->codecpar;
        parameterSets = AvccParameterSets(p->extradata, p->extradata_size);
    }
    std::vector<Unit> units;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(in, packet) >= 0) {
        const int s = packet->stream_index;
        if (s == v || s == a) {
            const AVRational tb = in->streams[s]->time_base;
            const int64_t ts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            Unit u{s == v,
                   (packet->flags & AV_PKT_FLAG_KEY) != 0,
                   uint32_t(av_rescale_q(ts, tb, {1, 1000})),
                   {}};
            if (u.video)
                u.payload = (u.key ? parameterSets : std::string()) + ToAnnexB(packet->data, packet->size);
            else
                u.payload.assign(reinterpret_cast<const char*>(packet->data), packet->size);
            units.push_back(u);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    const uint32_t duration = live ? 0 : uint32_t(in->duration > 0 ? in->duration / 1000 : 0);
    std::string head = Be((v >= 0) + (a >= 0), 4);
    if (v >= 0) {
        const AVCodecParameters* p = in->streams[v]->codecpar;
        head += Be(1, 4) + Be(258, 4) + Be(0, 4) + Be(p->width, 4) + Be(p->height, 4) + Be(0, 4) +
                Be(duration, 4);
    }
    uint32_t audioCodec = 0;
    if (a >= 0) {
        const AVCodecParameters* p = in->streams[a]->codecpar;
        audioCodec = p->codec_id == AV_CODEC_ID_AAC ? 514 : 516;
        head += Be(track3 ? 3 : 0, 4) + Be(audioCodec, 4) + Be(0, 4) + Be(p->sample_rate, 4) + Be(0, 4) +
                Be(p->ch_layout.nb_channels, 4) + Be(duration, 4);
    }
    const uint32_t start = wrap ? 0x1FFFFFFF - 1000 : 0;
    std::string body;
    std::vector<std::pair<uint32_t, uint32_t>> index;
    int count = 0;
    for (const Unit& u : units) {
        if (u.payload.size() + 7 > 0xFFFF)
            continue;  // does not fit a packet length
        if (u.video && u.key)
            index.push_back({u.ms, uint32_t(body.size())});
        const uint32_t ms = (start + u.ms) & 0x1FFFFFFF;
        const uint32_t track = u.video ? 1 : (track3 ? 3 : 0);
        body += "$" + Be((track << 29) | ms, 4) + Be(uint32_t(u.payload.size() + 7), 2) + u.payload;
        if (++count % 10 == 0) {
            if (garbage)
                body += std::string("\x11\x22$\x00\x00\x00\x00\x7F\xFF\x33", 10);
            if (shortPacket)
                body += std::string("$\x20\x00\x00\x00\x00\x03", 7);
        }
    }
    std::string table;
    if (v >= 0 && duration != 0) {
        const uint32_t base = uint32_t(head.size() + 4 + 8 * index.size());
        table = Be(uint32_t(index.size()), 4);
        for (const auto& e : index)
            table += Be(e.first, 4) + Be(e.second + base, 4);
    }
    avformat_close_input(&in);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out)
        return 1;
    const std::string all = head + table + body;
    const bool written = std::fwrite(all.data(), 1, all.size(), out) == all.size();
    return std::fclose(out) == 0 && written ? 0 : 1;
}
