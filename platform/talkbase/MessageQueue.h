// Message queues: messages posted to a handler, at once or after a delay, and served in order
// by the thread that owns the queue. A queue waits in its socket server, so one loop serves both
// the posted messages and the sockets of that thread.
//
// Order: messages posted without delay are served first in, first out. A delayed message joins
// that line at its due time (on the kit clock, Clock.h): after what was posted before that time,
// ahead of what was posted later; delayed messages due at the same time keep their posting order.
//
// Ownership: the handler owns a message's data once OnMessage runs (it frees it). Data of a
// message that is dropped without being served (Clear, handler destroyed, queue destroyed) is
// freed by the queue unless the caller asked to take the dropped messages.
#pragma once

#include "platform/talkbase/Event.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <queue>
#include <vector>

namespace talk_base {

class SocketServer;
class MessageQueue;

class MessageData
{
public:
    MessageData() = default;
    virtual ~MessageData() = default;
};

template <class T>
class TypedMessageData : public MessageData
{
public:
    explicit TypedMessageData(const T& data) : m_data(data) {}
    const T& data() const { return m_data; }
    T& data() { return m_data; }

private:
    T m_data;
};

class MessageHandler;

// Message id wildcard for Clear.
constexpr uint32_t MQID_ANY = static_cast<uint32_t>(-1);

struct Message
{
    MessageHandler* phandler = nullptr;
    uint32_t message_id = 0;
    MessageData* pdata = nullptr;
    int64_t ts_posted = 0;  // kit clock when posted (delayed: when due)
};
typedef std::list<Message> MessageList;

class MessageHandler
{
public:
    virtual ~MessageHandler();
    virtual void OnMessage(Message* msg) = 0;

protected:
    MessageHandler() = default;
};

// Every live queue, so that a handler's pending messages can be dropped from all of them and a
// fake clock can wake them all.
class MessageQueueManager
{
public:
    static void Add(MessageQueue* queue);
    static void Remove(MessageQueue* queue);
    // Sets (or, with null, removes) what the manager's Clear also drops on `queue`: a thread's
    // pending synchronous sends. Set under the manager's lock, as the manager reads it.
    static void SetSendDropper(MessageQueue* queue, void (*dropper)(MessageQueue*, MessageHandler*));
    // Drops the handler's pending messages (and pending synchronous sends) on every queue.
    static void Clear(MessageHandler* handler);
    static void WakeAll();
};

class MessageQueue
{
public:
    // ss: the socket server to wait in; nullptr makes the queue own a new poll-based one.
    explicit MessageQueue(SocketServer* ss = nullptr);
    virtual ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    SocketServer* socketserver() { return m_ss; }

    // Get returns false from now on; the thread's loop ends.
    virtual void Quit();
    bool IsQuitting() const;
    virtual void Restart();

    // Waits up to cmsWait milliseconds of real time (kForever: until a message or Quit) for the
    // next message, serving the thread's sockets meanwhile. False on time-out or after Quit.
    virtual bool Get(Message* pmsg, int cmsWait = kForever);

    // Queues a message for the handler; callable from any thread.
    virtual void Post(MessageHandler* phandler, uint32_t id = 0, MessageData* pdata = nullptr);
    // Queues it to be served once cmsDelay milliseconds of the kit clock have passed.
    virtual void PostDelayed(int cmsDelay, MessageHandler* phandler, uint32_t id = 0,
                             MessageData* pdata = nullptr);
    // Drops the handler's pending messages with that id (MQID_ANY: all ids; a null handler:
    // every handler). With `removed` the dropped messages are handed over instead of freed.
    virtual void Clear(MessageHandler* phandler, uint32_t id = MQID_ANY, MessageList* removed = nullptr);

    virtual void Dispatch(Message* pmsg);

    // Number of pending messages, delayed ones included.
    size_t size() const;
    // Milliseconds until the next message is due: 0 when one is ready, kForever when none.
    int GetDelay();

protected:
    friend class MessageQueueManager;
    // What the manager's Clear does on this queue, without a virtual call: a queue is in the
    // manager's list from its base constructor to its base destructor, while a derived class's
    // constructor or destructor may be changing the object's virtual table on its own thread.
    void ClearFromManager(MessageHandler* handler);

    // Hook for synchronous sends (Thread); runs at the start of every wait.
    virtual void ReceiveSends() {}
    void WakeUpSocketServer();

    struct DelayedMessage
    {
        int64_t msTrigger;
        uint64_t seq;
        Message msg;
        bool operator<(const DelayedMessage& other) const
        {
            // std::priority_queue puts the largest on top: invert for earliest first.
            return msTrigger != other.msTrigger ? msTrigger > other.msTrigger : seq > other.seq;
        }
    };

    mutable std::recursive_mutex m_crit;
    bool m_stop = false;
    void (*m_sendDropper)(MessageQueue*, MessageHandler*) = nullptr;  // guarded by the manager's lock
    struct QueuedMessage
    {
        Message msg;
        bool wasDelayed;
    };
    std::list<QueuedMessage> m_msgq;
    std::vector<DelayedMessage> m_dmsgq;  // heap ordered by operator<
    uint64_t m_dseq = 0;
    SocketServer* m_ss;
    std::unique_ptr<SocketServer> m_ownedSs;
};

}  // namespace talk_base
