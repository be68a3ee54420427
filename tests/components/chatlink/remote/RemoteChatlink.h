// The test side of chatlink_remote (a second chatlink in a process of its own): starts it, runs
// commands on it and collects its notifications. Used from one thread.
#pragma once

#include <QtCore/QProcess>
#include <QtCore/QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mireltest {

struct RemoteNote
{
    std::string service;  // reg, msg, ps or chatlink
    int id = 0;
    int64_t steadyNs = 0;  // when the notification was sent, on the steady clock
    std::string document;  // empty in brief mode
};

class RemoteChatlink
{
public:
    RemoteChatlink();
    ~RemoteChatlink();

    // Starts the program (bin/chatlink_remote); brief: notifications without their documents;
    // a file-size limit of 0 or more makes every file it writes stop at that many bytes.
    bool Start(bool brief = false, long long fileSizeLimit = -1);
    // A CA file (PEM) that the process trusts for TLS in place of the system's store (set before
    // Start; empty: the system's store).
    void SetCaFile(const QString& path) { m_caFile = path; }
    void Stop();

    // Runs a command; -1000 when the program does not answer.
    int Command(const std::string& service, int id, const std::string& document,
                std::string* answer = nullptr);
    // Sends a command without waiting for its answer (the answer is counted, see Answers).
    void Post(const std::string& service, int id, const std::string& document);
    int Answers() const { return m_answers; }

    // The first notification not taken yet that pred accepts (taken from now on), waiting up to
    // timeoutMs (times mireltest::kSlowdown, as every bound on the program).
    bool Next(const std::function<bool(const RemoteNote&)>& pred, RemoteNote* out, int timeoutMs = 20000);
    bool Next(const std::string& service, int id, RemoteNote* out, int timeoutMs = 20000);
    // Reads what has arrived, waiting up to timeoutMs (times mireltest::kSlowdown) for more.
    void Pump(int timeoutMs);
    const std::deque<RemoteNote>& Notes() const { return m_notes; }
    void Clear() { m_notes.clear(); }

    QString Errors() const;

private:
    bool ReadLines(int timeoutMs);

    std::unique_ptr<QProcess> m_process;
    QString m_caFile;
    QByteArray m_buffer;
    std::deque<RemoteNote> m_notes;
    std::deque<std::pair<int, std::string>> m_results;
    int m_answers = 0;
    bool m_ready = false;
};

}  // namespace mireltest
