/*
 * Serves posted and delayed messages to handlers, and keeps a process-wide list of queues so that
 * a dying handler's messages can be dropped from each of them. Posting stores a message under the
 * queue's lock and then wakes the socket server; Get moves due messages from the delay heap into
 * the line, takes the first, or waits in the socket server until something changes. The caller of
 * Get passes the message to Dispatch. Two clocks are in play: delays follow the kit clock, Get's
 * time-out follows real time.
 */
#include "platform/talkbase/MessageQueue.h"

#include "platform/talkbase/Clock.h"
#include "platform/talkbase/PhysicalSocketServer.h"

#include <algorithm>
#include <ctime>
#include <iterator>

namespace talk_base {

namespace {

// Recursive because MessageQueueManager::Clear frees message data while holding it, and a data
// destructor that is also a handler enters Clear again on the same thread.
std::recursive_mutex& ManagerMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

std::vector<MessageQueue*>& Queues()
{
    static std::vector<MessageQueue*> queues;
    return queues;
}

// Monotonic milliseconds, independent of the kit clock, so Get's time-out runs on even when that
// clock is faked. 2 s and 345678901 ns give 2345.
int64_t RealMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

MessageHandler::~MessageHandler()
{
    MessageQueueManager::Clear(this);
}

void MessageQueueManager::Add(MessageQueue* queue)
{
    std::lock_guard<std::recursive_mutex> lock(ManagerMutex());
    Queues().push_back(queue);
}

// Taking the lock makes a queue's destructor wait for a sweep by another thread to end; after that
// no sweep can reach the queue.
void MessageQueueManager::Remove(MessageQueue* queue)
{
    std::lock_guard<std::recursive_mutex> lock(ManagerMutex());
    auto& queues = Queues();
    queues.erase(std::remove(queues.begin(), queues.end(), queue), queues.end());
}

void MessageQueueManager::SetSendDropper(MessageQueue* queue, void (*dropper)(MessageQueue*, MessageHandler*))
{
    std::lock_guard<std::recursive_mutex> lock(ManagerMutex());
    queue->m_sendDropper = dropper;
}

void MessageQueueManager::Clear(MessageHandler* handler)
{
    std::lock_guard<std::recursive_mutex> lock(ManagerMutex());
    for (MessageQueue* queue : Queues())
        queue->ClearFromManager(handler);
}

void MessageQueueManager::WakeAll()
{
    std::lock_guard<std::recursive_mutex> lock(ManagerMutex());
    for (MessageQueue* queue : Queues())
        queue->socketserver()->WakeUp();
}

MessageQueue::MessageQueue(SocketServer* ss) : m_ss(ss)
{
    if (!m_ss) {
        m_ownedSs = std::make_unique<PhysicalSocketServer>();
        m_ss = m_ownedSs.get();
    }
    // m_ss has to be set before the queue is listed, since WakeAll may use it from another thread
    // from then on.
    m_ss->SetMessageQueue(this);
    MessageQueueManager::Add(this);
}

void MessageQueue::ClearFromManager(MessageHandler* handler)
{
    if (m_sendDropper)
        m_sendDropper(this, handler);
    MessageQueue::Clear(handler, MQID_ANY, nullptr);
}

MessageQueue::~MessageQueue()
{
    // Leaving the list comes first, so the manager cannot reach a queue that is being torn down.
    // The null handler below matches every message, and the socket server forgets the queue before
    // an owned one is destroyed with the members.
    MessageQueueManager::Remove(this);
    Clear(nullptr);
    m_ss->SetMessageQueue(nullptr);
}

void MessageQueue::Quit()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_crit);
        // Pending messages stay queued: Get refuses to hand them out while the flag is set, and
        // serves them again after Restart.
        m_stop = true;
    }
    m_ss->WakeUp();
}

bool MessageQueue::IsQuitting() const
{
    std::lock_guard<std::recursive_mutex> lock(m_crit);
    return m_stop;
}

void MessageQueue::Restart()
{
    std::lock_guard<std::recursive_mutex> lock(m_crit);
    m_stop = false;
}

// Each pass looks at the queue again from scratch, so a wake-up without a message, or one that
// comes early, only costs another round.
bool MessageQueue::Get(Message* pmsg, int cmsWait)
{
    const int64_t realStart = RealMs();
    for (;;) {
        ReceiveSends();
        int cmsDelayNext = kForever;
        {
            std::lock_guard<std::recursive_mutex> lock(m_crit);
            if (m_stop)
                return false;
            // Delayed messages that came due join the line, earliest first.
            const int64_t now = TimeMs();
            while (!m_dmsgq.empty() && m_dmsgq.front().msTrigger <= now) {
                std::pop_heap(m_dmsgq.begin(), m_dmsgq.end());
                // pop_heap has moved the earliest message to the back, from where it can be
                // removed.
                const Message due = m_dmsgq.back().msg;
                m_dmsgq.pop_back();
                // It joins the line at its due time: ahead of what was posted after that.
                // At equal times the message that waited goes first.
                auto pos = m_msgq.end();
                // Walks back over later messages. With 100 and 200 in line, one due at 150 lands
                // between them. One due at 200 goes ahead of a message posted directly at 200, but
                // behind a delayed one of that time, which left the heap earlier.
                while (pos != m_msgq.begin()) {
                    const QueuedMessage& before = *std::prev(pos);
                    const int64_t t = before.msg.ts_posted;
                    if (t > due.ts_posted || (t == due.ts_posted && !before.wasDelayed))
                        --pos;
                    else
                        break;
                }
                m_msgq.insert(pos, QueuedMessage{due, true});
            }
            if (!m_msgq.empty()) {
                *pmsg = m_msgq.front().msg;
                m_msgq.pop_front();
                return true;
            }
            if (!m_dmsgq.empty()) {
                const int64_t due = m_dmsgq.front().msTrigger - now;
                // The cap, about 12 days, keeps the value within an int; a longer delay is simply
                // computed again on the next pass.
                cmsDelayNext = static_cast<int>(std::min<int64_t>(due, 1 << 30));
            }
        }
        int cmsNext = cmsDelayNext;
        if (cmsWait != kForever) {
            // With cmsWait 50 and 30 ms gone, 20 remain. A cmsWait of 0 returns here on the first
            // pass, without entering the socket server.
            const int64_t left = cmsWait - (RealMs() - realStart);
            if (left <= 0)
                return false;
            cmsNext = cmsNext == kForever ? static_cast<int>(left)
                                          : static_cast<int>(std::min<int64_t>(cmsNext, left));
        }
        if (!m_ss->Wait(cmsNext, true))
            return false;
    }
}

// Takes over pdata in either case: it is queued with the message, or freed at once when the queue
// has been stopped.
void MessageQueue::Post(MessageHandler* phandler, uint32_t id, MessageData* pdata)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_crit);
        if (m_stop) {
            delete pdata;
            return;
        }
        Message msg;
        msg.phandler = phandler;
        msg.message_id = id;
        msg.pdata = pdata;
        msg.ts_posted = TimeMs();
        m_msgq.push_back(QueuedMessage{msg, false});
    }
    // The message is in line before the wake-up, so the woken thread finds it, and the lock is
    // already free for that thread to take.
    m_ss->WakeUp();
}

void MessageQueue::PostDelayed(int cmsDelay, MessageHandler* phandler, uint32_t id, MessageData* pdata)
{
    if (cmsDelay <= 0) {
        Post(phandler, id, pdata);
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_crit);
        if (m_stop) {
            delete pdata;
            return;
        }
        DelayedMessage dmsg;
        dmsg.msTrigger = TimeMs() + cmsDelay;
        // Breaks ties in the heap, which by itself would not keep the posting order of equal due
        // times.
        dmsg.seq = m_dseq++;
        dmsg.msg.phandler = phandler;
        dmsg.msg.message_id = id;
        dmsg.msg.pdata = pdata;
        // Get compares this due time with the posting times in the line.
        dmsg.msg.ts_posted = dmsg.msTrigger;
        m_dmsgq.push_back(dmsg);
        std::push_heap(m_dmsgq.begin(), m_dmsgq.end());
    }
    m_ss->WakeUp();
}

// With a list given, messages arrive in line order first, then the delayed ones in heap storage
// order, which need not be the order of their due times.
void MessageQueue::Clear(MessageHandler* phandler, uint32_t id, MessageList* removed)
{
    std::vector<MessageData*> dropped;
    {
        std::lock_guard<std::recursive_mutex> lock(m_crit);
        auto matches = [&](const Message& msg) {
            return (!phandler || msg.phandler == phandler) && (id == MQID_ANY || msg.message_id == id);
        };
        for (auto it = m_msgq.begin(); it != m_msgq.end();) {
            if (matches(it->msg)) {
                if (removed)
                    removed->push_back(it->msg);
                else
                    dropped.push_back(it->msg.pdata);
                it = m_msgq.erase(it);
            } else {
                ++it;
            }
        }
        std::vector<DelayedMessage> kept;
        for (DelayedMessage& dmsg : m_dmsgq) {
            if (matches(dmsg.msg)) {
                if (removed)
                    removed->push_back(dmsg.msg);
                else
                    dropped.push_back(dmsg.msg.pdata);
            } else {
                kept.push_back(dmsg);
            }
        }
        if (kept.size() != m_dmsgq.size()) {
            m_dmsgq.swap(kept);
            // Taking elements out of the middle breaks the heap order, so it is rebuilt; when
            // nothing matched, the old heap is left as it was.
            std::make_heap(m_dmsgq.begin(), m_dmsgq.end());
        }
    }
    // Data destructors run outside the lock: they may be handlers that clear themselves.
    for (MessageData* data : dropped)
        delete data;
}

void MessageQueue::Dispatch(Message* pmsg)
{
    if (pmsg->phandler)
        pmsg->phandler->OnMessage(pmsg);
}

size_t MessageQueue::size() const
{
    std::lock_guard<std::recursive_mutex> lock(m_crit);
    return m_msgq.size() + m_dmsgq.size();
}

int MessageQueue::GetDelay()
{
    std::lock_guard<std::recursive_mutex> lock(m_crit);
    if (!m_msgq.empty())
        return 0;
    if (m_dmsgq.empty())
        return kForever;
    const int64_t due = m_dmsgq.front().msTrigger - TimeMs();
    // An overdue message still in the heap counts as ready, as the next Get moves it into the
    // line.
    return due <= 0 ? 0 : static_cast<int>(std::min<int64_t>(due, 1 << 30));
}

void MessageQueue::WakeUpSocketServer()
{
    m_ss->WakeUp();
}

}  // namespace talk_base
