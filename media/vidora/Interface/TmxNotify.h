// TmxNotify: the interface through which every layer of the play engine reports upward. The
// engine implements it; the playback clock, the decode engines and the sources derive from it too,
// so that their timers can call their OnTime. Every operation of the base does nothing and answers
// 0 or false.
#pragma once

#include "media/vidora/Interface/TmxRecords.h"

#include <cstdint>

class TmxPacket;
class TmxTimer;

class TmxNotify
{
public:
    virtual ~TmxNotify();
    // Sources: a result code (see the engine's event table).
    virtual int OnProtocolEvent(int code);
    // Sources: data at byte `position` of a source of `total` bytes; true when accepted.
    virtual bool OnProtocolData(const uint8_t* data, int length, int64_t position, int64_t total);
    virtual int OnProtocolConnTime(int ms);
    virtual int OnProtocolAVTimeStamp(int audioMs, int videoMs);
    // Demuxers.
    virtual int OnDemuxMediaInfo(const TmxMediaInfo* info);
    virtual int OnDemuxContentInfo(const TmxContentInfo* info);
    virtual bool OnDemuxPacket(TmxPacket* packet);
    virtual bool OnDemuxSeekSource(int64_t position);
    virtual int OnDemuxError(int code);  // 401 seek failed, 4095 stream error
    virtual int OnAudioFormat(int sampleRate, int channels, int packetMs);
    // Tracks.
    virtual int OnTrackBuffered(int bufferedMs, void* track);
    virtual int OnTrackFlush(void* track);
    // Playback clock.
    virtual int OnPlayTime(int ms);
    virtual int OnPlayStart();
    virtual int OnPlayStop();
    // Video renderer in render mode 2.
    virtual int OnVideoFrame();
    // A timer, to its owner.
    virtual int OnTime();
    // Owners of timers: a new timer for `owner` into *timer; true on success.
    virtual bool CreateTimer(TmxTimer** timer, TmxNotify* owner);
    // Owners of timers: deletes *timer and clears it.
    virtual int DestroyTimer(TmxTimer** timer);
    // Sources: play time plus buffered time in ms.
    virtual int GetBufferedPosition();
    virtual int OnVideoSize(int width, int height);
    // The HLS source when a live playlist's sequence numbers jump.
    virtual int OnDemuxerNotify();
};
