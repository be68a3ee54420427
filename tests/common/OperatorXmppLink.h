// A raw XMPP link to the local operator program's XMPP server for the tests that speak to it
// without a program: the stream header of the simplified client dialect, STARTTLS (the operator
// takes a password only over an encrypted stream; its certificate is not checked here), the new
// header and a PLAIN login with the account's password. Text is sent as written and what came back
// is read up to a mark.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslSocket>

namespace mireltest {

class OperatorXmppLink
{
public:
    OperatorXmppLink(quint16 port, const QByteArray& user, const QByteArray& password)
    {
        m_socket.connectToHost("127.0.0.1", port);
        if (!m_socket.waitForConnected(10000))
            return;
        Send(kHeader);
        if (!ReadUntil("starttls=").contains("starttls="))
            return;
        Send("<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>");
        if (!ReadUntil("<proceed").contains("<proceed"))
            return;
        m_in.clear();
        QSslConfiguration tls = m_socket.sslConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_socket.setSslConfiguration(tls);
        m_socket.startClientEncryption();
        if (!m_socket.waitForEncrypted(10000))
            return;
        Send(kHeader);
        ReadUntil("version=\"1.0\"");
        Send("<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='PLAIN'>" +
             (QByteArray(1, '\0') + user + QByteArray(1, '\0') + password).toBase64() + "</auth>");
        m_loggedIn = ReadUntil("<success").contains("<success");
    }
    bool LoggedIn() const { return m_loggedIn; }
    void Send(const QByteArray& text)
    {
        m_socket.write(text);
        m_socket.flush();
    }
    // What arrived so far, once it holds `part`, `ms` have passed or the link ended.
    QByteArray ReadUntil(const QByteArray& part, int ms = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        // A test's event loop may have read what came meanwhile into the socket's buffer.
        m_in += m_socket.readAll();
        while (!m_in.contains(part) && timer.elapsed() < ms &&
               m_socket.state() == QAbstractSocket::ConnectedState) {
            m_socket.waitForReadyRead(200);
            m_in += m_socket.readAll();
        }
        return m_in;
    }
    // Takes what arrives within the time.
    const QByteArray& Poll(int ms)
    {
        if (m_socket.waitForReadyRead(ms))
            m_in += m_socket.readAll();
        return m_in;
    }
    const QByteArray& In() const { return m_in; }

private:
    static constexpr const char* kHeader =
        "<?xml version='1.0'?><stream:stream to=\"mirel.test\" version=\"1.0\" "
        "xmlns:stream=\"http://etherx.jabber.org/streams\" xmlns=\"jabber:client:simplified\">\r\n";

    QSslSocket m_socket;
    QByteArray m_in;
    bool m_loggedIn = false;
};

}  // namespace mireltest
