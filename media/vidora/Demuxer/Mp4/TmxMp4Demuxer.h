// The demuxer of MP4, 3GP and M4A files. The file arrives as a byte stream in a ring buffer; the
// demuxer finds `moov` (jumping over an `mdat` that comes first and back to it afterwards), reads
// the box tree, and turns the samples of one video and one audio track into packets: video
// samples one by one in start-code form, audio samples gathered into packets of at least 300 ms
// (AAC samples each behind an ADTS header). Packets carry decode times; composition offsets are
// not applied. Seeking goes to the video sync sample nearest to the time asked for.
#pragma once

#include "media/vidora/Demuxer/Common/TmxDemuxer.h"
#include "media/vidora/Demuxer/Mp4/TmxMp4Boxes.h"

#include <memory>

class TmxMp4Demuxer : public TmxDemuxer, private TmxMp4Reader
{
public:
    TmxMp4Demuxer(TmxMemPool* pool, TmxNotify* notify);
    ~TmxMp4Demuxer() override;

    // False when the buffers could not be made.
    bool Ready() const { return m_ring && m_work && m_aggregate; }

    bool Seek(int32_t ms) override;
    // False only when the ring has no room for the block (it comes again later).
    bool Parse(const uint8_t* data, int32_t length, int64_t position, int64_t total) override;

    static constexpr int32_t kRingSize = 1000000;
    static constexpr int32_t kMaxMoov = 0x200000;
    static constexpr int32_t kWorkSize = 102400;

    const BoxMOOV* Moov() const { return m_moov.get(); }

private:
    // The byte reader of the boxes, over the ring at the read index.
    uint8_t ReadU8() override;
    uint16_t ReadU16() override;
    uint32_t ReadU32() override;
    bool ReadBytes(uint8_t* out, int32_t n) override;
    void Skip(int64_t n) override;
    bool Error() const override { return m_error; }
    void SetError() override { m_error = true; }

    int64_t Buffered() const { return (m_write - m_read + m_size) % m_size; }
    int64_t Free() const { return m_size - 1 - Buffered(); }
    int64_t ReadPosition() const { return m_expected - Buffered(); }
    uint8_t PeekAt(int64_t ahead) const { return m_ring[(m_read + ahead) % m_size]; }
    void Empty() { m_read = m_write = 0; }
    bool Resize(int32_t size);
    // The bytes of the stream range [position, position + n), which must be buffered; a pointer
    // into the ring, or into `scratch` when they wrap.
    const uint8_t* Bytes(int64_t position, int32_t n, uint8_t* scratch) const;

    bool Jump(int64_t position);
    void Unsupported();
    void AnnounceMedia();
    // The stream position up to which the track no longer needs bytes of [a, b).
    int64_t EmitVideo(int64_t a, int64_t b);
    int64_t EmitAudio(int64_t a, int64_t b);
    bool SendAggregate(BoxMDIA& track, int32_t samples);
    bool ProbeAac(const uint8_t* frame, int32_t length);
    // The picture size of an MPEG-4 or H.263 track from the headers in `data`, once.
    void TakeVideoSize(const uint8_t* data, int32_t length);

    uint8_t* m_ring = nullptr;
    int32_t m_size = 0;
    int64_t m_read = 0;
    int64_t m_write = 0;
    int64_t m_expected = 0;  // stream position of the next byte to append

    uint8_t* m_work = nullptr;       // video sample conversion
    uint8_t* m_aggregate = nullptr;  // audio aggregate
    uint8_t* m_scratch = nullptr;    // samples that wrap in the ring

    int m_state = 0;  // 0 top-level header, 1 inside a top-level box, 2 inside mdat
    int64_t m_boxSize = 0;
    uint32_t m_boxType = 0;
    int64_t m_skipLeft = 0;  // bytes of a passed-over top-level box still to drop
    bool m_moovParsed = false;
    bool m_mdatSeen = false;
    int64_t m_mdatStart = -1;
    int64_t m_mdatSize = 0;

    std::unique_ptr<BoxMOOV> m_moov;
    uint32_t m_nextVideo = 0;
    uint32_t m_nextAudio = 0;
    int32_t m_videoCount = 0;
    int32_t m_audioCount = 0;
    int32_t m_durationMs = 0;

    bool m_brandPending = true;
    bool m_prefixPending = true;
    bool m_videoSizePending = true;  // MPEG-4 and H.263: no size from the stream's headers yet
    bool m_aacProbe = false;
    bool m_error = false;

    // The audio aggregate being gathered.
    int32_t m_aggLength = 0;
    int32_t m_aggSamples = 0;
    uint64_t m_aggDelta = 0;
    uint64_t m_aggTime = 0;
    uint32_t m_aggFirst = 0;
};
