/*
 * Takes RTP packets into a jitter buffer and hands them out again by extended sequence number. A
 * packet is copied into a reserved ring slot, its header and number are checked, and then the slot
 * is either committed to the filled list or freed. Readers look for the next slot and release it,
 * which moves the release point that later commits are checked against. Slot table, filled list,
 * free stack and write position describe the same ring, so they must change together. The sink at
 * the end connects this path to a session's streams.
 */
#include "media/vidora/Protocol/Rtsp/streamer_rtp.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/Protocol/Rtsp/streamer_payload.h"
#include "media/vidora/Protocol/Rtsp/streamer_rtcp.h"

#include <cstring>

namespace {

constexpr uint32_t kSeqMod = 65536;
constexpr uint32_t kMaxDropout = 3000;
constexpr uint32_t kMaxMisorder = 100;
constexpr int32_t kMinSequential = 2;
// At 2000 bytes a packet, this floor still leaves room for 102 full packets, however short the
// buffer time.
constexpr int32_t kMinRing = 204800;
// Serves two checks: how far behind the release point a packet is still just late, and how far
// ahead of the last peeked number JitterPeekNext will step.
constexpr int32_t kLateWindow = 50;
constexpr int32_t kQcelpArea = 2120;

// Kinds for which JitterCreate counts one slot per 10 ms instead of 5 and sizes the ring from a
// fixed 17600 bit/s, ignoring the stream's stated bandwidth.
bool NarrowAudio(int kind)
{
    return kind == 1 || kind == 12 || kind == 22;
}

// Makes `seq` the highest number seen and clears the counters, but leaves probation alone. Callers
// still waiting for `seq` itself set maxSeq to one below it afterwards.
void InitSequence(JitterBuffer* j, uint16_t seq)
{
    j->baseSeq = seq;
    j->maxSeq = seq;
    // 65537 lies outside the 16-bit range, so no packet can match it before a jump has been
    // recorded.
    j->badSeq = kSeqMod + 1;
    j->cycles = 0;
    j->received = 0;
    j->receivedPrior = 0;
    j->expectedPrior = 0;
}

// The slot's length must be set before this call, because it is added to filledBytes here and
// subtracted again by FreeSlot.
void MarkFilled(JitterBuffer* j, int32_t slot)
{
    JitterSlot& s = j->slotTable[slot];
    s.state = kSlotFilled;
    s.filledIndex = j->filledCount;
    j->filled[j->filledCount++] = slot;
    j->filledBytes += s.length;
}

// Removes a filled slot in constant time by moving the last list entry into its place: freeing
// slot 4 from [4, 7, 9] leaves [9, 7]. Loops over the list must therefore look at the same
// position again after a call. The slot's data pointer and the ring bytes stay untouched, which
// JitterPop relies on.
inline void FreeSlot(JitterBuffer* j, int32_t slot)
{
    JitterSlot& s = j->slotTable[slot];
    if (s.state == kSlotFree)
        return;
    if (s.state == kSlotFilled) {
        const int32_t at = s.filledIndex;
        const int32_t last = j->filled[--j->filledCount];
        j->filled[at] = last;
        j->slotTable[last].filledIndex = at;
        j->filledBytes -= s.length;
    }
    if (j->reserved == slot)
        j->reserved = -1;
    s.state = kSlotFree;
    // Comes after the swap, since a slot that is itself last in the list has just had its index
    // written back.
    s.filledIndex = -1;
    j->freeStack[j->freeCount++] = slot;
}

// Where the next packet goes, after the slotTable below the release pointer have gone.
void ComputeFree(JitterBuffer* j)
{
    int32_t candidate = 0;
    if (j->lastEnd >= 0) {
        // The next multiple of 4 above lastEnd: an end of 99 gives 100, an end of 100 gives 104.
        candidate = (j->lastEnd + 1 + 3) & ~3;
        // Packets are stored in one piece, so when a largest packet would not fit before the end
        // of the ring, writing goes back to the start.
        if (candidate + j->maxPacket > j->ringSize)
            candidate = 0;
    }
    const uint8_t* from = j->ring + candidate;
    const uint8_t* to = from + j->maxPacket;
    bool room = true;
    for (int32_t k = 0; k < j->filledCount;) {
        const int32_t index = j->filled[k];
        const JitterSlot& s = j->slotTable[index];
        // A release point of 0 means that nothing has been handed out yet, so no slot counts as
        // outdated.
        if (j->nextRelease != 0 && s.extended < j->nextRelease) {
            FreeSlot(j, index);  // the list entry at k is replaced: visit it again
            continue;
        }
        // Overlap of two half-open ranges. The loop goes on after a hit, because later entries may
        // still have to be freed.
        if (s.data < to && s.data + s.length > from)
            room = false;
        ++k;
    }
    if (j->filledCount == 0)
        candidate = 0;  // the whole ring is free: start again where its memory is still in the cache
    j->writeOffset = room ? candidate : -1;
    j->freeBytes = j->ringSize - j->filledBytes;
    j->spaceStale = 0;
}

// The product needs 64 bits: 60000 ms at 90000 Hz is already 5.4 billion before the division. The
// result wraps modulo 2^32 like an RTP timestamp.
uint32_t ClockToRtp(uint32_t ms, uint32_t rate)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(ms) * rate / 1000u);
}

// RFC 3550 A.1: 1 when the number is in sequence.
int UpdateSequence(JitterBuffer* j, uint16_t seq)
{
    // The distance is taken modulo 65536, so a step from 65534 to 2 counts as 4 forward.
    const uint16_t delta = static_cast<uint16_t>(seq - j->maxSeq);
    // After a reset two consecutive numbers are needed. The first returns 0 and the second
    // restarts the counters and returns 1. CommitReserved still stores a packet that got 0, with
    // `valid` recording the result.
    if (j->probation) {
        if (seq == static_cast<uint16_t>(j->maxSeq + 1)) {
            j->probation--;
            j->maxSeq = seq;
            if (j->probation == 0) {
                InitSequence(j, seq);
                j->received++;
                return 1;
            }
        } else {
            // A gap during probation makes this packet the first of a new run, so one more in
            // sequence is enough.
            j->probation = kMinSequential - 1;
            j->maxSeq = seq;
        }
        return 0;
    }
    if (delta < kMaxDropout) {
        // A small step forward to a smaller number means the 16-bit counter wrapped: after 65534,
        // number 2 adds 65536 to cycles and becomes extended number 65538.
        if (seq < j->maxSeq)
            j->cycles += kSeqMod;
        j->maxSeq = seq;
    } else if (delta <= kSeqMod - kMaxMisorder) {
        if (seq == j->badSeq) {
            // Two in a row after a jump: the sender restarted. What lies far ahead of the new
            // numbers can never be handed out in order.
            const uint32_t keep = seq + static_cast<uint32_t>(2 * j->ringSize / j->maxPacket);
            // With a ring of 204800 bytes and 2000-byte packets, the limit is 204 numbers past the
            // new one.
            for (int32_t k = 0; k < j->filledCount;) {
                const int32_t index = j->filled[k];
                if (j->slotTable[index].extended > keep) {
                    FreeSlot(j, index);
                    continue;
                }
                ++k;
            }
            InitSequence(j, seq);
        } else {
            // The first packet after a jump changes neither maxSeq nor cycles. It only notes which
            // number would confirm a restart, wrapped to 16 bits.
            j->badSeq = (static_cast<uint32_t>(seq) + 1) & (kSeqMod - 1);
            return 0;
        }
    }
    // Duplicates and packets up to 99 numbers behind the highest also arrive here. They count as
    // received without moving maxSeq backwards.
    j->received++;
    return 1;
}

}  // namespace

int RtpMaxPacket(int kind)
{
    if (kind == 1 || kind == 14 || kind == 22)
        return 1500;
    if ((kind >= 2 && kind <= 5) || (kind >= 10 && kind <= 13) || kind == 21)
        return 2000;
    return 0;
}

// Sizes the slot table by time and the ring by bytes. A jitter time of 1000 ms gives 200 slots for
// narrow audio and 400 for other kinds, with 16 as the minimum. Returns null for an unsupported
// kind or a jitter time that is not positive, as well as when memory runs out.
JitterBuffer* JitterCreate(int kind, int payloadType, uint32_t clockRate, uint32_t bandwidthBits,
                           int32_t jitterMs, uint16_t firstSequence)
{
    const int32_t maxPacket = RtpMaxPacket(kind);
    if (maxPacket == 0 || jitterMs <= 0)
        return nullptr;
    auto* j = static_cast<JitterBuffer*>(TmxMallocZero(sizeof(JitterBuffer)));
    if (!j)
        return nullptr;
    const bool narrow = NarrowAudio(kind);
    int32_t slots = 2 * (jitterMs / (narrow ? 10 : 5));
    if (slots < 16)
        slots = 16;
    int64_t ring;
    if (narrow) {
        ring = 2 * (static_cast<int64_t>(jitterMs) * 17600 / 8000) + maxPacket;
    } else {
        // Bits per second times ms over 8000 gives bytes, and 40 percent is added: 524288 bit/s
        // over 4000 ms makes 262144, then 367001, plus one packet.
        const int64_t base = static_cast<int64_t>(bandwidthBits) * jitterMs / 8000;
        ring = base + base * 4 / 10 + maxPacket;
    }
    if (ring < kMinRing)
        ring = kMinRing;
    // The cap keeps the later conversion to 32 bits and the doubling in UpdateSequence within
    // range.
    if (ring > 64 * 1024 * 1024)
        ring = 64 * 1024 * 1024;
    j->slotCount = slots;
    j->ringSize = static_cast<int32_t>(ring);
    j->slotTable = static_cast<JitterSlot*>(TmxMallocZero(sizeof(JitterSlot) * static_cast<size_t>(slots)));
    j->filled = static_cast<int32_t*>(TmxMalloc(sizeof(int32_t) * static_cast<size_t>(slots)));
    j->freeStack = static_cast<int32_t*>(TmxMalloc(sizeof(int32_t) * static_cast<size_t>(slots)));
    j->ring = static_cast<uint8_t*>(TmxMalloc(static_cast<size_t>(j->ringSize)));
    if (kind == 12)
        j->qcelp = static_cast<uint8_t*>(TmxMallocZero(kQcelpArea));
    // The struct was zeroed, so a buffer that was not obtained is null when JitterFree runs over
    // the half-built object.
    if (!j->slotTable || !j->filled || !j->freeStack || !j->ring || (kind == 12 && !j->qcelp)) {
        JitterFree(j);
        return nullptr;
    }
    j->bufferMs = jitterMs;
    j->maxPacket = maxPacket;
    j->payloadType = payloadType;
    j->clockRate = clockRate;
    j->firstSequence = firstSequence;
    // Runs last because it needs the slot count, the packet size and the first sequence number set
    // above.
    JitterReset(j);
    return j;
}

// Works on its own copy of the pointer, so the caller must clear or drop the one it holds.
void JitterFree(JitterBuffer* j)
{
    if (!j)
        return;
    TmxFreeSafe(&j->slotTable);
    TmxFreeSafe(&j->filled);
    TmxFreeSafe(&j->freeStack);
    TmxFreeSafe(&j->ring);
    TmxFreeSafe(&j->qcelp);
    TmxFree(&j);
}

// Forgets the buffered packets and the sequence state while keeping the memory and sizes. Set
// firstSequence beforehand, as the new sequence state starts from it.
void JitterReset(JitterBuffer* j)
{
    if (!j)
        return;
    j->filledCount = 0;
    j->freeCount = 0;
    // Slots are pushed from the highest down, so that slot 0 is popped first.
    for (int32_t i = j->slotCount - 1; i >= 0; --i) {
        j->slotTable[i] = JitterSlot{};
        j->slotTable[i].state = kSlotFree;
        j->slotTable[i].filledIndex = -1;
        j->freeStack[j->freeCount++] = i;
    }
    j->filledBytes = 0;
    j->lastEnd = -1;
    j->reserved = -1;
    j->nextRelease = 0;
    j->peeking = 0;
    j->lastPeeked = 0;
    // Without this, the first packet after the reset would be compared with a transit time from
    // before it.
    j->haveTransit = 0;
    const uint16_t first = static_cast<uint16_t>(j->firstSequence);
    InitSequence(j, first);
    // One below the expected number, so that the first packet already counts as the first of the
    // consecutive pair.
    j->maxSeq = static_cast<uint16_t>(first - 1);
    j->probation = kMinSequential;
    ComputeFree(j);
}

namespace {

// The reserve and commit of the intake, which hands them a slot it has just reserved: the
// public forms below check their arguments first.
inline uint8_t* ReserveSlot(JitterBuffer* j, int32_t* slot)
{
    // The free space is current after every release, drop and reset. A commit only marks it stale
    // (it frees nothing, the write end moves): it is found here, once per packet however the
    // commits and releases interleave. A reserve that was never committed is given back first.
    if (j->reserved >= 0) {
        FreeSlot(j, j->reserved);
        ComputeFree(j);
    } else if (j->spaceStale) {
        ComputeFree(j);
    }
    // Room for a largest packet is demanded because the real length is not known here. A negative
    // offset means that the next stretch of the ring still holds unread data, even if enough bytes
    // are free elsewhere.
    if (j->freeCount == 0 || j->filledCount >= j->slotCount || j->freeBytes < j->maxPacket ||
        j->writeOffset < 0)
        return nullptr;
    const int32_t index = j->freeStack[--j->freeCount];
    JitterSlot& s = j->slotTable[index];
    s.state = kSlotReserved;
    s.data = j->ring + j->writeOffset;
    s.length = 0;
    j->reserved = index;
    *slot = index;
    return s.data;
}

// Stores the packet written into the reserved `slot`.
__attribute__((always_inline)) inline int CommitReserved(JitterBuffer* j, int32_t slot, const uint8_t* data,
                                                         int32_t length, RtpReceiver* receiver,
                                                         uint32_t lowest, uint32_t nowMs)
{
    JitterSlot& s = j->slotTable[slot];
    // 12 bytes is the fixed RTP header, which the reads below depend on.
    if (length < 12 || length > j->maxPacket) {
        FreeSlot(j, slot);
        ComputeFree(j);
        return kCommitShort;
    }
    // The top two bits hold the RTP version. In the second byte the marker bit is masked off,
    // leaving the payload type.
    if ((data[0] >> 6) != 2 || (data[1] & 0x7F) != j->payloadType) {
        FreeSlot(j, slot);
        ComputeFree(j);
        return kCommitHeader;
    }
    const uint16_t seq = static_cast<uint16_t>(data[2] << 8 | data[3]);
    // Runs before the late checks, so a packet refused below has already been counted and may have
    // moved maxSeq.
    const int valid = UpdateSequence(j, seq);
    const uint32_t extended = j->cycles + seq;
    if (extended < lowest) {
        FreeSlot(j, slot);
        ComputeFree(j);
        return kCommitLate;
    }
    if (j->nextRelease != 0 && extended < j->nextRelease) {
        // With a release point of 1000, packet 960 is 40 behind and refused, while packet 900 is
        // 100 behind and makes the buffer start over from it.
        if (j->nextRelease - extended <= kLateWindow) {
            FreeSlot(j, slot);
            ComputeFree(j);
            return kCommitLate;
        }
        j->nextRelease = 0;  // the sender went far back: start again from what comes
    }
    const uint32_t rtpTime = static_cast<uint32_t>(data[4]) << 24 | static_cast<uint32_t>(data[5]) << 16 |
                             static_cast<uint32_t>(data[6]) << 8 | data[7];
    // Sender and receiver clocks share no origin, so the value alone means nothing. Just the
    // change between two packets is used.
    const int32_t transit = static_cast<int32_t>(ClockToRtp(nowMs, j->clockRate) - rtpTime);
    if (j->haveTransit) {
        // Transit times wrap with the RTP clock: the difference is taken modulo 2^32.
        int64_t d = static_cast<int32_t>(static_cast<uint32_t>(transit) - static_cast<uint32_t>(j->transit));
        if (d < 0)
            d = -d;
        // Adds |D| minus a rounded sixteenth of the estimate. A stored 160 (10 units) and a
        // difference of 26 give 160 + 26 - 10 = 176, or 11 units.
        j->jitter += static_cast<uint32_t>(d) - ((j->jitter + 8) >> 4);
    }
    j->transit = transit;
    j->haveTransit = 1;
    s.length = length;
    s.extended = extended;
    s.rtpTime = rtpTime;
    s.valid = valid;
    // Cleared because the next reserve would otherwise take this stored packet for an abandoned
    // reservation and free it.
    j->reserved = -1;
    MarkFilled(j, slot);
    j->lastEnd = static_cast<int32_t>(s.data - j->ring) + length;
    j->changeSeconds = nowMs / 1000;
    receiver->lastSequence = seq;
    receiver->highestSequence = j->maxSeq;
    receiver->wrapCount = static_cast<uint16_t>(j->cycles >> 16);
    // Nothing lies below the release point after a commit (older numbers were refused above, or
    // the release point was dropped), so only the write position changes: the next reserve finds it.
    j->spaceStale = 1;
    return kCommitStored;
}

}  // namespace

// One reservation can be open at a time: a second call before the commit takes the first slot
// back.
uint8_t* JitterReserve(JitterBuffer* j, int32_t* slot)
{
    if (!j || !slot)
        return nullptr;
    return ReserveSlot(j, slot);
}

int JitterCommit(JitterBuffer* j, int32_t slot, const uint8_t* data, int32_t length, RtpReceiver* receiver,
                 uint32_t lowest, uint32_t nowMs)
{
    if (!j || !data || !receiver || slot < 0 || slot >= j->slotCount)
        return kCommitArgs;
    const JitterSlot& s = j->slotTable[slot];
    // `data` must be the very pointer the reserve returned. A reserved slot with another pointer
    // is freed, and one that is no longer reserved is left as it is.
    if (s.state != kSlotReserved || s.data != data) {
        if (s.state == kSlotReserved) {
            FreeSlot(j, slot);
            ComputeFree(j);
        }
        return kCommitLate;
    }
    return CommitReserved(j, slot, data, length, receiver, lowest, nowMs);
}

// Moves the release point past this packet, and only forward. Buffered packets with lower numbers
// go too: releasing 12 while 10 is still waiting drops 10.
void JitterRelease(JitterBuffer* j, int32_t slot)
{
    if (!j || slot < 0 || slot >= j->slotCount || j->slotTable[slot].state != kSlotFilled)
        return;
    const uint32_t next = j->slotTable[slot].extended + 1;
    if (next > j->nextRelease)
        j->nextRelease = next;
    FreeSlot(j, slot);
    ComputeFree(j);
}

const uint8_t* JitterPop(JitterBuffer* j, int32_t capacity, int32_t* length)
{
    const int32_t slot = JitterFront(j, capacity);
    if (slot < 0)
        return nullptr;
    // Read before the release. Freeing the slot leaves its bytes in the ring, so the pointer holds
    // until something is written there.
    const uint8_t* data = j->slotTable[slot].data;
    if (length)
        *length = j->slotTable[slot].length;
    JitterRelease(j, slot);
    return data;
}

// Walks upward through the buffered numbers without freeing anything. The position lives in the
// buffer, so separate calls continue the same walk, and a call that finds nothing higher leaves it
// in place.
int32_t JitterPeekNext(JitterBuffer* j)
{
    if (!j || j->filledCount == 0)
        return -1;
    int32_t best = -1;
    for (int32_t k = 0; k < j->filledCount; ++k) {
        const int32_t index = j->filled[k];
        const uint32_t e = j->slotTable[index].extended;
        if (j->peeking) {
            if (e <= j->lastPeeked)
                continue;
        }
        if (best < 0 || e < j->slotTable[best].extended)
            best = index;
    }
    if (best >= 0 && j->peeking && j->slotTable[best].extended - j->lastPeeked > kLateWindow) {
        // Too far from the last one: forget it and start from the lowest again.
        j->peeking = 0;
        // Recurses once at most, since the distance test needs `peeking`. After 100, a next number
        // of 160 is 60 away, so the walk restarts from the lowest.
        return JitterPeekNext(j);
    }
    if (best >= 0) {
        j->peeking = 1;
        j->lastPeeked = j->slotTable[best].extended;
    }
    return best;
}

// Leaves the release point where it is, unlike JitterRelease.
void JitterDropThrough(JitterBuffer* j, uint32_t extended)
{
    if (!j)
        return;
    for (int32_t k = 0; k < j->filledCount;) {
        const int32_t index = j->filled[k];
        if (j->slotTable[index].extended <= extended) {
            FreeSlot(j, index);
            continue;
        }
        ++k;
    }
    ComputeFree(j);
}

int JitterFill(const JitterBuffer* j)
{
    if (!j || j->ringSize <= 0)
        return 0;
    // The product is taken in 64 bits, as 100 times a ring of up to 64 MiB does not fit in 32.
    return static_cast<int>(static_cast<int64_t>(j->filledBytes) * 100 / j->ringSize);
}

// Also cleans up a receiver that RtpReceiverCreate could not finish. The caller's pointer is not
// cleared.
void RtpReceiverFree(RtpReceiver* r)
{
    if (!r)
        return;
    PayloadStateFree(&r->payload);
    JitterFree(r->jitter);
    TmxFreeSafe(&r->packet);
    TmxFree(&r);
}

bool RtpReceiverCreate(StreamerSession* session, int index, uint16_t first, uint32_t firstTime,
                       uint32_t jitterMs)
{
    if (!session || index < 0 || index > 1)
        return false;
    RtpStream& stream = session->streams[index];
    // An existing receiver keeps its memory, SSRC and RTCP session, and just its numbering starts
    // over. The new first sequence must be stored before JitterReset, which reads it.
    if (RtpReceiver* r = stream.receiver) {
        r->lastSequence = static_cast<uint16_t>(first - 1);
        r->highestSequence = r->baseSequence = first;
        r->receivedCount = 0;
        r->previousExpected = r->previousReceived = 0;
        stream.firstPacketSeen = 0;
        r->jitter->firstSequence = first;
        JitterReset(r->jitter);
        PayloadStateReset(r);
        return true;
    }
    auto* r = static_cast<RtpReceiver*>(TmxMallocZero(sizeof(RtpReceiver)));
    if (!r)
        return false;
    r->codecKind = stream.streamType;
    r->payloadType = stream.payloadType;
    r->lastSequence = static_cast<uint16_t>(first - 1);
    r->timestamp = r->timestamp2 = r->timestamp3 = firstTime;
    r->packetSize = r->codecKind == 1 || r->codecKind == 22 ? 1500 : 2000;
    r->packet = static_cast<uint8_t*>(TmxMallocPadded(static_cast<size_t>(r->packetSize)));
    r->jitter = JitterCreate(r->codecKind, r->payloadType, stream.clockRate, stream.bandwidth * 1024,
                             static_cast<int32_t>(jitterMs), first);
    r->ownSsrc = StreamerClockMs() * 2u;
    r->highestSequence = r->baseSequence = first;
    r->clockRate = stream.clockRate;
    if (!r->packet || !r->jitter || !PayloadStateInit(r, &stream)) {
        RtpReceiverFree(r);
        return false;
    }
    stream.receiver = r;
    // The RTCP session is created with the receiver's pointer, so it is renewed once the receiver
    // is complete.
    RtcpFree(stream.rtcpSession);
    stream.rtcpSession = RtcpCreate(r, kRtcpCname, kRtcpCnameLength);
    return true;
}

int RtpIntake(StreamerSession* session, int index, const uint8_t* data, int length)
{
    return RtpIntakeAt(session, index, data, length, StreamerClockMs());
}

int RtpIntakeAt(StreamerSession* session, int index, const uint8_t* data, int length, uint32_t arrivalMs)
{
    if (!session || !data || index < 0 || index > 1)
        return -2;
    RtpStream& stream = session->streams[index];
    RtpReceiver* r = stream.receiver;
    if (!r)
        return -5;
    JitterBuffer* j = r->jitter;
    // Checked before reserving, because the copy below takes the full length into a space of
    // maxPacket bytes.
    if (length <= 0 || length > j->maxPacket)
        return length <= 0 ? -3 : -5;  // never written past the reserved space
    int32_t slot = -1;
    uint8_t* at = ReserveSlot(j, &slot);
    // -8 tells the caller that the packet was not taken and may be offered again, which
    // StreamerIntake does through its queue.
    if (!at)
        return -8;
    std::memcpy(at, data, static_cast<size_t>(length));
    if (!stream.firstPacketSeen && length >= 12 && (data[0] >> 6) == 2 &&
        (data[1] & 0x7F) == j->payloadType) {
        const uint16_t seq = static_cast<uint16_t>(data[2] << 8 | data[3]);
        // The first packet may correct the announced start. If 500 was announced and 498 arrives,
        // the limit drops to 498, or the packet would be refused as late. Without a range end the
        // first number is adopted whatever it is.
        if (seq < stream.rtpInfoSequence || session->rangeEnd == 0) {
            stream.rtpInfoSequence = seq;
            stream.rtpInfoTimestamp = static_cast<uint32_t>(data[4]) << 24 |
                                      static_cast<uint32_t>(data[5]) << 16 |
                                      static_cast<uint32_t>(data[6]) << 8 | data[7];
            r->highestSequence = r->baseSequence = seq;
            r->lastSequence = static_cast<uint16_t>(seq - 1);
            j->firstSequence = seq;
            // The sequence state follows the adopted number.
            InitSequence(j, seq);
            j->maxSeq = static_cast<uint16_t>(seq - 1);
            j->probation = kMinSequential;
        }
        stream.firstPacketSeen = 1;
    }
    switch (CommitReserved(j, slot, at, length, r, stream.rtpInfoSequence, arrivalMs)) {
        case kCommitStored:
            ++r->receivedCount;
            return 0;
        case kCommitLate:
            return -4;
        case kCommitShort:
            return -3;
        case kCommitHeader:
            return -5;
        default:
            return -2;
    }
}

// The callbacks reach the session through `context`, so it must outlive the sink.
StreamerRtpSink StreamerReceiverSink(StreamerSession* session)
{
    StreamerRtpSink sink{};
    sink.context = session;
    sink.intake = [](void* c, int stream, const uint8_t* data, int length) {
        auto* s = static_cast<StreamerSession*>(c);
        // Uses the time RtspPump noted for its read, so packets from one read share an arrival
        // time.
        return RtpIntakeAt(s, stream, data, length, s->arrivalMs);
    };
    sink.fill = [](void* c, int stream) {
        const RtpReceiver* r = static_cast<StreamerSession*>(c)->streams[stream].receiver;
        return r ? JitterFill(r->jitter) : 0;
    };
    // Full here means out of slots, whereas `fill` measures bytes.
    sink.full = [](void* c, int stream) {
        const RtpReceiver* r = static_cast<StreamerSession*>(c)->streams[stream].receiver;
        return r && r->jitter->filledCount >= r->jitter->slotCount ? 1 : 0;
    };
    sink.start = [](void* c, int stream, uint16_t sequence, uint32_t rtpTime, uint32_t jitterMs) {
        auto* s = static_cast<StreamerSession*>(c);
        if (!RtpReceiverCreate(s, stream, sequence, rtpTime, jitterMs))
            TMX_LOG_ERROR("Create RTP receiver failed.");
    };
    sink.reset = [](void* c, int stream) {
        RtpReceiver* r = static_cast<StreamerSession*>(c)->streams[stream].receiver;
        if (r) {
            JitterReset(r->jitter);
            PayloadStateReset(r);
        }
    };
    sink.stop = [](void* c, int stream) {
        RtpStream& s = static_cast<StreamerSession*>(c)->streams[stream];
        // The RTCP session was created with the receiver's pointer and so goes first. Both fields
        // are cleared by hand because the free functions do not reach them.
        RtcpFree(s.rtcpSession);
        s.rtcpSession = nullptr;
        RtpReceiverFree(s.receiver);
        s.receiver = nullptr;
        s.firstPacketSeen = 0;
    };
    return sink;
}
