// RTP reception of the RTSP client: every stream of a session owns an RtpReceiver with a
// JitterBuffer. Packets from UDP or from interleaved frames go through one intake, which checks the
// RTP header, follows the sequence numbers (with probation, wrap counting and restart after a
// jump), stores each packet once in a slot of a byte ring and keeps the statistics the receiver
// reports send. The payload formats take the packets out again in sequence order.
//
// The free space of the ring is recomputed after every release and before the reserve that follows
// a commit, but only the filled slots are visited (they are kept in a dense list beside the slot
// table), and free slots come from a stack: a packet costs work in proportion to what is
// buffered, not to the slot count. A ring emptied by the reader is written again from its start,
// so a stream read as it comes keeps reusing the same few cache lines.
#pragma once

#include "media/vidora/Protocol/Rtsp/streamer_common.h"

#include <cstdint>

struct RtcpSession;

enum JitterSlotState : int32_t { kSlotFilled = 1, kSlotFree = 2, kSlotReserved = 3 };

struct JitterSlot
{
    int32_t state;
    uint8_t* data;  // into the ring
    int32_t length;
    uint32_t extended;  // wrap count + sequence number
    uint32_t rtpTime;
    int32_t valid;        // the sequence check's result: 1 in sequence, 0 not
    int32_t filledIndex;  // position in the filled list, -1 when not filled
};

struct JitterBuffer
{
    JitterSlot* slotTable;
    int32_t slotCount;
    int32_t* filled;  // indexes of the filled slotTable
    int32_t filledCount;
    int32_t* freeStack;  // indexes of the free slotTable
    int32_t freeCount;
    uint8_t* ring;
    int32_t ringSize;
    int32_t bufferMs;
    int32_t maxPacket;
    int32_t payloadType;
    uint32_t clockRate;
    uint32_t firstSequence;  // the lowest extended number accepted
    uint32_t changeSeconds;
    int32_t lastEnd;       // one past the data of the last slot written, -1 none
    int32_t reserved;      // the slot a reserve handed out, -1 none
    uint32_t nextRelease;  // extended number of the next packet to hand out, 0 none
    int32_t filledBytes;
    int32_t freeBytes;
    int32_t writeOffset;  // where the next packet goes, -1 no room
    int32_t spaceStale;   // a commit moved the write end: writeOffset is found again at the next reserve
    // The sequence state of RFC 3550 appendix A.1.
    uint16_t maxSeq;
    uint32_t cycles;
    uint32_t baseSeq;
    uint32_t badSeq;
    int32_t probation;
    uint32_t received;
    uint32_t expectedPrior;
    uint32_t receivedPrior;
    // Interarrival jitter (RFC 3550 appendix A.8), scaled by 16.
    int32_t transit;
    int32_t haveTransit;
    uint32_t jitter;
    // Peek-next position of the mpeg4-generic de-interleaver.
    uint32_t lastPeeked;
    int32_t peeking;
    uint8_t* qcelp;  // de-interleaving area of QCELP streams
};

// Commit results.
enum JitterCommit {
    kCommitStored = 0,
    kCommitLate = 1,
    kCommitShort = 2,
    kCommitHeader = 3,
    kCommitArgs = 10
};

struct AacNode;
struct AacGroup;
struct MpaAdu;

// State of the payload formats kept per receiver (streamer_payload).
struct PayloadState
{
    // AMR and QCELP: the packet being split into frames.
    int32_t cursor;
    int32_t payloadLength;
    int32_t framesLeft;
    int32_t endOffset;
    int32_t tocCount;
    int32_t frameIndex;
    uint32_t frameTime;
    int32_t lastMarker;  // the marker bit of the last packet taken
    // mpeg4-generic.
    AacNode* nodes;  // pool
    int32_t nodeCount;
    AacNode* freeNodes;
    AacNode* sorted;      // interleaved: ready and waiting units in index order
    AacNode* current;     // non-interleaved: units of the current packet
    int32_t currentSlot;  // jitter slot of the packet whose units go out in order, -1 none
    int32_t groupUnits;
    int32_t groupNext;
    int32_t unitOffset[64];
    int32_t unitSize[64];
    uint32_t unitTime[64];
    int32_t interleaved;
    int32_t haveFirst;
    uint32_t firstTime;
    uint32_t nextIndex;
    int32_t haveNext;
    uint32_t maxDisplacement;
    uint32_t newestIndex;
    int32_t failure;  // returned once by the next call
    // Fragmented AU being collected.
    uint8_t* fragment;
    int32_t fragmentCapacity;
    int32_t fragmentLength;
    int32_t fragmentExpected;
    uint32_t fragmentTime;
    int32_t fragmentActive;
    int32_t fragmentReady;
    // QCELP interleave group.
    uint32_t groupBase;
    int32_t groupInterleave;
    int32_t groupFrames;
    int32_t groupReceived[6];
    int32_t groupEmit;
    int32_t groupTotal;
    int32_t groupActive;
    // mpa-robust.
    MpaAdu* adus;
    int32_t lastAduIndex;
    int32_t lastAduCycle;
    uint8_t* aduFragment;
    int32_t aduFragmentLength;
};

struct RtpReceiver
{
    int32_t codecKind;  // the payload kind (the stream's type code)
    int32_t payloadType;
    uint16_t lastSequence;
    uint32_t timestamp;
    uint32_t timestamp2;
    uint32_t timestamp3;
    uint8_t* packet;
    int32_t packetSize;
    JitterBuffer* jitter;
    PayloadState payload;
    uint32_t ownSsrc;
    uint32_t cumulativeLost;
    uint16_t highestSequence;
    uint16_t wrapCount;
    uint16_t baseSequence;
    uint32_t receivedCount;  // 32 bits, so that the loss figures hold past 65535 packets
    uint32_t previousReceived;
    uint32_t previousExpected;
    uint32_t clockRate;
};

// The largest packet of a payload kind (1500 or 2000 bytes), 0 for kinds the client does not read.
int RtpMaxPacket(int payloadKind);

// A jitter buffer for a payload kind; null when memory runs out.
JitterBuffer* JitterCreate(int payloadKind, int payloadType, uint32_t clockRate, uint32_t bandwidthBits,
                           int32_t jitterMs, uint16_t firstSequence);
void JitterFree(JitterBuffer* jitter);
void JitterReset(JitterBuffer* jitter);
// A write position of maxPacket bytes and its slot, or null.
uint8_t* JitterReserve(JitterBuffer* jitter, int32_t* slot);
int JitterCommit(JitterBuffer* jitter, int32_t slot, const uint8_t* data, int32_t length,
                 RtpReceiver* receiver, uint32_t lowestSequence, uint32_t nowMs);
// Pops the next packet: its data (valid until the next reserve) and length, null when none.
const uint8_t* JitterPop(JitterBuffer* jitter, int32_t capacity, int32_t* length);
// The filled slot with the lowest extended number above the last one peeked, -1 none.
int32_t JitterPeekNext(JitterBuffer* jitter);
void JitterRelease(JitterBuffer* jitter, int32_t slot);
// Frees every filled slot at or below `extended`.
void JitterDropThrough(JitterBuffer* jitter, uint32_t extended);
// Byte fill in percent.
int JitterFill(const JitterBuffer* jitter);

// Past this many buffered packets a missing one is given up.
constexpr int32_t kJitterGiveUpFilled = 8;

// The filled slot holding `extended`, -1 none. (Inline, with JitterFront: every packet handed out
// goes through them.)
inline int32_t JitterFind(const JitterBuffer* j, uint32_t extended)
{
    if (!j)
        return -1;
    for (int32_t k = 0; k < j->filledCount; ++k) {
        if (j->slotTable[j->filled[k]].extended == extended)
            return j->filled[k];
    }
    return -1;
}

// The next packet in order without taking it: its slot, or -1 (nothing, or longer than capacity).
inline int32_t JitterFront(JitterBuffer* j, int32_t capacity)
{
    if (!j || j->filledCount == 0)
        return -1;
    const uint32_t want = j->nextRelease > j->firstSequence ? j->nextRelease : j->firstSequence;
    int32_t found = JitterFind(j, want);
    if (found < 0 && j->filledCount > kJitterGiveUpFilled) {
        // The missing packets are given up: the lowest buffered one is next.
        for (int32_t k = 0; k < j->filledCount; ++k) {
            const int32_t index = j->filled[k];
            if (found < 0 || j->slotTable[index].extended < j->slotTable[found].extended)
                found = index;
        }
    }
    if (found < 0 || j->slotTable[found].length > capacity)
        return -1;
    return found;
}

// Makes (or re-seeds) the receiver of a stream; false when memory ran out.
bool RtpReceiverCreate(StreamerSession* session, int stream, uint16_t firstSequence, uint32_t firstTime,
                       uint32_t jitterMs);
void RtpReceiverFree(RtpReceiver* receiver);
// One packet of a stream: 0 stored, -8 full, -4 late, -3 too short, -5 rejected or no receiver,
// -2 missing arguments.
int RtpIntake(StreamerSession* session, int stream, const uint8_t* data, int length);
// The same with the arrival time (StreamerClockMs) given, for packets read in one batch.
int RtpIntakeAt(StreamerSession* session, int stream, const uint8_t* data, int length, uint32_t arrivalMs);

// The session's RTP hook over its streams' receivers (installed by StreamerOpen).
StreamerRtpSink StreamerReceiverSink(StreamerSession* session);
