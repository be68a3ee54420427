// Shared plumbing of the server fixtures: an ephemeral loopback port, a private scratch folder and a
// server process that is started, awaited until it accepts connections, and stopped again.
#pragma once

#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace mirelpeers {

enum class PortKind { Tcp, Udp };

// Asks the kernel for a free TCP (or UDP) port on 127.0.0.1 (bind to port 0, read it back, release
// it). Returns 0 when no socket could be bound.
int FreeLoopbackPort(PortKind kind = PortKind::Tcp);

// True when a TCP connection to 127.0.0.1:port succeeds within timeoutMs.
bool WaitForListening(int port, int timeoutMs);

// Ends process: asks it to terminate, kills it when it has not ended within 5 s.
void StopProcess(QProcess& process);

// One server process with its scratch folder. Stop() ends only the process this object started.
class PeerProcess
{
public:
    PeerProcess();
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // The scratch folder (removed with the object); empty when it could not be made.
    QString ScratchDir() const;

    // Starts program with args and waits until it listens on port; false (and the process ended)
    // when it exits early or does not listen within timeoutMs.
    bool Start(const QString& program, const QStringList& args, int port, int timeoutMs = 10000);
    bool IsRunning() const;
    void Stop();

    // What the process wrote so far (for failure messages).
    QString Output() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
};

}  // namespace mirelpeers
