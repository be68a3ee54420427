// Test material of the AAC suites: ffmpeg's ADTS output made at test time, split into its frames,
// and a bit writer that repacks the raw data blocks as ADTS with CRC, ADTS with several blocks a
// frame, MPEG-2 ADTS and ADIF with a program config element. A stand-in block decoder takes the
// blocks the test expects, so that the framing's positions are checked byte for byte.
#pragma once

#include "media/vidora/codecs/aac/AacCodec.h"
#include "tests/media/vidora/TmxTestMedia.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace aactest {

class BitWriter
{
public:
    void Put(uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            if (m_bit == 0)
                m_bytes.push_back(0);
            if ((value >> i) & 1)
                m_bytes.back() = static_cast<char>(m_bytes.back() | (0x80 >> m_bit));
            m_bit = (m_bit + 1) & 7;
            ++m_count;
        }
    }
    void Align()
    {
        while (m_bit)
            Put(0, 1);
    }
    void Bytes(const std::string& bytes)
    {
        for (char c : bytes)
            Put(static_cast<uint8_t>(c), 8);
    }
    int64_t Count() const { return m_count; }
    const std::string& Data() const { return m_bytes; }

private:
    std::string m_bytes;
    int m_bit = 0;
    int64_t m_count = 0;
};

struct AdtsFrame
{
    int id, layer, protectionAbsent, profile, rateIndex, channels, length, blocks;
    std::string payload;  // the raw data block of a one-block frame without CRC
};

inline bool ParseAdts(const std::string& data, size_t at, AdtsFrame* f)
{
    if (at + 7 > data.size())
        return false;
    auto b = [&](size_t i) { return static_cast<uint8_t>(data[at + i]); };
    if (b(0) != 0xFF || (b(1) & 0xF0) != 0xF0)
        return false;
    f->id = (b(1) >> 3) & 1;
    f->layer = (b(1) >> 1) & 3;
    f->protectionAbsent = b(1) & 1;
    f->profile = b(2) >> 6;
    f->rateIndex = (b(2) >> 2) & 15;
    f->channels = ((b(2) & 1) << 2) | (b(3) >> 6);
    f->length = ((b(3) & 3) << 11) | (b(4) << 3) | (b(5) >> 5);
    f->blocks = b(6) & 3;
    const int header = f->protectionAbsent ? 7 : 9;
    if (f->length < header || at + f->length > data.size())
        return false;
    f->payload = data.substr(at + header, f->length - header);
    return true;
}

struct Stream
{
    std::string file;
    std::vector<AdtsFrame> frames;
    std::vector<int64_t> offsets;
};

inline Stream Split(const std::string& file)
{
    Stream s{file, {}, {}};
    AdtsFrame f;
    for (size_t at = 0; ParseAdts(file, at, &f); at += f.length) {
        s.frames.push_back(f);
        s.offsets.push_back(static_cast<int64_t>(at));
    }
    return s;
}

// ffmpeg's AAC LC encoder on a tone of `seconds`; empty with `error` set when it fails.
inline Stream MakeAdts(int rate, int channels, double seconds, std::string* error)
{
    const QByteArray out =
        tmxmedia::Ffmpeg({"-f", "lavfi", "-i", QString("sine=frequency=440:sample_rate=%1").arg(rate), "-t",
                          QString::number(seconds), "-ac", QString::number(channels), "-c:a", "aac", "-b:a",
                          QString::number(24 * channels) + "k", "-f", "adts", "pipe:1"},
                         error);
    return Split(std::string(out.constData(), out.size()));
}

struct AdtsOptions
{
    bool crc = false;
    int id = 0;
    int layer = 0;
    int profile = 1;  // LC
    int rateIndex = 4;
    int channels = 2;
    int lengthDelta = 0;  // added to the written aac_frame_length
};

// One ADTS frame of the blocks (1 to 4).
inline std::string Adts(const std::vector<std::string>& blocks, const AdtsOptions& o)
{
    const int n = static_cast<int>(blocks.size()) - 1;
    int length = 7;
    if (o.crc)
        length += n > 0 ? 2 * n + 2 : 2;
    for (const std::string& b : blocks)
        length += static_cast<int>(b.size()) + (o.crc && n > 0 ? 2 : 0);
    BitWriter w;
    w.Put(0xFFF, 12);
    w.Put(o.id, 1);
    w.Put(o.layer, 2);
    w.Put(o.crc ? 0 : 1, 1);
    w.Put(o.profile, 2);
    w.Put(o.rateIndex, 4);
    w.Put(0, 1);
    w.Put(o.channels, 3);
    w.Put(0, 4);
    w.Put(length + o.lengthDelta, 13);
    w.Put(0x7FF, 11);
    w.Put(n, 2);
    if (o.crc) {
        int position = 0;
        for (int i = 1; i <= n; ++i) {
            position += static_cast<int>(blocks[i - 1].size()) + 2;
            w.Put(position, 16);  // raw_data_block_position
        }
        w.Put(0xC3C3, 16);  // crc_check, never compared
    }
    for (const std::string& b : blocks) {
        w.Bytes(b);
        if (o.crc && n > 0)
            w.Put(0x5A5A, 16);
    }
    return w.Data();
}

struct AdifOptions
{
    bool copyright = false;
    int bitstreamType = 1;
    int rateIndex = 4;
    int objectType = 1;  // LC in the program config element's numbering
    bool cpe = true;
    int commentBytes = 0;
};

// An ADIF header with one program config element.
inline std::string AdifHeader(const AdifOptions& o)
{
    BitWriter w;
    w.Bytes("ADIF");
    w.Put(o.copyright, 1);
    if (o.copyright) {
        w.Put(0xFFFFFF, 24);
        w.Put(0xFFFFFF, 24);
        w.Put(0xFFFFFF, 24);
    }
    w.Put(0, 2);  // original_copy, home
    w.Put(o.bitstreamType, 1);
    w.Put(128000, 23);
    w.Put(0, 4);  // one program config element
    if (o.bitstreamType == 0)
        w.Put(0xABCDE, 20);
    w.Put(5, 4);  // element_instance_tag
    w.Put(o.objectType, 2);
    w.Put(o.rateIndex, 4);
    w.Put(1, 4);  // one front element
    w.Put(0, 4);
    w.Put(0, 4);
    w.Put(0, 2);
    w.Put(0, 3);
    w.Put(0, 4);
    w.Put(0, 3);  // no mixdowns
    w.Put(o.cpe, 1);
    w.Put(0, 4);
    w.Align();
    w.Put(o.commentBytes, 8);
    for (int i = 0; i < o.commentBytes; ++i)
        w.Put('c', 8);
    w.Align();
    return w.Data();
}

// The stand-in block decoder: takes the next expected block, byte for byte at the reader's
// position, and writes 1024 x channels samples of its sequence number. A block that is not all in
// the data is read past the end (the framing makes that 34); one that differs gives 36.
struct Oracle
{
    std::deque<std::string> expected;
    int channels = 2;
    int taken = 0;
    int mismatches = 0;
    int failWith = 0;  // when set, the next block gives this code instead
};
inline Oracle& TheOracle()
{
    static thread_local Oracle oracle;
    return oracle;
}

inline int OracleBlock(AacDecoder* instance, TmxCheckedBits* bits, AacCodec* codec, AacStreamInfo* info)
{
    Oracle& o = TheOracle();
    if (o.failWith) {
        const int r = o.failWith;
        o.failWith = 0;
        if (!o.expected.empty()) {
            bits->Skip(int64_t(o.expected.front().size()) * 8);
            o.expected.pop_front();
        }
        return r;
    }
    if (o.expected.empty() || bits->Position() % 8 != 0) {
        ++o.mismatches;
        return AAC_DUPLICATE_TAG;
    }
    const std::string& block = o.expected.front();
    const int64_t need = int64_t(block.size()) * 8;
    if (bits->BitsLeft() < need) {
        bits->Skip(need);
        return 0;
    }
    if (std::string(reinterpret_cast<const char*>(bits->Data()) + bits->Position() / 8, block.size()) !=
        block) {
        ++o.mismatches;
        return AAC_DUPLICATE_TAG;
    }
    bits->Skip(need);
    o.expected.pop_front();
    info->channels = o.channels;
    const int serial = ++o.taken;
    if (!codec->scan) {
        const int samples = 1024 * o.channels;
        if (AacPcmMakeRoom(&instance->pcm, samples))
            return AAC_NO_MEMORY;
        auto* out = reinterpret_cast<int16_t*>(instance->pcm.cursor);
        for (int i = 0; i < samples; ++i)
            out[i] = static_cast<int16_t>(serial);
        instance->pcm.cursor += samples * 2;
    }
    return 0;
}

// A codec of the real table with the stand-in block decoder.
class Codec
{
public:
    explicit Codec(int32_t format = TAAC_FORMAT_ADTS, bool oracle = true)
    {
        table = TAAC_Init();
        handle = table->Create();
        table->SetParam(handle, TAAC_PARAM_STREAM_FORMAT, format);
        if (oracle)
            AacSetBlockDecoder(handle, &OracleBlock);
        TheOracle() = Oracle{};
    }
    ~Codec()
    {
        table->Destroy(handle);
        TAAC_Close(table);
    }
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;

    struct Call
    {
        int32_t consumed;
        int32_t result;
        int32_t pcmBytes;
        std::vector<int16_t> pcm;
    };
    Call Decode(const std::string& data)
    {
        // An exact-size copy: reading past the input shows under the address checker.
        std::vector<uint8_t> input(data.begin(), data.end());
        uint8_t* pcm = nullptr;
        int32_t pcmLength = -1;
        Call c{};
        c.consumed =
            table->Decode(handle, input.data(), static_cast<int32_t>(input.size()), &pcm, &pcmLength);
        c.result = table->GetLastError(handle);
        c.pcmBytes = pcmLength;
        if (pcm && pcmLength > 0)
            c.pcm.assign(reinterpret_cast<int16_t*>(pcm), reinterpret_cast<int16_t*>(pcm) + pcmLength / 2);
        return c;
    }
    // Calls as the engine's wrapper makes them over one packet: on while bytes are consumed.
    std::vector<Call> DecodeAll(const std::string& data, std::vector<int64_t>* offsets = nullptr)
    {
        std::vector<Call> calls;
        size_t at = 0;
        while (at < data.size() && calls.size() < 100000) {
            if (offsets)
                offsets->push_back(static_cast<int64_t>(at));
            calls.push_back(Decode(data.substr(at)));
            if (calls.back().consumed <= 0)
                break;
            at += static_cast<size_t>(calls.back().consumed);
        }
        return calls;
    }
    void Set(uint32_t id, int32_t value) { table->SetParam(handle, id, value); }
    int32_t Get(uint32_t id) { return table->GetParam(handle, id); }

    CodecTable* table;
    void* handle;
};

}  // namespace aactest
