#include "tests/e2e/hostile/HostilePeer.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QUuid>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QUdpSocket>

#include <openssl/evp.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace e2e {

namespace {

// A socket listening on 127.0.0.1 at a port of the system's choice; -1 when none could be made.
int ListenOnLoopback(quint16* port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

QByteArray Sha256Hex(const QByteArray& text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().toUpper();
}

// The login answer is AES-128 (ECB, zero padding) under the first 16 characters of the upper-hex
// SHA-256 of the password, sent as upper hex.
QByteArray OpenLoginAnswer(const QByteArray& hex, const QString& password)
{
    const QByteArray cipher = QByteArray::fromHex(hex.trimmed());
    const QByteArray key = Sha256Hex(password.toUtf8()).left(16);
    if (cipher.isEmpty() || cipher.size() % 16 != 0)
        return QByteArray();
    QByteArray plain(cipher.size() + 16, '\0');
    int written = 0;
    int tail = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr,
                       reinterpret_cast<const unsigned char*>(key.constData()), nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    const bool ok =
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &written,
                          reinterpret_cast<const unsigned char*>(cipher.constData()), cipher.size()) == 1 &&
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + written, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return QByteArray();
    plain.resize(written + tail);
    while (plain.endsWith('\0'))
        plain.chop(1);
    return plain;
}

QByteArray ElementText(const QByteArray& document, const char* name)
{
    const QByteArray open = QByteArray("<") + name + ">";
    const int start = document.indexOf(open);
    const int end = document.indexOf(QByteArray("</") + name + ">", start);
    return start < 0 || end < 0 ? QByteArray() : document.mid(start + open.size(), end - start - open.size());
}

// The whole HTTP answer on `https` (head and a body of its Content-Length), or what came within `ms`.
QByteArray ReadAnswer(QSslSocket& https, int ms)
{
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    while (https.state() == QAbstractSocket::ConnectedState && timer.elapsed() < ms) {
        if (https.waitForReadyRead(1000))
            answer += https.readAll();
        const int head = answer.indexOf("\r\n\r\n");
        const QRegularExpressionMatch length =
            QRegularExpression("Content-Length: *(\\d+)", QRegularExpression::CaseInsensitiveOption)
                .match(QString::fromLatin1(answer.left(head)));
        if (head >= 0 && length.hasMatch() && answer.size() - head - 4 >= length.captured(1).toInt())
            break;
    }
    return answer + https.readAll();
}

QSslConfiguration TrustingOnly(const QString& caFile)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates(QSslCertificate::fromPath(caFile));
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return config;
}

const char kHeader[] =
    "<?xml version='1.0'?><stream:stream to=\"mirel.test\" version=\"1.0\" "
    "xmlns:stream=\"http://etherx.jabber.org/streams\" xmlns=\"jabber:client:simplified\">";

}  // namespace

// ---- the wire recorder --------------------------------------------------------------------------

WireRecorder::WireRecorder(quint16 target) : m_target(target)
{
    m_listener = ListenOnLoopback(&m_port);
    if (m_listener < 0 || ::pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    m_thread = std::thread([this] { Run(); });
}

WireRecorder::~WireRecorder()
{
    if (m_thread.joinable()) {
        const char stop = 's';
        (void)!::write(m_wake[1], &stop, 1);
        m_thread.join();
    }
    for (int fd : {m_listener, m_wake[0], m_wake[1]})
        if (fd >= 0)
            ::close(fd);
}

QByteArray WireRecorder::Bytes() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_bytes;
}

void WireRecorder::Run()
{
    pollfd waiting[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    if (::poll(waiting, 2, 60000) <= 0 || !(waiting[0].revents & POLLIN))
        return;
    const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(m_target);
    if (client >= 0 && server >= 0 &&
        ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        char buffer[16384];
        for (;;) {
            pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            // Bounded: a link left idle for ten minutes is over (a case lasts far less).
            if (::poll(fds, 3, 600000) <= 0 || fds[2].revents)
                break;
            bool closed = false;
            for (int side = 0; side < 2 && !closed; ++side) {
                if (!fds[side].revents)
                    continue;
                const ssize_t n = ::read(fds[side].fd, buffer, sizeof buffer);
                if (n <= 0) {
                    closed = true;
                    break;
                }
                {
                    std::lock_guard<std::mutex> guard(m_lock);
                    m_bytes.append(buffer, static_cast<int>(n));
                }
                const int other = side == 0 ? server : client;
                for (ssize_t sent = 0; sent < n;) {
                    const ssize_t w = ::write(other, buffer + sent, static_cast<size_t>(n - sent));
                    if (w <= 0) {
                        closed = true;
                        break;
                    }
                    sent += w;
                }
            }
            if (closed)
                break;
        }
    }
    if (client >= 0)
        ::close(client);
    if (server >= 0)
        ::close(server);
}

// ---- the silent listener ------------------------------------------------------------------------

SilentListener::SilentListener()
{
    m_socket = ListenOnLoopback(&m_port);
    if (m_socket >= 0)
        ::fcntl(m_socket, F_SETFL, ::fcntl(m_socket, F_GETFL) | O_NONBLOCK);
}

SilentListener::~SilentListener()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

int SilentListener::Connections()
{
    for (;;) {
        const int fd = m_socket < 0 ? -1 : ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            break;
        ++m_count;
        ::close(fd);
    }
    return m_count;
}

// ---- the peer's stream host ---------------------------------------------------------------------

PeerStreamHost::PeerStreamHost()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
        QTcpSocket* next = m_server.nextPendingConnection();
        if (!next)
            return;
        // One tunnel at a time: a new client replaces the one before.
        if (m_client)
            m_client->deleteLater();
        m_client = next;
        m_in.clear();
        m_step = 0;
        m_tunnelled = false;
        QObject::connect(m_client, &QTcpSocket::readyRead, this, [this] { Read(); });
    });
}

void PeerStreamHost::Read()
{
    m_in += m_client->readAll();
    // Greeting: version 5, the methods; answered with "no authentication".
    if (m_step == 0 && m_in.size() >= 2 && m_in.size() >= 2 + static_cast<unsigned char>(m_in[1])) {
        m_in.remove(0, 2 + static_cast<unsigned char>(m_in[1]));
        m_client->write(QByteArray("\x05\x00", 2));
        m_step = 1;
    }
    // CONNECT to a domain name (the stream's hash): answered with success and the same address.
    if (m_step == 1 && m_in.size() >= 5 && m_in.size() >= 5 + static_cast<unsigned char>(m_in[4]) + 2) {
        const int length = 5 + static_cast<unsigned char>(m_in[4]) + 2;
        QByteArray answer = m_in.left(length);
        answer[1] = '\x00';
        m_in.remove(0, length);
        m_client->write(answer);
        m_step = 2;
        m_tunnelled = true;
    }
}

void PeerStreamHost::Deliver(const QByteArray& content)
{
    if (!m_client || !m_tunnelled)
        return;
    m_client->write(content);
    m_client->disconnectFromHost();
}

void PeerStreamHost::Trickle(int ms)
{
    QObject::connect(&m_trickle, &QTimer::timeout, this, [this] {
        if (m_client && m_tunnelled)
            m_client->write("x", 1);
    });
    m_trickle.start(ms);
}

// ---- the peer -----------------------------------------------------------------------------------

HostilePeer::HostilePeer(const QString& operatorOutput)
{
    for (const QString& line : operatorOutput.split('\n')) {
        if (line.startsWith("auth "))
            m_authAddress = line.mid(5).trimmed();
        else if (line.startsWith("ca "))
            m_caFile = line.mid(3).trimmed();
        else if (line.startsWith("cab "))
            m_cabAddress = line.mid(4).trimmed();
    }
    QObject::connect(&m_socket, &QSslSocket::readyRead, this, [this] { m_in += m_socket.readAll(); });
}

HostilePeer::~HostilePeer()
{
    m_socket.abort();
}

bool HostilePeer::LogIn(const QString& account, const QString& password)
{
    quint16 xmpp = 0;
    return LoginAnswer(account, password, &xmpp) && Stream(xmpp);
}

bool HostilePeer::LoginAnswer(const QString& account, const QString& password, quint16* xmppPort)
{
    const int colon = m_authAddress.lastIndexOf(':');
    if (colon < 0 || m_caFile.isEmpty()) {
        m_error = "the operator printed no authentication address or CA file";
        return false;
    }
    QSslSocket https;
    https.setSslConfiguration(TrustingOnly(m_caFile));
    https.connectToHostEncrypted(m_authAddress.left(colon),
                                 static_cast<quint16>(m_authAddress.mid(colon + 1).toUInt()));
    if (!https.waitForEncrypted(10000)) {
        m_error = "no TLS with the authentication server: " + https.errorString();
        return false;
    }
    // The proof of the password: SHA-256 of the account, the password's SHA-256 and a random text.
    const QByteArray random = QUuid::createUuid().toByteArray(QUuid::Id128);
    const QByteArray proof = Sha256Hex(account.toUtf8() + Sha256Hex(password.toUtf8()) + random);
    const QByteArray body = "<root><user>" + account.toHtmlEscaped().toUtf8() + "</user><random>" + random +
                            "</random><secinfo>" + proof + "</secinfo><clienttype>PC</clienttype></root>";
    https.write("POST /quelor/login.do HTTP/1.1\r\nHost: " + m_authAddress.toUtf8() +
                "\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: " +
                QByteArray::number(body.size()) + "\r\n\r\n" + body);
    const QByteArray answer = ReadAnswer(https, 15000);
    const int head = answer.indexOf("\r\n\r\n");
    const QByteArray document = OpenLoginAnswer(head < 0 ? QByteArray() : answer.mid(head + 4), password);
    m_token = ElementText(document, "token");
    const QByteArray xmpp = ElementText(document, "xmppaddr");
    const QByteArray user = ElementText(document, "user");
    if (m_token.isEmpty() || xmpp.isEmpty()) {
        m_error = "the login answer names no token or XMPP server: " + QString::fromUtf8(answer.left(400));
        return false;
    }
    m_jid = QString::fromUtf8(user.isEmpty() ? account.toUtf8() : user) + "@mirel.test";
    m_sysId = ElementText(document, "userid");
    *xmppPort = static_cast<quint16>(xmpp.mid(xmpp.lastIndexOf(':') + 1).toUInt());
    return true;
}

int HostilePeer::PutOwnProfile(const QByteArray& json)
{
    const int colon = m_cabAddress.lastIndexOf(':');
    if (colon < 0 || m_sysId.isEmpty())
        return 0;
    QSslSocket https;
    https.setSslConfiguration(TrustingOnly(m_caFile));
    https.connectToHostEncrypted(m_cabAddress.left(colon),
                                 static_cast<quint16>(m_cabAddress.mid(colon + 1).toUInt()));
    if (!https.waitForEncrypted(10000))
        return 0;
    https.write("PUT /v1/profiles/me HTTP/1.1\r\nHost: " + m_cabAddress.toUtf8() +
                "\r\nAuthorization: Basic " + (m_sysId + ":" + m_token).toBase64() +
                "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                QByteArray::number(json.size()) + "\r\n\r\n" + json);
    const QByteArray answer = ReadAnswer(https, 30000);
    // "HTTP/1.1 200 OK": the status stands after the first space.
    return answer.mid(answer.indexOf(' ') + 1, 3).toInt();
}

QByteArray HostilePeer::ReadPlain(const QByteArray& part, int ms)
{
    mireltest::WaitFor(
        [&] { return m_in.contains(part) || m_socket.state() != QAbstractSocket::ConnectedState; }, ms);
    return m_in;
}

bool HostilePeer::Stream(quint16 port)
{
    m_recorder = std::make_unique<WireRecorder>(port);
    m_socket.setSslConfiguration(TrustingOnly(m_caFile));
    m_socket.connectToHost("127.0.0.1", m_recorder->Port());
    if (!m_socket.waitForConnected(10000)) {
        m_error = "no connection to the XMPP server";
        return false;
    }
    // The stream in clear until the server's answer offers TLS; then TLS, and a new stream in it.
    Send(kHeader);
    if (!ReadPlain("starttls=", 10000).contains("starttls=")) {
        m_error = "the XMPP server offers no TLS: " + QString::fromUtf8(m_in);
        return false;
    }
    Send("<starttls xmlns=\"urn:ietf:params:xml:ns:xmpp-tls\"/>");
    if (!ReadPlain("<proceed", 10000).contains("<proceed")) {
        m_error = "the XMPP server did not proceed to TLS: " + QString::fromUtf8(m_in);
        return false;
    }
    m_in.clear();
    m_socket.startClientEncryption();
    if (!mireltest::WaitFor(
            [&] { return m_socket.isEncrypted() || m_socket.state() != QAbstractSocket::ConnectedState; },
            10000) ||
        !m_socket.isEncrypted()) {
        m_error = "no TLS on the XMPP stream: " + m_socket.errorString();
        return false;
    }
    Send(kHeader);
    ReadPlain("version=\"1.0\"", 10000);
    // The token mechanism: client type, bare address and token.
    Send("<auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\" mechanism=\"TOKEN\">" +
         ("PC:" + m_jid.toUtf8() + ":" + m_token).toBase64() + "</auth>");
    if (!ReadPlain("<success", 10000).contains("<success")) {
        m_error = "the token login was refused: " + QString::fromUtf8(m_in);
        return false;
    }
    m_in.clear();
    return true;
}

void HostilePeer::Send(const QByteArray& stanza)
{
    m_socket.write(stanza);
    m_socket.flush();
}

QList<int> HostilePeer::SipInvite(quint16 port, const QString& caller, int ms, const QByteArray& target)
{
    QUdpSocket socket;
    QList<int> statuses;
    if (!socket.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return statuses;
    const QByteArray host = "127.0.0.1:" + QByteArray::number(socket.localPort());
    const QByteArray tag = QUuid::createUuid().toString(QUuid::Id128).left(12).toLatin1();
    const QByteArray from = caller.toUtf8();
    const QByteArray sdp =
        "v=0\r\no=x 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
        "m=audio 40000 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n";
    const QByteArray uri = target.isEmpty() ? "sip:alice@127.0.0.1:" + QByteArray::number(port) : target;
    const QByteArray invite = "INVITE " + uri +
                              " SIP/2.0\r\n"
                              "Via: SIP/2.0/UDP " +
                              host + ";branch=z9hG4bK" + tag +
                              "\r\n"
                              "From: <sip:" +
                              from + "@mirel.test>;tag=" + tag +
                              "\r\n"
                              "To: <sip:alice@mirel.test>\r\n"
                              "Call-ID: " +
                              tag + "@" + host +
                              "\r\n"
                              "CSeq: 1 INVITE\r\n"
                              "Contact: <sip:" +
                              from + "@" + host +
                              ">\r\n"
                              "Max-Forwards: 70\r\n"
                              "Content-Type: application/sdp\r\n"
                              "Content-Length: " +
                              QByteArray::number(sdp.size()) + "\r\n\r\n" + sdp;
    socket.writeDatagram(invite, QHostAddress::LocalHost, port);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms && (statuses.isEmpty() || statuses.last() < 200)) {
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(static_cast<int>(ms - timer.elapsed())))
            continue;
        QByteArray answer(static_cast<int>(socket.pendingDatagramSize()), 0);
        socket.readDatagram(answer.data(), answer.size());
        if (answer.startsWith("SIP/2.0 "))
            statuses << answer.mid(8, 3).toInt();
    }
    return statuses;
}

QByteArray HostilePeer::WaitStanza(const QByteArray& part, int ms)
{
    QByteArray found;
    mireltest::WaitFor(
        [&] {
            for (int at = m_in.indexOf(part); at >= 0; at = m_in.indexOf(part, at + 1)) {
                int start = -1;
                QByteArray name;
                for (const char* kind : {"message", "iq", "presence"}) {
                    const int s = m_in.lastIndexOf(QByteArray("<") + kind, at);
                    if (s > start) {
                        start = s;
                        name = kind;
                    }
                }
                if (start < 0)
                    continue;
                const int tagEnd = m_in.indexOf('>', start);
                if (tagEnd < 0)
                    return false;
                int end = -1;
                if (m_in[tagEnd - 1] == '/' && at < tagEnd)
                    end = tagEnd + 1;
                else if (const int close = m_in.indexOf("</" + name + ">", at); close >= 0)
                    end = close + name.size() + 3;
                if (end < 0)
                    return false;  // not whole yet
                found = m_in.mid(start, end - start);
                return true;
            }
            return false;
        },
        ms);
    return found;
}

QByteArray HostilePeer::Received(int ms)
{
    mireltest::WaitFor([] { return false; }, ms);
    return m_in;
}

QString HostilePeer::Attribute(const QByteArray& stanza, const char* name)
{
    const QByteArray tag = stanza.left(stanza.indexOf('>') + 1);
    const QRegularExpressionMatch m =
        QRegularExpression(QString("\\s%1=[\"']([^\"']*)[\"']").arg(QLatin1String(name)))
            .match(QString::fromUtf8(tag));
    return m.hasMatch() ? m.captured(1) : QString();
}

QString HostilePeer::OfferFile(const QString& to, const QString& name, qint64 size)
{
    const QString sid = QString("s%1").arg(++m_ids);
    Send(OfferStanza(to, sid, name, size));
    return sid;
}

QByteArray HostilePeer::OfferStanza(const QString& to, const QString& sid, const QString& name, qint64 size)
{
    return "<iq type=\"set\" id=\"offer-" + sid.toUtf8() + "\" to=\"" + to.toUtf8() +
           "\"><si xmlns=\"http://jabber.org/protocol/si\" id=\"" + sid.toUtf8() +
           "\" profile=\"http://jabber.org/protocol/si/profile/file-transfer\">"
           "<file xmlns=\"http://jabber.org/protocol/si/profile/file-transfer\" name=\"" +
           name.toHtmlEscaped().toUtf8() + "\" size=\"" + QByteArray::number(size) +
           "\" date=\"2026-01-01T00:00:00Z\"/>"
           "<feature xmlns=\"http://jabber.org/protocol/feature-neg\"><x xmlns=\"jabber:x:data\" "
           "type=\"form\">"
           "<field var=\"stream-method\" type=\"list-single\"><option><value>"
           "http://jabber.org/protocol/bytestreams</value></option></field></x></feature></si></iq>";
}

qint64 HostilePeer::ProcessKb(qint64 pid, const char* field)
{
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(QByteArray(field) + ":"))
            return line.mid(static_cast<int>(qstrlen(field)) + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

bool HostilePeer::SendFile(const QString& to, const QString& sid, PeerStreamHost& host,
                           const QByteArray& content, int ms)
{
    if (!OpenStream(to, sid, host, ms))
        return false;
    host.Deliver(content);
    return true;
}

bool HostilePeer::OpenStream(const QString& to, const QString& sid, PeerStreamHost& host, int ms)
{
    // The accept answers the offer's id.
    if (WaitStanza("id=\"offer-" + sid.toUtf8() + "\"", ms).isEmpty())
        return false;
    Send("<iq type=\"set\" id=\"bytestream-" + sid.toUtf8() + "\" to=\"" + to.toUtf8() +
         "\"><query xmlns=\"http://jabber.org/protocol/bytestreams\" sid=\"" + sid.toUtf8() +
         "\"><streamhost host=\"127.0.0.1\" jid=\"" + m_jid.toUtf8() + "/files\" port=\"" +
         QByteArray::number(host.Port()) + "\"/></query></iq>");
    if (!mireltest::WaitFor([&] { return host.Tunnelled(); }, ms) ||
        WaitStanza("id=\"bytestream-" + sid.toUtf8() + "\"", ms).isEmpty())
        return false;
    return true;
}

}  // namespace e2e
