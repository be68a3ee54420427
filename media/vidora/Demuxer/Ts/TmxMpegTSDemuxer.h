// The demuxer of MPEG transport streams (files and HLS segments): H.264 access units and ADTS AAC
// gathered into packets of about 300 ms, on a millisecond timeline from the PTS.
#pragma once

#include "media/vidora/Demuxer/Common/TmxDemuxer.h"
#include "media/vidora/Demuxer/Common/TmxEsFrames.h"

#include <cstdint>

class TSDemuxer;

class TmxMpegTSDemuxer : public TmxDemuxer
{
public:
    TmxMpegTSDemuxer(TmxMemPool* pool, TmxNotify* notify);
    ~TmxMpegTSDemuxer() override;

    bool Ready() const;

    // The source of this demuxer is a playlist: it is asked to continue at the time itself.
    bool Seek(int32_t ms) override;
    // A new transport-stream layer and empty gathering buffers; the timeline stays.
    bool Reset() override;
    // A new segment begins: the units the segment before left gathering come out, then video
    // waits for parameter sets while audio keeps flowing.
    void OnNewSegment() override;
    // False when not accepting. An empty block parses what is still buffered; at the end of the
    // input it answers true once everything gathered has been handed out.
    bool Parse(const uint8_t* data, int32_t length, int64_t position, int64_t total) override;

    static constexpr int32_t kVideoInitial = 81920;
    static constexpr int32_t kAudioInitial = 30000;
    static constexpr int32_t kMaxGather = 4 << 20;
    static constexpr int32_t kLiveJumpMs = 20000;
    static constexpr int32_t kAudioGapMs = 5000;

    // The codec of a PMT stream type; 0 for a type that is not played nor reported.
    static int32_t CodecOfStreamType(int32_t streamType);

private:
    // A growing byte buffer with a read offset, capped at kMaxGather.
    struct Gather
    {
        uint8_t* data = nullptr;
        int32_t capacity = 0;
        int32_t read = 0;
        int32_t end = 0;
        int64_t base = 0;  // bytes gathered before data[0] since the last Empty
        bool Append(const uint8_t* bytes, int32_t length);
        void Empty() { read = end = 0, base = 0; }
        ~Gather();
    };

    static bool OnPes(void* user, const uint8_t* payload, int32_t length, int64_t pts, int32_t streamType,
                      int32_t program);
    bool Deliver(const uint8_t* payload, int32_t length, int64_t pts, int32_t streamType);
    void Video(const uint8_t* payload, int32_t length, int32_t t);
    // Hands out the complete access units gathered.
    void TakeUnits();
    void SendAudio(const uint8_t* frames, int32_t length, int32_t duration);
    void Audio(int32_t codec, const uint8_t* payload, int32_t length, int32_t t);
    void AppendAudio(const uint8_t* payload, int32_t length);
    void NewParser();
    // The units the streams are still gathering, which no following unit will end: the transport
    // layer's last packet and PES of each stream, and the last access unit of the video. A refused
    // packet stops it, and the next call goes on from there; true once all are out.
    bool FinishUnits();
    // The end of a segment: its last units, then the wait for parameter sets.
    bool FinishSegment();
    // At the end of the input: the last units and the sound gathered last; true once done.
    bool FinishAtEnd();

    TSDemuxer* m_ts = nullptr;
    int64_t m_total = -1;
    int32_t m_ptsBase = -1;
    int32_t m_offset = 0;
    int32_t m_lastPesTime = 0;
    int m_waiting = 3;
    // Video
    Gather m_video;
    TmxH264Scan m_scan{};
    int32_t m_previousVideo = -1;
    int32_t m_lastVideoPes = -1;  // t of the last video PES gathered
    bool m_endFlushed = false;
    bool m_segmentEnd = false;  // the last units of a segment are still to come out
    bool m_tailMarked = false;  // the delimiter that ends the last unit has been added
    int32_t m_videoCount = 0;
    // Where each gathered PES began and its time: a unit is complete only once the next PES has
    // arrived, but carries the time of the PES it began in.
    struct PesMark
    {
        int64_t at;  // counted like Gather::base
        int32_t time;
    };
    static constexpr int kMarks = 32;
    PesMark m_marks[kMarks] = {};
    int m_markCount = 0;
    // Audio
    Gather m_audio;
    int32_t m_audioStart = -1;
    bool m_aacProbed = false;
    int32_t m_audioLimit = 300;
    int32_t m_audioCount = 0;
};
