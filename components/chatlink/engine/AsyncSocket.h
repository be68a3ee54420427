// The byte pipe the XMPP client runs its stream over.
#pragma once

#include "platform/talkbase/Sigslot.h"
#include "platform/talkbase/SocketAddress.h"

#include <cstddef>
#include <string>

namespace buzz {

class AsyncSocket
{
public:
    enum State {
        STATE_CLOSED = 0,
        STATE_OPEN = 3,
        STATE_TLS_CONNECTING = 4,
        STATE_TLS_OPEN = 5,
    };

    virtual ~AsyncSocket() = default;
    virtual State state() = 0;
    virtual int error() = 0;
    virtual int GetError() = 0;
    virtual bool Connect(const talk_base::SocketAddress& addr) = 0;
    virtual bool Read(char* data, size_t len, size_t* lenRead) = 0;
    virtual bool Write(const char* data, size_t len) = 0;
    virtual bool Close() = 0;
    // Switches the open connection to TLS; the server's certificate must name domainName.
    virtual bool StartTls(const std::string& domainName) = 0;
    virtual talk_base::SocketAddress GetLocalAddress() = 0;

    sigslot::signal0<> SignalConnected;
    sigslot::signal0<> SignalSSLConnected;
    sigslot::signal0<> SignalClosed;
    sigslot::signal0<> SignalRead;
    sigslot::signal1<int> SignalError;
};

}  // namespace buzz
