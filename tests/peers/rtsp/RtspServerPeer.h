// mirel-rtsp-peer as a fixture: started on an ephemeral loopback port with the files to serve,
// read for the lines it prints ("teardown", "closed"), and stopped again.
#pragma once

#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace mirelpeers {

class RtspServerPeer
{
public:
    RtspServerPeer();
    ~RtspServerPeer();
    RtspServerPeer(const RtspServerPeer&) = delete;
    RtspServerPeer& operator=(const RtspServerPeer&) = delete;

    // Serves clip (an MP4 with H.264 and AAC) at /clip and, when not empty, amr (an AMR-NB file)
    // at /amr and amrClip (a 3GP with H.264 and AMR-NB) at /amrclip; udpOnly refuses interleaved
    // transport. True once it listens.
    bool Start(const QString& clip, const QString& amr = QString(), bool udpOnly = false,
               const QString& amrClip = QString());
    int Port() const { return m_port; }
    // "rtsp://127.0.0.1:<port>" followed by path.
    QString Url(const QString& path) const;
    // Waits up to timeoutMs until the server has printed `line` `count` times.
    bool WaitForLine(const QString& line, int count, int timeoutMs);
    QString Output() const { return m_output; }
    void Stop();

private:
    void ReadOutput();
    std::unique_ptr<QProcess> m_process;
    QString m_output;
    int m_port = 0;
};

}  // namespace mirelpeers
