#include "operator/upload/UploadServer.h"

#include "operator/common/BodyDocument.h"
#include "operator/common/HttpListener.h"
#include "operator/common/ListenerThread.h"
#include "operator/common/OperatorStore.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrlQuery>

#include <algorithm>
#include <cstring>

namespace mirelpeers {

namespace {

constexpr qint64 kMaxDocumentBody = 4 * 1024 * 1024;
constexpr qint64 kChunk = 256 * 1024;

// The stored files and their folder are the operator's own: no other local user reads them (the
// receivers get them over HTTP).
constexpr QFileDevice::Permissions kFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kFolderMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

QByteArray Deep(const QByteArray& bytes)
{
    return bytes.isNull() ? QByteArray() : QByteArray(bytes.constData(), bytes.size());
}

QString DeepText(const QString& text)
{
    return QString(text.constData(), text.size());
}

UploadPeerRequest Deep(const UploadPeerRequest& request)
{
    UploadPeerRequest copy;
    copy.method = Deep(request.method);
    copy.target = Deep(request.target);
    copy.path = Deep(request.path);
    for (auto it = request.headers.constBegin(); it != request.headers.constEnd(); ++it)
        copy.headers.insert(Deep(it.key()), Deep(it.value()));
    copy.body = Deep(request.body);
    copy.bodyBytes = request.bodyBytes;
    return copy;
}

UploadPeerTask Deep(const UploadPeerTask& task)
{
    UploadPeerTask copy = task;
    copy.taskId = DeepText(task.taskId);
    copy.account = DeepText(task.account);
    copy.contentName = DeepText(task.contentName);
    copy.file = DeepText(task.file);
    copy.key = DeepText(task.key);
    return copy;
}

QByteArray Escape(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

// Compares in a time that does not tell how much of a guess was right.
bool KeysEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// A key of a stored file: 128 random bits in hex.
QString NewKey()
{
    QByteArray bytes(16, '\0');
    for (int i = 0; i < bytes.size(); i += 4) {
        const quint32 word = QRandomGenerator::system()->generate();
        std::memcpy(bytes.data() + i, &word, 4);
    }
    return QString::fromLatin1(bytes.toHex());
}

QByteArray ResultCodeAnswer(const char* code)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><result><resultCode>") + code +
           "</resultCode></result>";
}

// One file described by the address request.
struct Content
{
    QString name;
    qint64 size = 0;
};

// The document of the address request: account and files.
bool ReadUploadDocument(const QByteArray& document, QString* account, QList<Content>* contents)
{
    const XmlBody xml(document);
    if (!xml.Ok())
        return false;
    bool root = false;
    for (int i = 0; i < xml.Count(); ++i) {
        const XmlBody::Element& element = xml.At(i);
        if (element.localName == QLatin1String("uploadFileForURL")) {
            root = true;
        } else if (element.localName == QLatin1String("account")) {
            if (element.firstChild >= 0)
                return false;  // a text, not elements
            *account = element.text;
        } else if (element.localName == QLatin1String("uploadContentInfo")) {
            Content content;
            const int name = xml.Child(i, QStringLiteral("contentName"));
            const int size = xml.Child(i, QStringLiteral("contentSize"));
            if ((name >= 0 && xml.At(name).firstChild >= 0) || (size >= 0 && xml.At(size).firstChild >= 0))
                return false;
            if (name >= 0)
                content.name = xml.At(name).text;
            if (size >= 0)
                content.size = xml.At(size).text.toLongLong();
            contents->append(content);
        }
    }
    return root;
}

// The account a task query names; empty when the document is malformed or names none.
QString TaskQueryAccount(const QByteArray& document)
{
    const XmlBody xml(document);
    QString account;
    for (int i = 0; xml.Ok() && i < xml.Count(); ++i) {
        if (xml.At(i).localName == QLatin1String("account") && xml.At(i).firstChild < 0)
            account = xml.At(i).text;
    }
    return account;
}

struct Part
{
    QByteArray headers;
    QByteArray content;
};

// The parts of a multipart body with the boundary; the closing delimiter ends the list.
QList<Part> SplitMultipart(const QByteArray& body, const QByteArray& boundary)
{
    QList<Part> parts;
    const QByteArray delimiter = "--" + boundary;
    int at = body.indexOf(delimiter);
    while (at >= 0) {
        int start = at + delimiter.size();
        if (body.mid(start, 2) == "--")
            break;
        if (body.mid(start, 2) == "\r\n")
            start += 2;
        int next = body.indexOf("\r\n" + delimiter, start);
        if (next < 0)
            break;
        const QByteArray raw = body.mid(start, next - start);
        const int split = raw.indexOf("\r\n\r\n");
        Part part;
        if (split >= 0) {
            part.headers = raw.left(split);
            part.content = raw.mid(split + 4);
        } else {
            part.content = raw;
        }
        parts.append(part);
        at = next + 2;
    }
    return parts;
}

QByteArray ParameterOf(const QByteArray& header, const QByteArray& name)
{
    const int at = header.indexOf(name + "=");
    if (at < 0)
        return QByteArray();
    QByteArray value = header.mid(at + name.size() + 1);
    if (value.startsWith('"')) {
        const int end = value.indexOf('"', 1);
        return end < 0 ? QByteArray() : value.mid(1, end - 1);
    }
    const int end = value.indexOf(';');
    return (end < 0 ? value : value.left(end)).trimmed();
}

}  // namespace

// Lives on the server thread: the operator's HTTP server core reads the requests, one connection
// state per connection.
class UploadListener : public HttpListener
{
public:
    UploadListener(UploadServer* owner, QObject* parent)
        : HttpListener(owner->m_limits, parent), m_owner(owner)
    {
    }

protected:
    // Byte uploads are stored as they come (their length is checked against the task's size);
    // every other body is a document held in memory.
    qint64 BodyLimit(const HttpRequest& head) override
    {
        return head.method == "POST" && head.path.startsWith("/upload/") ? -1 : kMaxDocumentBody;
    }

    void OnHead(HttpConnection* socket) override
    {
        auto c = std::make_shared<Connection>();
        m_connections.insert(socket, c);
        const HttpRequest& read = socket->Request();
        c->request.method = read.method;
        c->request.target = read.target;
        c->request.path = read.path;
        for (const auto& header : read.headers)
            c->request.headers.insert(header.first.toLower(), header.second);
        c->length = read.Header("content-length").toLongLong();
        StartBody(socket, *c);
    }

    void OnBody(HttpConnection* socket) override
    {
        const std::shared_ptr<Connection> c = m_connections.value(socket);
        QByteArray bytes;
        std::swap(bytes, socket->Request().body);
        if (c && c->mode != kDone)
            TakeBody(socket, *c, bytes);
    }

    void OnRequest(HttpConnection* socket) override
    {
        const std::shared_ptr<Connection> c = m_connections.value(socket);
        if (!c)
            return;
        if (c->mode == kDocument)
            FinishDocument(socket, *c);
        else if (c->mode == kBytes)
            FinishBytes(socket, *c);
    }

    void OnGone(HttpConnection* socket) override
    {
        m_connections.remove(socket);
        m_scriptedAnswers.remove(socket);
    }

    void OnWritten(HttpConnection* socket) override
    {
        auto found = m_connections.find(socket);
        if (found == m_connections.end())
            return;
        Connection& c = *found.value();
        if (!c.source)
            return;
        // A download goes out a chunk at a time as the socket drains.
        while (socket->Socket()->bytesToWrite() < kChunk * 4) {
            const QByteArray chunk = c.source->read(kChunk);
            if (chunk.isEmpty()) {
                c.source.reset();
                socket->Finish();
                return;
            }
            socket->Write(chunk);
        }
    }

private:
    enum Mode { kHead, kDocument, kBytes, kDone };

    struct Connection
    {
        Mode mode = kHead;
        UploadPeerRequest request;
        qint64 length = 0;
        // Byte uploads.
        QString taskId;
        std::unique_ptr<QFile> file;
        qint64 offset = 0;
        qint64 dropAt = -1;
        // Downloads.
        std::unique_ptr<QFile> source;
    };

    bool Authorized(const UploadPeerRequest& request) const
    {
        if (!m_owner->m_check)
            return true;
        QString user, token;
        return CredentialsOf(request, &user, &token) && m_owner->m_check(user, token);
    }

    // Whether the request acts for the account: with a credentials check, its Basic user must be
    // the account (a user's token opens his own tasks and files only); without one every request
    // does.
    bool ActsFor(const UploadPeerRequest& request, const QString& account) const
    {
        return !m_owner->m_check || UserOf(request) == account;
    }

    // The user id and token of the request's Basic authorization; false without one.
    static bool CredentialsOf(const UploadPeerRequest& request, QString* user, QString* token)
    {
        const QByteArray value = request.headers.value("authorization");
        if (!value.startsWith("Basic "))
            return false;
        const QString pair = QString::fromUtf8(QByteArray::fromBase64(value.mid(6)));
        const int colon = pair.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            return false;
        *user = pair.left(colon);
        *token = pair.mid(colon + 1);
        return true;
    }

    bool TakeScripted(Connection& c, HttpConnection* socket)
    {
        UploadServer::Scripted scripted;
        {
            std::lock_guard<std::mutex> lock(m_owner->m_lock);
            auto it = m_owner->m_scripted.find(c.request.path);
            if (it == m_owner->m_scripted.end() || it->isEmpty())
                return false;
            scripted = it->takeFirst();
        }
        // The scripted answer waits for the whole body, as a real server's would.
        c.mode = kDocument;
        c.request.body.clear();
        m_scriptedAnswers[socket] = scripted;
        return true;
    }

    void StartBody(HttpConnection* socket, Connection& c)
    {
        const QByteArray& path = c.request.path;
        if (c.request.method == "GET" && path == "/download") {
            ServeDownload(socket, c);
            return;
        }
        if (c.request.method == "GET") {
            for (const UploadServer::Page& page : m_owner->m_pages) {
                if (page.path == path) {
                    Answer(socket, c, 200, page.body, page.contentType);
                    return;
                }
            }
        }
        if (c.request.method != "POST") {
            Answer(socket, c, 404, "");
            return;
        }
        if (!Authorized(c.request)) {
            Answer(socket, c, 401, "");
            return;
        }
        if (TakeScripted(c, socket))
            return;
        if (path == UploadServer::kUploadPath || path == UploadServer::kTaskInfoPath || RouteOf(path)) {
            c.mode = kDocument;  // answered once the whole body is there
            return;
        }
        if (path.startsWith("/upload/")) {
            StartBytes(socket, c, QString::fromUtf8(path.mid(8)));
            return;
        }
        Answer(socket, c, 404, "");
    }

    void TakeBody(HttpConnection* socket, Connection& c, const QByteArray& bytes)
    {
        if (c.mode == kDocument) {
            c.request.body += bytes;
        } else if (c.mode == kBytes) {
            TakeBytes(socket, c, bytes);
        }
    }

    void FinishDocument(HttpConnection* socket, Connection& c)
    {
        c.request.bodyBytes = c.request.body.size();
        auto scripted = m_scriptedAnswers.find(socket);
        if (scripted != m_scriptedAnswers.end()) {
            const UploadServer::Scripted answer = scripted.value();
            m_scriptedAnswers.erase(scripted);
            Answer(socket, c, answer.status, answer.body);
            return;
        }
        if (const UploadServer::DocumentRoute* route = RouteOf(c.request.path)) {
            int status = 404;
            QByteArray body;
            route->answer(c.request, UserOf(c.request), &status, &body);
            Answer(socket, c, status, body);
        } else if (c.request.path == UploadServer::kUploadPath) {
            AnswerUploadRequest(socket, c);
        } else {
            AnswerTaskInfo(socket, c);
        }
    }

    const UploadServer::DocumentRoute* RouteOf(const QByteArray& path) const
    {
        for (const UploadServer::DocumentRoute& route : m_owner->m_routes) {
            if (route.accepts && route.answer && route.accepts(path))
                return &route;
        }
        return nullptr;
    }

    // The user id of the request's Basic authorization ("" without one).
    static QString UserOf(const UploadPeerRequest& request)
    {
        QString user, token;
        return CredentialsOf(request, &user, &token) ? user : QString();
    }

    // The file name of a download address: the task id and the uploaded name's extension, so a
    // receiver can store the file under the kind it is (a name without a plain extension gets none).
    static QString DownloadName(const UploadPeerTask& task)
    {
        static const QRegularExpression kExtension(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
        const QString extension = QFileInfo(task.contentName).suffix();
        return kExtension.match(extension).hasMatch() ? task.taskId + QLatin1Char('.') + extension
                                                      : task.taskId;
    }

    // The address a file is downloaded from, with its key.
    static QString DownloadUrl(const QString& base, const UploadPeerTask& task)
    {
        return base + QStringLiteral("/download?fileid=") + DownloadName(task) + QStringLiteral("&key=") +
               task.key;
    }

    void AnswerUploadRequest(HttpConnection* socket, Connection& c)
    {
        const QByteArray boundary = ParameterOf(c.request.headers.value("content-type"), "boundary");
        const QList<Part> parts = SplitMultipart(c.request.body, boundary);
        QString account;
        QList<Content> contents;
        if (boundary.isEmpty() || parts.isEmpty() ||
            !ReadUploadDocument(parts.first().content, &account, &contents)) {
            Answer(socket, c, 200, ResultCodeAnswer("1"));
            return;
        }
        if (!ActsFor(c.request, account)) {
            Answer(socket, c, 403, "");
            return;
        }
        // Every file must have a size the server takes before any task is made: none, a negative one
        // or one past the bound would hold a task (and, resumed, the disk) for bytes no client sends.
        for (const Content& content : contents) {
            if (content.size <= 0 || content.size > UploadServer::kMaxFileBytes) {
                qWarning("operator: an upload of %s of %lld bytes refused", qPrintable(account),
                         static_cast<long long>(content.size));
                Answer(socket, c, 413, ResultCodeAnswer("1"));
                return;
            }
        }
        QByteArray list;
        for (int i = 0; i < contents.size(); ++i) {
            const Content& content = contents[i];
            // A part whose name is the file's, else the file parts in order, hold inline files.
            const Part* inlinePart = nullptr;
            for (int p = 1; p < parts.size(); ++p) {
                if (ParameterOf(parts[p].headers, "name") == content.name.toUtf8())
                    inlinePart = &parts[p];
            }
            if (!inlinePart && i + 1 < parts.size())
                inlinePart = &parts[i + 1];
            UploadPeerTask task;
            task.key = NewKey();
            task.account = account;
            task.contentName = content.name;
            task.size = content.size;
            {
                std::lock_guard<std::mutex> lock(m_owner->m_lock);
                task.taskId = QString::number(m_owner->m_nextTask++);
            }
            task.file = m_owner->m_storeDir + "/" + task.taskId;
            QFile file(task.file);
            if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kFileMode)) {
                qWarning("operator: cannot store an upload of %s at %s: %s", qPrintable(account),
                         qPrintable(task.file), qPrintable(file.errorString()));
                Answer(socket, c, 500, "");
                return;
            }
            if (inlinePart) {
                task.size = inlinePart->content.size();
                task.received = task.size;
                if (file.write(inlinePart->content) != task.size || !file.flush()) {
                    qWarning("operator: cannot store an upload of %s at %s: %s", qPrintable(account),
                             qPrintable(task.file), qPrintable(file.errorString()));
                    file.close();
                    file.remove();
                    Answer(socket, c, 500, "");
                    return;
                }
            }
            file.close();
            const QString base = m_owner->BaseUrl();
            list += "<uploadFileForURLResult><contentName>" + Escape(content.name) +
                    "</contentName><downloadUrl>" + Escape(DownloadUrl(base, task)) +
                    "</downloadUrl><uploadTaskID>" + Escape(task.taskId) + "</uploadTaskID><redirectionUrl>" +
                    (inlinePart ? QByteArray() : Escape(base + "/upload/" + task.taskId)) +
                    "</redirectionUrl></uploadFileForURLResult>";
            std::lock_guard<std::mutex> lock(m_owner->m_lock);
            // A task the database refused is not handed out: a restart would not know it.
            if (!m_owner->KeepTask(task)) {
                QFile::remove(task.file);
                Answer(socket, c, 500, "");
                return;
            }
            m_owner->m_tasks.push_back(task);
            m_owner->DropOldPending(account);
        }
        Answer(socket, c, 200,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><result resultCode=\"0\"><array length=\"" +
                   QByteArray::number(contents.size()) + "\">" + list + "</array></result>");
    }

    void AnswerTaskInfo(HttpConnection* socket, Connection& c)
    {
        const QString account = TaskQueryAccount(c.request.body);
        if (!ActsFor(c.request, account)) {
            Answer(socket, c, 403, "");
            return;
        }
        QByteArray list;
        int count = 0;
        {
            std::lock_guard<std::mutex> lock(m_owner->m_lock);
            for (const UploadPeerTask& task : m_owner->m_tasks) {
                if (task.account != account || task.complete())
                    continue;
                ++count;
                list += "<uploadTaskInfo><taskID>" + Escape(task.taskId) + "</taskID><uploadURL>" +
                        Escape(m_owner->BaseUrl() + "/upload/" + task.taskId) +
                        "</uploadURL><fileUploadInfos length=\"1\"><fileUploadInfo><pgs>" +
                        QByteArray::number(task.received) + "</pgs><contentID>" + Escape(task.taskId) +
                        "</contentID></fileUploadInfo></fileUploadInfos></uploadTaskInfo>";
            }
        }
        Answer(socket, c, 200,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><result resultCode=\"0\"><array length=\"" +
                   QByteArray::number(count) + "\">" + list + "</array></result>");
    }

    void StartBytes(HttpConnection* socket, Connection& c, const QString& taskId)
    {
        // "bytes=A-B": the bytes go in from A; B is not needed (the body's length says the rest).
        const QByteArray range = c.request.headers.value("range");
        bool ok = range.startsWith("bytes=");
        const qint64 from = ok ? range.mid(6, range.indexOf('-') - 6).toLongLong(&ok) : 0;
        qint64 size = 0;
        QString file;
        bool known = false;
        {
            std::lock_guard<std::mutex> lock(m_owner->m_lock);
            for (UploadPeerTask& task : m_owner->m_tasks) {
                // Another account's task is unknown to the requester.
                if (task.taskId != taskId || !ActsFor(c.request, task.account))
                    continue;
                known = true;
                size = task.size;
                file = task.file;
                // Bytes may continue what is stored, never leave a gap or run past the end.
                ok = ok && from >= 0 && from <= task.received && from + c.length <= size &&
                     c.request.headers.value("uploadtaskid") == taskId.toUtf8() &&
                     c.request.headers.value("contentsize").toLongLong() == size;
                if (ok)
                    task.received = from;
                c.dropAt = m_owner->m_dropAfter;
                m_owner->m_dropAfter = -1;
            }
        }
        if (!known) {
            Answer(socket, c, 404, "");
            return;
        }
        if (!ok) {
            Answer(socket, c, 200, ResultCodeAnswer("2"));
            return;
        }
        c.taskId = taskId;
        c.offset = from;
        c.file.reset(new QFile(file));
        if (!c.file->open(QIODevice::ReadWrite) || !c.file->seek(from)) {
            Answer(socket, c, 500, "");
            return;
        }
        c.mode = kBytes;  // answered once the whole body is stored
    }

    void TakeBytes(HttpConnection* socket, Connection& c, QByteArray bytes)
    {
        const qint64 stored = c.request.bodyBytes;
        bool drop = false;
        if (c.dropAt >= 0 && stored + bytes.size() >= c.dropAt) {
            bytes.truncate(static_cast<int>(c.dropAt - stored));
            drop = true;
        }
        bytes.truncate(static_cast<int>(qMin<qint64>(bytes.size(), c.length - stored)));
        if (c.file->write(bytes) != bytes.size() || !c.file->flush()) {
            // What the file holds stays what arrived before; the client resumes from there.
            qWarning("operator: cannot store the bytes of upload %s: %s", qPrintable(c.taskId),
                     qPrintable(c.file->errorString()));
            c.file.reset();
            Answer(socket, c, 500, "");
            return;
        }
        c.request.bodyBytes += bytes.size();
        {
            std::lock_guard<std::mutex> lock(m_owner->m_lock);
            for (UploadPeerTask& task : m_owner->m_tasks) {
                if (task.taskId == c.taskId)
                    task.received = c.offset + c.request.bodyBytes;
            }
        }
        if (drop) {
            // Cut off half way: what arrived stays stored, the client hears nothing more.
            Record(c.request);
            c.mode = kDone;
            c.file.reset();
            socket->Abort();
        }
    }

    void FinishBytes(HttpConnection* socket, Connection& c)
    {
        bool complete = false;
        bool kept = true;
        {
            std::lock_guard<std::mutex> lock(m_owner->m_lock);
            for (const UploadPeerTask& task : m_owner->m_tasks) {
                if (task.taskId == c.taskId) {
                    complete = task.complete();
                    kept = m_owner->KeepTask(task);
                }
            }
        }
        c.file.reset();
        // The bytes stay in the file (a resumed upload goes on from what it holds); the client hears
        // that this part was not kept.
        Answer(socket, c, kept ? 200 : 500, kept ? ResultCodeAnswer(complete ? "0" : "3") : QByteArray());
    }

    void ServeDownload(HttpConnection* socket, Connection& c)
    {
        // "fileid=<task id>.<extension>" as handed out; the bare "id=<task id>" is still served.
        const QUrlQuery query(QString::fromUtf8(c.request.target.mid(c.request.target.indexOf('?') + 1)));
        QString id = query.queryItemValue(QStringLiteral("fileid"));
        id = id.isEmpty() ? query.queryItemValue(QStringLiteral("id")) : id.section(QLatin1Char('.'), 0, 0);
        const UploadPeerTask task = m_owner->Task(id);
        // The address handed out carries the file's key; without it the request needs the
        // uploader's own credentials. Neither: refused before anything of the file, even whether it
        // exists, is told.
        const QString key = query.queryItemValue(QStringLiteral("key"));
        const bool keyed = !task.key.isEmpty() && KeysEqual(key.toUtf8(), task.key.toUtf8());
        if (!keyed && !(m_owner->m_check && Authorized(c.request))) {
            Answer(socket, c, 401, "");
            return;
        }
        // Another account's file is, to a user without its key, as one that is not there.
        std::unique_ptr<QFile> source(new QFile(task.file));
        if (task.taskId.isEmpty() || (!keyed && !ActsFor(c.request, task.account)) || !task.complete() ||
            !source->open(QIODevice::ReadOnly)) {
            Answer(socket, c, 404, "");
            return;
        }
        Record(c.request);
        c.mode = kDone;
        socket->Write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                      QByteArray::number(source->size()) + "\r\nConnection: close\r\n\r\n");
        c.source = std::move(source);
        OnWritten(socket);
    }

    void Answer(HttpConnection* socket, Connection& c, int status, const QByteArray& body,
                const QByteArray& contentType = "text/xml;charset=UTF-8")
    {
        if (c.mode == kDone)
            return;
        if (c.request.bodyBytes == 0)
            c.request.bodyBytes = c.request.body.size();
        Record(c.request);
        c.mode = kDone;
        socket->Answer(status, contentType, body);
    }

    void Record(const UploadPeerRequest& request)
    {
        if (!m_owner->m_recording)
            return;
        UploadPeerRequest copy = Deep(request);
        std::lock_guard<std::mutex> lock(m_owner->m_lock);
        // The oldest go first: a long-running server keeps a bounded record.
        if (m_owner->m_requests.size() >= UploadServer::kMaxRecorded)
            m_owner->m_requests.erase(m_owner->m_requests.begin());
        m_owner->m_requests.push_back(std::move(copy));
    }

    UploadServer* m_owner;
    QMap<HttpConnection*, std::shared_ptr<Connection>> m_connections;
    QMap<HttpConnection*, UploadServer::Scripted> m_scriptedAnswers;
};

UploadServer::UploadServer(CredentialCheck check) : m_check(std::move(check)) {}

UploadServer::~UploadServer()
{
    Stop();
}

void UploadServer::SetTls(const QString& certFile, const QString& keyFile)
{
    m_certFile = certFile;
    m_keyFile = keyFile;
}

bool UploadServer::Start(const QString& storeDir, int port)
{
    Stop();
    m_secure = !m_certFile.isEmpty();
    if (!QDir().mkpath(storeDir) || !QFile::setPermissions(storeDir, kFolderMode))
        return false;
    m_storeDir = QDir(storeDir).absolutePath();
    LoadTasks();
    return m_listen.Start(
        QStringLiteral("upload-peer"),
        [this](QObject* context) -> UploadListener* {
            auto* listener = new UploadListener(this, context);
            if (m_secure && !listener->SetTls(m_certFile, m_keyFile)) {
                delete listener;
                return nullptr;
            }
            return listener;
        },
        port);
}

void UploadServer::LoadTasks()
{
    if (!m_store)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    m_tasks.clear();
    m_nextTask =
        qMax(m_nextTask, m_store->Get(QStringLiteral("upload/next")).value(QStringLiteral("next")).toInt());
    for (const QString& name : m_store->Names(QStringLiteral("upload/task/"))) {
        const QJsonObject o = m_store->Get(name);
        UploadPeerTask task;
        task.taskId = o.value(QStringLiteral("taskId")).toString();
        task.account = o.value(QStringLiteral("account")).toString();
        task.contentName = o.value(QStringLiteral("contentName")).toString();
        task.key = o.value(QStringLiteral("key")).toString();
        task.size = static_cast<qint64>(o.value(QStringLiteral("size")).toDouble());
        bool number = false;
        const int id = task.taskId.toInt(&number);
        if (!number || id <= 0 || task.size < 0)
            continue;
        task.file = m_storeDir + QLatin1Char('/') + task.taskId;
        // The bytes were written as they came: what the file holds is what arrived, even when the
        // last count did not reach the database before the program ended.
        task.received = qMin(task.size, QFileInfo(task.file).size());
        m_nextTask = qMax(m_nextTask, id + 1);
        // A file an earlier version stored readable by everyone becomes the operator's own.
        if (QFileInfo::exists(task.file))
            QFile::setPermissions(task.file, kFileMode);
        m_tasks.push_back(task);
    }
    // In the order they were made (the names sort as text).
    std::sort(m_tasks.begin(), m_tasks.end(), [](const UploadPeerTask& a, const UploadPeerTask& b) {
        return a.taskId.toInt() < b.taskId.toInt();
    });
}

void UploadServer::DropOldPending(const QString& account)
{
    int pending = 0;
    for (const UploadPeerTask& task : m_tasks)
        if (task.account == account && !task.complete())
            ++pending;
    // The oldest unfinished tasks go first: a client resumes its newest broken uploads, and one
    // that only opens tasks cannot make them pile up.
    for (auto it = m_tasks.begin(); it != m_tasks.end() && pending > kMaxPendingTasks;) {
        if (it->account != account || it->complete()) {
            ++it;
            continue;
        }
        if (m_store && !m_store->Remove(QStringLiteral("upload/task/") + it->taskId)) {
            qWarning("operator: the database refused to drop upload %s", qPrintable(it->taskId));
            return;
        }
        QFile::remove(it->file);
        it = m_tasks.erase(it);
        --pending;
    }
}

bool UploadServer::KeepTask(const UploadPeerTask& task)
{
    if (!m_store)
        return true;
    const bool kept =
        m_store->Put(QStringLiteral("upload/task/") + task.taskId,
                     QJsonObject{{QStringLiteral("taskId"), task.taskId},
                                 {QStringLiteral("account"), task.account},
                                 {QStringLiteral("contentName"), task.contentName},
                                 {QStringLiteral("key"), task.key},
                                 {QStringLiteral("size"), static_cast<double>(task.size)},
                                 {QStringLiteral("received"), static_cast<double>(task.received)}});
    if (!kept) {
        qWarning("operator: the database refused the record of upload %s", qPrintable(task.taskId));
        return false;
    }
    // The next id is also found from the tasks kept when the server starts again.
    if (!m_store->Put(QStringLiteral("upload/next"), QJsonObject{{QStringLiteral("next"), m_nextTask}}))
        qWarning("operator: the database refused the next upload id");
    return true;
}

void UploadServer::Stop()
{
    m_listen.Stop();
}

QString UploadServer::BaseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_secure ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(Port());
}

void UploadServer::AddDocumentRoute(const DocumentRoute& route)
{
    m_routes.push_back(route);
}

void UploadServer::AddPage(const QByteArray& path, const QByteArray& contentType, const QByteArray& body)
{
    m_pages.push_back(Page{path, contentType, body});
}

void UploadServer::DropNextUploadAfter(qint64 bytes)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_dropAfter = bytes;
}

void UploadServer::ScriptNextAnswer(const QByteArray& path, int status, const QByteArray& body)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_scripted[Deep(path)].append(Scripted{status, Deep(body)});
}

std::vector<UploadPeerRequest> UploadServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<UploadPeerRequest> copies;
    for (const UploadPeerRequest& request : m_requests)
        copies.push_back(Deep(request));
    return copies;
}

void UploadServer::ClearRequests()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_requests.clear();
}

std::vector<UploadPeerTask> UploadServer::Tasks() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<UploadPeerTask> copies;
    for (const UploadPeerTask& task : m_tasks)
        copies.push_back(Deep(task));
    return copies;
}

UploadPeerTask UploadServer::Task(const QString& taskId) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const UploadPeerTask& task : m_tasks) {
        if (task.taskId == taskId)
            return Deep(task);
    }
    return UploadPeerTask();
}

}  // namespace mirelpeers
