// The demuxer of MPEG audio streams (layers I to III, ".mp1", ".mp2", ".mp3"): skips what precedes
// the first frame, reads an ID3v2 tag's texts into the content information, takes the duration
// from a Xing/Info frame or the bit rate, and cuts packets of whole frames up to 300 ms.
#pragma once

#include "media/vidora/Demuxer/Common/TmxDemuxer.h"
#include "media/vidora/Demuxer/Common/TmxEsFrames.h"

class TmxQueue;

class TmxMp123Demuxer : public TmxDemuxer
{
public:
    TmxMp123Demuxer(TmxMemPool* pool, TmxNotify* notify);
    ~TmxMp123Demuxer() override;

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

private:
    bool Fail();
    // Advances the header states over the queued bytes; false when the stream was given up.
    bool ReadHead(bool nearEnd);
    void Cut(bool nearEnd);
    int64_t AudioBytes() const { return m_totalSize - m_headerBytes; }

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
    TmxMpegAudioHeader m_info{};
};
