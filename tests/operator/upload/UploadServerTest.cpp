// The upload server's downloads: a stored file is served to whoever has its download address (it
// carries the file's key) or a user's credentials, and to nobody who only counts the file ids.
#include "operator/upload/UploadServer.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpSocket>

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
