#include "client/core/CIMEffectiveManager.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <new>

CIMEffectiveManager::CIMEffectiveManager(qint32 stackSize, qint32 capacity)
    : m_iStackSize(std::max(stackSize, 0)),
      m_iCapacity(std::max(capacity, 0)),
      m_ring(static_cast<size_t>(std::max(capacity, 0)))
{
}

CIMEffectiveManager::~CIMEffectiveManager()
{
    JoinThread();
    // Requests never handled are discarded; bytes the queue is to free are freed here, once.
    std::lock_guard<std::mutex> lock(m_queueLock);
    for (qint32 i = 0; i < m_iCount; ++i)
        ReleaseItem(m_ring[(m_iRead + i) % m_iCapacity]);
    m_iCount = 0;
}

void CIMEffectiveManager::ReleaseItem(MessageItem& item)
{
    if (item.bFree && item.pData)
        delete[] item.pData;
    item = MessageItem();
}

bool CIMEffectiveManager::Message(const char* data, qint32 length, bool copy, bool free)
{
    return Message(data, length, nullptr, copy, free);
}

bool CIMEffectiveManager::Message(const char* data, qint32 length, eLum::ELumObject* target, bool copy,
                                  bool free)
{
    if (length < 0 || (length > 0 && !data)) {
        ++m_dropCount;
        return false;
    }
    MessageItem item;
    item.iLength = length;
    item.bFree = free;
    item.pTarget = target;
    if (copy) {
        item.pData = new (std::nothrow) char[static_cast<size_t>(length) + (length == 0 ? 1 : 0)];
        if (!item.pData) {
            ++m_dropCount;
            return false;
        }
        if (length > 0)
            std::memcpy(item.pData, data, static_cast<size_t>(length));
        item.bCopied = true;
        // The copy is the queue's own: it is always freed after handling.
        item.bFree = true;
    } else {
        item.pData = const_cast<char*>(data);
    }

    std::unique_lock<std::mutex> lock(m_queueLock);
    if (m_iCount >= m_iCapacity) {
        lock.unlock();
        if (item.bCopied)
            delete[] item.pData;
        ++m_dropCount;
        return false;
    }
    m_ring[m_iWrite] = item;
    ++m_iCount;
    m_iWrite = (m_iWrite + 1) % m_iCapacity;
    m_wake.notify_one();
    return true;
}

qint32 CIMEffectiveManager::GetQueuedCount() const
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    return m_iCount;
}

void* CIMEffectiveManager::ThreadEntry(void* self)
{
    auto* worker = static_cast<CIMEffectiveManager*>(self);
    worker->Run();
    std::lock_guard<std::mutex> lock(worker->m_threadLock);
    worker->m_bThreadDone = true;
    worker->m_threadEnded.notify_all();
    return nullptr;
}

bool CIMEffectiveManager::OnDuty()
{
    std::unique_lock<std::mutex> lock(m_threadLock);
    if (m_bHasThread) {
        if (!m_stop.load())
            return true;
        // Started again after OffDuty: the old thread finishes its batch first.
        m_threadEnded.wait(lock, [this] { return m_bThreadDone; });
        pthread_join(m_thread, nullptr);
        m_bHasThread = false;
    }
    m_stop.store(false);
    m_bThreadDone = false;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (m_iStackSize > 0)
        pthread_attr_setstacksize(&attr,
                                  std::max<size_t>(static_cast<size_t>(m_iStackSize), PTHREAD_STACK_MIN));
    const int rc = pthread_create(&m_thread, &attr, &CIMEffectiveManager::ThreadEntry, this);
    pthread_attr_destroy(&attr);
    if (rc != 0)
        return false;
    m_bHasThread = true;
    return true;
}

bool CIMEffectiveManager::OffDuty(qint32 timeoutMs)
{
    if (m_stop.exchange(true))
        return true;
    {
        // Taking the queue lock orders the flag before a worker that is about to wait.
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_wake.notify_all();
    }
    std::unique_lock<std::mutex> lock(m_threadLock);
    if (!m_bHasThread)
        return true;
    if (m_threadEnded.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                               [this] { return m_bThreadDone; })) {
        pthread_join(m_thread, nullptr);
        m_bHasThread = false;
    }
    return true;
}

void CIMEffectiveManager::JoinThread()
{
    m_stop.store(true);
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_wake.notify_all();
    }
    std::unique_lock<std::mutex> lock(m_threadLock);
    if (!m_bHasThread)
        return;
    m_threadEnded.wait(lock, [this] { return m_bThreadDone; });
    pthread_join(m_thread, nullptr);
    m_bHasThread = false;
}

void CIMEffectiveManager::Run()
{
    std::vector<MessageItem> batch(static_cast<size_t>(kBatchSize));
    while (!m_stop.load()) {
        qint32 n = 0;
        {
            std::unique_lock<std::mutex> lock(m_queueLock);
            if (m_iCount == 0)
                m_wake.wait_for(lock, std::chrono::milliseconds(kIdleWaitMs),
                                [this] { return m_iCount > 0 || m_stop.load(); });
            if (m_iCount == 0)
                continue;
            n = std::min(m_iCount, kBatchSize);
            // At most two block copies: up to the ring's end, then from its start.
            const qint32 first = std::min(n, m_iCapacity - m_iRead);
            std::copy_n(m_ring.begin() + m_iRead, first, batch.begin());
            std::copy_n(m_ring.begin(), n - first, batch.begin() + first);
            std::fill_n(m_ring.begin() + m_iRead, first, MessageItem());
            std::fill_n(m_ring.begin(), n - first, MessageItem());
            m_iRead = (m_iRead + n) % m_iCapacity;
            m_iCount -= n;
        }
        // A batch once taken is handled to its end; the stop flag is looked at between batches.
        for (qint32 i = 0; i < n; ++i) {
            OnMessage(&batch[i]);
            ReleaseItem(batch[i]);
        }
    }
}
