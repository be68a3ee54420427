// The local operator's upload server, plain HTTP (or, with a certificate, HTTPS) on 127.0.0.1 with
// an ephemeral port, on a peer thread (operator/common/PeerThread.h). It speaks the client's upload protocol:
// The transfer services (client/logic/Transfer: uploads, resumed uploads, downloads)
// speak to it.
//
// - POST /lumeriaApp/extIntf/IUploadAndDownload, a multipart/related body whose first part is the
//   "uploadFileForURL" document (account, operation, the files' names and sizes) and whose further
//   parts are the files sent inline. Each file gets an upload task id; the answer "result"
//   (resultCode "0") lists per file its task id, its download address and, for a file that did not
//   come inline, the redirection address its bytes go to. A file size not above 0 or past
//   kMaxFileBytes gets 413 and no task; an account keeps kMaxPendingTasks unfinished tasks at most.
// - POST to a redirection address with "Range: bytes=A-B", "contentSize" and "uploadTaskID": the
//   bytes from offset A, written to the stored file as they arrive (never held whole); the answer
//   "result/resultCode" is "0" once the file is complete. A resumed upload sends the rest from the
//   offset the server reported (its range ends at the size, not the size minus one).
// - POST /lumeriaApp/devapp/IUploadAndDownload, the "syncUploadTaskInfo" query of an account: its
//   unfinished tasks with their upload address and the bytes held ("pgs").
// - GET /download?fileid=<task id>.<extension>&key=<key> (or ?id=<task id>&key=<key>): the stored
//   file, streamed. The download address carries the uploaded name's extension, as the client
//   stores files by it, and the file's random key, as the client's downloads carry no credentials
//   of their own: a download without the key wants the uploader's own credentials, as below.
//
// Every other request wants "Authorization: Basic" of "<user id>:<token>", judged by the
// credentials check (none accepts everything, but never a download without its key); a missing or
// wrong one gets 401. With a check, a user acts for his own account only: a document naming
// another gets 403, another's task or (without its key) file is as one that is not there (404). A
// task or file the server cannot keep (its database or folder refused) gets 500 and is logged.
// Requests are read by the operator's HTTP server core (operator/common/HttpListener.h) with its
// limits; a document body above 4 MiB gets 413. A test can make the server drop the connection
// after a number of body bytes of the next byte upload, and script the next answer of a path. While
// recording is on (the default) the last kMaxRecorded requests are kept (bodies of the document
// requests only).
#pragma once

#include "operator/common/HttpListener.h"
#include "operator/common/ListenerThread.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace mirelpeers {

class OperatorStore;
class UploadListener;

struct UploadPeerRequest
{
    QByteArray method;
    QByteArray target;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;                       // document requests only
    qint64 bodyBytes = 0;                  // bytes of the body that arrived
};

struct UploadPeerTask
{
    QString taskId;
    QString account;
    QString contentName;
    qint64 size = 0;
    qint64 received = 0;  // bytes stored from the start of the file without a gap
    QString file;         // where the bytes are stored
    QString key;          // carried by the download address: who has the address may fetch the file
    bool complete() const { return received == size; }
};

class UploadServer
{
public:
    typedef std::function<bool(const QString& userId, const QString& token)> CredentialCheck;

    static constexpr const char* kUploadPath = "/lumeriaApp/extIntf/IUploadAndDownload";
    static constexpr const char* kTaskInfoPath = "/lumeriaApp/devapp/IUploadAndDownload";

    // A module that answers further document paths on the same listener (the feed-and-settings
    // server shares the upload server's address): `accepts` picks its paths, `answer` gives the
    // status and body of one request, with the user id of its checked Authorization. Both run on
    // the server thread.
    struct DocumentRoute
    {
        std::function<bool(const QByteArray& path)> accepts;
        std::function<void(const UploadPeerRequest& request, const QString& userId, int* status,
                           QByteArray* body)>
            answer;
    };

    static constexpr size_t kMaxRecorded = 1000;
    // The largest file a task is made for: the program sends pictures and feed files of at most
    // 1 MiB, voice clips and videos of at most a minute, and never a file past its own bound of
    // 100 MiB for files; a document naming a size not above 0 or past this gets 413.
    static constexpr qint64 kMaxFileBytes = 100 * 1024 * 1024;
    // The unfinished tasks one account keeps; a new task past them drops the account's oldest
    // unfinished one (its record and its bytes).
    static constexpr int kMaxPendingTasks = 100;

    explicit UploadServer(CredentialCheck check = CredentialCheck());
    ~UploadServer();
    UploadServer(const UploadServer&) = delete;
    UploadServer& operator=(const UploadServer&) = delete;

    // Keeps the tasks' records in the operator's database (set before Start): a restarted server
    // still serves and resumes what was uploaded before, and hands out no task id again.
    void SetStore(OperatorStore* store) { m_store = store; }
    // With certificate and key files (PEM; set before Start) the server speaks TLS only, and the
    // addresses it hands out are https.
    void SetTls(const QString& certFile, const QString& keyFile);
    // Whether requests are kept for Requests (set before Start).
    void SetRecording(bool on) { m_recording = on; }
    // The limits of heads, bodies (those of byte uploads excepted), time and connections per peer
    // (set before Start).
    void SetLimits(const HttpLimits& limits) { m_limits = limits; }
    // Listens with the files kept in `storeDir` (made when missing; the folder and the files are
    // the owner's alone, 0700 and 0600); false when it cannot (the certificate or key unreadable
    // among the reasons).
    bool Start(const QString& storeDir, int port = 0);
    void Stop();
    int Port() const { return m_listen.Port(); }
    QString BaseUrl() const;

    // Adds a module's paths; call before Start.
    void AddDocumentRoute(const DocumentRoute& route);
    // A fixed page that a GET of `path` gets, without credentials (a query is ignored); call before
    // Start.
    void AddPage(const QByteArray& path, const QByteArray& contentType, const QByteArray& body);

    // The next byte upload is cut off (the connection dropped) after `bytes` body bytes were stored.
    void DropNextUploadAfter(qint64 bytes);
    // The next request of `path` gets this answer instead of its own.
    void ScriptNextAnswer(const QByteArray& path, int status, const QByteArray& body);

    std::vector<UploadPeerRequest> Requests() const;
    void ClearRequests();
    std::vector<UploadPeerTask> Tasks() const;
    // The task with the id; an empty task id when there is none.
    UploadPeerTask Task(const QString& taskId) const;

private:
    friend class UploadListener;
    struct Scripted
    {
        int status;
        QByteArray body;
    };

    void LoadTasks();
    // Under m_lock. False (logged) when the database refused the task's record.
    bool KeepTask(const UploadPeerTask& task);
    // Under m_lock: drops the account's oldest unfinished tasks past kMaxPendingTasks.
    void DropOldPending(const QString& account);

    ListenerThread<UploadListener> m_listen;
    QString m_certFile;
    QString m_keyFile;
    bool m_secure = false;  // fixed once the server runs
    OperatorStore* m_store = nullptr;
    CredentialCheck m_check;
    bool m_recording = true;
    HttpLimits m_limits;
    QString m_storeDir;
    std::vector<DocumentRoute> m_routes;  // fixed once the server runs
    struct Page
    {
        QByteArray path;
        QByteArray contentType;
        QByteArray body;
    };
    std::vector<Page> m_pages;  // fixed once the server runs

    // Shared with the server thread.
    mutable std::mutex m_lock;
    std::vector<UploadPeerRequest> m_requests;
    std::vector<UploadPeerTask> m_tasks;
    qint64 m_dropAfter = -1;
    QMap<QByteArray, QList<Scripted>> m_scripted;
    int m_nextTask = 1000;
};

}  // namespace mirelpeers
