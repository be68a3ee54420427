// A hand-made peer for the program-level cases: it logs in the way the program does (the login
// answer of the authentication server over HTTPS, then the XMPP stream switched to TLS and the
// token from that answer), and then writes stanzas of its own making, as a hostile user with a
// client of his own would. Its link passes a relay that keeps every byte on the wire, so a test
// can look at what crossed it. Beside it: a SOCKS5 stream host of the peer's own that serves the
// files it offers, and a listener that only counts who connects to it.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpServer>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace e2e {

// Forwards one TCP connection from a port of its own to `target` on 127.0.0.1 and keeps the bytes
// of both directions as they crossed.
class WireRecorder
{
public:
    explicit WireRecorder(quint16 target);
    ~WireRecorder();
    WireRecorder(const WireRecorder&) = delete;
    WireRecorder& operator=(const WireRecorder&) = delete;

    quint16 Port() const { return m_port; }
    QByteArray Bytes() const;

private:
    void Run();

    quint16 m_target;
    quint16 m_port = 0;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    mutable std::mutex m_lock;
    QByteArray m_bytes;
};

// A listening port on 127.0.0.1 that never answers; it only tells how many connections came.
class SilentListener
{
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    quint16 Port() const { return m_port; }
    // The connections made to the port so far (taken from the queue of the listening socket, so a
    // connection counts even when nobody was there to accept it).
    int Connections();

private:
    int m_socket = -1;
    quint16 m_port = 0;
    int m_count = 0;
};

// A SOCKS5 server without authentication that takes every CONNECT and, once told to, writes the
// content it was given into the tunnel and closes it.
class PeerStreamHost : public QObject
{
public:
    PeerStreamHost();
    quint16 Port() const { return m_server.serverPort(); }
    // Whether a client has gone through the SOCKS5 greeting and its CONNECT.
    bool Tunnelled() const { return m_tunnelled; }
    // Writes `content` into the open tunnel and closes it.
    void Deliver(const QByteArray& content);
    // Writes one byte into the open tunnel every `ms`, and never closes it.
    void Trickle(int ms);

private:
    void Read();

    QTcpServer m_server;
    QTcpSocket* m_client = nullptr;
    QByteArray m_in;
    int m_step = 0;
    bool m_tunnelled = false;
    QTimer m_trickle;
};

class HostilePeer : public QObject
{
public:
    // `operatorOutput`: the lines the local operator printed ("auth 127.0.0.1:PORT", "ca PATH").
    explicit HostilePeer(const QString& operatorOutput);
    ~HostilePeer() override;

    // Logs in as the program does; false with the reason in Error().
    bool LogIn(const QString& account, const QString& password);
    QString Error() const { return m_error; }
    // The bare address the operator knows the peer by ("bob@mirel.test") and its token.
    QString Jid() const { return m_jid; }
    QByteArray Token() const { return m_token; }

    void Send(const QByteArray& stanza);
    // Waits up to `ms` for a whole received stanza with `part` in it; the first such stanza's text
    // (empty when none came).
    QByteArray WaitStanza(const QByteArray& part, int ms);
    // Everything received so far, after waiting `ms` for more.
    QByteArray Received(int ms);
    // The value of the attribute `name` in the first tag of `stanza`.
    static QString Attribute(const QByteArray& stanza, const char* name);
    // Everything the link carried on the wire, both ways, before and after the switch to TLS.
    QByteArray Wire() const { return m_recorder ? m_recorder->Bytes() : QByteArray(); }

    // Puts `json` as the body of a change of the peer's own profile to the address-book server, as
    // the program's profile editor does, but with whatever fields and lengths it likes; the answer's
    // HTTP status (0 when none came).
    int PutOwnProfile(const QByteArray& json);

    // How often `part` came on the link so far.
    int Count(const QByteArray& part) const { return m_in.count(part); }

    // Offers a file of `size` bytes named `name` to `to`; the offer's stream id.
    QString OfferFile(const QString& to, const QString& name, qint64 size);
    // The offer stanza of OfferFile for the stream id `sid` (its iq id is "offer-" and the sid).
    static QByteArray OfferStanza(const QString& to, const QString& sid, const QString& name, qint64 size);
    // Once the offer `sid` was accepted: names `host` as its stream host, waits for the receiver's
    // tunnel and its answer, and sends `content` through it. False when a step did not come within
    // `ms`.
    bool SendFile(const QString& to, const QString& sid, PeerStreamHost& host, const QByteArray& content,
                  int ms);
    // The steps of SendFile up to the receiver's answer, without writing anything into the tunnel.
    bool OpenStream(const QString& to, const QString& sid, PeerStreamHost& host, int ms);

    // Sends an INVITE of a caller named `caller` (an offer of PCMU audio) straight to the SIP port
    // `port` of 127.0.0.1, as a peer who bypasses the operator's proxy would, from a UDP socket of
    // its own; the statuses of the answers that came within `ms`, up to the final one. With
    // `target` the request is for that address instead (alice's of the operator's domain, say,
    // sent to the operator's own SIP port).
    static QList<int> SipInvite(quint16 port, const QString& caller, int ms,
                                const QByteArray& target = QByteArray());
    // A figure of /proc/PID/status in kilobytes ("VmRSS", "VmHWM"); -1 when it cannot be read.
    static qint64 ProcessKb(qint64 pid, const char* field);

private:
    bool LoginAnswer(const QString& account, const QString& password, quint16* xmppPort);
    bool Stream(quint16 port);
    QByteArray ReadPlain(const QByteArray& part, int ms);

    QString m_authAddress;
    QString m_caFile;
    QString m_cabAddress;
    QByteArray m_sysId;
    QString m_error;
    QString m_jid;
    QByteArray m_token;
    std::unique_ptr<WireRecorder> m_recorder;
    QSslSocket m_socket;
    QByteArray m_in;
    int m_ids = 0;
};

}  // namespace e2e
