// The decoders as the decode engines see them: Open, Close, SetParam and Decode. Each table-driven
// wrapper binds the seven operations of its codec's table and turns the codec's one-frame-at-a-time
// decode into one call that decodes a whole packet into a given buffer.
#pragma once

#include "media/vidora/Decoder/TmxCodecTable.h"
#include "media/vidora/codecs/mpeg4/M4vIdct.h"
#include "media/vidora/codecs/mpeg4/M4vInstance.h"

#include <cstdint>
#include <memory>
#include <vector>

class TmxDecoder
{
public:
    virtual ~TmxDecoder();
    virtual bool Open() = 0;
    virtual bool Close() = 0;
    virtual void SetParam(uint32_t id, int32_t value) = 0;
    // On entry *length is the output's capacity; on return the bytes (audio) or the picture size
    // (video) produced.
    virtual bool Decode(const uint8_t* input, int length, uint8_t* output, int* outLength) = 0;
};

class TmxAudioDecoder : public TmxDecoder
{
};
class TmxVideoDecoder : public TmxDecoder
{
};

// A decoded picture: the planes of a tightly packed I420 picture, owned by the decoder and valid
// until its next decode. A video decode engine's output item holds this record.
struct TmxPlanes
{
    uint8_t* y;
    uint8_t* u;
    uint8_t* v;
    // The decoded picture's own size (0 when the decoder does not say): a container may state
    // another, and the planes hold only this one.
    int32_t width;
    int32_t height;
};

// What the table-driven wrappers share: the table, the instance and the seven bound operations.
class TmxTableBinding
{
public:
    // Fills the operations from `table` by ids (or by index); true when all seven are there.
    bool BindById(CodecTable* table, void* (*lookup)(const CodecTable*, uint32_t));
    bool BindByIndex(void** table);
    // Destroys the instance (when bound) and forgets the operations.
    void Release();

    void* table = nullptr;  // a CodecTable, or the AMR table
    void* instance = nullptr;
    TmxCodecInfo info = nullptr;
    TmxCodecCreate create = nullptr;
    TmxCodecDestroy destroy = nullptr;
    TmxCodecDecode decode = nullptr;
    TmxCodecSetParam setParam = nullptr;
    TmxCodecGetParam getParam = nullptr;
    TmxCodecStatus status = nullptr;
};

// The audio loop of the AAC, MPEG audio and AMR wrappers: decodes `input` frame by frame into
// `output` until the input is used up, the codec consumes nothing, or the next PCM would not fit
// (that PCM and the rest of the packet are dropped). False on missing arguments or operations, or
// a status above 32 (logged with `name`) before any PCM; after PCM, that status ends the packet
// with the PCM produced so far.
bool TmxDecodeAudioLoop(const TmxTableBinding& codec, const char* name, const uint8_t* input, int length,
                        uint8_t* output, int* outLength);

// The init function of the AAC wrapper: the registered one, else TAAC_Init.
TmxCodecInit TmxAacCodecInit();

// AAC (codec 514) over the engine's AAC decoder (TAAC_Init), or the table registered instead.
class TmxAacDecoder : public TmxAudioDecoder
{
public:
    explicit TmxAacDecoder(TmxCodecInit init = TmxAacCodecInit());
    ~TmxAacDecoder() override;
    bool Open() override;
    bool Close() override;
    void SetParam(uint32_t id, int32_t value) override;
    bool Decode(const uint8_t* input, int length, uint8_t* output, int* outLength) override;
    // One decode call in scan mode over the whole input, every frame of it (the AAC demuxer's
    // probe): the stream is described, no PCM comes out.
    bool ProbeDecode(const uint8_t* input, int length, uint8_t* output, int* outLength);
    int32_t SampleRate() const;
    int32_t Channels() const;

private:
    TmxCodecInit m_init;
    TmxTableBinding m_codec;
};

// What a demuxer's probe of a new AAC stream learns from a separate decoder's scan of its first
// packet.
enum class TmxAacProbeResult { kNoDecoder, kFailed, kDescribed };
// *rate and *channels as the decoder reports them (channels 0 while it has not counted the
// channels of a decoded block); kFailed for a result of 33 or more or no sample rate.
TmxAacProbeResult TmxAacProbe(const uint8_t* data, int length, int32_t* rate, int32_t* channels);

// The init function of the MPEG audio wrapper: the registered one, else TBMA_Init.
TmxCodecInit TmxMp123CodecInit();

// MPEG audio layers I to III (codec 515) over the engine's MPEG audio decoder (TBMA_Init), or the
// table registered instead.
class TmxMp123Decoder : public TmxAudioDecoder
{
public:
    explicit TmxMp123Decoder(TmxCodecInit init = TmxMp123CodecInit());
    ~TmxMp123Decoder() override;
    bool Open() override;
    bool Close() override;
    void SetParam(uint32_t id, int32_t value) override;
    bool Decode(const uint8_t* input, int length, uint8_t* output, int* outLength) override;

private:
    TmxCodecInit m_init;
    TmxTableBinding m_codec;
};

// Whether the MPEG audio wrapper decodes the packet `data` (the first of a track): false when it
// does not open or the decode fails (a layer it does not decode).
bool TmxMp123Decodes(const uint8_t* data, int length);

// AMR-NB (codec 516) over AmrInit.
class TmxAmrDecoder : public TmxAudioDecoder
{
public:
    ~TmxAmrDecoder() override;
    bool Open() override;
    bool Close() override;
    void SetParam(uint32_t, int32_t) override {}
    bool Decode(const uint8_t* input, int length, uint8_t* output, int* outLength) override;

private:
    TmxTableBinding m_codec;
};

// PCM (codec 518): passes through.
class TmxPcmDecoder : public TmxAudioDecoder
{
public:
    bool Open() override { return true; }
    bool Close() override { return true; }
    void SetParam(uint32_t, int32_t) override {}
    bool Decode(const uint8_t* input, int length, uint8_t* output, int* outLength) override;
};

// H.264 (codec 258) over FAVC_Init. Decode writes a TmxPlanes record to `output` and the picture
// size (width x height x 3 / 2) to *outLength.
class TmxH264Decoder : public TmxVideoDecoder
{
public:
    ~TmxH264Decoder() override;
    bool Open() override;
    bool Close() override;
    void SetParam(uint32_t id, int32_t value) override;
    bool Decode(const uint8_t* input, int length, uint8_t* output, int* outLength) override;

private:
    TmxTableBinding m_codec;
};

// MPEG-4 part 2 (codec 259, mode 1) and H.263 (codec 260, mode 0) over the engine's own decoder.
// Decode writes a TmxPlanes record of a tightly packed I420 picture to `output` and its size
// (width x height x 3 / 2) to *outLength; pictures whose width or height is not a multiple of 16
// are handed out as a packed copy of the decoder's padded planes.
class TmxMpeg4H263Decoder : public TmxVideoDecoder
{
public:
    explicit TmxMpeg4H263Decoder(int32_t mode);
    ~TmxMpeg4H263Decoder() override;
    bool Open() override;
    bool Close() override;
    void SetParam(uint32_t id, int32_t value) override;
    bool Decode(const uint8_t* input, int length, uint8_t* output, int* outLength) override;

private:
    std::unique_ptr<Mpeg4H263Instance> m_instance;
    int32_t m_mode = 0;
    int32_t m_counter = 0;
    M4vKernelTable m_kernels;
    std::vector<uint8_t> m_packed;
};

// The decoder for a track's codec (packet type), or null when there is none: 517 (AMR-WB) and
// unknown codecs, and H.264 when the video decoding selector is 4 or 9.
TmxDecoder* TmxCreateDecoder(uint32_t codec, int32_t videoSelector);
