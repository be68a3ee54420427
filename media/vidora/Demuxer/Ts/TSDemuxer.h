// The transport-stream layer of the MPEG-TS demuxer: finds the packets (188, 192 or 204 bytes),
// reads the PAT and the PMTs and reassembles the PES packets of each elementary stream, handing
// their payloads with the PTS to a delivery callback.
#pragma once

#include <cstdint>

// A PES payload: the callback answers false to stop the processing of the current chunk (the
// receiver is not taking more for now); the bytes not processed stay buffered.
using TSDeliver = bool (*)(void* user, const uint8_t* payload, int32_t length, int64_t pts,
                           int32_t streamType, int32_t program);

class TSDemuxer
{
public:
    TSDemuxer(TSDeliver deliver, void* user);
    ~TSDemuxer();
    TSDemuxer(const TSDemuxer&) = delete;
    TSDemuxer& operator=(const TSDemuxer&) = delete;

    bool Ready() const { return m_buffer != nullptr && m_handlers[0] != nullptr; }

    enum Result { kOk = 0, kIgnored = 1, kNoRoom = 3 };
    // Appends a chunk (at most kMaxChunk bytes) and parses what is complete. An empty chunk
    // parses what is still buffered.
    Result Input(const uint8_t* data, int32_t length);
    // Hands out the unit each stream is still gathering, which no next unit start will close once
    // the input has ended (with the last packet, which no next sync byte confirms); false when
    // the receiver stopped taking them.
    bool Flush();

    int32_t PacketSize() const { return m_packetSize; }
    int32_t Buffered() const { return m_end - m_read; }

    static constexpr int32_t kMaxChunk = 204800;
    static constexpr int32_t kMaxInput = 4 << 20;
    static constexpr int32_t kMaxPes = 4 << 20;
    static constexpr int32_t kDetectBytes = 2040;
    static constexpr int kPidCount = 8192;
    static constexpr int kMaxPrograms = 64;

    struct Handler;

private:
    void Detect();
    void Packets();
    bool Packet(const uint8_t* p);
    void Section(Handler* h, const uint8_t* payload, int32_t length, bool start);
    void OnPat(const uint8_t* section, int32_t length);
    void OnPmt(Handler* self, const uint8_t* section, int32_t length);
    bool Pes(Handler* h, const uint8_t* payload, int32_t length, bool start);
    bool FinishPes(Handler* h);
    void SetHandler(int pid, Handler* h);

    struct Program
    {
        int32_t number;
        int32_t pmtPid;
    };

    TSDeliver m_deliver;
    void* m_user;
    uint8_t* m_buffer = nullptr;
    int32_t m_capacity = 0;
    int32_t m_read = 0;
    int32_t m_end = 0;
    int32_t m_packetSize = 0;
    bool m_stop = false;
    Handler* m_handlers[kPidCount] = {};
    Program m_programs[kMaxPrograms] = {};
    int m_programCount = 0;
};
