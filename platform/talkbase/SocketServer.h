// The socket server of a message queue: it makes the asynchronous sockets of its thread, waits for
// their readiness together with the queue's wake-up, and delivers their events on that thread.
#pragma once

namespace talk_base {

class AsyncSocket;
class MessageQueue;

class SocketFactory
{
public:
    virtual ~SocketFactory() = default;
    // A new non-blocking socket of the type (SOCK_STREAM); its events arrive on the thread that
    // waits in this server. nullptr when no socket can be made.
    virtual AsyncSocket* CreateAsyncSocket(int type) = 0;
};

class SocketServer : public SocketFactory
{
public:
    // Waits up to cms milliseconds (kForever: until woken) for socket events (only when
    // processIo) or a wake-up; delivers the socket events it sees. False on a failure.
    virtual bool Wait(int cms, bool processIo) = 0;
    // Ends the current or next Wait early; callable from any thread.
    virtual void WakeUp() = 0;
    virtual void SetMessageQueue(MessageQueue* queue) { (void)queue; }
};

}  // namespace talk_base
