/*
 * Joins the pieces that RtpNextPiece takes out of RTP packets into whole frames, one per
 * StreamerReadFrame call. Two buffers take part: the caller's output frame, and the stream's own
 * assembly frame, which receives each new unit and keeps whatever must survive until the next
 * call. Units with the same RTP timestamp are joined in the output until a marker or a new
 * timestamp closes the frame. When a buffer is too small the read returns -23, and the caller runs
 * StreamerGrowFrames before reading again. For H.264 and MPEG-4 video the parameter sets go out
 * first, as a frame of their own.
 */
#include "media/vidora/Protocol/Rtsp/streamer_frame.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Protocol/Rtsp/streamer_payload.h"
#include "media/vidora/Protocol/Rtsp/streamer_rtp.h"
#include "media/vidora/Protocol/Rtsp/streamer_sdp.h"

#include <cstring>

namespace {

// Units longer than this many pieces end early; the rest joins the frame as the next unit.
constexpr int kMaxPiecesPerUnit = 4096;

// The product is formed in 64 bits because it soon exceeds 32: 4500 ticks at a rate of 90000 are
// 4500000 / 90000 = 50 ms. An unknown rate of 0 gives 0 instead of a division by zero.
uint32_t ToMs(uint32_t rtpTime, uint32_t rate)
{
    if (rate == 0)
        return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(rtpTime) * 1000u / rate);
}

// Kinds whose pieces carry their packet's timestamp (so that the next packet's shows where a
// frame ends even when a marker bit was lost).
bool PacketTimed(int kind)
{
    return kind == 13 || kind == 2 || kind == 21 || kind == 4 || kind == 11 || kind == 22;
}

// Grows to exactly `needed` bytes and keeps the frame's `length` bytes. When it fails, the old
// block and its contents stay as they were.
bool EnsureCapacity(StreamerFrame* frame, int32_t needed)
{
    if (needed <= frame->capacity)
        return true;
    if (needed > kStreamerMaxFrameBytes)
        return false;
    auto* data = static_cast<uint8_t*>(TmxMallocPadded(static_cast<size_t>(needed)));
    if (!data)
        return false;
    if (frame->length > 0)
        std::memcpy(data, frame->data, static_cast<size_t>(frame->length));
    TmxFreeSafe(&frame->data);
    frame->data = data;
    frame->capacity = needed;
    return true;
}

// Fills in the header fields that come from the session rather than from the packets. MoveFrame
// overwrites the whole header, so this has to run after the last move into the output.
void Describe(const StreamerSession* s, int index, StreamerFrame* f)
{
    const RtpStream& stream = s->streams[index];
    const bool audio = index == kStreamerAudio;
    f->rangeStart = static_cast<int32_t>(s->rangeStart);
    f->streamCount = (s->videoPresent ? 1 : 0) + (s->audioPresent ? 1 : 0);
    // The receiver's payload type takes precedence over the one in the stream record.
    f->payloadType = stream.receiver ? stream.receiver->payloadType : stream.payloadType;
    f->ssrc = stream.ssrc;
    f->codecId = StreamerCodecId(&stream, audio);
    if (!audio) {
        f->rate = static_cast<int32_t>(stream.clockRate);
        f->channels = 0;
    } else if (stream.aacFlag) {
        f->rate = static_cast<int32_t>(stream.coreSampleRate);
        f->channels = static_cast<int32_t>(stream.coreChannels);
    } else {
        // Without an AAC configuration the description's clock rate and channels stand.
        f->rate = static_cast<int32_t>(stream.clockRate);
        f->channels = static_cast<int32_t>(stream.channels);
    }
}

// Moves header and data of `from` to `to` (which must hold them); `from` is emptied.
void MoveFrame(StreamerFrame* from, StreamerFrame* to)
{
    // Each frame keeps its own block: the struct copy below would otherwise leave both frames
    // pointing at the data of `from`, to be freed twice.
    uint8_t* data = to->data;
    const int32_t capacity = to->capacity;
    *to = *from;
    to->data = data;
    to->capacity = capacity;
    if (from->length > 0)
        std::memcpy(to->data, from->data, static_cast<size_t>(from->length));
    from->length = 0;
}

// Collects one access unit into the empty frame `into`: the pieces written, or a negative piece
// result when none could be. *ended tells whether the last piece ended the unit (the marker bit).
int CollectUnit(RtpStream* stream, StreamerFrame* into, bool* ended)
{
    int pieces = 0;
    *ended = false;
    const int kind = stream->receiver->codecKind;
    for (int round = 0; round < kMaxPiecesPerUnit; ++round) {
        // From the second piece on, looks at the next packet before taking it. If its timestamp
        // differs, the packet stays in the jitter buffer and the unit is returned with *ended
        // still false.
        if (pieces > 0 && PacketTimed(kind)) {
            JitterBuffer* j = stream->receiver->jitter;
            const int32_t front = JitterFront(j, j->maxPacket);
            if (front >= 0 && j->slotTable[front].rtpTime != into->rtpTime)
                return pieces;  // the next packet begins another frame
        }
        int32_t room = into->capacity - into->length;
        uint32_t time = 0;
        const int rc = RtpNextPiece(stream, into->data + into->length, &room, &time);
        // Only an empty unit grows here, by doubling the buffer and asking again. Once pieces have
        // been written, a lack of room ends the unit below and the rest is collected as the next
        // one.
        if (rc == kPieceTooSmall && pieces == 0 && into->length == 0) {
            if (!EnsureCapacity(into, into->capacity * 2))
                return kPieceTooSmall;
            continue;
        }
        if (rc < 0) {
            // Running dry after some pieces is a success with a shorter unit; the caller sees that
            // it has not ended and asks for more.
            if (pieces > 0 && (rc == kPieceNothing || rc == kPieceNotInOrder || rc == kPieceTooSmall))
                return pieces;
            if (rc == kPieceNothing || rc == kPieceNotInOrder || rc == kPieceTooSmall)
                return rc;
            continue;  // a malformed piece is lost; the unit goes on
        }
        // The first piece sets the timestamp of the whole unit, which the look-ahead above and the
        // joining in StreamerReadFrame compare against.
        if (pieces == 0 && into->length == 0)
            into->rtpTime = time;
        // RtpNextPiece takes the free space in `room` and leaves the piece's size there.
        into->length += room;
        ++pieces;
        stream->lastTimestamp = time;
        if (rc == kPieceEnd) {
            // Video units end a frame with the marker bit (the last packet of a picture).
            *ended = !PacketTimed(kind) || stream->receiver->payload.lastMarker != 0;
            return pieces;
        }
    }
    // Reached when the rounds are used up. The count is 0 if none of them yielded a piece, which
    // StreamerReadFrame treats like an empty buffer.
    return pieces;
}

// Stamps the finished output and gives it the stream's next number. Parameter sets draw from the
// same counter, so the numbers run on without a gap.
int Complete(StreamerSession* session, int index, StreamerFrame* out, int32_t* length)
{
    Describe(session, index, out);
    out->frameNumber = static_cast<int32_t>(session->streams[index].frameCounter++);
    *length = out->length;
    return 0;
}

}  // namespace

// Returns either a complete frame or null. The zeroed header makes the new frame empty, which is
// how StreamerReadFrame recognises that nothing is waiting in it.
StreamerFrame* StreamerFrameCreate(int32_t capacity)
{
    auto* f = static_cast<StreamerFrame*>(TmxMallocZero(sizeof(StreamerFrame)));
    if (!f)
        return nullptr;
    f->data = static_cast<uint8_t*>(TmxMallocPadded(static_cast<size_t>(capacity)));
    if (!f->data) {
        TmxFree(&f);
        return nullptr;
    }
    f->capacity = capacity;
    return f;
}

void StreamerFrameFree(StreamerFrame* f)
{
    if (!f)
        return;
    TmxFreeSafe(&f->data);
    TmxFree(&f);
}

int32_t StreamerCodecId(const RtpStream* s, bool audio)
{
    switch (s->codecKind) {
        case kSdpAmr:
        case kSdpRnAmr:
            return audio ? 516 : 0;
        case kSdpAmrWb:
            return audio ? 517 : 0;
        case kSdpLatm:
        case kSdpAacGeneric:
            return audio ? 514 : 0;
        case kSdpQcelp:
            return audio ? 519 : 0;
        case kSdpMpaRobust:
            return audio ? 515 : 0;
        case kSdpMp4v:
            return audio ? 0 : 259;
        case kSdpH263v2000:
        case kSdpH263v1998:
        case kSdpRnH263:
            return audio ? 0 : 260;
        case kSdpH264:
            return audio ? 0 : 258;
        default:
            return 0;
    }
}

// Returns 0 with a frame, 1 when required parameter sets are missing, -5 for bad arguments or a
// stream without packets yet, -7 when no frame is complete or memory ran out, -8 when the
// parameter sets do not fit, and -23 when the buffers must grow. After -7 the bytes gathered so
// far normally wait in the assembly frame, so calling again later resumes the same frame.
int StreamerReadFrame(StreamerSession* session, int index, StreamerFrame* out, int32_t* length)
{
    if (!session || !out || !length || index < 0 || index > 1)
        return -5;
    RtpStream& stream = session->streams[index];
    if (!stream.assembly) {
        stream.assembly = StreamerFrameCreate(index == kStreamerAudio ? kStreamerAudioFrameBytes
                                                                      : kStreamerVideoFrameBytes);
        if (!stream.assembly)
            return -7;
    }
    StreamerFrame* assembly = stream.assembly;
    // An output that still holds bytes is handed back as it is, so the caller sets its length to 0
    // to ask for a new frame. After -23 it may hold half a frame, which is why StreamerGrowFrames,
    // which empties it, has to come before the next read.
    if (out->length > 0 && out->length < out->capacity) {
        *length = out->length;
        return 0;
    }
    out->length = 0;
    if (assembly->length > 0) {
        // The size tests use >= so that a filled output keeps at least one spare byte; a full one
        // would not pass the test above.
        if (assembly->length >= out->capacity)
            return -23;
        MoveFrame(assembly, out);
    } else {
        if (!stream.receiver || !stream.firstPacketSeen)
            return -5;
        out->timestamp = 0;
        out->rangeStart = static_cast<int32_t>(session->rangeStart);
        const JitterBuffer* j = stream.receiver->jitter;
        if (stream.ssrc == 0 && j->filledCount > 0) {
            // The sender's SSRC names the stream in every frame, the parameter sets' too.
            const uint8_t* p = j->slotTable[j->filled[0]].data;
            // Bytes 8 to 11 of the RTP header hold the SSRC in network byte order.
            stream.ssrc = static_cast<uint32_t>(p[8]) << 24 | static_cast<uint32_t>(p[9]) << 16 |
                          static_cast<uint32_t>(p[10]) << 8 | p[11];
        }
        const int kind = stream.codecKind;
        // Runs once per session, as the flag is set only after the sets were copied out. Until
        // then a missing set or a small buffer gives the same result on each read.
        if (index == kStreamerVideo && !session->parameterSetsDelivered &&
            (kind == kSdpH264 || kind == kSdpMp4v)) {
            if (session->parameterSetsLength <= 0 || !session->parameterSets) {
                session->status = -12;
                TMX_LOG_ERROR("PPS/SPS in SDP length invalid, length is 0.");
                *length = 0;
                return 1;
            }
            if (session->parameterSetsLength >= out->capacity)
                return -8;
            std::memcpy(out->data, session->parameterSets, static_cast<size_t>(session->parameterSetsLength));
            out->length = session->parameterSetsLength;
            Describe(session, index, out);
            // No packet has been consumed yet, so the time comes from the RTP-Info value of the
            // PLAY answer.
            out->rtpTime = stream.rtpInfoTimestamp;
            out->timestamp = ToMs(stream.rtpInfoTimestamp, stream.clockRate);
            out->frameNumber = static_cast<int32_t>(stream.frameCounter++);
            session->parameterSetsDelivered = 1;
            *length = out->length;
            return 0;
        }
    }
    // Suppose units arrive with timestamps 3000, 3000 and 6000 and no marker. The first is moved
    // to the output, the second is appended, and the third completes the frame and stays in the
    // assembly frame as the start of the next.
    for (;;) {
        // CollectUnit appends at `length`, so the assembly frame must be empty here; its earlier
        // bytes have already been moved or joined to the output.
        assembly->length = 0;
        bool ended = false;
        const int collected = CollectUnit(&stream, assembly, &ended);
        if (collected <= 0) {
            // The packets ran out in mid-frame. The partial frame moves back to the assembly
            // frame, leaving the output empty, so the next call continues it instead of returning
            // it as finished.
            if (out->length > 0) {
                if (!EnsureCapacity(assembly, out->length + 1)) {
                    TMX_LOG_ERROR("RTP frame of %d bytes dropped.", out->length);
                    out->length = 0;
                    return -7;
                }
                MoveFrame(out, assembly);
            }
            return -7;
        }
        assembly->timestamp = ToMs(assembly->rtpTime, stream.clockRate);
        if (out->length == 0) {
            if (assembly->length >= out->capacity)
                return -23;
            MoveFrame(assembly, out);
        } else if (assembly->rtpTime != out->rtpTime) {
            return Complete(session, index, out, length);
        } else if (out->length + assembly->length < out->capacity) {
            std::memcpy(out->data + out->length, assembly->data, static_cast<size_t>(assembly->length));
            out->length += assembly->length;
            assembly->length = 0;
        } else {
            // The unit stays in the assembly frame; the output's bytes go back in front of it
            // once the caller has grown the buffers.
            return -23;
        }
        // A unit that ended with the marker bit completes the frame: waiting for the next
        // timestamp would hold the last frame of a stream back for good.
        if (ended)
            return Complete(session, index, out, length);
    }
}

// Called after -23. Both frames get new blocks of one size, and all bytes end up in the assembly
// frame with the output empty, so the next read moves them over and goes on collecting. With 40000
// bytes in the output and 30000 in the assembly frame, each block has 73000 bytes and the assembly
// frame holds 70000.
bool StreamerGrowFrames(StreamerSession* session, int index, StreamerFrame* out)
{
    if (!session || !out || index < 0 || index > 1 || !session->streams[index].assembly)
        return false;
    StreamerFrame* assembly = session->streams[index].assembly;
    const int64_t size = static_cast<int64_t>(out->length) + assembly->length + 3000;
    // A frame over the limit is dropped whole by emptying both frames, and reading goes on with
    // the packets that follow.
    if (size > kStreamerMaxFrameBytes) {
        TMX_LOG_ERROR("RTP frame over %d bytes dropped.", kStreamerMaxFrameBytes);
        out->length = 0;
        assembly->length = 0;
        return false;
    }
    auto* joined = static_cast<uint8_t*>(TmxMallocPadded(static_cast<size_t>(size)));
    auto* fresh = static_cast<uint8_t*>(TmxMallocPadded(static_cast<size_t>(size)));
    // Both blocks are obtained before either frame is touched, so a failure loses no data.
    if (!joined || !fresh) {
        TmxFreeSafe(&joined);
        TmxFreeSafe(&fresh);
        return false;
    }
    // The output's header describes the joined frame (its timestamp comes first).
    const int32_t outLength = out->length;
    if (outLength > 0) {
        // The output's bytes are the older ones and go in front.
        std::memcpy(joined, out->data, static_cast<size_t>(outLength));
        std::memcpy(joined + outLength, assembly->data, static_cast<size_t>(assembly->length));
        // The sum and the old block pointer are saved first because the struct copy overwrites
        // both fields. Without the saved pointer, the output's block would be freed twice below
        // and the assembly frame's own would leak.
        const int32_t total = outLength + assembly->length;
        uint8_t* old = assembly->data;
        *assembly = *out;
        assembly->data = old;
        assembly->length = total;
    } else if (assembly->length > 0) {
        std::memcpy(joined, assembly->data, static_cast<size_t>(assembly->length));
    }
    TmxFreeSafe(&assembly->data);
    assembly->data = joined;
    assembly->capacity = static_cast<int32_t>(size);
    TmxFreeSafe(&out->data);
    out->data = fresh;
    out->capacity = static_cast<int32_t>(size);
    out->length = 0;
    return true;
}

// Clears *info first, so a medium that is absent or has codec 0 leaves its fields at 0.
int StreamerGetMediaInfo(const StreamerSession* s, StreamerMediaInfo* info)
{
    if (!s || !info)
        return -12;
    *info = StreamerMediaInfo{};
    if (!s->audioPresent && !s->videoPresent)
        return -12;
    if (s->audioPresent) {
        const RtpStream& a = s->streams[kStreamerAudio];
        info->audioCodec = StreamerCodecId(&a, true);
        if (info->audioCodec != 0) {
            info->sampleRate = static_cast<int32_t>(a.aacFlag ? a.coreSampleRate : a.clockRate);
            info->channels = static_cast<int32_t>(a.aacFlag ? a.coreChannels : a.channels);
            info->outSampleRate = static_cast<int32_t>(a.outSampleRate);
            info->outChannels = static_cast<int32_t>(a.outChannels);
            info->audioDuration = static_cast<int32_t>(a.rangeEnd - a.rangeStart);
        }
    }
    if (s->videoPresent) {
        const RtpStream& v = s->streams[kStreamerVideo];
        info->videoCodec = StreamerCodecId(&v, false);
        if (info->videoCodec != 0)
            info->videoDuration = static_cast<int32_t>(v.rangeEnd - v.rangeStart);
    }
    int32_t duration = static_cast<int32_t>(s->duration);
    // The session's duration is cut to the shorter medium only when both have a positive length:
    // 60000 with audio of 59000 and video of 58500 gives 58500. With one medium the session's
    // value stands.
    if (info->audioDuration > 0 && info->videoDuration > 0) {
        const int32_t shorter =
            info->audioDuration < info->videoDuration ? info->audioDuration : info->videoDuration;
        if (duration > shorter)
            duration = shorter;
    }
    info->duration = duration;
    return 0;
}
