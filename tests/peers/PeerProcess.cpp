/*
 * Launches a server and polls its port with TCP connections until one succeeds. The caller picks
 * the port, usually with FreeLoopbackPort, and puts it in the arguments itself. Stopping keeps the
 * process object, so its output can still be read afterwards; the next start replaces it.
 */
#include "tests/peers/PeerProcess.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mirelpeers {

namespace {

sockaddr_in LoopbackAddress(int port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

}  // namespace

int FreeLoopbackPort(PortKind kind)
{
    int fd = ::socket(AF_INET, kind == PortKind::Udp ? SOCK_DGRAM : SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr = LoopbackAddress(0);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
        socklen_t len = sizeof(addr);
        // getsockname overwrites addr with the port the kernel picked; on any failure port stays
        // 0.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port = ntohs(addr.sin_port);
    }
    ::close(fd);
    // The socket is closed by now, so the number is not reserved: use it soon and be ready to
    // retry with another.
    return port;
}

bool WaitForListening(int port, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // Each try takes a new socket, since one whose connect failed cannot be relied on for
        // another. A successful probe is a real connection, closed without data.
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return false;
        sockaddr_in addr = LoopbackAddress(port);
        bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
        ::close(fd);
        if (ok)
            return true;
        QThread::msleep(20);
    }
    return false;
}

PeerProcess::PeerProcess() : m_dir(std::make_unique<QTemporaryDir>()) {}

PeerProcess::~PeerProcess()
{
    Stop();
}

QString PeerProcess::ScratchDir() const
{
    return m_dir->isValid() ? m_dir->path() : QString();
}

// timeoutMs bounds the launch and the wait for the port separately: 10000 can mean about 20 s in
// all.
bool PeerProcess::Start(const QString& program, const QStringList& args, int port, int timeoutMs)
{
    Stop();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(program, args);
    if (!m_process->waitForStarted(timeoutMs)) {
        Stop();
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (m_process->state() != QProcess::Running)
            return false;
        if (WaitForListening(port, 100))
            return true;
    }
    Stop();
    return false;
}

bool PeerProcess::IsRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

void StopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

void PeerProcess::Stop()
{
    if (m_process)
        StopProcess(*m_process);
}

// readAll takes the text out of the buffer, so a second call returns only what came later.
QString PeerProcess::Output() const
{
    return m_process ? QString::fromLocal8Bit(m_process->readAll()) : QString();
}

}  // namespace mirelpeers
