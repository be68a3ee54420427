// SIPp as a SIP peer: runs one scenario (a file of tests/peers/sipp/) on an ephemeral UDP port of
// 127.0.0.1 in a scratch folder, and reads back its exit status, its statistics (the final line of
// its statistics file) and how often each message of the scenario was seen and retransmitted.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace mirelpeers {

class SippPeer
{
public:
    SippPeer();
    ~SippPeer();
    SippPeer(const SippPeer&) = delete;
    SippPeer& operator=(const SippPeer&) = delete;

    // Starts sipp with the scenario file (copied into the scratch folder) as a server that handles
    // calls calls and then exits; extraArgs go to sipp as well (e.g. "-au", "alice", "-ap", "pw").
    // True once sipp has bound its port; false (and sipp ended) when it exits or does not bind
    // within 10 s.
    bool Start(const QString& scenarioPath, const QStringList& extraArgs = QStringList(), int calls = 1);
    int Port() const { return m_port; }
    // Chooses the port the next Start binds, so that the other side can be told it first (a
    // called party that takes calls only from its proxy's address); 0 when none was free.
    int ChoosePort();

    // Waits for sipp to end by itself; true when it did within timeoutMs.
    bool WaitForExit(int timeoutMs);
    // sipp's exit status (0: every call passed; 1: some failed); -1 while running or when it crashed.
    int ExitCode() const;
    // A column of the last line of the statistics file, e.g. "SuccessfulCall(C)",
    // "FailedCall(C)", "Retransmissions(C)"; -1 when there is no such column.
    long long Statistic(const QString& column) const;
    // The message counters of the counts file: column name (e.g. "1_REGISTER_Recv",
    // "1_REGISTER_Retrans") to its last value.
    QMap<QString, long long> Counts() const;
    // sipp's output, its error file and its last screen, for failure messages.
    QString Report() const;
    // The scratch folder sipp runs in (its trace files, e.g. "<scenario>_<pid>_rtt.csv").
    QString Folder() const { return m_dir->path(); }
    void Stop();

private:
    QMap<QString, QString> LastRow(const QString& suffix) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    QString m_name;
    int m_port = 0;
    int m_chosenPort = 0;
};

}  // namespace mirelpeers
