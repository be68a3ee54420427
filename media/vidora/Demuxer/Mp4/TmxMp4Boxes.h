// The box tree of an MP4 / 3GP `moov`: the first video and the first sound track with their
// sample tables, and the walks that say where a sample lies, how long it is and when it plays.
//
// Every count, size and length comes from outside input: a table is taken only when its entries
// fit the rest of its box, a child box is at least 8 bytes, and nothing is divided by a zero
// samples-per-chunk, delta or timescale (such tables are refused when read).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// The byte reader the boxes read through. Reads never leave the buffered bytes: a read past them
// sets the error flag and answers 0; a skip outside them is ignored.
class TmxMp4Reader
{
public:
    virtual ~TmxMp4Reader() = default;
    virtual uint8_t ReadU8() = 0;
    virtual uint16_t ReadU16() = 0;
    virtual uint32_t ReadU32() = 0;
    virtual bool ReadBytes(uint8_t* out, int32_t n) = 0;
    // Moves by n bytes (back for negative n) when that stays within the buffered bytes.
    virtual void Skip(int64_t n) = 0;
    virtual bool Error() const = 0;
    virtual void SetError() = 0;
};

// A reader over one contiguous buffer (tests, and the boxes' own sub-reads).
class TmxMp4BufferReader : public TmxMp4Reader
{
public:
    TmxMp4BufferReader(const uint8_t* data, int64_t length) : m_data(data), m_length(length) {}
    uint8_t ReadU8() override;
    uint16_t ReadU16() override;
    uint32_t ReadU32() override;
    bool ReadBytes(uint8_t* out, int32_t n) override;
    void Skip(int64_t n) override;
    bool Error() const override { return m_error; }
    void SetError() override { m_error = true; }
    int64_t Position() const { return m_at; }

private:
    const uint8_t* m_data;
    int64_t m_length;
    int64_t m_at = 0;
    bool m_error = false;
};

constexpr uint32_t TmxFourCc(const char (&s)[5])
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

// Handler types of a track.
enum TmxMp4Handler : int32_t {
    kTmxHandlerSound = 0,
    kTmxHandlerVideo = 1,
    kTmxHandlerHint = 2,
    kTmxHandlerMeta = 3,
    kTmxHandlerOther = 4,
};

class Box
{
public:
    Box(uint32_t size, uint32_t type, int32_t handler = kTmxHandlerOther)
        : m_size(size), m_type(type), m_handler(handler)
    {
    }
    virtual ~Box() = default;
    // Reads the body (the header is read); the bytes consumed, or -1.
    virtual int64_t Read(TmxMp4Reader&) { return 0; }
    uint32_t Size() const { return m_size; }
    uint32_t Type() const { return m_type; }
    int32_t Handler() const { return m_handler; }
    void SetHandler(int32_t handler) { m_handler = handler; }

protected:
    uint32_t m_size;
    uint32_t m_type;
    int32_t m_handler;
};

class BoxFull : public Box
{
public:
    using Box::Box;
    uint8_t Version() const { return uint8_t(m_versionFlags >> 24); }

protected:
    uint32_t m_versionFlags = 0;
};

// mvhd and mdhd share one layout.
class BoxMDHD : public BoxFull
{
public:
    using BoxFull::BoxFull;
    int64_t Read(TmxMp4Reader& r) override;
    uint32_t creation = 0;
    uint32_t modification = 0;
    uint32_t timescale = 0;
    uint32_t duration = 0;  // 0 in the file is kept as kTmxMp4NoDuration

protected:
    // The fields; the bytes read (more than the body when the box is short), or -1.
    int64_t ReadTimes(TmxMp4Reader& r);
};
constexpr uint32_t kTmxMp4NoDuration = 0x9FFFFFFF;

class BoxMVHD : public BoxMDHD
{
public:
    using BoxMDHD::BoxMDHD;
    int64_t Read(TmxMp4Reader& r) override;
};

class BoxHDLR : public BoxFull
{
public:
    using BoxFull::BoxFull;
    int64_t Read(TmxMp4Reader& r) override;
};

class BoxAVCC : public Box
{
public:
    using Box::Box;
    int64_t Read(TmxMp4Reader& r) override;
    uint8_t version = 0, profile = 0, compatibility = 0, level = 0;
    uint8_t nalLengthSize = 0;  // the low 2 bits of the field: length bytes - 1
    int32_t spsCount = 0, ppsCount = 0;
    std::vector<uint8_t> sps, pps;
    // Writes 00 00 01 SPS 00 00 01 PPS 00 00 01 (or only the last start code when `sent`); the
    // bytes written, or -1 when they do not fit `room`.
    int32_t WriteParameterSets(uint8_t* out, int32_t room, bool sent) const;
};

struct TmxMp4SampleEntry
{
    uint32_t format = 0;
    // video
    uint16_t width = 0, height = 0;
    uint32_t hResolution = 0, vResolution = 0;
    uint16_t frameCount = 0;
    // audio
    uint16_t channels = 0, sampleSize = 0;
    uint32_t sampleRate = 0;
};

class BoxSTSD : public BoxFull
{
public:
    using BoxFull::BoxFull;
    int64_t Read(TmxMp4Reader& r) override;
    uint32_t entryCount = 0;
    TmxMp4SampleEntry entries[2];
    uint32_t codec = 0;
    uint8_t decoderConfig[256] = {};
    int32_t decoderConfigLength = 0;
    uint8_t adts[7] = {};
    std::unique_ptr<BoxAVCC> avcc;
    // The ADTS header of an n-byte AAC frame into out (7 bytes).
    void AdtsHeader(int32_t n, uint8_t* out) const;

private:
    bool ReadVideoEntry(TmxMp4Reader& r, TmxMp4SampleEntry& e);
    bool ReadAudioEntry(TmxMp4Reader& r, TmxMp4SampleEntry& e);
    int64_t ReadEsds(TmxMp4Reader& r, int64_t left, TmxMp4SampleEntry& e);
};

// The five sample tables share one reader: count, then `columns` u32 per entry.
class BoxTable : public BoxFull
{
public:
    BoxTable(uint32_t size, uint32_t type, int columns) : BoxFull(size, type), m_columns(columns) {}
    int64_t Read(TmxMp4Reader& r) override;
    uint32_t count = 0;
    std::vector<uint32_t> column[3];

private:
    int m_columns;
};

class BoxSTTS : public BoxTable
{
public:
    BoxSTTS(uint32_t size, uint32_t type) : BoxTable(size, type, 2) {}
    int64_t Read(TmxMp4Reader& r) override;  // a zero delta is refused
};
class BoxSTSC : public BoxTable
{
public:
    BoxSTSC(uint32_t size, uint32_t type) : BoxTable(size, type, 3) {}
    int64_t Read(TmxMp4Reader& r) override;  // zero samples per chunk, unordered runs refused
};
class BoxSTCO : public BoxTable
{
public:
    BoxSTCO(uint32_t size, uint32_t type) : BoxTable(size, type, 1) {}
};
using BoxSTSS = BoxSTCO;

class BoxSTSZ : public BoxFull
{
public:
    using BoxFull::BoxFull;
    int64_t Read(TmxMp4Reader& r) override;
    uint32_t SizeOf(uint32_t s) const { return uniform ? uniform : sizes[s]; }
    uint32_t uniform = 0;
    uint32_t count = 0;
    std::vector<uint32_t> sizes;
    uint64_t sum = 0;
    // The bytes of samples 0 .. s-1 (prefix sums; empty for a uniform size).
    std::vector<uint64_t> before;
};

class BoxSTBL : public Box
{
public:
    using Box::Box;
    int64_t Read(TmxMp4Reader& r) override;
    std::unique_ptr<BoxSTSD> stsd;
    std::unique_ptr<BoxSTSC> stsc;
    std::unique_ptr<BoxSTCO> stco;
    std::unique_ptr<BoxSTSS> stss;
    std::unique_ptr<BoxSTSZ> stsz;
    std::unique_ptr<BoxSTTS> stts;
};

class BoxMINF : public Box
{
public:
    using Box::Box;
    int64_t Read(TmxMp4Reader& r) override;
    std::unique_ptr<BoxSTBL> stbl;
};

struct TmxMp4Location
{
    int64_t offset = 0;
    uint32_t size = 0;
};

class BoxMDIA : public Box
{
public:
    BoxMDIA(uint32_t size, uint32_t type) : Box(size, type, kTmxHandlerOther) {}
    int64_t Read(TmxMp4Reader& r) override;
    std::unique_ptr<BoxMDHD> mdhd;
    std::unique_ptr<BoxHDLR> hdlr;
    std::unique_ptr<BoxMINF> minf;
    // Shortcuts into minf's sample table.
    BoxSTSD* stsd = nullptr;
    BoxSTSC* stsc = nullptr;
    BoxSTCO* stco = nullptr;
    BoxSTSS* stss = nullptr;
    BoxSTSZ* stsz = nullptr;
    BoxSTTS* stts = nullptr;

    // Where sample s (0-based) lies; false past the tables. Sequential calls reuse the run and
    // chunk of the previous one instead of walking the runs again.
    bool Locate(uint32_t s, TmxMp4Location* out);
    // Decode time and delta of sample s in track units.
    void DecodeTime(uint32_t s, uint64_t* time, uint32_t* delta);
    // The sample playing at t (track units), or -1 past the end.
    int64_t SampleAt(uint64_t t) const;
    // The sync sample nearest to s, or -1 without sync samples.
    int64_t SyncNear(uint32_t s) const;
    bool IsSync(uint32_t s);
    uint32_t Timescale() const { return mdhd ? mdhd->timescale : 0; }
    uint32_t Duration() const { return mdhd ? mdhd->duration : 0; }
    int64_t DurationMs() const;
    int32_t FrameRate() const;
    int32_t BitRate() const;
    uint32_t Codec() const { return stsd ? stsd->codec : 0; }

private:
    struct Cursor
    {
        bool valid = false;
        uint32_t sample = 0, run = 0, chunk = 0, index = 0;
    } m_cursor;
    struct TimeCursor
    {
        bool valid = false;
        uint32_t sample = 0, entry = 0, first = 0;  // first sample of the entry
        uint64_t start = 0;                         // decode time of `first`
    } m_time;
    uint32_t m_syncAt = 0;  // stss entry the last IsSync looked at
};

class BoxTRAK : public Box
{
public:
    using Box::Box;
    int64_t Read(TmxMp4Reader& r) override;
    std::unique_ptr<BoxMDIA> mdia;
};

class BoxMOOV : public Box
{
public:
    using Box::Box;
    int64_t Read(TmxMp4Reader& r) override;
    std::unique_ptr<BoxTRAK> video;
    std::unique_ptr<BoxTRAK> audio;
    std::unique_ptr<BoxMVHD> mvhd;
};

// The sampling frequency index of an AAC rate (4, 44100 Hz, when the rate is not in the table).
int TmxAacRateIndex(uint32_t rate);
