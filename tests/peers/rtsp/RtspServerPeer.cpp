/*
 * Runs the RTSP server program as a child process and follows it through its standard output.
 * ReadOutput appends what has arrived to m_output; Start looks there for the port line and
 * WaitForLine for event lines, so text taken in by one call is still there for the next.
 */
#include "tests/peers/rtsp/RtspServerPeer.h"

#include "tests/peers/PeerProcess.h"

#include <QtCore/QElapsedTimer>

namespace mirelpeers {

RtspServerPeer::RtspServerPeer() = default;

RtspServerPeer::~RtspServerPeer()
{
    Stop();
}

bool RtspServerPeer::Start(const QString& clip, const QString& amr, bool udpOnly, const QString& amrClip)
{
    Stop();
    QStringList args{"--clip", clip};
    if (!amr.isEmpty())
        args << "--amr" << amr;
    if (!amrClip.isEmpty())
        args << "--amrclip" << amrClip;
    if (udpOnly)
        args << "--udp";
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QStringLiteral(MIREL_RTSP_PEER), args);
    if (!m_process->waitForStarted(10000))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
        m_process->waitForReadyRead(200);
        ReadOutput();
        const int at = m_output.indexOf("port ");
        // A read can end in the middle of the number, so the newline must be there too: "port 54"
        // waits for more, "port 54321\n" gives 54321.
        if (at >= 0 && m_output.indexOf('\n', at) > at) {
            m_port = m_output.mid(at + 5, m_output.indexOf('\n', at) - at - 5).trimmed().toInt();
            return m_port > 0;
        }
        if (m_process->state() != QProcess::Running)
            return false;
    }
    return false;
}

void RtspServerPeer::ReadOutput()
{
    if (m_process)
        m_output += QString::fromUtf8(m_process->readAllStandardOutput());
}

QString RtspServerPeer::Url(const QString& path) const
{
    return QString("rtsp://127.0.0.1:%1%2").arg(m_port).arg(path);
}

bool RtspServerPeer::WaitForLine(const QString& line, int count, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        ReadOutput();
        // Counts whole lines over all output so far, so one printed before the call counts as
        // well. Checking before the timeout means that a timeoutMs of 0 still looks once.
        if (m_output.split('\n').count(line) >= count)
            return true;
        if (timer.elapsed() >= timeoutMs || !m_process)
            return false;
        m_process->waitForReadyRead(100);
    }
}

void RtspServerPeer::Stop()
{
    if (m_process) {
        StopProcess(*m_process);
        m_process.reset();
    }
    m_port = 0;
}

}  // namespace mirelpeers
