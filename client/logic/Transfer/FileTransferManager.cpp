#include "client/logic/Transfer/FileTransferManager.h"

#include "client/core/XmlObj.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/common/ServiceConnection.h"

#include <QtCore/QSaveFile>

#include <string>

namespace {

// An answer text of bounded size.
class AnswerSink : public httpkit::OutputStream
{
public:
    bool Write(const char* data, size_t length) override
    {
        if (m_text.size() + length > FileTransferManager::kMaxAnswerBytes)
            return false;
        m_text.append(data, static_cast<int>(length));
        return true;
    }
    size_t Size() const override { return static_cast<size_t>(m_text.size()); }
    const QByteArray& Text() const { return m_text; }

private:
    QByteArray m_text;
};

bool Counts(int status, size_t bodyBytes)
{
    return (status == 200 || status == 201) && bodyBytes > 0;
}

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

}  // namespace

// Turns the connection's events into the progress protocol and remembers the status of the
// answer head, which the download sink needs before the exchange ends.
class FileTransferManager::Progress : public httpkit::TransferListener
{
public:
    Progress(TransferProgressCallBack callBack, const QByteArray& transferId, qint32 number)
        : m_callBack(callBack), m_transferId(transferId), m_number(number)
    {
    }

    // Before each send.
    void Reset()
    {
        m_status = 0;
        m_begun = false;
    }
    // After each send, with its result.
    void Finish(int result)
    {
        if (!m_begun)
            return;
        if (result < 0)
            Report(0, "ERROR");
        else
            Report(1, "END");
    }
    // The status of the last answer head of the current send (0 before it), for the sinks.
    const int* Status() const { return &m_status; }

    void OnBodySent(size_t bytes) override { Report(static_cast<qint32>(bytes), "SendProgress"); }
    void OnAnswerHead(int32_t status, const std::string* contentLength) override
    {
        m_status = status;
        if (status == 200 && contentLength)
            Report(200, contentLength->c_str());
        if (!m_begun) {
            m_begun = true;
            Report(1, "BEGIN");
        }
    }
    void OnAnswerBytes(size_t total) override
    {
        Report(static_cast<qint32>(qMin<size_t>(total, 0x7fffffff)), "SUCESS");
    }

private:
    void Report(qint32 value, const char* step)
    {
        if (m_callBack)
            m_callBack(value, step, m_transferId.constData(), m_number);
    }

    TransferProgressCallBack m_callBack;
    QByteArray m_transferId;
    qint32 m_number;
    int m_status = 0;
    bool m_begun = false;
};

namespace {

// Writes a downloaded body into a temporary file beside the target as it arrives, but only the
// body of an answer that may count (200 or 201); other bodies are counted and dropped. The target
// is replaced only by Commit.
class DownloadSink : public httpkit::OutputStream
{
public:
    DownloadSink(const QString& path, const int* status) : m_file(path), m_status(status) {}

    bool Write(const char* data, size_t length) override
    {
        m_size += length;
        if (*m_status != 200 && *m_status != 201)
            return true;
        if (!m_file.isOpen() && !m_file.open(QIODevice::WriteOnly)) {
            m_openFailed = true;
            return false;
        }
        return m_file.write(data, static_cast<qint64>(length)) == static_cast<qint64>(length);
    }
    size_t Size() const override { return m_size; }
    bool OpenFailed() const { return m_openFailed; }
    bool Commit() { return m_file.isOpen() && m_file.commit(); }

private:
    QSaveFile m_file;  // an uncommitted file is removed when the sink goes
    const int* m_status;
    size_t m_size = 0;
    bool m_openFailed = false;
};

}  // namespace

FileTransferManager::FileTransferManager(const QString& userAgent)
    : m_connection(ServiceConnection::Make(userAgent))
{
    m_connection->SetRequestHeader("Content-Type", "text/xml;UTF-8");
}

FileTransferManager::~FileTransferManager() = default;

void FileTransferManager::SetTimeout(qint32 milliseconds)
{
    m_connection->SetTimeout(milliseconds);
}

void FileTransferManager::SetRequestHeader(const QString& name, const QString& value)
{
    m_connection->SetRequestHeader(Utf8(name), Utf8(value));
}

int FileTransferManager::Exchange(const QString& url, qint32 method, httpkit::InputStream* body,
                                  const char* data, size_t length, Progress& progress,
                                  httpkit::OutputStream& first, httpkit::OutputStream& second,
                                  httpkit::OutputStream** taken)
{
    const int opened = m_connection->Open(Utf8(url), method);
    if (opened != 0)
        return opened;
    m_connection->SetListener(&progress);
    httpkit::OutputStream* sinks[2] = {&first, &second};
    int status = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        progress.Reset();
        status = body ? m_connection->Request(*body, *sinks[attempt])
                      : m_connection->Request(data, length, *sinks[attempt]);
        progress.Finish(status);
        *taken = sinks[attempt];
        // A proxy that wants its credentials gets the same request once more, never a third time.
        if (status != 407)
            break;
    }
    m_connection->SetListener(nullptr);
    return status;
}

int FileTransferManager::UploadFileRequest(const QString& url, XmlObj& request, XmlObj& answer, qint32 method)
{
    int length = 0;
    const char* body = request.coder(&length);
    Progress progress(nullptr, QByteArray(), 0);
    AnswerSink first;
    AnswerSink second;
    httpkit::OutputStream* taken = &first;
    const int status = Exchange(url, method, nullptr, body, body ? static_cast<size_t>(length) : 0, progress,
                                first, second, &taken);
    delete[] body;
    const AnswerSink* sink = static_cast<const AnswerSink*>(taken);
    if (Counts(status, sink->Size()))
        answer.parser(sink->Text().constData());
    return status;
}

int FileTransferManager::UploadFileProcess(const QString& url, const char* data, qint64 length,
                                           QByteArray* answer, const QByteArray& transferId, qint32 number,
                                           qint32 method)
{
    httpkit::MemoryInputStream body(data, data && length > 0 ? static_cast<size_t>(length) : 0);
    return UploadFileProcess(url, body, answer, transferId, number, method);
}

int FileTransferManager::UploadFileProcess(const QString& url, const char* data, qint64 length,
                                           const QByteArray& transferId, qint32 number, qint32 method)
{
    return UploadFileProcess(url, data, length, nullptr, transferId, number, method);
}

int FileTransferManager::UploadFileProcess(const QString& url, httpkit::InputStream& body, QByteArray* answer,
                                           const QByteArray& transferId, qint32 number, qint32 method)
{
    Progress progress(m_callBack, transferId, number);
    AnswerSink first;
    AnswerSink second;
    httpkit::OutputStream* taken = &first;
    const int status = Exchange(url, method, &body, nullptr, 0, progress, first, second, &taken);
    const AnswerSink* sink = static_cast<const AnswerSink*>(taken);
    if (answer && Counts(status, sink->Size()))
        *answer = sink->Text();
    return status;
}

int FileTransferManager::DownloadFileProcess(const QString& url, void*, qint64* written, const QString& path,
                                             const QByteArray& transferId, qint32 number, qint32 method)
{
    Progress progress(m_callBack, transferId, number);
    DownloadSink first(path, progress.Status());
    DownloadSink second(path, progress.Status());
    httpkit::OutputStream* taken = &first;
    int result = Exchange(url, method, nullptr, nullptr, 0, progress, first, second, &taken);
    DownloadSink* sink = static_cast<DownloadSink*>(taken);
    if (sink->OpenFailed()) {
        RCS_LOG(1, "FileTransferManager::DownloadFileProcess", "%s",
                "File download failed : Open file Failed!");
        return -1;
    }
    if (!Counts(result, sink->Size()))
        return result;
    if (!sink->Commit()) {
        RCS_LOG(1, "FileTransferManager::DownloadFileProcess", "%s",
                "File download failed : Write file Failed!");
        return -1;
    }
    if (written)
        *written = static_cast<qint64>(sink->Size());
    return result;
}
