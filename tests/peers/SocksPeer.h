// microsocks, a SOCKS5 server from Debian, on 127.0.0.1 with an ephemeral port. With a user name
// it takes only the user name and password method, so a client that offers no authentication
// is refused at the greeting.
#pragma once

#include "tests/peers/PeerProcess.h"

#include <QtCore/QString>

namespace mirelpeers {

class SocksPeer
{
public:
    // False when the program is missing or does not listen.
    bool Start(const QString& user = QString(), const QString& password = QString());
    int Port() const { return m_port; }
    void Stop()
    {
        m_process.Stop();
        m_port = 0;
    }

private:
    PeerProcess m_process;
    int m_port = 0;
};

}  // namespace mirelpeers
