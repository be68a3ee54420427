/*
 * Input appends each chunk to one byte buffer, Detect settles the packet size, and Packets cuts
 * off confirmed packets for Packet to route by PID. The meaning of a PID is learnt on the way: the
 * handler of PID 0 exists from the start, its PAT creates the PMT handlers, and those create the
 * PES handlers. A PES unit goes to the callback when the next one starts on its PID, or in Flush
 * after the last Input. A refusal sets m_stop, which ends the loop after the packet in hand; the
 * next Input or Flush clears it and goes on from m_read.
 */
#include "media/vidora/Demuxer/Ts/TSDemuxer.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxMemory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int32_t kTsPacket = 188;
constexpr int32_t kSectionSize = 4096;
constexpr int32_t kPesInitial = 51200;

}  // namespace

// State of one PID in one of two roles, chosen by `pes`: a section handler gathers into `section`,
// a PES handler into `data`. The other role's buffer is never allocated.
struct TSDemuxer::Handler
{
    bool pes = false;
    int pid = 0;
    // Section handler
    uint8_t* section = nullptr;  // kSectionSize bytes
    int32_t gathered = 0;
    int32_t sectionLength = -1;  // the whole section, header included; -1 before a unit start
    bool complete = false;
    // Set by OnPat on the handlers it creates and false on PID 0, so PMTs are parsed only on PIDs
    // a PAT named.
    bool pmt = false;
    // PES handler
    int32_t streamType = 0;
    int32_t program = 0;
    uint8_t* data = nullptr;
    int32_t capacity = 0;
    int32_t length = 0;
    bool started = false;
    bool overflow = false;  // the unit outgrew kMaxPes: it is dropped at its end

    ~Handler()
    {
        TmxFreeSafe(&section);
        TmxFreeSafe(&data);
    }
};

TSDemuxer::TSDemuxer(TSDeliver deliver, void* user) : m_deliver(deliver), m_user(user)
{
    m_buffer = static_cast<uint8_t*>(TmxMalloc(kMaxChunk));
    m_capacity = m_buffer ? kMaxChunk : 0;
    auto* pat = new (std::nothrow) Handler;
    if (pat) {
        pat->section = static_cast<uint8_t*>(TmxMalloc(kSectionSize));
        if (!pat->section) {
            delete pat;
            pat = nullptr;
        }
    }
    m_handlers[0] = pat;
}

TSDemuxer::~TSDemuxer()
{
    for (Handler*& h : m_handlers) {
        delete h;
        h = nullptr;
    }
    TmxFreeSafe(&m_buffer);
}

// Takes ownership of `h` and deletes the handler it replaces, with whatever that one had gathered.
// The callers mask PIDs to 13 bits, which keeps the index at 8191 or below.
void TSDemuxer::SetHandler(int pid, Handler* h)
{
    delete m_handlers[pid];
    m_handlers[pid] = h;
}

TSDemuxer::Result TSDemuxer::Input(const uint8_t* data, int32_t length)
{
    if (!Ready())
        return kNoRoom;
    if (length > kMaxChunk)
        return kIgnored;
    if (data && length > 0) {
        if (length > m_capacity - m_end && m_read > 0) {
            std::memmove(m_buffer, m_buffer + m_read, m_end - m_read);
            m_end -= m_read;
            m_read = 0;
        }
        if (length > m_capacity - m_end) {
            // One doubling is enough, since neither m_end nor the chunk exceeds the present
            // capacity. From 204800 the sizes run up to 3276800; the next, 6553600, is above
            // kMaxInput and refused.
            const int64_t doubled = int64_t(m_capacity) * 2;
            void* grown = doubled <= kMaxInput && m_end + int64_t(length) <= doubled
                              ? TmxRealloc(m_buffer, static_cast<size_t>(doubled))
                              : nullptr;
            if (!grown) {
                TMX_LOG_ERROR("TSDemuxer input buffer full, %d bytes dropped", m_end + length);
                m_read = m_end = 0;
                return kNoRoom;
            }
            m_buffer = static_cast<uint8_t*>(grown);
            m_capacity = static_cast<int32_t>(doubled);
        }
        std::memcpy(m_buffer + m_end, data, length);
        m_end += length;
    }
    m_stop = false;
    if (m_packetSize == 0)
        Detect();
    if (m_packetSize != 0)
        Packets();
    return kOk;
}

// The packet size is the distance between sync bytes that occurs most often in the first bytes.
void TSDemuxer::Detect()
{
    if (m_end - m_read < kDetectBytes)
        return;
    const uint8_t* b = m_buffer + m_read;
    const int32_t n = m_end - m_read;
    int votes[3] = {0, 0, 0};
    const int32_t sizes[3] = {188, 192, 204};
    // Only the first byte of a pair is limited to kDetectBytes; its partner may lie further on,
    // below n. Stray 0x47 payload bytes vote too, so the counts decide, and a tie keeps the
    // smaller size.
    for (int32_t i = 0; i < kDetectBytes; ++i) {
        if (b[i] != 0x47)
            continue;
        for (int k = 0; k < 3; ++k)
            if (i + sizes[k] < n && b[i + sizes[k]] == 0x47)
                ++votes[k];
    }
    int best = 0;
    for (int k = 1; k < 3; ++k)
        if (votes[k] > votes[best])
            best = k;
    if (votes[best] == 0) {
        TMX_LOG_ERROR("TSDemuxer packet size not found");
        m_read = m_end = 0;
        return;
    }
    m_packetSize = sizes[best];
}

void TSDemuxer::Packets()
{
    while (!m_stop) {
        int32_t p = m_read;
        // The next sync byte confirmed by the one a packet further on.
        for (;;) {
            while (p < m_end && m_buffer[p] != 0x47)
                ++p;
            if (p >= m_end) {
                m_read = m_end = 0;  // sync lost: start again with the next data
                return;
            }
            // With 188-byte packets and p at 0, 189 bytes must be present, so the last packet of
            // the input stays buffered here until Flush.
            if (p + m_packetSize >= m_end) {
                m_read = p;  // wait for the byte that confirms it
                return;
            }
            if (m_buffer[p + m_packetSize] == 0x47)
                break;
            ++p;
        }
        // Moved on before the packet is handled: Pes stores the payload even when the callback
        // refuses more, so this packet must not come round again.
        m_read = p + m_packetSize;
        Packet(m_buffer + p);
    }
}

bool TSDemuxer::Packet(const uint8_t* p)
{
    const bool start = (p[1] & 0x40) != 0;
    const int pid = ((p[1] & 0x1F) << 8) | p[2];
    const int control = (p[3] >> 4) & 3;
    if (control == 0 || control == 2)
        return true;
    int32_t offset = 4;
    if (control == 3) {
        // The length byte of the adaptation field does not count itself: p[4] = 7 puts the payload
        // at byte 12 and leaves 176 bytes.
        offset = 5 + p[4];
        if (offset > kTsPacket)
            return false;
    }
    Handler* h = m_handlers[pid];
    if (!h)
        return true;
    const uint8_t* payload = p + offset;
    const int32_t length = kTsPacket - offset;
    if (h->pes)
        return Pes(h, payload, length, start);
    Section(h, payload, length, start);
    return true;
}

void TSDemuxer::Section(Handler* h, const uint8_t* payload, int32_t length, bool start)
{
    if (start) {
        if (length < 1 || 1 + payload[0] > length)
            return;
        const int32_t skip = 1 + payload[0];
        payload += skip;
        length -= skip;
        h->gathered = 0;
        h->complete = false;
        h->sectionLength = -1;
        if (length < 3)
            return;
        // The 12-bit length counts what follows its own field, hence the 3: bytes B0 0D give 13 +
        // 3 = 16.
        h->sectionLength = 3 + (((payload[1] & 0x0F) << 8) | payload[2]);
    } else if (h->sectionLength < 0 || h->complete) {
        return;
    }
    if (h->sectionLength > kSectionSize || h->gathered + length > kSectionSize) {
        // A section larger than its buffer can hold is dropped.
        h->sectionLength = -1;
        return;
    }
    std::memcpy(h->section + h->gathered, payload, length);
    h->gathered += length;
    if (h->gathered < h->sectionLength)
        return;
    // Stays set until the next unit start, so later packets are not appended behind a table
    // already parsed.
    h->complete = true;
    const uint8_t table = h->section[0];
    if (h->pid == 0 && !h->pmt && table == 0)
        OnPat(h->section, h->sectionLength);
    else if (h->pmt && table == 2)
        OnPmt(h, h->section, h->sectionLength);
}

void TSDemuxer::OnPat(const uint8_t* s, int32_t length)
{
    m_programCount = 0;
    // Entries from byte 8 to the CRC.
    for (int32_t i = 8; i + 4 <= length - 4; i += 4) {
        const int32_t number = (s[i] << 8) | s[i + 1];
        const int pid = ((s[i + 2] & 0x1F) << 8) | s[i + 3];
        // Program 0 names the network PID, not a PMT. PID 0 is skipped because replacing its
        // handler would free the section `s` being read here.
        if (number == 0 || pid == 0 || m_programCount >= kMaxPrograms)
            continue;
        m_programs[m_programCount++] = Program{number, pid};
        Handler* existing = m_handlers[pid];
        if (existing && !existing->pes && existing->pmt)
            continue;  // the PAT repeats: the table being gathered stays
        auto* h = new (std::nothrow) Handler;
        if (!h)
            continue;
        h->pid = pid;
        h->pmt = true;
        h->section = static_cast<uint8_t*>(TmxMalloc(kSectionSize));
        if (!h->section) {
            delete h;
            continue;
        }
        SetHandler(pid, h);
    }
}

void TSDemuxer::OnPmt(Handler* self, const uint8_t* s, int32_t length)
{
    if (length < 12)
        return;
    const int32_t program = (s[3] << 8) | s[4];
    const int32_t infoLength = ((s[10] & 0x0F) << 8) | s[11];
    int32_t i = 12 + infoLength;
    // The loop ends where the CRC begins.
    while (i + 5 <= length - 4) {
        const int32_t type = s[i];
        const int pid = ((s[i + 1] & 0x1F) << 8) | s[i + 2];
        const int32_t esInfo = ((s[i + 3] & 0x0F) << 8) | s[i + 4];
        i += 5 + esInfo;
        // The PAT's PID and the table's own PID never carry elementary streams.
        if (pid == 0 || pid == self->pid)
            continue;
        Handler* existing = m_handlers[pid];
        // A repeated PMT leaves a stream of unchanged type alone with the unit it is gathering; a
        // changed type gets a new handler and loses that unit.
        if (existing && existing->pes && existing->streamType == type)
            continue;
        auto* h = new (std::nothrow) Handler;
        if (!h)
            continue;
        h->pes = true;
        h->pid = pid;
        h->streamType = type;
        h->program = program;
        SetHandler(pid, h);
    }
}

bool TSDemuxer::Pes(Handler* h, const uint8_t* payload, int32_t length, bool start)
{
    // The answer to the previous unit is held back until this payload is stored: the packet is
    // already consumed, and returning early would lose its bytes.
    bool go = true;
    if (start) {
        if (h->started)
            go = FinishPes(h);
        h->started = true;
        h->length = 0;
        h->overflow = false;
    } else if (!h->started || h->overflow) {
        return true;
    }
    if (int64_t(h->length) + length > h->capacity) {
        int64_t size = h->capacity ? h->capacity : kPesInitial;
        while (size < int64_t(h->length) + length)
            size *= 2;
        void* grown = size <= kMaxPes ? TmxRealloc(h->data, static_cast<size_t>(size)) : nullptr;
        if (!grown) {
            TMX_LOG_ERROR("TSDemuxer PES of PID %d above %d bytes dropped", h->pid, kMaxPes);
            h->overflow = true;
            h->length = 0;
            if (!go)
                m_stop = true;
            return go;
        }
        h->data = static_cast<uint8_t*>(grown);
        h->capacity = static_cast<int32_t>(size);
    }
    std::memcpy(h->data + h->length, payload, length);
    h->length += length;
    if (!go)
        m_stop = true;
    return go;
}

bool TSDemuxer::Flush()
{
    // The last packet has no next sync byte to confirm it: at the end it is taken as it stands.
    // It needs its 188 bytes only: the 4 bytes that the 192-byte form puts before each packet
    // come before its sync byte.
    m_stop = false;
    while (!m_stop && m_packetSize > 0 && m_end - m_read >= kTsPacket && m_buffer[m_read] == 0x47) {
        const int32_t p = m_read;
        // The last packet may lack the bytes that fill a 192- or 204-byte distance, hence the
        // limit to m_end.
        m_read = std::min(m_end, m_read + m_packetSize);
        Packet(m_buffer + p);
    }
    if (m_stop)
        return false;
    for (Handler* h : m_handlers) {
        if (!h || !h->pes || !h->started)
            continue;
        // Cleared before delivery, so a Flush repeated after a refusal goes on with the next
        // stream and does not hand this unit out twice.
        h->started = false;
        const bool go = h->overflow || FinishPes(h);
        h->length = 0;
        h->overflow = false;
        if (!go)
            return false;
    }
    return true;
}

// Checks the PES header and hands out what follows it. A malformed unit is dropped with true,
// because false is kept for a callback that refuses more. The payload points into h->data, which
// the next unit overwrites, so it is valid only during the callback.
bool TSDemuxer::FinishPes(Handler* h)
{
    const uint8_t* d = h->data;
    const int32_t n = h->length;
    if (h->overflow)
        return true;
    if (n <= 8) {
        TMX_LOG_ERROR("pesContext->dataIndex is uncorrect!");
        return true;
    }
    if (d[0] != 0 || d[1] != 0 || d[2] != 1) {
        TMX_LOG_ERROR("MPEG_TS_START_CODE_PREFIX is uncorrect!");
        return true;
    }
    const uint8_t id = d[3];
    // Packets with these stream ids have no flags or header length, so bytes 7 and 8 would be
    // misread as such.
    if (id == 0xBC || id == 0xBE || id == 0xBF || id == 0xF0 || id == 0xF1 || id == 0xF2 || id == 0xF8 ||
        id == 0xFF) {
        TMX_LOG_ERROR("streamId is uncorrect!");
        return true;
    }
    const int32_t header = d[8];
    if (9 + header > n) {
        TMX_LOG_ERROR("pesHeaderDataLength is uncorrect!");
        return true;
    }
    // 2 means a PTS, 3 a PTS and a DTS; in both cases the PTS comes first and takes 5 bytes.
    const int flags = d[7] >> 6;
    if (flags < 2 || header < 5) {
        TMX_LOG_ERROR("ptsDtsFlag is uncorrect!");
        return true;
    }
    const uint8_t* t = d + 9;
    // 33 bits in groups of 3, 15 and 15, each followed by a marker bit: bytes 21 00 05 BF 21 give
    // 65536 + 24448 + 16 = 90000, one second.
    const int64_t pts = (int64_t(t[0] & 0x0E) << 29) | (int64_t(t[1]) << 22) | (int64_t(t[2] & 0xFE) << 14) |
                        (int64_t(t[3]) << 7) | (t[4] >> 1);
    if (9 + header >= n)
        return true;
    return m_deliver(m_user, d + 9 + header, n - 9 - header, pts, h->streamType, h->program);
}
