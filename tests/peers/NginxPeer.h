// nginx as an HTTP peer: serves a folder on 127.0.0.1 with an ephemeral port, from a private
// configuration. Besides the files of the folder it answers fixed statuses at /status/<code> for
// 201, 204, 304, 400, 404 and 500, so probes can see each status class.
#pragma once

#include "tests/peers/PeerProcess.h"

#include <QtCore/QString>

namespace mirelpeers {

class NginxPeer
{
public:
    NginxPeer();
    ~NginxPeer();

    // Starts nginx serving rootDir (absolute path); true when it accepts connections.
    bool Start(const QString& rootDir);
    // The listening port; 0 while stopped.
    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by path (which starts with "/").
    QString Url(const QString& path) const;
    // The requests served so far, one "REQUEST LINE|Content-Type" line each.
    QString AccessLog() const;
    void Stop();

private:
    PeerProcess m_process;
    int m_port = 0;
};

}  // namespace mirelpeers
