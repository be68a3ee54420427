/*
 * Feeds a local file to its owner from a timer, reporting each change of state as an event code.
 * Requests such as Seek, Pause and Resume leave flags that OnTime acts on at its next tick, while
 * m_idle records that no tick is due and the timer must be armed again. A chunk stays in m_buffer
 * until the owner accepts it. The twice variant puts one unpaced pass over the whole file in front
 * of this cycle.
 */
#include "media/vidora/Protocol/File/TmxFileProtocol.h"

#include "media/vidora/Common/TmxLog.h"
#include "media/vidora/Common/TmxMemory.h"
#include "media/vidora/System/TmxSystem.h"

#include <new>

TmxFileProtocol::TmxFileProtocol(TmxNotify* owner, const char* path, int32_t declaredSize)
    : TmxProtocol(owner, path),
      m_file(TmxCreateFile()),
      m_buffer(new (std::nothrow) uint8_t[kBufferSize]),
      m_readPointer(m_buffer),
      m_declaredSize(declaredSize)
{
    // Without an owner there is no timer, so Ready() stays false and the public calls return
    // before Report would use m_owner.
    if (m_owner && m_owner->CreateTimer(&m_timer, this) && m_timer) {
        m_timer->SetQueue(0);
        m_timer->SetWeight(3);
    }
}

TmxFileProtocol::~TmxFileProtocol()
{
    // The timer goes before the file and buffer that its ticks work on.
    if (m_timer && m_owner)
        m_owner->DestroyTimer(&m_timer);
    if (m_file)
        m_file->Close();
    delete m_file;
    delete[] m_buffer;
}

bool TmxFileProtocol::Open()
{
    if (!Ready() || !m_buffer)
        return false;
    if (m_opened)
        return true;
    // A file that cannot be opened still returns true; the owner learns of it from the event.
    // False means that the timer, file object or buffer is lacking.
    if (!m_file->Open(m_url, m_mode)) {
        TMX_LOG_ERROR("Open File Failed: %s", m_url);
        Report(kTmxProtoNotFound);
        return true;
    }
    // An empty file is acceptable when a size was declared, since its writer may not have started
    // yet.
    if (m_file->GetSize() == 0 && m_declaredSize == 0) {
        TMX_LOG_ERROR("file length is 0, auto close.");
        m_file->Close();
        Report(kTmxProtoFatal);
        return true;
    }
    m_seekTarget = -1;
    m_lastRead = -1;
    m_available = 0;
    m_readPointer = m_buffer;
    m_seekPending = m_paused = m_resumePending = m_atEnd = false;
    m_idle = false;
    // This must be set before the timer is armed, because a tick that finds the source closed
    // returns without arming another.
    m_opened = true;
    Report(kTmxProtoOpened);
    m_timer->SetTimer(kPaceMs);
    return true;
}

bool TmxFileProtocol::Seek(int32_t position)
{
    if (!Ready() || !m_opened)
        return false;
    // The end itself is a valid target: the next read then returns nothing.
    if (position < 0 || position > m_file->GetSize())
        return false;
    // The target is stored before the flag, so a tick that sees the flag also finds the new
    // position.
    m_seekTarget = position;
    m_seekPending = true;
    // An idle timer (paused, at the end, or after a read error) is armed again; a running one
    // honours the seek at its next tick.
    if (m_idle.exchange(false))
        m_timer->SetTimer(kPaceMs);
    return true;
}

bool TmxFileProtocol::Pause()
{
    if (!Ready() || !m_opened)
        return false;
    // A repeated Pause is answered at once, on the caller's thread, rather than at a tick.
    if (m_paused) {
        Report(kTmxProtoPaused);
        return true;
    }
    m_paused = true;
    return true;
}

bool TmxFileProtocol::Resume()
{
    if (!Ready() || !m_opened || !m_paused)
        return false;
    m_resumePending = true;
    // The exchange lets only one request find the timer idle, so Seek and Resume cannot both arm
    // it.
    if (m_idle.exchange(false))
        m_timer->SetTimer(kPaceMs);
    return true;
}

bool TmxFileProtocol::Close()
{
    if (!Ready() || !m_opened)
        return false;
    if (m_paused)
        m_paused = false;
    else if (m_atEnd)
        m_atEnd = false;
    if (!m_idle) {
        // A pending expiry cannot be taken back: the timer goes, so no tick reaches a closed source.
        m_owner->DestroyTimer(&m_timer);
    }
    m_opened = false;
    m_file->Close();
    m_seekTarget = -1;
    m_lastRead = -1;
    m_available = -1;
    Report(kTmxProtoClosed);
    return true;
}

bool TmxFileProtocol::SetBitrate(uint32_t bitsPerSecond)
{
    if (!Ready())
        return false;
    // Bits become bytes: 128000 gives 16000. The paced path keeps its fixed interval whatever the
    // rate.
    m_rate = static_cast<int32_t>(bitsPerSecond >> 3);
    return true;
}

int TmxFileProtocol::OnTime()
{
    if (!m_opened) {
        TMX_LOG_ERROR("FileProtocol OnTime Error");
        return 0;
    }
    if (m_seekPending) {
        // The seek comes first and drops any chunk not yet accepted. It also clears a pause, so
        // delivery runs on from the new position.
        m_file->Seek(m_seekTarget);
        m_available = 0;
        m_seekPending = m_resumePending = m_paused = m_atEnd = false;
        Report(kTmxProtoSeekDone);
    }
    // Being tested before the pause, a Resume that arrives in the same interval as its Pause wins,
    // and the owner sees just the resumed event.
    if (m_resumePending) {
        Report(kTmxProtoResumed);
        m_resumePending = m_paused = false;
    }
    if (m_paused) {
        Report(kTmxProtoPaused);
        m_idle = true;
        return 0;
    }
    if (m_available == 0) {
        m_lastRead = m_file->Read(m_buffer, kChunkBytes);
        if (m_lastRead < 0) {
            m_available = 0;
            Report(kTmxProtoReadError);
            m_idle = true;
            return 0;
        }
        m_available = m_lastRead;
        m_readPointer = m_buffer;
    }
    if (m_available == 0) {
        if (m_declaredSize > 0 && m_file->GetSize() < m_declaredSize) {
            m_timer->SetTimer(kGrowPollMs);
            return 0;
        }
        m_atEnd = true;
        Report(kTmxProtoEnd);
        m_idle = true;
        return 0;
    }
    // The file pointer is already past the buffered chunk. With 30720 bytes read and 10240
    // waiting, the chunk's position is 20480.
    const int64_t position = m_file->Tell() - m_available;
    const int64_t total = m_declaredSize > 0 ? m_declaredSize : m_file->GetSize();
    if (m_owner->OnProtocolData(m_readPointer, m_available, position, total)) {
        m_readPointer += m_available;
        m_available = 0;
        m_timer->SetTimer(kPaceMs);
    } else {
        // The chunk is kept and offered again with the same position; a seek made meanwhile waits
        // for this longer interval to run out.
        m_timer->SetTimer(kRetryMs);
    }
    return 0;
}

TmxTwiceFileProtocol::TmxTwiceFileProtocol(TmxNotify* owner, const char* path) : TmxFileProtocol(owner, path)
{
}

bool TmxTwiceFileProtocol::Open()
{
    return TmxFileProtocol::Open();
}

bool TmxTwiceFileProtocol::Close()
{
    // The next Open starts with the burst again. True is returned even if the source was not open.
    m_firstPass = true;
    TmxFileProtocol::Close();
    return true;
}

int TmxTwiceFileProtocol::OnTime()
{
    if (!m_firstPass || !Opened())
        return TmxFileProtocol::OnTime();
    const int32_t size = m_file->GetSize();
    auto* block = static_cast<uint8_t*>(TmxMalloc(kBurstBlock));
    if (block) {
        int64_t handed = 0;
        for (;;) {
            const int n = m_file->Read(block, kBurstBlock);
            if (n <= 0)
                break;
            // The owner's answer is ignored here, as the paced pass delivers the same bytes again.
            // If the block could not be allocated, the burst is skipped and that pass still runs.
            m_owner->OnProtocolData(block, n, handed, size);
            handed += n;
        }
        TmxFree(&block);
    }
    m_file->Seek(0);
    m_firstPass = false;
    const int32_t rate = m_rate > 0 ? m_rate : 1;
    // The milliseconds that 10240 bytes last at the set rate: 16000 bytes per second gives 640.
    // The floor of 1 above avoids a division by zero.
    m_timer->SetTimer(static_cast<uint32_t>(10240000 / rate));
    return 0;
}
