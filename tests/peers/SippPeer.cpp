/*
 * Runs sipp on a copy of the scenario in a scratch folder and reads the results from the files it
 * leaves there. Start launches it and polls until its UDP port is taken; the caller then waits
 * with WaitForExit and reads ExitCode, Statistic and Counts. Stop keeps the folder and the process
 * object, so results can still be read after it.
 */
#include "tests/peers/SippPeer.h"

#include "tests/peers/PeerProcess.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mirelpeers {

namespace {

// True when a UDP socket of 127.0.0.1:port is taken (by sipp, once it has started).
bool UdpPortTaken(int port)
{
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // UDP has no connection to try, so a failed bind of our own is the sign that the port is in
    // use.
    bool taken = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0;
    ::close(fd);
    return taken;
}

}  // namespace

SippPeer::SippPeer() : m_dir(std::make_unique<QTemporaryDir>()) {}

SippPeer::~SippPeer()
{
    Stop();
}

// The choice serves one Start, which clears it: after 41000 is returned here, the next Start uses
// 41000 and the one after that finds a port of its own.
int SippPeer::ChoosePort()
{
    m_chosenPort = FreeLoopbackPort(PortKind::Udp);
    return m_chosenPort;
}

bool SippPeer::Start(const QString& scenarioPath, const QStringList& extraArgs, int calls)
{
    Stop();
    if (!m_dir->isValid())
        return false;
    m_name = QFileInfo(scenarioPath).completeBaseName();
    QString copy = m_dir->filePath(m_name + QStringLiteral(".xml"));
    // QFile::copy does not overwrite, so a second run of the same scenario would fail without
    // this.
    QFile::remove(copy);
    if (!QFile::copy(scenarioPath, copy))
        return false;
    m_port = m_chosenPort ? m_chosenPort : FreeLoopbackPort(PortKind::Udp);
    m_chosenPort = 0;
    if (m_port == 0)
        return false;
    // File names are relative and resolve in the working directory set below, which keeps sipp's
    // files in the scratch folder. -timeout ends a sipp still waiting for calls after 30 s, and
    // -timeout_error makes that count as a failure.
    QStringList args = {QStringLiteral("-sf"),
                        m_name + QStringLiteral(".xml"),
                        QStringLiteral("-i"),
                        QStringLiteral("127.0.0.1"),
                        QStringLiteral("-p"),
                        QString::number(m_port),
                        QStringLiteral("-m"),
                        QString::number(calls),
                        QStringLiteral("-nostdin"),
                        QStringLiteral("-trace_stat"),
                        QStringLiteral("-stf"),
                        QStringLiteral("stats.csv"),
                        QStringLiteral("-trace_counts"),
                        QStringLiteral("-trace_err"),
                        QStringLiteral("-error_file"),
                        QStringLiteral("errors.log"),
                        QStringLiteral("-trace_screen"),
                        QStringLiteral("-screen_file"),
                        QStringLiteral("screen.log"),
                        QStringLiteral("-timeout"),
                        QStringLiteral("30s"),
                        QStringLiteral("-timeout_error")};
    args += extraArgs;
    m_process = std::make_unique<QProcess>();
    m_process->setWorkingDirectory(m_dir->path());
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(QStringLiteral("sipp"), args);
    if (!m_process->waitForStarted(10000)) {
        Stop();
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        if (m_process->state() != QProcess::Running)
            return false;
        if (UdpPortTaken(m_port))
            return true;
        QThread::msleep(10);
    }
    Stop();
    return false;
}

bool SippPeer::WaitForExit(int timeoutMs)
{
    if (!m_process)
        return false;
    // waitForFinished returns false for a process that has already ended, so that case is answered
    // first.
    if (m_process->state() == QProcess::NotRunning)
        return true;
    return m_process->waitForFinished(timeoutMs);
}

// Call WaitForExit first: without an event loop QProcess notices the end only in its waitFor
// functions, and until then this returns -1.
int SippPeer::ExitCode() const
{
    if (!m_process || m_process->state() != QProcess::NotRunning ||
        m_process->exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process->exitCode();
}

// Pairs the first line's names with the last line's values by position and ignores the rows
// between: A;B then 1;2 then 3;4 gives A=3, B=4. Without a line after the names the map is empty.
QMap<QString, QString> SippPeer::LastRow(const QString& fileName) const
{
    QMap<QString, QString> row;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return row;
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() < 2)
        return row;
    QStringList names = lines.first().split(QLatin1Char(';'));
    QStringList values = lines.last().split(QLatin1Char(';'));
    for (int i = 0; i < names.size() && i < values.size(); ++i)
        row.insert(names[i].trimmed(), values[i].trimmed());
    return row;
}

long long SippPeer::Statistic(const QString& column) const
{
    QMap<QString, QString> row = LastRow(m_dir->filePath(QStringLiteral("stats.csv")));
    if (!row.contains(column))
        return -1;
    // A value that is not a whole number, such as the time 00:00:05, gives -1 just like a missing
    // file or column.
    bool ok = false;
    long long value = row.value(column).toLongLong(&ok);
    return ok ? value : -1;
}

QMap<QString, long long> SippPeer::Counts() const
{
    QMap<QString, long long> counts;
    QDir dir(m_dir->path());
    // sipp puts its process id in the name, hence the pattern. If several files match, a later one
    // replaces equal keys.
    for (const QString& name : dir.entryList({m_name + QStringLiteral("_*_counts.csv")}, QDir::Files)) {
        QMap<QString, QString> row = LastRow(dir.filePath(name));
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            bool ok = false;
            long long value = it.value().toLongLong(&ok);
            if (ok)
                counts.insert(it.key(), value);
        }
    }
    return counts;
}

QString SippPeer::Report() const
{
    QString report;
    if (m_process)
        report += QString::fromLocal8Bit(m_process->readAll());
    for (const QString& name : {QStringLiteral("errors.log"), QStringLiteral("screen.log")}) {
        QFile file(m_dir->filePath(name));
        if (file.open(QIODevice::ReadOnly))
            report += QStringLiteral("\n--- ") + name + QStringLiteral("\n") +
                      QString::fromLocal8Bit(file.readAll());
    }
    return report;
}

void SippPeer::Stop()
{
    if (m_process)
        StopProcess(*m_process);
}

}  // namespace mirelpeers
