// The one place where the upload and download tasks talk HTTP. Each task makes its own manager on
// its worker thread, sends one or two requests and drops it. The manager wraps one connection of
// the HTTP kit set up with the user agent, the stored proxy choice and the default Content-Type
// "text/xml;UTF-8", and offers three request shapes: an XML request object answered into an XML
// answer object, a body (from memory or streamed from a file) answered with the answer text, and a
// URL fetched into a file. A request that a proxy answers with 407 is sent once more.
//
// Bodies are streamed: an uploaded file is read chunk by chunk as it is sent, and a download is
// written as it arrives into a temporary file beside the target, which replaces the target only
// when the answer counts (status 200 or 201 with a body), so a failed download leaves the target
// as it was.
//
// Progress, when a callback is set, arrives on the worker thread in this order for one request:
// (chunk bytes, "SendProgress") per sent body chunk; (200, Content-Length text) when the answer is
// 200 with that header; (1, "BEGIN") once the answer head is in; (bytes so far, "SUCESS") per
// received body chunk; then (0, "ERROR") when reading the body failed, else (1, "END"). Each call
// carries the caller's transfer id and number unchanged.
#pragma once

#include "platform/httpkit/HttpConnection.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>

class XmlObj;

// Receives a transfer's progress: value, step text, transfer id text, number.
typedef void (*TransferProgressCallBack)(qint32 value, const char* step, const char* transferId,
                                         qint32 number);

class FileTransferManager
{
public:
    // Methods of the requests.
    enum Method : qint32 { kGet = 0, kPost = 1, kPut = 2, kHead = 3, kDelete = 4 };

    explicit FileTransferManager(const QString& userAgent);
    ~FileTransferManager();
    FileTransferManager(const FileTransferManager&) = delete;
    FileTransferManager& operator=(const FileTransferManager&) = delete;

    void SetTimeout(qint32 milliseconds);
    // A header set again keeps its place with the new value; a new one is appended.
    void SetRequestHeader(const QString& name, const QString& value);
    void SetProgressCallBack(TransferProgressCallBack callBack) { m_callBack = callBack; }

    // Sends the request object's byte form (no progress) and, when the answer counts, lets the
    // answer object read it. Returns the HTTP status, or the kit's nonzero code of a failed open
    // or a failed exchange.
    int UploadFileRequest(const QString& url, XmlObj& request, XmlObj& answer, qint32 method);
    // Sends `length` bytes at `data`; when the answer counts its text goes to *answer (else
    // *answer keeps its value). Returns as above.
    int UploadFileProcess(const QString& url, const char* data, qint64 length, QByteArray* answer,
                          const QByteArray& transferId, qint32 number, qint32 method);
    // The same without the answer text.
    int UploadFileProcess(const QString& url, const char* data, qint64 length, const QByteArray& transferId,
                          qint32 number, qint32 method);
    // The same with a body read from `body` while it is sent.
    int UploadFileProcess(const QString& url, httpkit::InputStream& body, QByteArray* answer,
                          const QByteArray& transferId, qint32 number, qint32 method);
    // Fetches the URL into `path`. When the answer counts the file is replaced by its bytes and
    // *written set to their number; otherwise neither is touched. Returns the HTTP status, -1 when
    // the file cannot be written, or the kit's nonzero code. `buffer` is not used.
    int DownloadFileProcess(const QString& url, void* buffer, qint64* written, const QString& path,
                            const QByteArray& transferId, qint32 number, qint32 method);

    // Longest answer text an upload request keeps; a longer answer ends the exchange.
    static constexpr size_t kMaxAnswerBytes = 4 * 1024 * 1024;

private:
    class Progress;
    // Opens the URL and sends the body (streamed from `body`, else `length` bytes at `data`) into
    // `first`, and once more into `second` after a 407; *taken is the sink of the answer that
    // counts. Returns the status or the kit's code.
    int Exchange(const QString& url, qint32 method, httpkit::InputStream* body, const char* data,
                 size_t length, Progress& progress, httpkit::OutputStream& first,
                 httpkit::OutputStream& second, httpkit::OutputStream** taken);

    std::unique_ptr<httpkit::HttpConnection> m_connection;
    TransferProgressCallBack m_callBack = nullptr;
};
