// A raw XMPP link to the operator's XMPP server for the server's suites: the stream header of the
// simplified client dialect, text sent as written, STARTTLS on request, and what came back read up
// to a mark.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslSocket>

#include <algorithm>

namespace xmpptest {

const char kHeader[] =
    "<?xml version='1.0'?><stream:stream to=\"mirel.test\" version=\"1.0\" "
    "xmlns:stream=\"http://etherx.jabber.org/streams\" xmlns=\"jabber:client:simplified\">\r\n";

class Raw
{
public:
    explicit Raw(quint16 port)
    {
        m_socket.connectToHost("127.0.0.1", port);
        m_socket.waitForConnected(10000);
    }
    void Send(const QByteArray& text)
    {
        m_socket.write(text);
        m_socket.flush();
    }
    // Reads until the text has arrived (or the peer closed / 10 s passed); what arrived so far.
    QByteArray ReadUntil(const QByteArray& part)
    {
        while (!m_in.contains(part)) {
            if (!m_socket.waitForReadyRead(10000))
                break;
            m_in += m_socket.readAll();
        }
        return m_in;
    }
    // Reads until `then` has arrived after `part`; what arrived so far.
    QByteArray ReadUntilAfter(const QByteArray& part, const QByteArray& then)
    {
        while (m_in.indexOf(part) < 0 || m_in.indexOf(then, m_in.indexOf(part)) < 0) {
            if (!m_socket.waitForReadyRead(10000))
                break;
            m_in += m_socket.readAll();
        }
        return m_in;
    }
    // Reads whatever arrives for the time given; what arrived so far.
    QByteArray ReadFor(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            m_socket.waitForReadyRead(static_cast<int>(std::max<qint64>(1, ms - timer.elapsed())));
            m_in += m_socket.readAll();
        }
        return m_in;
    }
    QByteArray Plain(const QByteArray& user, const QByteArray& password)
    {
        return "<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='PLAIN'>" +
               (QByteArray(1, '\0') + user + QByteArray(1, '\0') + password).toBase64() + "</auth>";
    }

    // The stream header and a PLAIN login; true when the server answered success.
    bool LogIn(const QByteArray& user, const QByteArray& password)
    {
        Send(kHeader);
        ReadUntil("version=\"1.0\">");
        Send(Plain(user, password));
        return ReadUntil("<success").contains("<success");
    }
    // Asks for TLS after the server's header and switches to it (the server's certificate is not
    // checked here); what arrived before is forgotten. True once encrypted.
    bool StartTls()
    {
        Send("<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>");
        if (!ReadUntil("<proceed").contains("<proceed"))
            return false;
        m_in.clear();
        QSslConfiguration tls = m_socket.sslConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_socket.setSslConfiguration(tls);
        m_socket.startClientEncryption();
        return m_socket.waitForEncrypted(10000);
    }
    // Whether the server ended the connection within the time (what it sent is read meanwhile).
    bool WaitClosed(int timeoutMs)
    {
        if (m_socket.state() != QAbstractSocket::UnconnectedState)
            m_socket.waitForDisconnected(timeoutMs);
        m_in += m_socket.readAll();
        return m_socket.state() == QAbstractSocket::UnconnectedState;
    }
    const QByteArray& In() const { return m_in; }

private:
    QSslSocket m_socket;
    QByteArray m_in;
};

}  // namespace xmpptest
