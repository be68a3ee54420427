/*
 * Turns the RTP packets waiting in a stream's jitter buffer into pieces of codec data.
 * RtpNextPiece picks a handler by the receiver's codecKind. The handler takes the next packet with
 * TakePacket, writes into the caller's area, sets *capacity to the bytes written and releases the
 * slot. What outlives a call, such as half-read packets, queues and fragments, sits in the
 * receiver's PayloadState, which PayloadStateInit must set up first. When the area is too small,
 * most formats keep their packet or frame for another try, while an AAC unit is lost.
 */
#include "media/vidora/Protocol/Rtsp/streamer_payload.h"

#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Protocol/Rtsp/streamer_rtp.h"

#include <cstring>

// One AAC access unit waiting to be handed out, with its own copy of the data.
struct AacNode
{
    // A node is in one list at a time, free, sorted or current, and this link serves all three.
    AacNode* next;
    // Sort key of interleaved units: the unit's place in the stream, counted in unit durations
    // from the first packet's timestamp.
    uint32_t index;
    uint32_t timestamp;
    int32_t length;
    int32_t capacity;  // of data, kept while the node is free
    uint8_t* data;
};

// One MPEG audio ADU waiting for its frame.
struct MpaAdu
{
    MpaAdu* next;
    // The value carried in the first byte of the ADU, 0 to 255. The queue is kept in ascending
    // order of it.
    int32_t index;
    int32_t length;
    int32_t used;          // main-data bytes already given to earlier frames
    int32_t headerLength;  // header and side information
    // Bytes of the whole MPEG frame by its header. The ADU's own length may be smaller or larger.
    int32_t frameSize;
    uint8_t* data;
};

namespace {

constexpr uint8_t kStartCode[3] = {0, 0, 1};
// Bytes of an output frame by frame type, with the one header byte counted in: type 7 gives 32,
// which is 1 + 31 bytes of speech.
constexpr int kAmrSizes[16] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 1, 1, 1, 1, 1, 1, 1};
// Bytes of a frame by its rate byte, that byte included. Size 1 means there is no speech data
// behind the rate byte.
constexpr int kQcelpSizes[16] = {1, 4, 8, 17, 35, 8, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr int kQcelpCell = 35;
// Room for the largest group QcelpPiece accepts: 6 interleaved packets of 10 frames.
constexpr int kQcelpCells = 60;
// Timestamp step of one frame: 160 samples.
constexpr uint32_t kQcelpStep = 160;
constexpr uint32_t kAmrStep = 160;
constexpr int32_t kMaxQueuedAdus = 64;

uint32_t Be32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// A packet taken (but not yet released) from the jitter buffer.
struct Packet
{
    int32_t slot;
    // Points into the jitter buffer's slot, as payload does, so neither may be read after Release.
    const uint8_t* data;
    int32_t length;
    const uint8_t* payload;
    int32_t payloadLength;
    bool marker;
    uint32_t rtpTime;
    // The packet's number as JitterFind expects it. QcelpPiece counts from it to find the other
    // packets of a group.
    uint32_t extended;
};

// Reads bits most significant first, never past the end; an overrun reads zeros.
struct BitReader
{
    const uint8_t* data;
    int32_t bits;
    int32_t position;
    // With the byte 0xA5 (1010 0101), Read(3) gives 5 and a following Read(5) gives 5 again. The
    // position moves on even past the end, so later fields read as zeros too.
    uint32_t Read(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            uint32_t bit = 0;
            if (position < bits)
                bit = (data[position >> 3] >> (7 - (position & 7))) & 1u;
            ++position;
            v = v << 1 | bit;
        }
        return v;
    }
};

// Where the payload of an RTP packet lies (RtpPayloadBounds); inline for the packet path.
inline int PayloadBounds(const uint8_t* d, int32_t n, int32_t* offset, int32_t* payloadLength)
{
    if (!d || n < 12)
        return kPieceBadHeader;
    // The fixed header is 12 bytes and each contributing source adds 4.
    int32_t header = 12 + 4 * (d[0] & 0x0F);
    if ((d[0] & 0x10) != 0) {
        if (header + 4 > n)
            return kPieceBadHeader;
        // The extension's length counts 32-bit words without its own 4-byte head. With two
        // contributing sources and a length of 1, the payload starts at 12 + 8 + 4 + 4 = 28.
        header += 4 + 4 * (d[header + 2] << 8 | d[header + 3]);
    }
    int32_t end = n;
    if ((d[0] & 0x20) != 0) {
        // The last byte tells how much padding there is, itself included. A count larger than the
        // packet makes the end negative, which the check below turns away.
        const int32_t padding = d[n - 1];
        end = n - padding;
    }
    // Equality passes, so a payload length of 0 is a valid result and the callers have to deal
    // with it.
    if (header > n || end < header)
        return kPieceBadHeader;
    *offset = header;
    *payloadLength = end - header;
    return 0;
}

// The next packet of the stream's SSRC in order: 0 with the packet, or -9 / -7 / -12.
int TakePacket(RtpStream* stream, Packet* p)
{
    JitterBuffer* j = stream->receiver->jitter;
    for (;;) {
        // An empty buffer and a gap at its front give different codes, so a caller can tell "no
        // packet" from "not yet in order".
        if (j->filledCount == 0)
            return kPieceNothing;
        const int32_t slot = JitterFront(j, j->maxPacket);
        if (slot < 0)
            return kPieceNotInOrder;
        const JitterSlot& s = j->slotTable[slot];
        const uint32_t ssrc = Be32(s.data + 8);
        if (stream->ssrc != 0 && ssrc != stream->ssrc) {
            JitterRelease(j, slot);  // another sender's packet
            continue;
        }
        // The first packet decides which sender the stream follows, unless the SSRC was already
        // known.
        if (stream->ssrc == 0)
            stream->ssrc = ssrc;
        p->slot = slot;
        p->data = s.data;
        p->length = s.length;
        p->marker = (s.data[1] & 0x80) != 0;
        p->rtpTime = s.rtpTime;
        p->extended = s.extended;
        int32_t offset = 0;
        if (PayloadBounds(s.data, s.length, &offset, &p->payloadLength) != 0) {
            // Released here because a packet with a broken header would otherwise stay at the
            // front and be met again on the next call.
            JitterRelease(j, slot);
            return kPieceBadHeader;
        }
        p->payload = s.data + offset;
        // Kept on the receiver for later: MpaPiece stamps frames with this time when it hands them
        // out without taking a packet.
        stream->receiver->timestamp = p->rtpTime;
        stream->receiver->payload.lastMarker = p->marker ? 1 : 0;
        return 0;
    }
}

void Release(RtpStream* stream, const Packet& p)
{
    JitterRelease(stream->receiver->jitter, p.slot);
}

// TakePacket, with the piece's timestamp set from the packet.
int TakeTimed(RtpStream* stream, Packet* p, uint32_t* timestamp)
{
    const int rc = TakePacket(stream, p);
    if (rc == 0)
        *timestamp = p->rtpTime;
    return rc;
}

// The packet is consumed without a piece.
int Drop(RtpStream* stream, const Packet& p, int32_t* capacity, int result)
{
    // The payload pointers in p are dead after this, so callers read what they need from the
    // packet first.
    Release(stream, p);
    *capacity = 0;
    return result;
}

int Emit(uint8_t* out, int32_t* capacity, const uint8_t* a, int32_t an, const uint8_t* b, int32_t bn)
{
    // On failure *capacity stays as it was and nothing is written. The caller can then leave the
    // packet unreleased and get it again on the next call.
    if (an + bn > *capacity)
        return kPieceTooSmall;
    if (an > 0)
        std::memcpy(out, a, static_cast<size_t>(an));
    if (bn > 0)
        std::memcpy(out + an, b, static_cast<size_t>(bn));
    *capacity = an + bn;
    return 0;
}

// --- H.264 ---

// STAP and MTAP units: the bytes the output needs, -1 when a size runs past the packet.
int32_t AggregateBytes(const uint8_t* p, int32_t n, int32_t skip, int32_t extra)
{
    // Each unit costs its size plus a 3-byte start code. A 13-byte payload with skip 1 and units
    // of 5 and 3 bytes needs 8 + 6 = 14.
    int32_t need = 0;
    int32_t at = skip;
    while (at < n) {
        if (at + 2 > n)
            return -1;
        const int32_t size = p[at] << 8 | p[at + 1];
        at += 2 + extra;
        // A unit of size 0 is refused as well, so one bad size rejects the whole packet before any
        // byte is written.
        if (size == 0 || at + size > n)
            return -1;
        need += 3 + size;
        at += size;
    }
    return need;
}

void WriteAggregate(const uint8_t* p, int32_t n, int32_t skip, int32_t extra, uint8_t* out)
{
    // Walks the units as AggregateBytes does but without its checks, so it may run only after that
    // function has accepted the same arguments and the result fits the area.
    int32_t at = skip;
    while (at < n) {
        const int32_t size = p[at] << 8 | p[at + 1];
        at += 2 + extra;
        std::memcpy(out, kStartCode, 3);
        std::memcpy(out + 3, p + at, static_cast<size_t>(size));
        out += 3 + size;
        at += size;
    }
}

int H264Piece(RtpStream* stream, uint8_t* out, int32_t* capacity, uint32_t* timestamp)
{
    Packet p{};
    if (const int rc = TakeTimed(stream, &p, timestamp))
        return rc;
    const uint8_t* d = p.payload;
    const int32_t n = p.payloadLength;
    if (n == 0) {
        return Drop(stream, p, capacity, kPieceMore);
    }
    const int type = d[0] & 0x1F;
    // Whole units and aggregates end the frame on the RTP marker. Fragments replace this value
    // with their own end bit.
    int result = p.marker ? kPieceEnd : kPieceMore;
    if (type >= 1 && type <= 23) {
        if (Emit(out, capacity, kStartCode, 3, d, n) != 0)
            return kPieceTooSmall;  // the unit stays for a larger area
    } else if (type >= 24 && type <= 27) {
        // All but type 24 carry a 2-byte decoding order number after the type byte.
        const int32_t skip = type == 25 || type == 26 || type == 27 ? 3 : 1;
        // Types 26 and 27 put an order difference and a time offset, 3 or 4 bytes together,
        // between each size and its unit. These are stepped over and every unit gets the packet's
        // timestamp.
        const int32_t extra = type == 26 ? 3 : (type == 27 ? 4 : 0);
        const int32_t need = AggregateBytes(d, n, skip, extra);
        if (need < 0) {
            return Drop(stream, p, capacity, kPieceMalformed);
        }
        if (need > *capacity)
            return kPieceTooSmall;
        WriteAggregate(d, n, skip, extra, out);
        *capacity = need;
    } else if (type == 28 || type == 29) {
        // Type 29 has a 2-byte decoding order number behind the two header bytes.
        const int32_t head = type == 29 ? 4 : 2;
        if (n < head) {
            return Drop(stream, p, capacity, kPieceMalformed);
        }
        const bool start = (d[1] & 0x80) != 0;
        result = (d[1] & 0x40) != 0 ? kPieceEnd : kPieceMore;
        if (start) {
            // The unit's header byte was split up by the sender: the upper three bits are in the
            // first byte, the type in the second. 0x7C and 0x85 give 0x60 | 0x05 = 0x65. Only the
            // first fragment writes it; later ones add bare data.
            const uint8_t prefix[4] = {0, 0, 1, static_cast<uint8_t>((d[0] & 0xE0) | (d[1] & 0x1F))};
            if (Emit(out, capacity, prefix, 4, d + head, n - head) != 0)
                return kPieceTooSmall;
        } else if (Emit(out, capacity, nullptr, 0, d + head, n - head) != 0) {
            return kPieceTooSmall;
        }
    } else {
        *capacity = 0;
    }
    // Reached only once the output is written or the type has none (0, 30 and 31). The too-small
    // returns above skip it so that the packet remains.
    Release(stream, p);
    return result;
}

// --- AMR ---

int AmrPiece(RtpStream* stream, uint8_t* out, int32_t* capacity, uint32_t* timestamp)
{
    RtpReceiver* r = stream->receiver;
    PayloadState& st = r->payload;
    // A packet may hold several frames, handed out one per call. A new packet is taken only when
    // the last one has no frames left.
    if (st.framesLeft <= 0) {
        Packet p{};
        const int rc = TakePacket(stream, &p);
        if (rc != 0)
            return rc;
        // The payload after the CMR byte, with its table of contents.
        const int32_t n = p.payloadLength - 1;
        // A lone CMR byte gives n = 0 and counts as an empty packet. No payload at all gives -1
        // and is malformed, as is more than the receiver's packet area can hold.
        if (n <= 0 || n > r->packetSize) {
            *timestamp = p.rtpTime;
            return Drop(stream, p, capacity, n == 0 ? kPieceMore : kPieceMalformed);
        }
        // Copied so that the slot can go back at once. Later calls read the remaining frames from
        // this copy.
        std::memcpy(r->packet, p.payload + 1, static_cast<size_t>(n));
        Release(stream, p);
        int32_t toc = 0;
        // The top bit of an entry says that another follows. With two entries toc stops at 1, so
        // tocCount and the cursor, where the speech data starts, both become 2.
        while (toc < n && (r->packet[toc] & 0x80))
            ++toc;
        if (toc >= n) {
            *capacity = 0;
            *timestamp = p.rtpTime;
            return kPieceMalformed;
        }
        st.tocCount = toc + 1;
        st.framesLeft = st.tocCount;
        st.frameIndex = 0;
        st.cursor = st.tocCount;
        st.payloadLength = n;
        st.frameTime = p.rtpTime;
    }
    const uint8_t entry = r->packet[st.frameIndex];
    // The frame type is in bits 3 to 6. Entry 0x3C gives type 7, so 32 bytes go out, 31 of them
    // from the packet.
    const int32_t size = kAmrSizes[(entry >> 3) & 0x0F];
    const int32_t data = size - 1;
    *timestamp = st.frameTime + kAmrStep * static_cast<uint32_t>(st.frameIndex);
    if (st.cursor + data > st.payloadLength) {
        // The frames behind this one cannot be located either, so the rest of the packet is given
        // up and the next call takes a new one.
        st.framesLeft = 0;
        *capacity = 0;
        return kPieceAmrOverrun;
    }
    // Frames after the first ask for room for the largest frame, 32 bytes, whatever their own
    // size. Nothing has moved on yet, so a call with more room gets the same frame.
    if (*capacity < size || (st.frameIndex > 0 && *capacity < 32))
        return kPieceTooSmall;
    // Clears the "another follows" bit and the two lowest bits, so that the entry becomes the
    // header of a single stored frame.
    out[0] = static_cast<uint8_t>(entry & 0x7C);
    std::memcpy(out + 1, r->packet + st.cursor, static_cast<size_t>(data));
    *capacity = size;
    st.cursor += data;
    ++st.frameIndex;
    --st.framesLeft;
    return kPieceEnd;
}

// --- Video and audio carried as they are ---

int WholePiece(RtpStream* stream, uint8_t* out, int32_t* capacity, uint32_t* timestamp, bool alwaysEnds)
{
    Packet p{};
    if (const int rc = TakeTimed(stream, &p, timestamp))
        return rc;
    if (Emit(out, capacity, p.payload, p.payloadLength, nullptr, 0) != 0)
        return kPieceTooSmall;
    Release(stream, p);
    // With alwaysEnds each packet is a complete frame whatever its marker says.
    return alwaysEnds || p.marker ? kPieceEnd : kPieceMore;
}

int H263Piece(RtpStream* stream, uint8_t* out, int32_t* capacity, uint32_t* timestamp)
{
    Packet p{};
    if (const int rc = TakeTimed(stream, &p, timestamp))
        return rc;
    const uint8_t* d = p.payload;
    const int32_t n = p.payloadLength;
    if (n < 2) {
        return Drop(stream, p, capacity, kPieceMalformed);
    }
    const bool picture = (d[0] & 0x04) != 0;
    const int32_t vrc = (d[0] & 0x02) ? 1 : 0;
    // The length of the extra picture header is six bits across two bytes: 0x05 and 0x10 give 32 +
    // 2 = 34.
    const int32_t plen = (d[0] & 0x01) << 5 | d[1] >> 3;
    // A packet that starts a picture must have at least one byte left after the headers. Any other
    // may end exactly there and yields an empty piece.
    if (2 + vrc + plen >= n + (picture ? 0 : 1)) {
        return Drop(stream, p, capacity, kPieceMalformed);
    }
    const int32_t skip = 2 + vrc + plen;
    int status;
    if (picture) {
        // The sender leaves out the two zero bytes that open a start code and sets the picture bit
        // instead. They are put back here.
        static const uint8_t zeros[2] = {0, 0};
        status = Emit(out, capacity, zeros, 2, d + skip, n - skip);
    } else {
        status = Emit(out, capacity, d + skip, n - skip, nullptr, 0);
    }
    if (status != 0)
        return kPieceTooSmall;
    Release(stream, p);
    return p.marker ? kPieceEnd : kPieceMore;
}

// --- LATM ---

int LatmPiece(RtpStream* stream, uint8_t* out, int32_t* capacity, uint32_t* timestamp)
{
    Packet p{};
    if (const int rc = TakeTimed(stream, &p, timestamp))
        return rc;
    const uint8_t* d = p.payload;
    const int32_t n = p.payloadLength;
    // First pass: lengths must stay inside the packet.
    int32_t need = 0;
    // A length is the sum of bytes up to and including the first that is not 255, so 255, 255, 10
    // means 520. The pass also adds up the output size, so nothing is written for a packet that is
    // malformed or too large.
    for (int32_t at = 0; at < n;) {
        int32_t length = 0;
        while (at < n && d[at] == 255)
            length += d[at++];
        // The packet ended in the middle of a length.
        if (at >= n) {
            need = -1;
            break;
        }
        length += d[at++];
        if (at + length > n) {
            need = -1;
            break;
        }
        need += length;
        at += length;
    }
    if (need < 0) {
        return Drop(stream, p, capacity, kPieceMalformed);
    }
    if (need > *capacity)
        return kPieceTooSmall;
    int32_t written = 0;
    // Second pass: the length bytes are dropped and the data is joined. It has no bounds checks
    // and relies on the first pass having read the same bytes.
    for (int32_t at = 0; at < n;) {
        int32_t length = 0;
        while (d[at] == 255)
            length += d[at++];
        length += d[at++];
        std::memcpy(out + written, d + at, static_cast<size_t>(length));
        written += length;
        at += length;
    }
    *capacity = written;
    Release(stream, p);
    return p.marker ? kPieceEnd : kPieceMore;
}

// --- QCELP ---

uint8_t* QcelpCell(RtpReceiver* r, int32_t cell)
{
    // The cells lie packet after packet: frame i of packet k is cell i + groupFrames * k.
    return r->jitter->qcelp + cell * kQcelpCell;
}

// Stores the frames of one packet of the current group in its cells.
void QcelpStore(RtpReceiver* r, const Packet& p, int32_t index)
{
    PayloadState& st = r->payload;
    const uint8_t* d = p.payload + 1;
    const int32_t n = p.payloadLength - 1;
    int32_t at = 0;
    for (int32_t i = 0; i < st.groupFrames && at < n; ++i) {
        const uint8_t rate = d[at];
        const int32_t size = rate <= 15 ? kQcelpSizes[rate] : 1;
        // Frames before the cut keep their cells. The missing ones stay zero and go out as
        // erasures.
        if (size > kQcelpCell || at + size > n)
            break;
        uint8_t* cell = QcelpCell(r, i + st.groupFrames * index);
        std::memcpy(cell, d + at, static_cast<size_t>(size));
        // A rate byte without speech data becomes 14, the erasure mark. Rate 0 is left as it is,
        // and QcelpPiece sends 14 for it too.
        if (size == 1 && rate != 0)
            cell[0] = 14;
        at += size;
    }
    if (index >= 0 && index < 6)
        st.groupReceived[index] = 1;
}

int QcelpPiece(RtpStream* stream, uint8_t* out, int32_t* capacity, uint32_t* timestamp)
{
    RtpReceiver* r = stream->receiver;
    PayloadState& st = r->payload;
    JitterBuffer* j = r->jitter;
    // Opens a group with whichever of its packets comes first. The group then stays open over
    // several calls, one frame each.
    if (!st.groupActive) {
        Packet p{};
        const int rc = TakePacket(stream, &p);
        if (rc != 0)
            return rc;
        const uint8_t* d = p.payload;
        const int32_t n = p.payloadLength;
        if (n < 2) {
            *timestamp = p.rtpTime;
            return Drop(stream, p, capacity, n == 0 ? kPieceMore : kPieceMalformed);
        }
        // The first byte holds the interleave depth less one and the packet's place in the group.
        // 0x11 means three packets, of which this is the second (index 1).
        int32_t interleave = ((d[0] >> 3) & 7) + 1;
        int32_t index = d[0] & 7;
        if (interleave > 6)
            interleave = 1;
        if (index >= interleave)
            index = 0;
        int32_t frames = 0;
        for (int32_t at = 1; at < n;) {
            const uint8_t rate = d[at];
            // Counting stops at the first frame that is cut off or has no speech data. This
            // packet's count then applies to every packet of the group.
            if (rate > 15 || kQcelpSizes[rate] == 1 || at + kQcelpSizes[rate] > n)
                break;
            at += kQcelpSizes[rate];
            ++frames;
        }
        // Zeroed cells stand for frames that have not arrived, so nothing of the previous group
        // can leak into this one.
        std::memset(j->qcelp, 0, kQcelpCell * kQcelpCells);
        std::memset(st.groupReceived, 0, sizeof st.groupReceived);
        if (frames > 10 || frames == 0) {
            // Not a usable bundle: one erasure in its place.
            interleave = 1;
            index = 0;
            frames = 1;
            QcelpCell(r, 0)[0] = 14;
            st.groupReceived[0] = 1;
        }
        st.groupInterleave = interleave;
        st.groupFrames = frames;
        st.groupTotal = interleave * frames;
        st.groupEmit = 0;
        // Counts back to the group's first packet, also when that one is missing. With index 1 the
        // base is one number and the time one 160-sample step earlier.
        st.groupBase = p.extended - static_cast<uint32_t>(index);
        st.frameTime = p.rtpTime - kQcelpStep * static_cast<uint32_t>(index);
        if (!st.groupReceived[0] || frames > 0)
            QcelpStore(r, p, index);
        Release(stream, p);
        st.groupActive = 1;
    }
    // Packets of the group still waiting in the buffer are taken straight from it.
    for (int32_t k = 0; k < st.groupInterleave; ++k) {
        // Runs on every call, so a packet that comes late can still fill its cells as long as the
        // group is open.
        if (st.groupReceived[k])
            continue;
        const int32_t slot = JitterFind(j, st.groupBase + static_cast<uint32_t>(k));
        if (slot < 0)
            continue;
        Packet p{};
        p.slot = slot;
        p.data = j->slotTable[slot].data;
        p.length = j->slotTable[slot].length;
        int32_t offset = 0;
        if (RtpPayloadBounds(p.data, p.length, &offset, &p.payloadLength) == 0 && p.payloadLength >= 1) {
            p.payload = p.data + offset;
            QcelpStore(r, p, k);
        }
        // Set even when the packet was unusable, since its slot is released and there is nothing
        // left to look for.
        st.groupReceived[k] = 1;
        JitterRelease(j, slot);
    }
    // Undoes the interleaving by taking one frame from each packet in turn. With 3 packets of 2
    // frames, emit number 4 gives position 1 of packet 1, which is cell 1 + 2 * 1 = 3, stamped 640
    // after the group's start.
    const int32_t position = st.groupEmit / st.groupInterleave;
    const int32_t packet = st.groupEmit % st.groupInterleave;
    const uint8_t* cell = QcelpCell(r, position + st.groupFrames * packet);
    const int32_t size = cell[0] == 0 || cell[0] > 15 ? 1 : kQcelpSizes[cell[0]];
    // Returns before groupEmit moves, so the same frame is offered again.
    if (*capacity < size)
        return kPieceTooSmall;
    if (size == 1)
        out[0] = 14;
    else
        std::memcpy(out, cell, static_cast<size_t>(size));
    *capacity = size;
    *timestamp = st.frameTime + kQcelpStep * static_cast<uint32_t>(st.groupEmit);
    if (++st.groupEmit >= st.groupTotal) {
        st.groupActive = 0;
        // Hands over the number of the group's last packet, because the group is finished whether
        // or not all its packets came.
        JitterDropThrough(j, st.groupBase + static_cast<uint32_t>(st.groupInterleave) - 1);
    }
    return kPieceEnd;
}

// --- MPEG audio ADUs ---

// Frame size, header-and-side-information size of an MPEG audio Layer III header; false when the
// header is unusable.
bool MpaSizes(const uint8_t* h, int32_t* frameSize, int32_t* sideSize)
{
    static const int kBitRates[2][16] = {
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
    static const int kRates[3] = {44100, 48000, 32000};
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return false;
    const bool mpeg1 = (h[1] & 0x08) != 0;
    const int rateIndex = (h[2] >> 2) & 3;
    const int bitIndex = h[2] >> 4;
    // Sample rate index 3 is reserved, bit rate index 0 gives no rate to compute a size from, and
    // 15 is invalid.
    if (rateIndex == 3 || bitIndex == 0 || bitIndex == 15)
        return false;
    // FF FB 90 is 128 kbit/s at 44100 Hz: 128000 * 144 / 44100 = 417 bytes. MPEG-2 halves both the
    // sample rate and the samples per frame, so 144 and the same rate table hold for it too.
    const int bitRate = kBitRates[mpeg1 ? 0 : 1][bitIndex] * 1000;
    const int padding = (h[2] >> 1) & 1;
    const bool mono = (h[3] >> 6) == 3;
    const bool crc = (h[1] & 1) == 0;
    *frameSize = bitRate * 144 / kRates[rateIndex] + padding;
    *sideSize = (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17)) + 4 + (crc ? 2 : 0);
    // A frame with no room behind its header and side information is refused, so MpaFrame can copy
    // headerLength bytes without passing frameSize.
    return *frameSize > *sideSize;
}

void MpaFreeQueue(PayloadState* st)
{
    while (st->adus) {
        MpaAdu* a = st->adus;
        st->adus = a->next;
        TmxFreeSafe(&a->data);
        TmxFree(&a);
    }
}

// Queues a complete ADU by interleave index; false when it is unusable.
bool MpaQueue(PayloadState* st, const uint8_t* data, int32_t length, int32_t index)
{
    int32_t frameSize = 0, sideSize = 0;
    // The ADU must at least contain its header and side information, otherwise MpaFrame would
    // compute a negative amount of main data from it.
    if (length < 4 || !MpaSizes(data, &frameSize, &sideSize) || sideSize > length)
        return false;
    auto* a = static_cast<MpaAdu*>(TmxMallocZero(sizeof(MpaAdu)));
    if (!a)
        return false;
    a->data = static_cast<uint8_t*>(TmxMalloc(static_cast<size_t>(length)));
    if (!a->data) {
        TmxFree(&a);
        return false;
    }
    std::memcpy(a->data, data, static_cast<size_t>(length));
    a->length = length;
    a->index = index;
    a->headerLength = sideSize;
    a->frameSize = frameSize;
    MpaAdu** at = &st->adus;
    // Passing equal indexes puts ADUs with the same index in order of arrival.
    while (*at && (*at)->index <= index)
        at = &(*at)->next;
    a->next = *at;
    *at = a;
    return true;
}

// One MPEG frame from the head ADU and the main data of those behind it: its length, 0 none.
int32_t MpaFrame(PayloadState* st, uint8_t* out, int32_t capacity)
{
    MpaAdu* head = st->adus;
    // Returns before anything is touched, so the head stays queued when it does not fit.
    if (!head || head->frameSize > capacity)
        return 0;
    std::memcpy(out, head->data, static_cast<size_t>(head->headerLength));
    int32_t written = head->headerLength;
    // Fills the frame with main data from the head, then from the ADUs behind it. For a 417-byte
    // frame with 36 header bytes and 250 bytes left in the head, the next ADU gives 131 and notes
    // them in used, so its own frame starts after them.
    for (MpaAdu* a = head; a && written < head->frameSize; a = a->next) {
        const int32_t left = a->length - a->headerLength - a->used;
        int32_t take = head->frameSize - written;
        if (take > left)
            take = left;
        if (take > 0) {
            std::memcpy(out + written, a->data + a->headerLength + a->used, static_cast<size_t>(take));
            a->used += take;
            written += take;
        }
    }
    // When the queue runs dry the frame is filled up with zeros, so it always has the length its
    // header states.
    if (written < head->frameSize)
        std::memset(out + written, 0, static_cast<size_t>(head->frameSize - written));
    st->adus = head->next;
    const int32_t size = head->frameSize;
    TmxFreeSafe(&head->data);
    TmxFree(&head);
    return size;
}

int MpaPiece(RtpStream* stream, uint8_t* out, int32_t* capacity, uint32_t* timestamp);

// --- mpeg4-generic ---

AacNode* TakeNode(PayloadState* st)
{
    // The pool has a fixed size. Null means that every node is waiting in a list, which NewUnit
    // reports as a failure.
    AacNode* n = st->freeNodes;
    if (n) {
        st->freeNodes = n->next;
        n->next = nullptr;
    }
    return n;
}

void GiveNode(PayloadState* st, AacNode* n)
{
    // The data area stays with the node, together with its capacity, so the next unit of similar
    // size needs no allocation.
    n->length = 0;
    n->next = st->freeNodes;
    st->freeNodes = n;
}

void FreeList(PayloadState* st, AacNode** list)
{
    // Puts the nodes back in the pool. Their memory is freed only by PayloadStateFree.
    while (*list) {
        AacNode* n = *list;
        *list = n->next;
        GiveNode(st, n);
    }
}

bool NewUnit(PayloadState* st, uint32_t index, uint32_t time, const uint8_t* data, int32_t length)
{
    AacNode* n = TakeNode(st);
    if (!n)
        return false;
    if (n->capacity < length || !n->data) {
        // Node buffers are kept for reuse; one grows only for a larger unit.
        TmxFreeSafe(&n->data);
        n->capacity = 0;
        const int32_t capacity = length > 256 ? length : 256;
        n->data = static_cast<uint8_t*>(TmxMalloc(static_cast<size_t>(capacity)));
        if (!n->data) {
            // The node goes back without data and with capacity 0, so its next use allocates
            // again.
            GiveNode(st, n);
            return false;
        }
        n->capacity = capacity;
    }
    if (length > 0)
        std::memcpy(n->data, data, static_cast<size_t>(length));
    n->length = length;
    n->index = index;
    n->timestamp = time;
    if (st->interleaved) {
        AacNode** at = &st->sorted;
        while (*at && (*at)->index <= index)
            at = &(*at)->next;
        n->next = *at;
        *at = n;
        // The first unit fixes where the run starts, so that ReadyUnit does not wait for units
        // from before the stream was joined.
        if (!st->haveNext) {
            st->nextIndex = index;
            st->haveNext = 1;
        }
        // The signed difference keeps the comparison right when the index wraps around.
        if (static_cast<int32_t>(index - st->newestIndex) > 0)
            st->newestIndex = index;
    } else {
        // Without interleaving the order of arrival is the order of output, so the unit goes to
        // the end.
        AacNode** at = &st->current;
        while (*at)
            at = &(*at)->next;
        *at = n;
    }
    return true;
}

// The unit ready to go out, unlinked; null when none is.
AacNode* ReadyUnit(PayloadState* st)
{
    if (st->current) {
        AacNode* n = st->current;
        st->current = n->next;
        return n;
    }
    AacNode* head = st->sorted;
    if (!head)
        return nullptr;
    const bool inRun = static_cast<int32_t>(head->index - st->nextIndex) <= 0;
    // Stops waiting for a lost unit. With nextIndex 5, head 7 and a displacement of 4, the head
    // goes out once unit 11 has been seen (11 - 7 = 4), and nextIndex becomes 8.
    const bool givenUp = st->newestIndex - head->index >= (st->maxDisplacement > 0 ? st->maxDisplacement : 1);
    if (!inRun && !givenUp)
        return nullptr;
    st->sorted = head->next;
    st->nextIndex = head->index + 1;
    return head;
}

// The usual packet: whole 16-bit AU headers, units in order and whole. Lays the units out where
// they lie in the packet, which stays in the jitter buffer until its last unit has gone; false
// for any other packet, which AacUnits reads (only the unit table, unused while no packet's
// units are going out, is written then).
inline bool AacInOrderUnits(const RtpStream* stream, PayloadState& st, const Packet& p)
{
    // Without values from the stream description the sizes are 13 and 3 bits, one 16-bit header
    // per unit.
    const int sizeBits = stream->sizeLength > 0 ? stream->sizeLength : 13;
    const int indexBits = stream->indexDeltaLength > 0 ? stream->indexDeltaLength : 3;
    const int32_t n = p.payloadLength;
    if (sizeBits + indexBits != 16 || st.interleaved || n < 2)
        return false;
    const uint8_t* d = p.payload;
    const int32_t headerBits = d[0] << 8 | d[1];
    const int32_t count = headerBits >> 4;
    const int32_t headerBytes = (headerBits + 7) >> 3;
    const int32_t available = n - 2 - headerBytes;
    // Asks for at least one byte per unit. As count is at least 1 here, this also refuses headers
    // that run past the packet.
    if (count == 0 || available < count)
        return false;
    const int32_t units = count < 64 ? count : 64;
    const uint32_t duration =
        stream->constantDuration > 0 ? static_cast<uint32_t>(stream->constantDuration) : 1024;
    const uint32_t mask = (1u << indexBits) - 1;
    const uint8_t* h = d + 2;
    // Offsets count from the start of the packet, not of the payload, because AacGroupUnit adds
    // them to the slot's data pointer.
    const int32_t first = static_cast<int32_t>(d + 2 + headerBytes - p.data);
    int32_t at = first;
    uint32_t deltaBits = 0;
    for (int32_t i = 0; i < units; ++i, h += 2) {
        const uint32_t v = static_cast<uint32_t>(h[0] << 8 | h[1]);
        const int32_t size = static_cast<int32_t>(v >> indexBits);
        // Collects the index bits of all units, so that one test after the loop finds any that is
        // not zero.
        deltaBits |= v & mask;
        st.unitOffset[i] = at;
        st.unitSize[i] = size;
        st.unitTime[i] = p.rtpTime + duration * static_cast<uint32_t>(i);
        at += size;  // at most 64 sizes of 16 bits: no overflow
    }
    if (deltaBits != 0 || at - first > available)
        return false;  // interleaved, a fragment, or sizes past the packet
    // Remembered even for in-order streams: if the stream turns out to be interleaved later, unit
    // indexes count from this time.
    if (!st.haveFirst) {
        st.firstTime = p.rtpTime;
        st.haveFirst = 1;
    }
    st.groupUnits = units;
    st.groupNext = 0;
    // A slot number of 0 or more tells the next calls that a packet is being handed out.
    // AacGroupUnit releases it after the last unit.
    st.currentSlot = p.slot;
    return true;
}

// Any packet of a stream: fragments, interleaved units (copied out into nodes), other header
// layouts and malformed headers. Releases the packet unless its units go out in order from it.
[[gnu::noinline]] int AacUnits(RtpStream* stream, PayloadState& st, const Packet& p)
{
    const uint8_t* d = p.payload;
    const int32_t n = p.payloadLength;
    const int sizeBits = stream->sizeLength > 0 ? stream->sizeLength : 13;
    const int indexBits = stream->indexDeltaLength > 0 ? stream->indexDeltaLength : 3;
    const uint32_t duration =
        stream->constantDuration > 0 ? static_cast<uint32_t>(stream->constantDuration) : 1024;
    int result = 0;
    // Runs once. Each break leads to the Release at the end, and only the in-order return leaves
    // the packet in the buffer.
    do {
        if (n < 2) {
            result = kPieceMalformed;
            break;
        }
        const int32_t headerBits = d[0] << 8 | d[1];
        const int32_t headerBytes = (headerBits + 7) / 8;
        const int32_t perHeader = sizeBits + indexBits;
        // The usual 16-bit headers need no division.
        const int32_t count = perHeader == 16 ? headerBits >> 4 : headerBits / perHeader;
        if (count == 0 || 2 + headerBytes > n) {
            result = kPieceMalformed;
            break;
        }
        const uint8_t* data = d + 2 + headerBytes;
        const int32_t available = n - 2 - headerBytes;
        if (available < count) {
            result = kPieceMalformed;
            break;
        }
        const int32_t units = count < 64 ? count : 64;
        BitReader bits{d + 2, headerBits, 0};
        uint32_t sizes[64];
        uint32_t deltas[64];
        // 64 bits wide, so that sizes from wide header fields cannot overflow the sum and slip
        // past the check against the packet.
        int64_t total = 0;
        if (perHeader == 16) {
            // The usual layout: whole 16-bit headers.
            const uint32_t mask = (1u << indexBits) - 1;
            for (int32_t i = 0; i < units; ++i) {
                const uint32_t v = static_cast<uint32_t>(d[2 + 2 * i] << 8 | d[3 + 2 * i]);
                sizes[i] = v >> indexBits;
                deltas[i] = v & mask;
                total += sizes[i];
            }
        } else {
            for (int32_t i = 0; i < units; ++i) {
                sizes[i] = bits.Read(sizeBits);
                deltas[i] = bits.Read(indexBits);
                total += sizes[i];
            }
        }
        if (!st.haveFirst) {
            st.firstTime = p.rtpTime;
            st.haveFirst = 1;
        }
        // Only fragments and interleaved units need the index; in-order units go without it.
        auto firstIndex = [&] { return (p.rtpTime - st.firstTime) / duration; };
        // A single unit that claims more bytes than the packet holds is one part of it. Every part
        // repeats the full size and the timestamp, which is how the parts are matched.
        if (!st.interleaved && units == 1 && total > available) {
            // A fragment of one large unit.
            if (st.fragmentActive && st.fragmentTime != p.rtpTime) {
                if (static_cast<int32_t>(p.rtpTime - st.fragmentTime) < 0) {
                    result = kPieceMalformed;  // older than the set being collected
                    break;
                }
                st.fragmentActive = 0;  // a newer unit: the old set is given up
            }
            if (!st.fragmentActive) {
                st.fragmentActive = 1;
                st.fragmentTime = p.rtpTime;
                st.fragmentExpected = static_cast<int32_t>(sizes[0]);
                st.fragmentLength = 0;
            }
            // A part that names another size, or would overfill the unit, ends the whole set.
            if (st.fragmentExpected != static_cast<int32_t>(sizes[0]) ||
                st.fragmentLength + available > st.fragmentExpected) {
                st.fragmentActive = 0;
                result = kPieceMalformed;
                break;
            }
            // Room for the full unit is taken at once, so further parts need no allocation. The
            // area is kept for later units.
            if (st.fragmentCapacity < st.fragmentExpected) {
                auto* grown = static_cast<uint8_t*>(TmxMalloc(static_cast<size_t>(st.fragmentExpected)));
                if (!grown) {
                    st.fragmentActive = 0;
                    result = kPieceNoMemory;
                    break;
                }
                if (st.fragmentLength > 0)
                    std::memcpy(grown, st.fragment, static_cast<size_t>(st.fragmentLength));
                TmxFreeSafe(&st.fragment);
                st.fragment = grown;
                st.fragmentCapacity = st.fragmentExpected;
            }
            std::memcpy(st.fragment + st.fragmentLength, data, static_cast<size_t>(available));
            st.fragmentLength += available;
            if (p.marker) {
                st.fragmentActive = 0;
                // The marker closes the set, but only an exact length counts. A lost part leaves
                // it short and the unit is dropped.
                if (st.fragmentLength == st.fragmentExpected) {
                    if (!NewUnit(&st, firstIndex(), p.rtpTime, st.fragment, st.fragmentLength))
                        result = kPieceNoMemory;
                } else {
                    result = kPieceMalformed;
                }
            }
            break;
        }
        if (total > available) {
            result = kPieceMalformed;  // the sizes do not fit the packet: every unit is dropped
            break;
        }
        // One nonzero index or delta turns the stream to sorted output. The flag then stays set
        // for later packets, and PayloadStateReset does not clear it.
        for (int32_t i = 0; i < units; ++i) {
            if (deltas[i] != 0)
                st.interleaved = 1;
        }
        if (!st.interleaved) {
            // In order: the units are handed out straight from the packet, which stays in the
            // jitter buffer until its last unit has gone.
            int32_t at = static_cast<int32_t>(data - p.data);
            for (int32_t i = 0; i < units; ++i) {
                st.unitOffset[i] = at;
                st.unitSize[i] = static_cast<int32_t>(sizes[i]);
                st.unitTime[i] = p.rtpTime + duration * static_cast<uint32_t>(i);
                at += static_cast<int32_t>(sizes[i]);
            }
            st.groupUnits = units;
            st.groupNext = 0;
            st.currentSlot = p.slot;
            return 0;
        }
        uint32_t index = firstIndex();
        uint32_t time = p.rtpTime;
        int32_t at = 0;
        uint32_t lowest = index;
        for (int32_t i = 0; i < units; ++i) {
            if (i > 0) {
                // A delta counts the units skipped. From index 10, deltas of 2 and 2 give 13 and
                // 16, and each step adds 3 * 1024 to the time.
                index += deltas[i] + 1;
                time += duration * (deltas[i] + 1);
            }
            if (!NewUnit(&st, index, time, data + at, static_cast<int32_t>(sizes[i]))) {
                result = kPieceNoMemory;
                break;
            }
            at += static_cast<int32_t>(sizes[i]);
        }
        if (st.interleaved) {
            // Indexes 10, 13 and 16 span 7. The widest span seen so far tells ReadyUnit how long
            // to wait for a missing unit.
            const uint32_t spread = index - lowest + 1;
            if (spread > st.maxDisplacement)
                st.maxDisplacement = spread;
        }
    } while (false);
    // Whatever was usable has been copied into nodes or the fragment area by now, so the slot can
    // go.
    Release(stream, p);
    return result;
}

// The next packet of the stream, parsed.
int AacPacket(RtpStream* stream, PayloadState& st)
{
    Packet p{};
    const int rc = TakePacket(stream, &p);
    if (rc != 0)
        return rc;
    if (AacInOrderUnits(stream, st, p))
        return 0;
    return AacUnits(stream, st, p);
}

// The next unit of the in-order packet being handed out (st.currentSlot >= 0).
inline int AacGroupUnit(PayloadState& st, JitterBuffer* j, uint8_t* out, int32_t* capacity,
                        uint32_t* timestamp)
{
    const JitterSlot& slot = j->slotTable[st.currentSlot];
    // Moves on before the size check, so a unit that does not fit is skipped and not offered
    // again.
    const int32_t i = st.groupNext++;
    *timestamp = st.unitTime[i];
    int result = kPieceEnd;
    if (st.unitSize[i] > *capacity) {
        result = kPieceTooSmall;  // the unit is lost
        *capacity = 0;
    } else {
        std::memcpy(out, slot.data + st.unitOffset[i], static_cast<size_t>(st.unitSize[i]));
        *capacity = st.unitSize[i];
    }
    if (st.groupNext >= st.groupUnits) {
        JitterRelease(j, st.currentSlot);
        st.currentSlot = -1;
    }
    return result;
}

int AacPiece(RtpStream* stream, uint8_t* out, int32_t* capacity, uint32_t* timestamp)
{
    PayloadState& st = stream->receiver->payload;
    JitterBuffer* j = stream->receiver->jitter;
    // Each round hands out a unit, reports an error or parses one more packet. The limit keeps a
    // long run of packets without a finished unit from holding the caller.
    for (int round = 0; round < 64; ++round) {
        if (st.currentSlot >= 0)
            return AacGroupUnit(st, j, out, capacity, timestamp);
        if (AacNode* n = ReadyUnit(&st)) {
            *timestamp = n->timestamp;
            int result = kPieceEnd;
            if (n->length > *capacity) {
                result = kPieceTooSmall;  // the unit is lost
                *capacity = 0;
            } else {
                std::memcpy(out, n->data, static_cast<size_t>(n->length));
                *capacity = n->length;
            }
            GiveNode(&st, n);
            return result;
        }
        // Reported only after the ready units are gone, so units parsed before a bad packet still
        // reach the caller.
        if (st.failure) {
            const int failure = st.failure;
            st.failure = 0;
            *capacity = 0;
            return failure;
        }
        const int rc = AacPacket(stream, st);
        // These codes come from taking the packet, not from its contents, and are passed on at
        // once. Other errors wait in st.failure for the next round.
        if (rc == kPieceNothing || rc == kPieceNotInOrder || rc == kPieceBadHeader) {
            *capacity = 0;
            *timestamp = 0;
            return rc;
        }
        if (rc < 0)
            st.failure = rc;
    }
    *capacity = 0;
    return kPieceNotInOrder;
}

}  // namespace

int RtpPayloadBounds(const uint8_t* d, int32_t n, int32_t* offset, int32_t* payloadLength)
{
    return PayloadBounds(d, n, offset, payloadLength);
}

bool PayloadStateInit(RtpReceiver* r, const RtpStream* stream)
{
    PayloadState& st = r->payload;
    // Overwrites the pointers without freeing them, so a state that has been in use must go
    // through PayloadStateFree first.
    st = PayloadState{};
    st.currentSlot = -1;
    st.lastAduIndex = -1;
    st.lastAduCycle = -1;
    // Only kind 10 queues units in nodes. For the others the state is complete here.
    if (r->codecKind != 10)
        return true;
    int32_t count = 400;
    if (stream->maxDisplacement > 0) {
        const int32_t duration = stream->constantDuration > 0 ? stream->constantDuration : 1024;
        // Twenty times the units the displacement spans: 8192 at 1024 per unit gives 160 nodes. A
        // displacement of 1024 gives 20, which is raised to 30.
        count = 20 * (stream->maxDisplacement / duration);
    }
    if (count < 30)
        count = 30;
    if (count > 4000)
        count = 4000;
    st.nodes = static_cast<AacNode*>(TmxMallocZero(sizeof(AacNode) * static_cast<size_t>(count)));
    if (!st.nodes)
        return false;
    st.nodeCount = count;
    // Linked from the back, so that the free list starts with the first node.
    for (int32_t i = count - 1; i >= 0; --i) {
        st.nodes[i].next = st.freeNodes;
        st.freeNodes = &st.nodes[i];
    }
    return true;
}

void PayloadStateReset(RtpReceiver* r)
{
    PayloadState& st = r->payload;
    // The pool, its data areas and the fragment area are kept for the stream's next packets. Only
    // their contents are given up.
    FreeList(&st, &st.sorted);
    FreeList(&st, &st.current);
    MpaFreeQueue(&st);
    TmxFreeSafe(&st.aduFragment);
    st.aduFragmentLength = 0;
    st.framesLeft = 0;
    st.groupActive = 0;
    // Only forgets the slot. It is not released in the jitter buffer here.
    st.currentSlot = -1;
    st.fragmentActive = 0;
    st.fragmentReady = 0;
    st.haveFirst = 0;
    st.haveNext = 0;
    st.newestIndex = 0;
    st.failure = 0;
    st.lastAduIndex = -1;
    st.lastAduCycle = -1;
}

void PayloadStateFree(PayloadState* st)
{
    if (!st)
        return;
    // Has to come before the nodes are freed, since returning a node to the pool writes to it.
    FreeList(st, &st->sorted);
    FreeList(st, &st->current);
    MpaFreeQueue(st);
    TmxFreeSafe(&st->aduFragment);
    TmxFreeSafe(&st->fragment);
    for (int32_t i = 0; i < st->nodeCount; ++i)
        TmxFreeSafe(&st->nodes[i].data);
    // The nodes are one block, so only their data areas are freed one by one. The free list
    // pointed into this block and is cleared with it.
    TmxFreeSafe(&st->nodes);
    st->freeNodes = nullptr;
}

namespace {

int32_t MpaQueued(const PayloadState& st)
{
    int32_t n = 0;
    for (const MpaAdu* a = st.adus; a; a = a->next)
        ++n;
    return n;
}

int MpaPiece(RtpStream* stream, uint8_t* out, int32_t* capacity, uint32_t* timestamp)
{
    PayloadState& st = stream->receiver->payload;
    // Packets holding several ADUs leave more than one frame behind: those go first, so that the
    // queue stays short.
    if (MpaQueued(st) >= 3 && st.adus->frameSize <= *capacity) {
        *timestamp = stream->receiver->timestamp;
        *capacity = MpaFrame(&st, out, *capacity);
        return kPieceEnd;
    }
    // Takes packets until one completes a frame, or until the buffer has none to give or a packet
    // is bad.
    for (;;) {
        Packet p{};
        const int rc = TakePacket(stream, &p);
        if (rc != 0) {
            *capacity = 0;
            return rc;
        }
        *timestamp = p.rtpTime;
        const uint8_t* d = p.payload;
        const int32_t n = p.payloadLength;
        int32_t emitted = 0;
        int result = 0;
        for (int32_t at = 0; at < n && result == 0;) {
            const bool continuation = (d[at] & 0x80) != 0;
            const bool wide = (d[at] & 0x40) != 0;
            int32_t size;
            if (wide) {
                if (at + 2 > n) {
                    result = kPieceMalformed;
                    break;
                }
                // A two-byte descriptor holds a 14-bit size: 0x41 0x2C is 256 + 44 = 300. The
                // one-byte form reaches 63.
                size = (d[at] & 0x3F) << 8 | d[at + 1];
                at += 2;
            } else {
                size = d[at] & 0x3F;
                at += 1;
            }
            if (size == 0 || at + size > n) {
                result = kPieceMalformed;
                break;
            }
            const uint8_t* adu = d + at;
            at += size;
            if (continuation) {
                // The start of this ADU was lost, so its remaining parts are skipped without an
                // error.
                if (!st.aduFragment)
                    continue;  // nothing to continue
                auto* grown =
                    static_cast<uint8_t*>(TmxMalloc(static_cast<size_t>(st.aduFragmentLength + size)));
                if (!grown) {
                    result = kPieceNoMemory;
                    break;
                }
                std::memcpy(grown, st.aduFragment, static_cast<size_t>(st.aduFragmentLength));
                std::memcpy(grown + st.aduFragmentLength, adu, static_cast<size_t>(size));
                TmxFreeSafe(&st.aduFragment);
                st.aduFragment = grown;
                st.aduFragmentLength += size;
                continue;
            }
            // A new ADU: the one collected before it is complete (one shorter than an MPEG
            // header is dropped).
            if (st.aduFragment && st.aduFragmentLength < 4) {
                TmxFreeSafe(&st.aduFragment);
                st.aduFragmentLength = 0;
            }
            if (st.aduFragment) {
                // Interleaving senders put a sequence number where the sync bits belong. 0x02 0x3B
                // means index 2 in cycle 1, and restoring the sync makes it FF FB. Without
                // interleaving the index is 255 each time.
                const int32_t index = st.aduFragment[0];
                const int32_t cycle = st.aduFragment[1] >> 5;
                uint8_t* a = st.aduFragment;
                a[0] = 0xFF;
                a[1] |= 0xE0;
                // A repeated index or a new cycle means that the queued ADUs are in their final
                // order, so a frame can be made. The check on emitted allows one frame per packet,
                // because the output area holds only one.
                if (st.adus && (index == st.lastAduIndex || cycle != st.lastAduCycle) && emitted == 0 &&
                    st.adus->frameSize <= *capacity) {
                    emitted = MpaFrame(&st, out, *capacity);
                }
                if (MpaQueued(st) >= kMaxQueuedAdus) {
                    MpaAdu* oldest = st.adus;  // never read: the queue does not grow without end
                    st.adus = oldest->next;
                    TmxFreeSafe(&oldest->data);
                    TmxFree(&oldest);
                }
                // Makes its own copy, so the collected bytes are freed below whether or not the
                // ADU was accepted.
                MpaQueue(&st, a, st.aduFragmentLength, index);
                st.lastAduIndex = index;
                st.lastAduCycle = cycle;
                TmxFreeSafe(&st.aduFragment);
                st.aduFragmentLength = 0;
            }
            // Held back until the next ADU starts, because only that shows that no continuation
            // follows. An ADU is therefore queued one ADU late.
            st.aduFragment = static_cast<uint8_t*>(TmxMalloc(static_cast<size_t>(size)));
            if (!st.aduFragment) {
                result = kPieceNoMemory;
                break;
            }
            std::memcpy(st.aduFragment, adu, static_cast<size_t>(size));
            st.aduFragmentLength = size;
        }
        Release(stream, p);
        if (result < 0) {
            *capacity = 0;
            return result;
        }
        // Without a frame the loop goes on with the next packet, as this one only added to the
        // queue.
        if (emitted > 0) {
            *capacity = emitted;
            return kPieceEnd;
        }
    }
}

}  // namespace

namespace {

// The piece of a stream by its payload format. Kept out of line, so that the short path of
// RtpNextPiece does not pay for the frames of every format.
[[gnu::noinline]] int PieceOfKind(RtpStream* stream, uint8_t* out, int32_t* capacity, uint32_t* timestamp)
{
    switch (stream->receiver->codecKind) {
        case 13:
            return H264Piece(stream, out, capacity, timestamp);
        case 1:
            return AmrPiece(stream, out, capacity, timestamp);
        case 22:
            return WholePiece(stream, out, capacity, timestamp, true);
        case 2:
        case 21:
            return WholePiece(stream, out, capacity, timestamp, false);
        case 4:
            return H263Piece(stream, out, capacity, timestamp);
        case 11:
            return LatmPiece(stream, out, capacity, timestamp);
        case 12:
            return QcelpPiece(stream, out, capacity, timestamp);
        case 14:
            return MpaPiece(stream, out, capacity, timestamp);
        case 10:
            return AacPiece(stream, out, capacity, timestamp);
        default: {
            // A kind without a format: its packets are dropped.
            Packet p{};
            const int rc = TakePacket(stream, &p);
            // Released so that packets of an unknown kind do not pile up in the buffer.
            if (rc == 0)
                Release(stream, p);
            *capacity = 0;
            return rc == 0 ? kPieceMalformed : rc;
        }
    }
}

}  // namespace

int RtpNextPiece(RtpStream* stream, uint8_t* out, int32_t* capacity, uint32_t* timestamp)
{
    // *capacity is the room in `out` on entry and the bytes written on success, so the caller must
    // set it again before each call.
    if (!stream || !stream->receiver || !out || !capacity || !timestamp || *capacity < 0)
        return kPieceNothing;
    *timestamp = 0;
    RtpReceiver* r = stream->receiver;
    if (r->codecKind == 10 && r->payload.currentSlot >= 0) {
        // Most calls of an AAC stream take the next unit of a packet already parsed: that path
        // stays short.
        return AacGroupUnit(r->payload, r->jitter, out, capacity, timestamp);
    }
    // A stored failure has to rule this shortcut out, or it would stay unreported while no packets
    // arrive.
    if (r->codecKind == 10 && r->jitter->filledCount == 0 && !r->payload.current && !r->payload.sorted &&
        !r->payload.failure) {
        // Nothing parsed waits and no packet is buffered: what the AAC path would answer after
        // finding both empty.
        *capacity = 0;
        return kPieceNothing;
    }
    return PieceOfKind(stream, out, capacity, timestamp);
}
