#include "media/audio/AudioFiles.h"

extern "C" {
#include <bcg729/encoder.h>
}
#include <lame/lame.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace audio {

namespace {

void put16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* p, uint32_t v)
{
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

constexpr int kFrameSamples = 80;
constexpr int kFrameBytes = 10;
constexpr int kFramesPerWrite = 10;
constexpr int kChunksBuffered = 20;

}  // namespace

void g729WavHeader(uint32_t dataSize, uint8_t h[58])
{
    std::memset(h, 0, 58);
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, dataSize + 50);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 18);
    put16(h + 20, 0x0083);
    put16(h + 22, 1);
    put32(h + 24, 8000);
    put32(h + 28, 1000);
    put16(h + 32, kFrameBytes);
    put16(h + 34, 0);
    put16(h + 36, 2);
    std::memcpy(h + 38, "fact", 4);
    put32(h + 42, 4);
    put32(h + 46, 0);
    std::memcpy(h + 50, "data", 4);
    put32(h + 54, dataSize);
}

G729WavWriter::~G729WavWriter()
{
    close();
}

bool G729WavWriter::create(const std::string& path)
{
    close();
    m_dataSize = 0;
    m_failed = false;
    m_file = std::fopen(path.c_str(), "w+b");
    if (!m_file)
        return false;
    // A provisional header: the file is a valid (empty) WAV until close() writes the sizes.
    uint8_t header[58];
    g729WavHeader(0, header);
    m_encoder = initBcg729EncoderChannel(0);
    if (!m_encoder || std::fwrite(header, 1, sizeof header, m_file) != sizeof header) {
        close();
        return false;
    }
    return true;
}

void G729WavWriter::write(const int16_t* pcm, size_t samples)
{
    if (!m_file || !m_encoder || !pcm)
        return;
    uint8_t out[kFramesPerWrite * kFrameBytes];
    size_t frames = samples / kFrameSamples;
    while (frames > 0) {
        const size_t n = std::min<size_t>(frames, kFramesPerWrite);
        size_t bytes = 0;
        for (size_t i = 0; i < n; ++i) {
            uint8_t length = 0;
            bcg729Encoder(m_encoder, pcm, out + bytes, &length);
            bytes += length;
            pcm += kFrameSamples;
        }
        if (std::fwrite(out, 1, bytes, m_file) == bytes)
            m_dataSize += static_cast<uint32_t>(bytes);
        else
            m_failed = true;
        frames -= n;
    }
}

bool G729WavWriter::close()
{
    if (m_encoder) {
        closeBcg729EncoderChannel(m_encoder);
        m_encoder = nullptr;
    }
    if (!m_file)
        return false;
    bool ok = !m_failed && std::fflush(m_file) == 0 && std::fseek(m_file, 0, SEEK_END) == 0;
    const long size = std::ftell(m_file);
    if (size > kHeaderSize && m_dataSize < static_cast<unsigned long>(size))
        m_dataSize = static_cast<uint32_t>(size - kHeaderSize);
    uint8_t header[58];
    g729WavHeader(m_dataSize, header);
    ok = std::fseek(m_file, 0, SEEK_SET) == 0 &&
         std::fwrite(header, 1, sizeof header, m_file) == sizeof header && ok;
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    return ok;
}

void G729WavWriter::callback(void* writer, const int16_t* pcm, int32_t bytes)
{
    if (writer && bytes > 0)
        static_cast<G729WavWriter*>(writer)->write(pcm, static_cast<size_t>(bytes) / 2);
}

Mp3Writer::~Mp3Writer()
{
    close();
}

Mp3Writer::Step Mp3Writer::open(const std::string& path)
{
    close();
    m_failed = false;
    m_waiting = 0;
    m_file = std::fopen(path.c_str(), "w+b");  // read back when the information frame goes in front
    if (!m_file)
        return kOpenFile;
    m_lame = lame_init();
    bool ok = m_lame != nullptr;
    if (ok) {
        lame_set_in_samplerate(m_lame, 8000);
        lame_set_out_samplerate(m_lame, 0);  // the encoder's choice for the bit rate
        lame_set_num_channels(m_lame, 1);
        lame_set_mode(m_lame, MONO);
        lame_set_VBR(m_lame, vbr_off);
        lame_set_brate(m_lame, 16);
        lame_set_copyright(m_lame, 0);
        lame_set_original(m_lame, 1);
        lame_set_error_protection(m_lame, 0);
        lame_set_extension(m_lame, 0);
        lame_set_emphasis(m_lame, 0);
        lame_set_strict_ISO(m_lame, 0);
        lame_set_disable_reservoir(m_lame, 1);
        lame_set_bWriteVbrTag(m_lame, 1);
        ok = lame_init_params(m_lame) >= 0;
    }
    if (!ok) {
        close();
        return kInitStream;
    }
    m_chunk = lame_get_framesize(m_lame);
    try {
        m_pcm.assign(static_cast<size_t>(m_chunk) * kChunksBuffered, 0);
        m_out.assign(static_cast<size_t>(m_chunk) * 5 / 4 + 7200, 0);
    } catch (...) {
        close();
        return kBuffers;
    }
    return kOk;
}

void Mp3Writer::encodeChunk(const int16_t* pcm, int samples)
{
    const int n = lame_encode_buffer(m_lame, pcm, pcm, samples, m_out.data(), static_cast<int>(m_out.size()));
    if (n < 0)
        m_failed = true;
    else if (n > 0 && std::fwrite(m_out.data(), 1, static_cast<size_t>(n), m_file) != static_cast<size_t>(n))
        m_failed = true;
}

void Mp3Writer::write(const int16_t* pcm, size_t samples)
{
    if (!m_file || !m_lame || !pcm)
        return;
    const size_t chunk = static_cast<size_t>(m_chunk);
    while (samples > 0) {
        const size_t take = std::min(samples, m_pcm.size() - m_waiting);
        std::memcpy(m_pcm.data() + m_waiting, pcm, take * sizeof(int16_t));
        m_waiting += take;
        pcm += take;
        samples -= take;
        size_t done = 0;
        while (m_waiting - done >= chunk) {
            encodeChunk(m_pcm.data() + done, m_chunk);
            done += chunk;
        }
        if (done) {
            std::memmove(m_pcm.data(), m_pcm.data() + done, (m_waiting - done) * sizeof(int16_t));
            m_waiting -= done;
        }
    }
}

bool Mp3Writer::close()
{
    bool ok = !m_failed;
    if (m_lame && m_file) {
        if (m_waiting)
            encodeChunk(m_pcm.data(), static_cast<int>(m_waiting));
        m_waiting = 0;
        const int n = lame_encode_flush(m_lame, m_out.data(), static_cast<int>(m_out.size()));
        if (n > 0 && std::fwrite(m_out.data(), 1, static_cast<size_t>(n), m_file) != static_cast<size_t>(n))
            ok = false;
        // The information tag replaces the placeholder frame the stream began with. At 16 kbit/s
        // and 8 kHz the encoder gives none (its tag does not fit a 144-byte frame): a shorter one
        // of the same form, frame and byte counts without the seek table, goes in front.
        const size_t tag = lame_get_lametag_frame(m_lame, m_out.data(), m_out.size());
        if (tag > 0 && tag <= m_out.size()) {
            if (std::fseek(m_file, 0, SEEK_SET) != 0 || std::fwrite(m_out.data(), 1, tag, m_file) != tag)
                ok = false;
        } else if (!insertInfoFrame()) {
            ok = false;
        }
        ok = ok && !m_failed;
    }
    if (m_lame) {
        lame_close(m_lame);
        m_lame = nullptr;
    }
    if (m_file) {
        ok = std::fclose(m_file) == 0 && ok;
        m_file = nullptr;
    } else {
        ok = false;
    }
    m_pcm.clear();
    m_out.clear();
    m_waiting = 0;
    return ok;
}

bool Mp3Writer::insertInfoFrame()
{
    if (std::fflush(m_file) != 0 || std::fseek(m_file, 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(m_file);
    if (size < 4)
        return size == 0;
    std::vector<uint8_t> stream(static_cast<size_t>(size));
    if (std::fseek(m_file, 0, SEEK_SET) != 0 ||
        std::fread(stream.data(), 1, stream.size(), m_file) != stream.size())
        return false;
    // The first frame's header: MPEG version, layer III, bit rate, sample rate and mode.
    const uint8_t* h = stream.data();
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0 || ((h[1] >> 1) & 3) != 1)
        return false;
    const bool mpeg1 = ((h[1] >> 3) & 3) == 3;
    const bool mono = ((h[3] >> 6) & 3) == 3;
    const int rate = lame_get_out_samplerate(m_lame);
    const int frameBytes = (mpeg1 ? 144 : 72) * 1000 * lame_get_brate(m_lame) / (rate > 0 ? rate : 8000);
    const size_t sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    if (frameBytes < static_cast<int>(4 + sideInfo + 16))
        return false;
    std::vector<uint8_t> info(static_cast<size_t>(frameBytes), 0);
    std::memcpy(info.data(), h, 4);
    info[1] |= 1;    // no CRC
    info[2] &= ~2u;  // no padding
    uint8_t* x = info.data() + 4 + sideInfo;
    std::memcpy(x, "Info", 4);
    const auto put = [](uint8_t* p, uint32_t v) {
        p[0] = static_cast<uint8_t>(v >> 24);
        p[1] = static_cast<uint8_t>(v >> 16);
        p[2] = static_cast<uint8_t>(v >> 8);
        p[3] = static_cast<uint8_t>(v);
    };
    put(x + 4, 3);  // the frame count and the byte count follow
    put(x + 8, static_cast<uint32_t>(lame_get_frameNum(m_lame)));
    put(x + 12, static_cast<uint32_t>(stream.size() + info.size()));
    // The encoder's part: its name and version, constant bit rate, the bit rate, and the delay and
    // padding in samples that a decoder drops at the start and the end (no check sums).
    uint8_t* e = x + 16;
    if (e + 36 <= info.data() + info.size()) {
        const std::string name = std::string("LAME") + get_lame_short_version() + "         ";
        std::memcpy(e, name.data(), 9);
        e[9] = 1;
        e[20] = static_cast<uint8_t>(std::min(255, lame_get_brate(m_lame)));
        const uint32_t delay = static_cast<uint32_t>(std::min(4095, lame_get_encoder_delay(m_lame)));
        const uint32_t padding =
            static_cast<uint32_t>(std::min(4095, std::max(0, lame_get_encoder_padding(m_lame))));
        e[21] = static_cast<uint8_t>(delay >> 4);
        e[22] = static_cast<uint8_t>((delay & 15) << 4 | padding >> 8);
        e[23] = static_cast<uint8_t>(padding);
        put(e + 28, static_cast<uint32_t>(stream.size() + info.size()));
    }
    return std::fseek(m_file, 0, SEEK_SET) == 0 &&
           std::fwrite(info.data(), 1, info.size(), m_file) == info.size() &&
           std::fwrite(stream.data(), 1, stream.size(), m_file) == stream.size();
}

void Mp3Writer::callback(void* writer, const int16_t* pcm, int32_t bytes)
{
    if (writer && bytes > 0)
        static_cast<Mp3Writer*>(writer)->write(pcm, static_cast<size_t>(bytes) / 2);
}

}  // namespace audio
