// tinyproxy as an HTTP proxy peer on 127.0.0.1 with an ephemeral port. With a user name it demands
// basic proxy authentication (407 without or with wrong credentials), so clients can be checked
// for sending their proxy credentials.
#pragma once

#include "tests/peers/PeerProcess.h"

#include <QtCore/QString>

namespace mirelpeers {

class ProxyPeer
{
public:
    ProxyPeer();
    ~ProxyPeer();

    // Starts the proxy; an empty user name means no authentication. True when it accepts
    // connections.
    bool Start(const QString& user, const QString& password);
    // The listening port; 0 while stopped.
    int Port() const { return m_port; }
    // The proxy's log so far (one line per connection and request).
    QString Log() const;
    void Stop();

private:
    PeerProcess m_process;
    int m_port = 0;
};

}  // namespace mirelpeers
