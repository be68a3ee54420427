// Threads with their own message queue and socket server. A kit thread runs its loop (Run) until
// Quit: it serves posted messages, synchronous sends from other threads and its sockets' events.
// A thread that the kit did not start gets a wrapping Thread object on first use of Current(), so
// every thread can post, send and own sockets.
//
// Stop() quits and joins; threads are never killed. A class that derives from Thread and
// overrides Run must call Stop() in its own destructor, before its members go away.
#pragma once

#include "platform/talkbase/MessageQueue.h"

#include <pthread.h>

#include <list>
#include <string>

namespace talk_base {

class Thread : public MessageQueue
{
public:
    explicit Thread(SocketServer* ss = nullptr);
    ~Thread() override;

    // The kit thread object of the calling thread (made on first use for a foreign thread).
    static Thread* Current();
    bool IsCurrent() const;

    // Sleeps the calling thread for real milliseconds; true unless interrupted.
    static bool SleepMs(int millis);

    const std::string& name() const { return m_name; }
    // Names the thread (shown by the system, at most 15 characters); only before Start.
    bool SetName(const std::string& name, const void* obj = nullptr);

    // Starts the thread's loop; false when it is running already or cannot be started.
    bool Start();
    // Quits the loop and waits for the thread to end; pending synchronous sends return unrun.
    virtual void Stop();
    // The loop: serves messages until Quit. Override to run something else.
    virtual void Run();

    // Runs the handler's OnMessage on this thread and waits for it. On this thread itself it runs
    // at once. While waiting, the caller serves sends made to it, so two threads may send to
    // each other. A thread that is not running or is quitting runs nothing and returns at once.
    virtual void Send(MessageHandler* phandler, uint32_t id = 0, MessageData* pdata = nullptr);

    // Also drops the handler's pending sends (their callers return).
    void Clear(MessageHandler* phandler, uint32_t id = MQID_ANY, MessageList* removed = nullptr) override;

    // Serves messages for up to cms real milliseconds (kForever: until Quit); false after Quit.
    bool ProcessMessages(int cms);

    bool IsRunning() const;
    void Join();

protected:
    void ReceiveSends() override;

private:
    struct SendRecord
    {
        Thread* sender;
        Message msg;
        bool* ready;
    };
    static void* PreRun(void* pv);
    void FinishPendingSends();
    // Lets the handler's pending sends to this thread go (their callers return).
    void DropSends(MessageHandler* phandler, uint32_t id);
    static void DropSendsOf(MessageQueue* queue, MessageHandler* phandler);

    std::string m_name;
    pthread_t m_thread{};
    bool m_started = false;
    bool m_wrapped = false;
    bool m_running = false;
    std::list<SendRecord> m_sendlist;
};

}  // namespace talk_base
