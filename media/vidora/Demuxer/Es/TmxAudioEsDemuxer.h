// What the demuxers of framed audio streams (MPEG audio, ADTS AAC) share: skipping what precedes the
// first frame, reading an ID3v2 tag's texts into the content information, the stream description,
// and packets of whole frames up to 300 ms. The subclasses say what a frame is and how the stream
// is described.
#pragma once

#include "media/vidora/Demuxer/Common/TmxDemuxer.h"
#include "media/vidora/Demuxer/Common/TmxEsFrames.h"

class TmxQueue;

// One frame header of a framed audio stream.
struct TmxEsFrame
{
    uint32_t stream;  // what must stay the same from frame to frame (version, layer, rate ...)
    int32_t sampleRate;
    int32_t channels;
    int32_t samples;    // per frame
    int32_t frameSize;  // bytes, header included
    int32_t bitRate;    // bit/s, 0 when the header does not say
};

class TmxAudioEsDemuxer : public TmxDemuxer
{
public:
    TmxAudioEsDemuxer(TmxMemPool* pool, TmxNotify* notify, int32_t kind, uint32_t codec);
    ~TmxAudioEsDemuxer() override;

    bool Ready() const { return m_queue != nullptr; }

    // Moves the source in proportion to the time over the audio bytes; true once asked.
    bool Seek(int32_t ms) override;
    // Empties the queue; the next bytes resynchronise on a frame of the stream, timed from the
    // last seek's target.
    bool Reset() override;
    // An empty block queues nothing and answers false, but cuts what is queued.
    bool Parse(const uint8_t* data, int32_t length, int64_t position, int64_t total) override;

    static constexpr int32_t kQueueSize = 100000;
    static constexpr int64_t kMaxSkipped = 0x100000;
    static constexpr int32_t kTagTextsRead = 65536;  // of a tag, the head whose texts are read

    enum State {
        kFindFirst = 0,
        kTag = 1,
        kFindAfterTag = 4,
        kStreamInfo = 5,
        kStreaming = 6,
        kFailed = 7,
    };
    int State() const { return m_state; }
    int64_t HeaderBytes() const { return m_headerBytes; }

protected:
    // The frame header at `data`; false when there is none.
    virtual bool Frame(const uint8_t* data, int32_t length, TmxEsFrame* frame) const = 0;
    // From the queued bytes at the first frame: 1 with the duration in ms (and the bytes of a
    // frame that only describes the stream, to be skipped), 0 to wait for more, -1 to give up.
    virtual int Describe(const uint8_t* data, int32_t length, bool atEnd, int64_t* durationMs,
                         int32_t* skip) = 0;
    // Before the first packet, over its frames: false to wait for more data (or, at the end, to
    // give up).
    virtual bool BeforeFirstPacket(const uint8_t*, int32_t) { return true; }
    virtual const char* Name() const = 0;

    // A local file that its source delivers twice, first whole and unpaced, then paced from its
    // start: the first delivery is only scanned, for the exact duration and bit rate; the packets
    // come from the second, which starts after the bytes before the first frame.
    void ScanFirstDelivery() { m_scanning = true; }

    // The first offset of a frame whose successor (when it lies inside the data) is of the same
    // stream, of the stream of `match` when given; "ID3" stops the search too when asked. None:
    // length - 3.
    int32_t FindFrame(const uint8_t* data, int32_t length, bool stopAtId3, const TmxEsFrame* match) const;
    int64_t AudioBytes() const { return m_totalSize - m_headerBytes; }

    TmxEsFrame m_info{};

private:
    bool Fail();
    // Advances the header states over the queued bytes; false when the stream was given up.
    bool ReadHead(bool nearEnd);
    // Packets of the queued frames; `nearEnd`: within 1000 bytes of the source's end (a short
    // rest is cut too), `atEnd`: the source has no more bytes (a frame cut short is dropped).
    void Cut(bool nearEnd, bool atEnd);
    // Counts the whole frames of the first delivery; at its end describes the stream and gets
    // ready for the second.
    void Scan(bool atEnd);

    TmxQueue* m_queue = nullptr;
    int m_state = kFindFirst;
    bool m_resync = false;
    int64_t m_residual = 0;
    int32_t m_targetMs = 0;
    int64_t m_skipUntil = 0;
    int64_t m_skip = 0;  // bytes of a tag still to drop as they arrive
    int64_t m_skippedBefore = 0;
    int64_t m_skippedAfter = 0;
    int64_t m_headerBytes = 0;
    uint32_t m_codec;
    bool m_probed = false;
    bool m_scanning = false;
    int64_t m_scanSamples = 0;  // of the frames scanned
    int64_t m_scanBytes = 0;
};
