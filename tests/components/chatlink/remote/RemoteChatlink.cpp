/*
 * Drives a child process with a line protocol on its standard streams: each command goes out as
 * one text line, and ReadLines, which the other methods share, sorts the lines that come back into
 * a ready flag, a queue of results and a queue of notifications. Nothing is read in the
 * background, so output waits until Start, Command, Next or Pump reads it.
 */
#include "tests/components/chatlink/remote/RemoteChatlink.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <chrono>

namespace mireltest {

namespace {

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Base64 has no spaces or line ends, so a document with either stays one field of one line. "-"
// stands for the empty text, and cannot be taken for encoded data because the standard alphabet
// lacks it.
std::string Encoded(const std::string& text)
{
    return text.empty() ? std::string("-") : QByteArray::fromStdString(text).toBase64().toStdString();
}

std::string Decoded(const QByteArray& field)
{
    return field == "-" ? std::string() : QByteArray::fromBase64(field).toStdString();
}

}  // namespace

RemoteChatlink::RemoteChatlink() = default;

RemoteChatlink::~RemoteChatlink()
{
    Stop();
}

// Every bound on the peer program takes the sanitizer builds' slowdown, as the program-level
// suite's do: such a build of it on a busy machine takes far longer to come up and to answer.
constexpr int64_t kReadyMs = 20000 * mireltest::kSlowdown;
constexpr int64_t kAnswerMs = 20000 * mireltest::kSlowdown;

// True only once the READY line was read, which the peer prints after subscribing to its
// notifications. False when the program does not start, ends early or stays silent up to the
// deadline.
bool RemoteChatlink::Start(bool brief, long long fileSizeLimit)
{
    m_process.reset(new QProcess);
    // Keeps the peer's error text out of the line protocol; Errors reads it apart.
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    if (!m_caFile.isEmpty()) {
        // The TLS layer takes its default trust from here (OpenSSL's default verify paths).
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SSL_CERT_FILE"), m_caFile);
        m_process->setProcessEnvironment(environment);
    }
    QStringList args;
    if (brief)
        args << QStringLiteral("--brief");
    if (fileSizeLimit >= 0)
        args << QStringLiteral("--file-size-limit=%1").arg(fileSizeLimit);
    m_process->start(BinaryPath(QStringLiteral("bin/chatlink_remote")), args);
    if (!m_process->waitForStarted(10000 * mireltest::kSlowdown))
        return false;
    const int64_t deadline = NowMs() + kReadyMs;
    while (!m_ready && NowMs() < deadline) {
        if (!ReadLines(static_cast<int>(deadline - NowMs())))
            break;
    }
    return m_ready;
}

// Does nothing without a process, so the destructor may call it after an explicit Stop. Both
// "quit" and the closed channel end the peer's read loop and let it unload its service; the kill
// is for a peer that hangs. Notifications already in m_notes stay.
void RemoteChatlink::Stop()
{
    if (!m_process)
        return;
    if (m_process->state() == QProcess::Running) {
        m_process->write("quit\n");
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(20000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

// True when bytes came, even if they complete no line, so callers loop on their own condition. A
// deadline can pass between a caller's check and this call; the negative rest is made 0, since
// QProcess waits without limit on -1.
bool RemoteChatlink::ReadLines(int timeoutMs)
{
    if (!m_process)
        return false;
    if (!m_process->bytesAvailable() && !m_process->waitForReadyRead(timeoutMs < 0 ? 0 : timeoutMs))
        return false;
    m_buffer += m_process->readAllStandardOutput();
    // The whole lines of the buffer, cut off once at the end (a burst of notifications is many).
    int start = 0;
    int end;
    while ((end = m_buffer.indexOf('\n', start)) >= 0) {
        const QByteArray line = m_buffer.mid(start, end - start);
        start = end + 1;
        const QList<QByteArray> f = line.split(' ');
        if (line == "READY") {
            m_ready = true;
        } else if (f.size() >= 3 && f[0] == "R") {
            m_results.emplace_back(f[1].toInt(), Decoded(f[2]));
            // Counts answers to Post as well as to Command, and is not reset.
            ++m_answers;
        } else if (f.size() >= 5 && f[0] == "N") {
            RemoteNote note;
            note.service = f[1].toStdString();
            note.id = f[2].toInt();
            note.steadyNs = f[3].toLongLong();
            note.document = Decoded(f[4]);
            m_notes.push_back(std::move(note));
        }
    }
    // Keeps an unfinished last line for the next read: "R 0 -\nN m" leaves "N m".
    m_buffer.remove(0, start);
    return true;
}

void RemoteChatlink::Post(const std::string& service, int id, const std::string& document)
{
    const std::string line = service + " " + std::to_string(id) + " " + Encoded(document) + "\n";
    m_process->write(line.data(), static_cast<qint64>(line.size()));
}

// Answers carry no command id, only their order, so commands sent by Post must all be answered
// before this is called. Notifications read meanwhile are queued for Next.
int RemoteChatlink::Command(const std::string& service, int id, const std::string& document,
                            std::string* answer)
{
    if (!m_process)
        return -1000;
    m_results.clear();
    Post(service, id, document);
    const int64_t deadline = NowMs() + kAnswerMs;
    while (m_results.empty() && NowMs() < deadline) {
        // A false from a running process is only a timeout; a process that ended breaks the wait
        // early.
        if (!ReadLines(static_cast<int>(deadline - NowMs())) && m_process->state() != QProcess::Running)
            break;
    }
    if (m_results.empty())
        return -1000;
    if (answer)
        *answer = m_results.front().second;
    const int rc = m_results.front().first;
    m_results.pop_front();
    return rc;
}

// Searches the queue before reading, so a timeout of 0 still finds a note that was already read.
// Notes that pred declines keep their place and order.
bool RemoteChatlink::Next(const std::function<bool(const RemoteNote&)>& pred, RemoteNote* out, int timeoutMs)
{
    const int64_t deadline = NowMs() + static_cast<int64_t>(timeoutMs) * mireltest::kSlowdown;
    for (;;) {
        for (auto it = m_notes.begin(); it != m_notes.end(); ++it) {
            if (pred(*it)) {
                if (out)
                    *out = *it;
                m_notes.erase(it);
                return true;
            }
        }
        const int64_t left = deadline - NowMs();
        if (left <= 0)
            return false;
        if (!ReadLines(static_cast<int>(left)) && m_process && m_process->state() != QProcess::Running)
            return false;
    }
}

bool RemoteChatlink::Next(const std::string& service, int id, RemoteNote* out, int timeoutMs)
{
    return Next([&](const RemoteNote& n) { return n.service == service && n.id == id; }, out, timeoutMs);
}

void RemoteChatlink::Pump(int timeoutMs)
{
    ReadLines(timeoutMs * mireltest::kSlowdown);
}

// Reading empties the channel, so each call gives only the text since the last one.
QString RemoteChatlink::Errors() const
{
    return m_process ? QString::fromUtf8(m_process->readAllStandardError()) : QString();
}

}  // namespace mireltest
