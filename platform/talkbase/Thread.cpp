#include "platform/talkbase/Thread.h"

#include "platform/talkbase/SocketServer.h"

#include <ctime>
#include <memory>

namespace talk_base {

namespace {

thread_local Thread* t_current = nullptr;

// The wrapper of a foreign thread lives as long as that thread.
struct WrapperHolder
{
    std::unique_ptr<Thread> thread;
    ~WrapperHolder()
    {
        if (t_current == thread.get())
            t_current = nullptr;
    }
};
thread_local WrapperHolder t_wrapper;

}  // namespace

Thread::Thread(SocketServer* ss) : MessageQueue(ss)
{
    MessageQueueManager::SetSendDropper(this, &Thread::DropSendsOf);
}

Thread::~Thread()
{
    // Out of the manager's list before anything of the thread goes.
    MessageQueueManager::Remove(this);
    Stop();
    if (t_current == this)
        t_current = nullptr;
}

Thread* Thread::Current()
{
    if (!t_current) {
        t_wrapper.thread = std::make_unique<Thread>();
        t_wrapper.thread->m_wrapped = true;
        t_wrapper.thread->m_thread = pthread_self();
        t_wrapper.thread->m_running = true;
        t_current = t_wrapper.thread.get();
    }
    return t_current;
}

bool Thread::IsCurrent() const
{
    return t_current == this;
}

bool Thread::SleepMs(int millis)
{
    timespec ts{};
    ts.tv_sec = millis / 1000;
    ts.tv_nsec = (millis % 1000) * 1000000L;
    return nanosleep(&ts, nullptr) == 0;
}

bool Thread::SetName(const std::string& name, const void* obj)
{
    if (m_started)
        return false;
    m_name = name;
    if (obj) {
        char buf[32];
        snprintf(buf, sizeof(buf), " %p", obj);
        m_name += buf;
    }
    return true;
}

bool Thread::Start()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_crit);
        if (m_started || m_wrapped)
            return false;
        m_stop = false;
        m_running = true;
    }
    if (pthread_create(&m_thread, nullptr, PreRun, this) != 0) {
        std::lock_guard<std::recursive_mutex> lock(m_crit);
        m_running = false;
        return false;
    }
    m_started = true;
    if (!m_name.empty())
        pthread_setname_np(m_thread, m_name.substr(0, 15).c_str());
    return true;
}

void* Thread::PreRun(void* pv)
{
    Thread* thread = static_cast<Thread*>(pv);
    t_current = thread;
    thread->Run();
    {
        std::lock_guard<std::recursive_mutex> lock(thread->m_crit);
        thread->m_running = false;
    }
    thread->FinishPendingSends();
    t_current = nullptr;
    return nullptr;
}

void Thread::Run()
{
    ProcessMessages(kForever);
}

void Thread::Stop()
{
    MessageQueue::Quit();
    Join();
}

void Thread::Join()
{
    if (m_started && !IsCurrent()) {
        pthread_join(m_thread, nullptr);
        m_started = false;
    }
    FinishPendingSends();
}

bool Thread::IsRunning() const
{
    std::lock_guard<std::recursive_mutex> lock(m_crit);
    return m_running;
}

bool Thread::ProcessMessages(int cms)
{
    timespec begin{};
    clock_gettime(CLOCK_MONOTONIC, &begin);
    for (;;) {
        int left = kForever;
        if (cms != kForever) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const int64_t elapsed =
                (now.tv_sec - begin.tv_sec) * 1000 + (now.tv_nsec - begin.tv_nsec) / 1000000;
            left = static_cast<int>(cms - elapsed);
            if (left <= 0)
                return true;
        }
        Message msg;
        if (!Get(&msg, left))
            return !IsQuitting();
        Dispatch(&msg);
    }
}

void Thread::Send(MessageHandler* phandler, uint32_t id, MessageData* pdata)
{
    Message msg;
    msg.phandler = phandler;
    msg.message_id = id;
    msg.pdata = pdata;
    if (IsCurrent()) {
        phandler->OnMessage(&msg);
        return;
    }
    Thread* current = Current();
    bool ready = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_crit);
        if (m_stop || !m_running)
            return;
        m_sendlist.push_back({current, msg, &ready});
    }
    WakeUpSocketServer();
    // Serve sends made to this thread meanwhile, so that mutual sends cannot deadlock.
    for (;;) {
        current->ReceiveSends();
        {
            std::lock_guard<std::recursive_mutex> lock(m_crit);
            if (ready)
                return;
        }
        current->socketserver()->Wait(kForever, false);
    }
}

void Thread::ReceiveSends()
{
    for (;;) {
        SendRecord record;
        {
            std::lock_guard<std::recursive_mutex> lock(m_crit);
            if (m_sendlist.empty())
                return;
            record = m_sendlist.front();
            m_sendlist.pop_front();
        }
        record.msg.phandler->OnMessage(&record.msg);
        {
            std::lock_guard<std::recursive_mutex> lock(m_crit);
            *record.ready = true;
        }
        record.sender->socketserver()->WakeUp();
    }
}

void Thread::FinishPendingSends()
{
    std::list<SendRecord> pending;
    {
        std::lock_guard<std::recursive_mutex> lock(m_crit);
        pending.swap(m_sendlist);
        for (SendRecord& record : pending)
            *record.ready = true;
    }
    for (SendRecord& record : pending)
        record.sender->socketserver()->WakeUp();
}

void Thread::Clear(MessageHandler* phandler, uint32_t id, MessageList* removed)
{
    DropSends(phandler, id);
    MessageQueue::Clear(phandler, id, removed);
}

void Thread::DropSendsOf(MessageQueue* queue, MessageHandler* phandler)
{
    static_cast<Thread*>(queue)->DropSends(phandler, MQID_ANY);
}

void Thread::DropSends(MessageHandler* phandler, uint32_t id)
{
    std::list<SendRecord> dropped;
    {
        std::lock_guard<std::recursive_mutex> lock(m_crit);
        for (auto it = m_sendlist.begin(); it != m_sendlist.end();) {
            if ((!phandler || it->msg.phandler == phandler) && (id == MQID_ANY || it->msg.message_id == id)) {
                *it->ready = true;
                dropped.push_back(*it);
                it = m_sendlist.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (SendRecord& record : dropped)
        record.sender->socketserver()->WakeUp();
}

}  // namespace talk_base
