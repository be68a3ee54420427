/*
 * Supplies do-nothing answers for the TmxNotify callbacks: those returning int give 0, those
 * returning bool give false, and no argument is read or written. A CreateTimer call that ends here
 * therefore leaves the caller's timer pointer as it was. TmxStoreConfig stands apart from them and
 * copies a configuration while filling in a missing bitrate.
 */
#include "media/vidora/Interface/TmxNotify.h"

#include <cstring>

TmxNotify::~TmxNotify() = default;
int TmxNotify::OnProtocolEvent(int)
{
    return 0;
}
bool TmxNotify::OnProtocolData(const uint8_t*, int, int64_t, int64_t)
{
    return false;
}
int TmxNotify::OnProtocolConnTime(int)
{
    return 0;
}
int TmxNotify::OnProtocolAVTimeStamp(int, int)
{
    return 0;
}
int TmxNotify::OnDemuxMediaInfo(const TmxMediaInfo*)
{
    return 0;
}
int TmxNotify::OnDemuxContentInfo(const TmxContentInfo*)
{
    return 0;
}
bool TmxNotify::OnDemuxPacket(TmxPacket*)
{
    return false;
}
bool TmxNotify::OnDemuxSeekSource(int64_t)
{
    return false;
}
int TmxNotify::OnDemuxError(int)
{
    return 0;
}
int TmxNotify::OnAudioFormat(int, int, int)
{
    return 0;
}
int TmxNotify::OnTrackBuffered(int, void*)
{
    return 0;
}
int TmxNotify::OnTrackFlush(void*)
{
    return 0;
}
int TmxNotify::OnPlayTime(int)
{
    return 0;
}
int TmxNotify::OnPlayStart()
{
    return 0;
}
int TmxNotify::OnPlayStop()
{
    return 0;
}
int TmxNotify::OnVideoFrame()
{
    return 0;
}
int TmxNotify::OnTime()
{
    return 0;
}
bool TmxNotify::CreateTimer(TmxTimer**, TmxNotify*)
{
    return false;
}
int TmxNotify::DestroyTimer(TmxTimer**)
{
    return 0;
}
int TmxNotify::GetBufferedPosition()
{
    return 0;
}
int TmxNotify::OnVideoSize(int, int)
{
    return 0;
}
int TmxNotify::OnDemuxerNotify()
{
    return 0;
}

void TmxStoreConfig(TmxConfig* out, const TmxConfig* in)
{
    if (!out || !in)
        return;
    // memmove keeps the copy well defined even when both pointers name the same record.
    std::memmove(out, in, sizeof(TmxConfig));
    // Only a bitrate of exactly 0 is replaced, and only in the copy; the input keeps its 0.
    if (out->field[kTmxCfgBitrate] == 0)
        out->field[kTmxCfgBitrate] = kTmxDefaultBitrate;
}
