// The upload server's downloads: a stored file is served to whoever has its download address (it
// carries the file's key) or its uploader's credentials, and to nobody who only counts the file
// ids. A user's credentials reach his own tasks and files only, and an upload the server cannot
// store is refused and logged. What the server takes is bounded (file sizes, an account's
// unfinished tasks), what it stores is its own, and bytes whose record the database refused are
// answered as failed and resumed after a restart from what the file holds.
#include "operator/common/OperatorStore.h"
#include "operator/upload/UploadServer.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpSocket>

#include <sys/stat.h>

using mirelpeers::UploadServer;

namespace {

const QByteArray kAuthorization = "Basic " + QByteArray("u1:t1").toBase64();

// One request on a new connection; the whole answer once the server closes it.
QByteArray Exchange(int port, const QByteArray& bytes)
{
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", static_cast<quint16>(port));
    if (!socket.waitForConnected(5000))
        return QByteArray();
    socket.write(bytes);
    QByteArray in;
    QElapsedTimer timer;
    timer.start();
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 10000) {
        socket.waitForReadyRead(200);
        in += socket.readAll();
    }
    return in + socket.readAll();
}

QByteArray Basic(const QByteArray& user, const QByteArray& token)
{
    return "Basic " + (user + ":" + token).toBase64();
}

QByteArray Post(int port, const QByteArray& path, const QByteArray& authorization, const QByteArray& body,
                const QByteArray& headers = QByteArray())
{
    return Exchange(port, "POST " + path + " HTTP/1.1\r\nHost: x\r\nAuthorization: " + authorization +
                              "\r\n" + headers + "Content-Length: " + QByteArray::number(body.size()) +
                              "\r\n\r\n" + body);
}

// The address request of one file of the account; the file goes inline when `inlineBytes` is not
// null, else only its size is named and its bytes go to the redirection address.
QByteArray UploadRequest(int port, const QByteArray& authorization, const QByteArray& account,
                         const QByteArray& name, qint64 size, const QByteArray& inlineBytes)
{
    const QByteArray document = "<uploadFileForURL><account>" + account +
                                "</account><uploadContentInfo><contentName>" + name +
                                "</contentName><contentSize>" + QByteArray::number(size) +
                                "</contentSize></uploadContentInfo></uploadFileForURL>";
    QByteArray body = "--B\r\nContent-Type: text/xml\r\n\r\n" + document;
    if (!inlineBytes.isNull())
        body += "\r\n--B\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + inlineBytes;
    body += "\r\n--B--\r\n";
    return Post(port, UploadServer::kUploadPath, authorization, body,
                "Content-Type: multipart/related; boundary=B\r\n");
}

QString Captured(const QByteArray& text, const char* pattern)
{
    return QRegularExpression(pattern).match(QString::fromUtf8(text)).captured(1).replace("&amp;", "&");
}

// The credentials check of two users, alice (token "ta") and carol ("tc").
bool AliceOrCarol(const QString& user, const QString& token)
{
    return (user == "alice" && token == "ta") || (user == "carol" && token == "tc");
}

QByteArray Get(int port, const QByteArray& target, const QByteArray& authorization = QByteArray())
{
    return Exchange(
        port, "GET " + target + " HTTP/1.1\r\nHost: x\r\n" +
                  (authorization.isEmpty() ? QByteArray() : "Authorization: " + authorization + "\r\n") +
                  "\r\n");
}

}  // namespace

TEST(UploadServerDownload, AFileGoesOnlyWithItsKeyOrAUsersCredentials)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    UploadServer server(
        [](const QString& user, const QString& token) { return user == "u1" && token == "t1"; });
    ASSERT_TRUE(server.Start(dir.filePath("files")));

    const QByteArray document =
        "<uploadFileForURL><account>u1</account><uploadContentInfo><contentName>a.txt</contentName>"
        "<contentSize>5</contentSize></uploadContentInfo></uploadFileForURL>";
    const QByteArray body =
        "--B\r\nContent-Type: text/xml\r\n\r\n" + document +
        "\r\n--B\r\nContent-Disposition: form-data; name=\"a.txt\"\r\n\r\nhello\r\n--B--\r\n";
    const QByteArray answer = Exchange(
        server.Port(),
        "POST " + QByteArray(UploadServer::kUploadPath) +
            " HTTP/1.1\r\nContent-Type: multipart/related; boundary=B\r\nAuthorization: " + kAuthorization +
            "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    const QRegularExpressionMatch url = QRegularExpression(
                                            "<downloadUrl>http://127\\.0\\.0\\.1:\\d+(/"
                                            "download\\?fileid=(\\d+)\\.txt&amp;key=(\\w+))</downloadUrl>")
                                            .match(QString::fromUtf8(answer));
    ASSERT_TRUE(url.hasMatch()) << answer.constData();
    const QByteArray target = url.captured(1).replace("&amp;", "&").toUtf8();
    const QByteArray id = url.captured(2).toUtf8();
    const QByteArray key = url.captured(3).toUtf8();

    const struct
    {
        const char* name;
        QByteArray target;
        QByteArray authorization;
        const char* status;
    } cases[] = {
        {"the address handed out", target, {}, "HTTP/1.1 200 "},
        {"the address with the client's type after it", target + "&type=2", {}, "HTTP/1.1 200 "},
        {"the id alone", "/download?fileid=" + id + ".txt", {}, "HTTP/1.1 401 "},
        {"the short form alone", "/download?id=" + id, {}, "HTTP/1.1 401 "},
        {"a wrong key",
         "/download?fileid=" + id + ".txt&key=" + QByteArray(key.size(), '0'),
         {},
         "HTTP/1.1 401 "},
        {"wrong credentials", "/download?id=" + id, "Basic " + QByteArray("u1:no").toBase64(),
         "HTTP/1.1 401 "},
        {"a user's credentials", "/download?id=" + id, kAuthorization, "HTTP/1.1 200 "},
        {"an id nobody has with credentials", "/download?id=99999", kAuthorization, "HTTP/1.1 404 "},
    };
    for (const auto& c : cases) {
        const QByteArray got = Get(server.Port(), c.target, c.authorization);
        EXPECT_TRUE(got.startsWith(c.status)) << c.name << ": " << got.left(40).constData();
        if (QByteArray(c.status).contains("200"))
            EXPECT_TRUE(got.endsWith("\r\n\r\nhello")) << c.name;
    }
}

TEST(UploadServerAccounts, AUsersCredentialsReachHisOwnTasksAndFilesOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    UploadServer server(&AliceOrCarol);
    ASSERT_TRUE(server.Start(dir.filePath("files")));
    const QByteArray alice = Basic("alice", "ta");
    const QByteArray carol = Basic("carol", "tc");

    // Alice's picture, stored whole, and a file whose 4 bytes she has yet to send.
    const QByteArray picture = UploadRequest(server.Port(), alice, "alice", "p.jpg", 5, "alice");
    const QString pictureId = Captured(picture, "<uploadTaskID>(\\d+)</uploadTaskID>");
    const QString address = Captured(picture, "<downloadUrl>https?://[^/]+(/[^<]+)</downloadUrl>");
    ASSERT_FALSE(pictureId.isEmpty()) << picture.constData();
    const QByteArray pending = UploadRequest(server.Port(), alice, "alice", "f.bin", 4, QByteArray());
    const QString pendingId = Captured(pending, "<uploadTaskID>(\\d+)</uploadTaskID>");
    ASSERT_FALSE(pendingId.isEmpty()) << pending.constData();

    const struct
    {
        const char* name;
        QByteArray target;
        QByteArray authorization;
        const char* status;
    } downloads[] = {
        {"another user's credentials", "/download?id=" + pictureId.toUtf8(), carol, "HTTP/1.1 404 "},
        {"another user's credentials and the file's name", "/download?fileid=" + pictureId.toUtf8() + ".jpg",
         carol, "HTTP/1.1 404 "},
        {"the uploader's credentials", "/download?id=" + pictureId.toUtf8(), alice, "HTTP/1.1 200 "},
        // The receiver she handed the address to needs no account of his own.
        {"the address she handed out", address.toUtf8(), {}, "HTTP/1.1 200 "},
        {"the address she handed out, with credentials", address.toUtf8(), carol, "HTTP/1.1 200 "},
    };
    for (const auto& c : downloads) {
        const QByteArray got = Get(server.Port(), c.target, c.authorization);
        EXPECT_TRUE(got.startsWith(c.status)) << c.name << ": " << got.left(40).constData();
    }

    const QByteArray query = "<syncUploadTaskInfo><account>alice</account></syncUploadTaskInfo>";
    const QByteArray foreignQuery = Post(server.Port(), UploadServer::kTaskInfoPath, carol, query);
    EXPECT_TRUE(foreignQuery.startsWith("HTTP/1.1 403 ")) << foreignQuery.constData();
    EXPECT_FALSE(foreignQuery.contains(pendingId.toUtf8()));
    EXPECT_TRUE(Post(server.Port(), UploadServer::kTaskInfoPath, alice, query)
                    .contains("<taskID>" + pendingId.toUtf8() + "</taskID>"));

    // Carol's bytes into alice's task: refused as for a task that is not there, nothing written.
    const QByteArray bytesPath = "/upload/" + pendingId.toUtf8();
    const QByteArray bytesHeaders =
        "Range: bytes=0-3\r\nuploadTaskID: " + pendingId.toUtf8() + "\r\ncontentSize: 4\r\n";
    EXPECT_TRUE(Post(server.Port(), bytesPath, carol, "EVIL", bytesHeaders).startsWith("HTTP/1.1 404 "));
    EXPECT_EQ(server.Task(pendingId).received, 0);
    EXPECT_TRUE(Post(server.Port(), bytesPath, alice, "mine", bytesHeaders).contains("<resultCode>0<"));
    QFile stored(server.Task(pendingId).file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), QByteArray("mine"));

    // An address request in another account's name makes no task.
    const size_t tasks = server.Tasks().size();
    EXPECT_TRUE(UploadRequest(server.Port(), carol, "alice", "c.jpg", 4, "evil").startsWith("HTTP/1.1 403 "));
    EXPECT_EQ(server.Tasks().size(), tasks);
}

namespace {
QStringList g_warnings;
void KeepWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
}
}  // namespace

TEST(UploadServerAccounts, AnUploadTheFolderRefusesIsAnsweredAsFailedAndLogged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    UploadServer server;
    ASSERT_TRUE(server.Start(dir.filePath("files")));
    // The place of the next stored file is taken by a folder: nothing can be written there.
    ASSERT_TRUE(QDir(dir.filePath("files")).mkdir("1000"));
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepWarning);
    const QByteArray answer = UploadRequest(server.Port(), kAuthorization, "u1", "a.txt", 5, "hello");
    qInstallMessageHandler(previous);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 500 ")) << answer.constData();
    EXPECT_TRUE(server.Tasks().empty());
    EXPECT_TRUE(g_warnings.join('\n').contains("1000")) << g_warnings.join('\n').toStdString();
}

TEST(UploadServerBounds, AFileSizeNotAboveZeroOrPastTheBoundMakesNoTask)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    UploadServer server;
    ASSERT_TRUE(server.Start(dir.filePath("files")));
    const struct
    {
        qint64 size;
        const char* status;
    } cases[] = {
        {10LL * 1024 * 1024 * 1024 * 1024, "HTTP/1.1 413 "},
        {9223372036854775807LL, "HTTP/1.1 413 "},
        {-5, "HTTP/1.1 413 "},
        {0, "HTTP/1.1 413 "},
        {UploadServer::kMaxFileBytes + 1, "HTTP/1.1 413 "},
        // A video of the program and a file at the bound take the second step.
        {3 * 1024 * 1024, "HTTP/1.1 200 "},
        {UploadServer::kMaxFileBytes, "HTTP/1.1 200 "},
    };
    size_t made = 0;
    for (const auto& c : cases) {
        const QByteArray answer =
            UploadRequest(server.Port(), kAuthorization, "u1", "v.mp4", c.size, QByteArray());
        EXPECT_TRUE(answer.startsWith(c.status)) << c.size << ": " << answer.constData();
        if (QByteArray(c.status).contains("200")) {
            EXPECT_TRUE(answer.contains("<redirectionUrl>http")) << answer.constData();
            ++made;
        }
        EXPECT_EQ(server.Tasks().size(), made) << c.size;
    }
}

TEST(UploadServerBounds, AnAccountKeepsItsNewestUnfinishedTasksOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    UploadServer server(&AliceOrCarol);
    ASSERT_TRUE(server.Start(dir.filePath("files")));
    const QByteArray carolsTask =
        Captured(UploadRequest(server.Port(), Basic("carol", "tc"), "carol", "c.mp4", 200000, QByteArray()),
                 "<uploadTaskID>(\\d+)</uploadTaskID>")
            .toUtf8();
    ASSERT_FALSE(carolsTask.isEmpty());
    QStringList ids;
    for (int i = 0; i <= UploadServer::kMaxPendingTasks; ++i)
        ids << Captured(
            UploadRequest(server.Port(), Basic("alice", "ta"), "alice", "a.mp4", 200000, QByteArray()),
            "<uploadTaskID>(\\d+)</uploadTaskID>");
    // Her picture sent whole is no unfinished task and stays.
    const QString picture =
        Captured(UploadRequest(server.Port(), Basic("alice", "ta"), "alice", "p.jpg", 5, "alice"),
                 "<uploadTaskID>(\\d+)</uploadTaskID>");
    ASSERT_FALSE(picture.isEmpty());
    const QByteArray open = Post(server.Port(), UploadServer::kTaskInfoPath, Basic("alice", "ta"),
                                 "<syncUploadTaskInfo><account>alice</account></syncUploadTaskInfo>");
    EXPECT_EQ(open.count("<taskID>"), UploadServer::kMaxPendingTasks) << open.left(200).constData();
    EXPECT_FALSE(open.contains("<taskID>" + ids.first().toUtf8() + "</taskID>"));
    EXPECT_TRUE(open.contains("<taskID>" + ids.last().toUtf8() + "</taskID>"));
    EXPECT_TRUE(server.Task(ids.first()).taskId.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("files/" + ids.first())));
    EXPECT_FALSE(server.Task(picture).taskId.isEmpty());
    // Another account's task is not hers to lose.
    EXPECT_FALSE(server.Task(carolsTask).taskId.isEmpty());
}

namespace {

// An upload server with its records in the database file, started on the folder.
struct StoredServer
{
    StoredServer(const QString& db, const QString& files)
    {
        QString error;
        EXPECT_TRUE(store.Open(db, &error)) << error.toStdString();
        server.SetStore(&store);
        EXPECT_TRUE(server.Start(files));
    }
    mirelpeers::OperatorStore store;
    UploadServer server;
};

mode_t ModeOf(const QString& path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

}  // namespace

// Uploaded files are the operator's own: no other local user lists or reads them, also those an
// earlier version stored readable by everyone.
TEST(UploadServerStore, TheFolderAndTheFilesAreTheOwnersOnly)
{
    mireltest::TempFolder tmp;
    const QString files = tmp.FilePath("uploads");
    QString stored;
    {
        StoredServer first(tmp.FilePath("operator.db"), files);
        UploadServer& server = first.server;
        const QString id = Captured(UploadRequest(server.Port(), kAuthorization, "u1", "a.txt", 5, "hello"),
                                    "<uploadTaskID>(\\d+)</uploadTaskID>");
        ASSERT_FALSE(id.isEmpty());
        stored = server.Task(id).file;
        EXPECT_EQ(ModeOf(files), 0700u);
        EXPECT_EQ(ModeOf(stored), 0600u);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(files).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(stored).constData(), 0644), 0);
    StoredServer again(tmp.FilePath("operator.db"), files);
    EXPECT_EQ(ModeOf(files), 0700u);
    EXPECT_EQ(ModeOf(stored), 0600u);
}

// The bytes of a task come while another connection holds the database's write lock: the record of
// what arrived is refused, the answer says so (500), and after a restart the task goes on from the
// bytes its file holds.
TEST(UploadServerStore, BytesWhoseRecordTheDatabaseRefusedAreAnsweredAsFailedAndResumedAfterARestart)
{
    mireltest::TempFolder tmp;
    const QString db = tmp.FilePath("operator.db");
    const QString files = tmp.FilePath("uploads");
    const QByteArray query = "<syncUploadTaskInfo><account>u1</account></syncUploadTaskInfo>";
    QString id;
    QString address;
    {
        StoredServer stored(db, files);
        UploadServer& server = stored.server;
        const QByteArray made = UploadRequest(server.Port(), kAuthorization, "u1", "a.bin", 6, QByteArray());
        id = Captured(made, "<uploadTaskID>(\\d+)</uploadTaskID>");
        address = Captured(made, "<downloadUrl>https?://[^/]+(/[^<]+)</downloadUrl>");
        ASSERT_FALSE(id.isEmpty());

        mirelpeers::OperatorStore locker;
        QString error;
        ASSERT_TRUE(locker.Open(db, &error)) << error.toStdString();
        ASSERT_TRUE(locker.BeginBatch());
        ASSERT_TRUE(locker.Put("lock", QJsonObject{{"held", true}}));
        const QByteArray refused =
            Post(server.Port(), "/upload/" + id.toUtf8(), kAuthorization, "abc",
                 "Range: bytes=0-2\r\nuploadTaskID: " + id.toUtf8() + "\r\ncontentSize: 6\r\n");
        EXPECT_TRUE(refused.startsWith("HTTP/1.1 500 ")) << refused.constData();
        EXPECT_FALSE(refused.contains("<resultCode>")) << refused.constData();
        ASSERT_TRUE(locker.CommitBatch());
    }
    StoredServer stored(db, files);
    UploadServer& server = stored.server;
    const QByteArray open = Post(server.Port(), UploadServer::kTaskInfoPath, kAuthorization, query);
    EXPECT_TRUE(open.contains("<taskID>" + id.toUtf8() + "</taskID>")) << open.constData();
    EXPECT_TRUE(open.contains("<pgs>3</pgs>")) << open.constData();
    // The client resumes from there (its range ends at the size).
    const QByteArray rest =
        Post(server.Port(), "/upload/" + id.toUtf8(), kAuthorization, "def",
             "Range: bytes=3-6\r\nuploadTaskID: " + id.toUtf8() + "\r\ncontentSize: 6\r\n");
    EXPECT_TRUE(rest.contains("<resultCode>0<")) << rest.constData();
    EXPECT_TRUE(Get(server.Port(), address.toUtf8()).endsWith("\r\n\r\nabcdef"));
}
