#include "operator/xmpp/XmppServer.h"

#include "operator/common/LoginThrottle.h"
#include "operator/common/OperatorStore.h"
#include "operator/common/PeerThread.h"
#include "operator/common/UnloggedConnections.h"
#include "operator/xmpp/XmlNode.h"
#include "operator/xmpp/XmppOfflineStore.h"
#include "operator/xmpp/XmppServerModule.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpServer>

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <set>

namespace mirelpeers {

namespace {

const char kNsClient[] = "jabber:client:simplified";
// The login time of a successful authentication, in UTC, in the form the client sets its clock from.
const char kServerTimeFormat[] = "yyyy-MM-dd'T'HH:mm:ss'Z'";
const char kNsTls[] = "urn:ietf:params:xml:ns:xmpp-tls";
const char kNsSasl[] = "urn:ietf:params:xml:ns:xmpp-sasl";
const char kNsAck[] = "urn:xmpp:sm:2";

QByteArray StreamError(const char* condition)
{
    return QByteArray("<stream:error><") + condition +
           " xmlns=\"urn:ietf:params:xml:ns:xmpp-streams\"/></stream:error></stream:stream>";
}

}  // namespace

QByteArray ErrorReply(const XmlNode& stanza, const QString& serverJid, const char* code, const char* type,
                      const char* condition)
{
    std::unique_ptr<XmlNode> reply = stanza.Clone();
    const QString from = stanza.Attr(QStringLiteral("from"));
    const QString to = stanza.Attr(QStringLiteral("to"));
    reply->SetAttr(QStringLiteral("type"), QStringLiteral("error"));
    reply->SetAttr(QStringLiteral("to"), from);
    reply->SetAttr(QStringLiteral("from"), to.isEmpty() ? serverJid : to);
    std::unique_ptr<XmlNode> error(new XmlNode);
    error->name = QStringLiteral("error");
    error->attrs = {{QStringLiteral("code"), QString::fromLatin1(code)},
                    {QStringLiteral("type"), QString::fromLatin1(type)}};
    std::unique_ptr<XmlNode> cond(new XmlNode);
    cond->name = QString::fromLatin1(condition);
    cond->attrs = {{QStringLiteral("xmlns"), QStringLiteral("urn:ietf:params:xml:ns:xmpp-stanzas")}};
    error->children.push_back(std::move(cond));
    reply->children.push_back(std::move(error));
    return reply->Print();
}

QByteArray MessageAcknowledgement(const QString& id, const QString& from, const QString& to)
{
    QByteArray ack = "<a xmlns=\"urn:xmpp:sm:2\" id=\"" + id.toHtmlEscaped().toUtf8() + "\"";
    if (!from.isEmpty())
        ack += " from=\"" + from.toHtmlEscaped().toUtf8() + "\"";
    ack += " to=\"" + to.toHtmlEscaped().toUtf8() + "\"><utc xmlns=\"urn:xmpp:time\">" +
           QDateTime::currentDateTimeUtc().toString("yyyy-MM-ddTHH:mm:ssZ").toUtf8() + "</utc></a>";
    return ack;
}

QString BareJidOf(const QString& jid)
{
    const int slash = jid.indexOf('/');
    return (slash < 0 ? jid : jid.left(slash)).toLower();
}

QString XmppReceived::Attr(const QString& attr) const
{
    // Attributes of the element's own start tag.
    const int end = xml.indexOf('>');
    const QByteArray tag = xml.left(end < 0 ? xml.size() : end);
    const QByteArray key = " " + attr.toUtf8() + "=\"";
    const int at = tag.indexOf(key);
    if (at < 0)
        return QString();
    const int start = at + key.size();
    const int close = tag.indexOf('"', start);
    return QString::fromUtf8(tag.mid(start, close - start));
}

class XmppServerLink;

// The server proper, on the server's thread.
class XmppServerCore : public QTcpServer, public XmppServerContext
{
public:
    XmppServerCore(XmppServer* owner, QObject* parent) : QTcpServer(parent), m_owner(owner)
    {
        m_clock.start();
        KeepAccepting(this);
    }

    QString Domain() const override { return m_options.domain; }
    bool HasAccount(const QString& bareJid) const override { return m_accounts.contains(bareJid.toLower()); }
    bool IsOnline(const QString& bareJid) const override { return m_online.contains(bareJid.toLower()); }
    QStringList OnlineAccounts() const override { return m_online.keys(); }
    void Deliver(const QString& bareJid, const QByteArray& raw) override;
    void DeliverInPlace(const QString& bareJid, const QByteArray& raw, const QByteArray& replacing) override;
    bool HasRoomFor(const QString& bareJid, qint64 bytes) const override;
    bool Blocks(const QString& receiver, const QString& sender) const override
    {
        return m_options.blocks && !receiver.isEmpty() && !sender.isEmpty() &&
               m_options.blocks(receiver.toLower(), sender.toLower());
    }
    std::vector<std::shared_ptr<XmppServerModule>> m_modules;

    void incomingConnection(qintptr descriptor) override;

    XmppServer* m_owner;
    XmppServerOptions m_options;
    LoginThrottle m_throttle;  // of failed logins
    QSslCertificate m_cert;
    QList<QSslCertificate> m_chain;
    QSslKey m_key;
    QHash<QString, XmppAccount> m_accounts;
    QHash<QString, XmppServerLink*> m_online;
    XmppOfflineStore m_offline;
    // Keeps what a link's client did not acknowledge for its account's next login.
    void KeepUnacked(XmppServerLink* link);
    QHash<QString, QString> m_authSessions;
    // The full address each delivered iq request was sent to, by requester in the order asked:
    // the answer (from that addressee with that id) is stamped with it, as a server stamps the
    // answering resource's full address. An entry ends with its answer, with the link of either
    // side, after XmppServerOptions::askedTimeoutMs, and beyond kAskedPerAccount of one requester
    // his oldest goes: one account's unanswered requests take no room from anyone else's.
    struct Asked
    {
        QString addressee;
        QString id;
        QString address;
        qint64 at;  // m_clock time of the request
    };
    QHash<QString, std::deque<Asked>> m_asked;
    QElapsedTimer m_clock;
    static constexpr size_t kAskedPerAccount = 256;
    void NoteAsked(const QString& requester, const QString& addressee, const QString& id,
                   const QString& address);
    // The full address the request of `requester` to `addressee` with the id went to (its entry
    // ends here); empty when none is kept.
    QString TakeAsked(const QString& requester, const QString& addressee, const QString& id);
    // Ends the entries past their time, and those of or to the account whose link ended (empty: none).
    void ForgetAsked(const QString& account);
    XmppServer::Hook m_hook;
    int m_nextLink = 1;
    int m_connections = 0;
    // Links not logged in yet, by peer address.
    QHash<QString, int> m_pendingByPeer;
    QTimer m_sweep;          // closes the links past their time-outs
    qint64 m_lastSweep = 0;  // m_clock time of its last run
    void StartSweep();
    qint64 IdleTimeoutMs() const
    {
        return m_options.idleTimeoutMs < 0 ? std::max<qint64>(3000LL * m_options.heartbeat, 15 * 60 * 1000)
                                           : m_options.idleTimeoutMs;
    }

    bool TlsAvailable() const { return !m_cert.isNull() && !m_key.isNull(); }
    void Route(XmppServerLink* from, XmlNode& stanza);
    void Refuse(XmppServerLink* from, const XmlNode& stanza, const char* code, const char* type,
                const char* condition);
    // What an account keeps at its server (its roster and private storage, and the vCard of its
    // bare address) is read and changed by its owner only: an iq of that kind from another account
    // goes no further, a request answered here on the account's behalf (forbidden; a vCard get:
    // service-unavailable, as the server keeps none) and an answer (a forged roster result) dropped.
    // True when it was taken.
    bool AnswersForAccount(XmppServerLink* from, const XmlNode& iq, bool fullJid);
    // Room kept below the client's stanza limit for what the server adds to a stanza it routes.
    static constexpr qint64 kDeliveryMargin = 4 * 1024;
    void Online(XmppServerLink* link);
    void Offline(XmppServerLink* link);

    // With the operator's database, what the links read in one turn of the server's event loop
    // is one transaction: the changes it brings go to the disk together, and what the server
    // sends meanwhile is held until they are committed, so that no answer goes out for a change
    // that could still be lost. Begun at each read; ended at the next turn or when a link closes.
    // When the database refuses the transaction, each stanza of it that asked for a change is
    // answered with an error instead of what it brought (for every link), and the messages it
    // handed to a live link are not kept as sent: nothing of it stays as if it were stored.
    void HoldAnswers();
    void ReleaseAnswers();
    // Routes a logged-in link's stanza, with what it sends held under its own mark.
    void RouteHeld(XmppServerLink* from, XmlNode& stanza);
    bool m_holding = false;
    std::vector<QPointer<XmppServerLink>> m_held;  // links with held bytes, in the order they got some
    int m_cause = 0;                               // the mark of the stanza being routed while held (0: none)
    int m_lastCause = 0;
    qint64 m_causeWrites = 0;  // the database's batch changes when it began
    // The marks of the held stanzas that asked for changes, with the count of the batch's changes
    // once each was routed.
    std::vector<std::pair<int, qint64>> m_changed;
    // Messages handed to a live link while held: mark, link, id.
    struct HeldTrack
    {
        int cause;
        QPointer<XmppServerLink> link;
        QString id;
    };
    std::vector<HeldTrack> m_heldTracks;
};

class XmppServerLink : public QObject, public XmppLink
{
public:
    XmppServerLink(XmppServerCore* core, QSslSocket* socket, int number)
        : QObject(core), m_core(core), m_socket(socket), m_number(number)
    {
        m_clock.start();
        // Before a login the stream carries only its header, STARTTLS and the login itself.
        m_reader.SetMaxStanzaBytes(kLoginStanzaBytes);
        m_socket->setParent(this);
        connect(m_socket, &QSslSocket::readyRead, this, [this] { OnRead(); });
        connect(m_socket, &QSslSocket::disconnected, this, [this] { OnGone(); });
        connect(m_socket, &QSslSocket::encrypted, this, [this] { OnRead(); });
        connect(m_socket, qOverload<const QList<QSslError>&>(&QSslSocket::sslErrors), this,
                [this](const QList<QSslError>&) { m_socket->ignoreSslErrors(); });
    }

    ~XmppServerLink() override
    {
        LoggedInOrGone();
        // The socket (a child) must not report its end into a link that is going away.
        m_gone = true;
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }

    int Number() const override { return m_number; }
    QString Account() const override { return m_account; }
    bool Encrypted() const override { return m_socket->isEncrypted(); }
    void Send(const QByteArray& raw) override
    {
        if (m_core->m_holding) {
            const int cause = m_core->m_cause;
            if (!m_held.empty() && m_held.back().cause == cause && !m_held.back().failed) {
                m_held.back().bytes += raw;
                return;
            }
            Hold(HeldPart{cause, raw, nullptr});
            return;
        }
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->write(raw);
    }
    // Where the answers to the stanza of the mark begin: when the stanza's changes are refused, an
    // error answer to `failed` (the stanza's head, if it asked for an answer) goes there instead.
    void HoldFailureAnswer(int cause, std::unique_ptr<XmlNode> failed)
    {
        Hold(HeldPart{cause, QByteArray(), std::move(failed)});
    }
    // Writes what was held for the end of the server's transaction; the stanzas of the marks in
    // `lost` were not kept.
    void WriteHeld(const std::set<int>& lost)
    {
        std::vector<HeldPart> held;
        held.swap(m_held);
        QByteArray out;
        for (const HeldPart& part : held) {
            if (!lost.count(part.cause))
                out += part.bytes;
            else if (part.failed)
                out += ErrorReply(*part.failed, m_core->m_options.domain, "500", "wait",
                                  "internal-server-error");
        }
        if (!out.isEmpty() && m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->write(out);
    }
    void Drop() override
    {
        m_held.clear();
        m_socket->abort();
        OnGone();
    }
    // Ends the stream: once what was sent is written, the sending side is shut and what the peer
    // still sends is read and dropped until it closes too, so that its unread bytes do not make
    // the end a reset that loses the last answer (a stream error) on its way. A peer that reads
    // or closes nothing is dropped after a grace time.
    void Close()
    {
        if (m_closing)
            return;
        m_closing = true;
        m_core->ReleaseAnswers();  // what was held goes out before the end
        m_socket->flush();
        if (m_socket->bytesToWrite() == 0 && !m_socket->isEncrypted() && m_socket->socketDescriptor() >= 0)
            ::shutdown(static_cast<int>(m_socket->socketDescriptor()), SHUT_WR);
        else
            m_socket->disconnectFromHost();
        QTimer::singleShot(kCloseGraceMs, this, [this] { Drop(); });
    }

    // Counted among its peer's links that have not logged in. At the bound, the peer's link of
    // those that has been quiet the longest (one closing already first) is dropped to make room,
    // so that one program holding links it never logs in shuts no other client of the address out
    // (false: there is none to drop).
    bool CountPending()
    {
        m_peer = m_socket->peerAddress().toString();
        if (m_core->m_pendingByPeer.value(m_peer) >= m_core->m_options.maxPendingPerPeer) {
            XmppServerLink* quietest = nullptr;
            const auto quieter = [](const XmppServerLink* a, const XmppServerLink* b) {
                if (a->m_closing != b->m_closing)
                    return a->m_closing;
                const qint64 aLast = a->m_clock.msecsSinceReference() + a->m_lastRead;
                const qint64 bLast = b->m_clock.msecsSinceReference() + b->m_lastRead;
                return aLast != bLast ? aLast < bLast : a->m_number < b->m_number;
            };
            for (QObject* child : m_core->children()) {
                auto* link = dynamic_cast<XmppServerLink*>(child);
                if (link && link != this && link->m_pending && !link->m_gone && link->m_peer == m_peer &&
                    (!quietest || quieter(link, quietest)))
                    quietest = link;
            }
            if (!quietest)
                return false;
            quietest->Drop();
        }
        ++m_core->m_pendingByPeer[m_peer];
        m_pending = true;
        // And among the process's connections without a login, on every server and address.
        m_unlogged = UnloggedConnections::Instance().Enter(this, [this] { Drop(); });
        return true;
    }

    // Counts the link as heard from now, for its idle time-out.
    void HeardNow() { m_lastRead = m_clock.elapsed(); }
    // Closes the link when it is past its login or idle time-out.
    void CheckTimeouts()
    {
        if (m_gone || m_closing)
            return;
        const qint64 now = m_clock.elapsed();
        const int login = m_core->m_options.loginTimeoutMs;
        const qint64 idle = m_core->IdleTimeoutMs();
        if ((m_account.isEmpty() && login > 0 && now > login) ||
            (!m_account.isEmpty() && idle > 0 && now - m_lastRead > idle)) {
            Send(StreamError("connection-timeout"));
            Close();
        }
    }

    // Messages sent to this link that its client has not acknowledged yet (id and the stanza
    // stamped for later delivery): a client that ends before it has taken them gets them again
    // at its next login instead of losing them in the socket.
    // Their number is bounded by the account's queue cap (XmppServerOptions::queueCount).
    void Track(const QString& id, const QByteArray& stamped)
    {
        if (m_core->m_holding && m_core->m_cause)
            m_core->m_heldTracks.push_back({m_core->m_cause, this, id});
        m_unackedBytes += stamped.size();
        m_unacked.push_back({id, stamped});
    }
    // Takes back the last message with the id handed to this link: it was not kept.
    void Untrack(const QString& id)
    {
        for (auto it = m_unacked.rbegin(); it != m_unacked.rend(); ++it) {
            if (it->first == id) {
                m_unackedBytes -= it->second.size();
                m_unacked.erase(std::next(it).base());
                return;
            }
        }
    }
    int PendingCount() const { return static_cast<int>(m_unacked.size()); }
    qint64 PendingBytes() const { return m_unackedBytes; }
    void Acknowledged(const QString& id)
    {
        for (auto it = m_unacked.begin(); it != m_unacked.end(); ++it) {
            if (it->first == id) {
                m_unackedBytes -= it->second.size();
                if (m_core->m_options.ackGraceMs > 0)
                    m_recentlyAcked.push_back({m_clock.elapsed(), std::move(*it)});
                m_unacked.erase(it);
                break;
            }
        }
        ForgetOldAcks();
    }
    // What the next login gets again: the unacknowledged messages and, when the stream did not
    // end cleanly, those acknowledged within the grace time, in the order they were sent.
    std::deque<std::pair<QString, QByteArray>> TakeUnacked()
    {
        ForgetOldAcks();
        std::deque<std::pair<QString, QByteArray>> kept;
        if (!m_streamEnded) {
            for (auto& acked : m_recentlyAcked)
                kept.push_back(std::move(acked.second));
        }
        m_recentlyAcked.clear();
        for (auto& message : m_unacked)
            kept.push_back(std::move(message));
        m_unacked.clear();
        m_unackedBytes = 0;
        return kept;
    }

private:
    void ForgetOldAcks()
    {
        const qint64 now = m_clock.elapsed();
        while (!m_recentlyAcked.empty() &&
               (now - m_recentlyAcked.front().first > m_core->m_options.ackGraceMs ||
                m_recentlyAcked.size() > kUnackedCap))
            m_recentlyAcked.pop_front();
    }

    void LoggedInOrGone()
    {
        if (!m_pending)
            return;
        m_pending = false;
        UnloggedConnections::Instance().Leave(m_unlogged);
        m_unlogged = 0;
        auto it = m_core->m_pendingByPeer.find(m_peer);
        if (it != m_core->m_pendingByPeer.end() && --*it <= 0)
            m_core->m_pendingByPeer.erase(it);
    }

    void OnGone()
    {
        if (m_gone)
            return;
        LoggedInOrGone();
        m_gone = true;
        m_core->Offline(this);
        deleteLater();
    }

    void OnRead()
    {
        if (m_gone)
            return;
        if (m_closing) {
            m_socket->readAll();
            return;
        }
        m_lastRead = m_clock.elapsed();
        m_core->HoldAnswers();
        // In slices, each handled before the next is read: what waits parsed stays small.
        while (!m_gone && !m_paused && m_socket->bytesAvailable() > 0) {
            m_reader.AddData(m_socket->read(kReadSlice));
            if (!HandleEvents())
                return;
        }
    }

    // Handles what the reader has; false when the stream restarted or the link is going.
    bool HandleEvents()
    {
        for (;;) {
            if (m_gone || m_closing)
                return false;
            if (m_paused)
                return true;  // read on once the login's refusal is out
            std::unique_ptr<XmlNode> node;
            const StanzaReader::Event event = m_reader.Next(&node);
            if (event == StanzaReader::NeedMore)
                return true;
            if (event == StanzaReader::Error) {
                Send(StreamError(m_reader.ErrorCondition()));
                Close();
                return false;
            }
            if (event == StanzaReader::StreamEnd) {
                m_streamEnded = true;
                if (Recording())
                    Record(QStringLiteral("/stream:stream"), "</stream:stream>");
                Send("</stream:stream>");
                Close();
                return false;
            }
            if (Recording())
                Record(node->name, node->Print());
            if (m_core->m_hook && m_core->m_hook(this, *node))
                continue;
            const bool restart = event == StanzaReader::StreamStart ? OnHeader(*node) : OnStanza(*node);
            if (restart || m_gone)
                return false;  // the reader was restarted or the link is going
        }
    }

    bool Recording() const { return m_core->m_owner && m_core->m_options.record; }

    // Keeps what the link received for Find and Expect (the stream's end as "/stream:stream").
    void Record(const QString& name, const QByteArray& xml)
    {
        XmppReceived received;
        received.link = m_number;
        received.account = m_account;
        received.name = name;
        received.xml = xml;
        m_core->m_owner->Record(received);
    }

    bool OnHeader(const XmlNode& header)
    {
        const XmppServerOptions& o = m_core->m_options;
        const bool offer = !o.starttls.isEmpty() && m_core->TlsAvailable() && !Encrypted();
        QByteArray reply =
            "<?xml version='1.0'?><stream:stream xmlns=\"jabber:client:simplified\" "
            "xmlns:stream=\"http://etherx.jabber.org/streams\" id=\"";
        reply += QUuid::createUuid().toString(QUuid::Id128).left(16).toUtf8();
        reply += "\" from=\"" + o.domain.toUtf8() + "\" version=\"1.0\"";
        if (offer)
            reply += " starttls=\"" + o.starttls.toUtf8() + "\"";
        reply += ">";
        Send(reply);
        if (header.name != QLatin1String("stream:stream") ||
            header.Attr(QStringLiteral("xmlns")) != kNsClient ||
            header.Attr(QStringLiteral("version")) != QLatin1String("1.0")) {
            Send(StreamError("invalid-namespace"));
            Close();
            return true;
        }
        if (header.Attr(QStringLiteral("to")).toLower() != o.domain) {
            Send(StreamError("host-unknown"));
            Close();
            return true;
        }
        return false;
    }

    bool OnStanza(XmlNode& stanza)
    {
        const QString local = stanza.LocalName();
        const QString ns = stanza.OwnNamespace();
        if (m_account.isEmpty() && ((local == QLatin1String("starttls") && ns == kNsTls) ||
                                    (local == QLatin1String("auth") && ns == kNsSasl)))
            UnloggedConnections::Instance().Begin(m_unlogged);  // a login under way goes last
        if (local == QLatin1String("starttls") && ns == kNsTls) {
            if (!m_core->TlsAvailable() || Encrypted()) {
                Send("<failure xmlns=\"urn:ietf:params:xml:ns:xmpp-tls\"/></stream:stream>");
                Close();
                return true;
            }
            // Everything before the proceed goes out in the clear, the rest encrypted.
            m_core->ReleaseAnswers();
            Send("<proceed xmlns=\"urn:ietf:params:xml:ns:xmpp-tls\"/>");
            m_socket->flush();
            m_reader.Restart();
            QSslConfiguration config = m_socket->sslConfiguration();
            config.setLocalCertificate(m_core->m_cert);
            config.setLocalCertificateChain(QList<QSslCertificate>() << m_core->m_cert << m_core->m_chain);
            config.setPrivateKey(m_core->m_key);
            config.setPeerVerifyMode(QSslSocket::VerifyNone);
            m_socket->setSslConfiguration(config);
            m_socket->startServerEncryption();
            return true;
        }
        if (local == QLatin1String("auth") && ns == kNsSasl) {
            OnAuth(stanza);
            return false;
        }
        if (m_account.isEmpty()) {
            Send(StreamError("not-authorized"));
            Close();
            return true;
        }
        m_core->RouteHeld(this, stanza);
        return false;
    }

    void Fail(const char* code, const char* condition)
    {
        Send(QByteArray("<failure xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\" code=\"") + code + "\"><" +
             condition + "/></failure>");
    }

    // The bare JID a login names: a name without a domain is of this server's.
    QString AccountJid(const QString& name) const
    {
        QString jid = BareJidOf(name);
        if (!jid.contains('@'))
            jid += '@' + m_core->m_options.domain;
        return jid;
    }

    void OnAuth(const XmlNode& auth)
    {
        const XmppServerOptions& o = m_core->m_options;
        if (o.starttls == QLatin1String("required") && !Encrypted()) {
            Fail("403", "encryption-required");
            return;
        }
        const QByteArray decoded = QByteArray::fromBase64(auth.Text().trimmed().toLatin1());
        const QString mechanism = auth.Attr(QStringLiteral("mechanism"));
        QString account;
        QString named;  // the account the login names, right or wrong
        if (mechanism == QLatin1String("TOKEN")) {
            // client type ":" bare JID ":" token
            const int first = decoded.indexOf(':');
            const int second = first < 0 ? -1 : decoded.indexOf(':', first + 1);
            if (second > 0) {
                const QString jid = QString::fromUtf8(decoded.mid(first + 1, second - first - 1)).toLower();
                const QString token = QString::fromUtf8(decoded.mid(second + 1));
                named = jid;
                const auto it = m_core->m_accounts.constFind(jid);
                if (it != m_core->m_accounts.constEnd() &&
                    (o.tokenCheck ? o.tokenCheck(jid, token) : !it->token.isEmpty() && it->token == token))
                    account = jid;
            }
            m_core->m_authSessions[account.isEmpty() ? QString() : account] =
                auth.Attr(QStringLiteral("sessionID"));
        } else if (mechanism == QLatin1String("PLAIN")) {
            // The password travels as it stands: never over a stream that could be encrypted and
            // is not.
            if (m_core->TlsAvailable() && !Encrypted()) {
                Fail("403", "encryption-required");
                return;
            }
            // authorization id NUL authentication id NUL password
            const QList<QByteArray> parts = decoded.split('\0');
            if (parts.size() == 3) {
                const QString jid = AccountJid(QString::fromUtf8(parts[1]));
                named = jid;
                const auto it = m_core->m_accounts.constFind(jid);
                if (it != m_core->m_accounts.constEnd() && !it->password.isEmpty() &&
                    it->password == QString::fromUtf8(parts[2]))
                    account = jid;
                // A login acts for its own account only: an authorization identity naming another
                // is refused rather than ignored.
                if (!account.isEmpty() && !parts[0].isEmpty() &&
                    AccountJid(QString::fromUtf8(parts[0])) != account) {
                    Fail("400", "invalid-authzid");
                    return;
                }
            }
        } else {
            Fail("400", "invalid-mechanism");
            return;
        }
        if (account.isEmpty()) {
            // The refusal of a guess waits longer the more came for the account or from the
            // address, and the link reads nothing meanwhile.
            const qint64 delay = m_core->m_throttle.Failed(named, m_socket->peerAddress().toString());
            if (delay <= 0) {
                Fail("401", "not-authorized");
                return;
            }
            m_paused = true;
            QTimer::singleShot(delay, this, [this] {
                m_paused = false;
                if (m_gone || m_closing)
                    return;
                Fail("401", "not-authorized");
                m_core->HoldAnswers();
                if (HandleEvents())
                    OnRead();
            });
            return;
        }
        m_core->m_throttle.Succeeded(account);
        m_account = account;
        m_reader.SetMaxStanzaBytes(o.maxStanzaBytes);
        LoggedInOrGone();
        const QString session = QUuid::createUuid().toString(QUuid::Id128);
        Send("<success xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\" heartbeat=\"" +
             QByteArray::number(o.heartbeat) + "\" timestamp=\"" +
             QDateTime::currentDateTimeUtc().toString(kServerTimeFormat).toUtf8() + "\" sessionid=\"" +
             session.toUtf8() + "\"/>");
        m_core->Online(this);
    }

    XmppServerCore* m_core;
    QSslSocket* m_socket;
    int m_number;
    QString m_account;
    StanzaReader m_reader;
    static constexpr size_t kUnackedCap = 1000;
    static constexpr qint64 kReadSlice = 64 * 1024;
    static constexpr int kCloseGraceMs = 5000;
    static constexpr qint64 kLoginStanzaBytes = 64 * 1024;
    struct HeldPart
    {
        int cause;  // the mark of the stanza that brought it (0: none)
        QByteArray bytes;
        std::unique_ptr<XmlNode> failed;
    };
    void Hold(HeldPart part)
    {
        if (m_held.empty())
            m_core->m_held.push_back(this);
        m_held.push_back(std::move(part));
    }

    QString m_peer;
    std::vector<HeldPart> m_held;  // what was sent while the server held its answers
    bool m_pending = false;        // counted in m_core->m_pendingByPeer
    quint64 m_unlogged = 0;        // its place among the process's connections without a login
    qint64 m_lastRead = 0;         // m_clock time of the last bytes received
    bool m_paused = false;         // a refused login's answer waits: nothing more is handled
    std::deque<std::pair<QString, QByteArray>> m_unacked;
    qint64 m_unackedBytes = 0;
    // Acknowledged messages of the grace time, with the link clock's time of the acknowledgement.
    std::deque<std::pair<qint64, std::pair<QString, QByteArray>>> m_recentlyAcked;
    QElapsedTimer m_clock;
    bool m_streamEnded = false;
    bool m_closing = false;
    bool m_gone = false;
};

void XmppServerCore::incomingConnection(qintptr descriptor)
{
    QSslSocket* socket = new QSslSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    ++m_connections;
    XmppServerLink* link = new XmppServerLink(this, socket, m_nextLink++);
    if (!link->CountPending())
        delete link;  // the peer has its share of links that have not logged in
}

void XmppServerCore::HoldAnswers()
{
    if (m_holding || !m_options.store || !m_options.store->BeginBatch())
        return;
    m_holding = true;
    // Queued: it runs once the reads of this turn are handled.
    QMetaObject::invokeMethod(
        this, [this] { ReleaseAnswers(); }, Qt::QueuedConnection);
}

void XmppServerCore::ReleaseAnswers()
{
    if (!m_holding)
        return;
    OperatorStore* store = m_options.store;
    // A stanza being routed now (a link closed in the middle of it) counts with what it changed so far.
    if (m_cause && store->BatchWrites() != m_causeWrites)
        m_changed.push_back({m_cause, store->BatchWrites()});
    m_holding = false;
    std::set<int> lost;
    if (!store->CommitBatch()) {
        const qint64 kept = store->KeptWrites();
        for (const auto& changed : m_changed)
            if (changed.second > kept)
                lost.insert(changed.first);
        qWarning(
            "operator: the database refused what the last stanzas changed; %d of them are answered "
            "as failed",
            static_cast<int>(lost.size()));
        for (const HeldTrack& track : m_heldTracks)
            if (track.link && lost.count(track.cause))
                track.link->Untrack(track.id);
    }
    m_changed.clear();
    m_heldTracks.clear();
    m_lastCause = 0;  // marks are of one turn
    std::vector<QPointer<XmppServerLink>> held;
    held.swap(m_held);
    for (const QPointer<XmppServerLink>& link : held)
        if (link)
            link->WriteHeld(lost);
}

void XmppServerCore::RouteHeld(XmppServerLink* from, XmlNode& stanza)
{
    if (!m_holding || m_cause) {
        Route(from, stanza);
        return;
    }
    // The error its sender hears when its changes are not kept: a message, request or
    // subscription that asked for an answer; anything else is dropped silently. Only its head is
    // kept for it: the error names the stanza without its content.
    const QString kind = stanza.LocalName();
    const QString type = stanza.Attr(QStringLiteral("type"));
    const bool asked =
        !stanza.Attr(QStringLiteral("id")).isEmpty() &&
        ((kind == QLatin1String("message") && type != QLatin1String("error")) ||
         (kind == QLatin1String("iq") && (type == QLatin1String("get") || type == QLatin1String("set"))) ||
         (kind == QLatin1String("presence") && type.contains(QLatin1String("subscribe"))));
    std::unique_ptr<XmlNode> head;
    if (asked) {
        head.reset(new XmlNode);
        head->name = stanza.name;
        head->attrs = stanza.attrs;
        head->SetAttr(QStringLiteral("from"), from->Account());
    }
    const int cause = ++m_lastCause;
    if (head)
        from->HoldFailureAnswer(cause, std::move(head));
    m_cause = cause;
    m_causeWrites = m_options.store->BatchWrites();
    Route(from, stanza);
    m_cause = 0;
    // Unless the answers went out in the middle of it (a link closed), the stanza's changes end here.
    if (m_holding && m_options.store->BatchWrites() != m_causeWrites)
        m_changed.push_back({cause, m_options.store->BatchWrites()});
}

void XmppServerCore::StartSweep()
{
    qint64 shortest = 1000;
    for (const qint64 timeout : {static_cast<qint64>(m_options.loginTimeoutMs), IdleTimeoutMs()})
        if (timeout > 0)
            shortest = std::min(shortest, std::max<qint64>(timeout / 4, 10));
    m_sweep.setInterval(static_cast<int>(shortest));
    QObject::connect(&m_sweep, &QTimer::timeout, this, [this] {
        // A sweep long overdue means the server itself stood still (stopped, or starved): what
        // its links sent meanwhile has not been read yet, so their quiet is its own, not theirs.
        const qint64 now = m_clock.elapsed();
        const bool stood = now - m_lastSweep > std::max<qint64>(4LL * m_sweep.interval(), 5000);
        m_lastSweep = now;
        const QObjectList links = children();
        for (QObject* child : links)
            if (XmppServerLink* link = dynamic_cast<XmppServerLink*>(child)) {
                if (stood)
                    link->HeardNow();
                link->CheckTimeouts();
            }
        if (!m_asked.isEmpty())
            ForgetAsked(QString());
    });
    m_sweep.start();
}

void XmppServerCore::Online(XmppServerLink* link)
{
    const QString account = link->Account();
    if (XmppServerLink* old = m_online.value(account)) {
        if (old != link) {
            m_online.remove(account);
            KeepUnacked(old);
            old->Send(StreamError("conflict"));
            old->Close();
            // The old session ends here, whenever its link goes.
            for (const std::shared_ptr<XmppServerModule>& module : m_modules)
                module->Offline(*this, account);
        }
    }
    m_online.insert(account, link);
    m_offline.Deliver(account, [link](const QByteArray& stanza, const QString& id) {
        link->Send(stanza);
        if (!id.isEmpty())
            link->Track(id, stanza);
    });
}

void XmppServerCore::KeepUnacked(XmppServerLink* link)
{
    m_offline.ForgetSent(link->Account());
    for (const auto& message : link->TakeUnacked())
        m_offline.Keep(link->Account(), message.second, message.first);
}

void XmppServerCore::Offline(XmppServerLink* link)
{
    const QString account = link->Account();
    if (account.isEmpty() || m_online.value(account) != link)
        return;
    m_online.remove(account);
    KeepUnacked(link);
    ForgetAsked(account);
    for (const std::shared_ptr<XmppServerModule>& module : m_modules)
        module->Offline(*this, account);
}

void XmppServerCore::NoteAsked(const QString& requester, const QString& addressee, const QString& id,
                               const QString& address)
{
    std::deque<Asked>& asked = m_asked[requester];
    // A request that reuses an id waiting for the same addressee takes its place.
    asked.erase(std::remove_if(asked.begin(), asked.end(),
                               [&](const Asked& a) { return a.addressee == addressee && a.id == id; }),
                asked.end());
    while (asked.size() >= kAskedPerAccount)
        asked.pop_front();
    asked.push_back({addressee, id, address, m_clock.elapsed()});
}

QString XmppServerCore::TakeAsked(const QString& requester, const QString& addressee, const QString& id)
{
    const auto found = m_asked.find(requester);
    if (found == m_asked.end())
        return QString();
    std::deque<Asked>& asked = *found;
    const qint64 oldest = m_clock.elapsed() - m_options.askedTimeoutMs;
    QString address;
    for (auto it = asked.begin(); it != asked.end(); ++it) {
        if (it->addressee == addressee && it->id == id) {
            if (it->at >= oldest)
                address = it->address;
            asked.erase(it);
            break;
        }
    }
    if (asked.empty())
        m_asked.erase(found);
    return address;
}

void XmppServerCore::ForgetAsked(const QString& account)
{
    if (!account.isEmpty())
        m_asked.remove(account);
    const qint64 oldest = m_clock.elapsed() - m_options.askedTimeoutMs;
    for (auto it = m_asked.begin(); it != m_asked.end();) {
        std::deque<Asked>& asked = *it;
        while (!asked.empty() && asked.front().at < oldest)
            asked.pop_front();
        if (!account.isEmpty())
            asked.erase(std::remove_if(asked.begin(), asked.end(),
                                       [&](const Asked& a) { return a.addressee == account; }),
                        asked.end());
        it = asked.empty() ? m_asked.erase(it) : std::next(it);
    }
}

void XmppServerCore::Route(XmppServerLink* from, XmlNode& stanza)
{
    const QString kind = stanza.LocalName();
    // A client's acknowledgement of what it received ends here.
    if (kind == QLatin1String("a") && stanza.OwnNamespace() == kNsAck) {
        from->Acknowledged(stanza.Attr(QStringLiteral("id")));
        m_offline.Acknowledged(from->Account(), stanza.Attr(QStringLiteral("id")));
        return;
    }
    const QString type = stanza.Attr(QStringLiteral("type"));
    const bool request =
        kind == QLatin1String("iq") && (type == QLatin1String("get") || type == QLatin1String("set"));
    const QString to = stanza.Attr(QStringLiteral("to"));
    const QString target = BareJidOf(to);
    stanza.SetAttr(QStringLiteral("from"), from->Account());
    const QString iqId = stanza.Attr(QStringLiteral("id"));
    if (kind == QLatin1String("iq") && !request) {
        const QString asked = TakeAsked(target, from->Account(), iqId);
        if (!asked.isEmpty())
            stanza.SetAttr(QStringLiteral("from"), asked);
    }
    // A black-listed sender's messages and presences end here. He hears what he would hear of a
    // receiver who got them (a message is acknowledged as taken, a friend request as sent), so
    // the list stays the receiver's own; only no delivery report ever comes back. Ending a
    // friendship is the sender's own list: it goes on to the presence module, which records it
    // and answers him, and passes nothing of it to the receiver.
    const bool ending = type == QLatin1String("unsubscribe") || type == QLatin1String("unsubscribed");
    if ((kind == QLatin1String("message") || (kind == QLatin1String("presence") && !ending)) &&
        Blocks(target, from->Account())) {
        if (kind == QLatin1String("message") && type != QLatin1String("error") && !iqId.isEmpty())
            from->Send(MessageAcknowledgement(iqId, to, from->Account()));
        else if (kind == QLatin1String("presence") && type == QLatin1String("subscribe") && !iqId.isEmpty())
            from->Send("<presence type=\"result\" id=\"" + iqId.toHtmlEscaped().toUtf8() + "\" from=\"" +
                       to.toHtmlEscaped().toUtf8() + "\" to=\"" + from->Account().toHtmlEscaped().toUtf8() +
                       "\"/>");
        return;
    }
    if (kind == QLatin1String("iq") && target != from->Account() && m_accounts.contains(target)) {
        if (AnswersForAccount(from, stanza, to.contains(QLatin1Char('/'))))
            return;
        // A request from one the addressee blocked is answered as if he were away, so that the
        // list neither lets it through nor shows itself.
        if (request && Blocks(target, from->Account())) {
            from->Send(ErrorReply(stanza, m_options.domain, "503", "cancel", "service-unavailable"));
            return;
        }
    }
    for (const std::shared_ptr<XmppServerModule>& module : m_modules) {
        if (module->Route(*this, from, stanza))
            return;
    }

    if (target.isEmpty() || target == m_options.domain) {
        if (!request)
            return;
        bool ping = false;
        for (const auto& child : stanza.children) {
            if (!child->IsText() && child->LocalName() == QLatin1String("ping"))
                ping = true;
        }
        if (ping) {
            from->Send("<iq type=\"result\" id=\"" + stanza.Attr(QStringLiteral("id")).toUtf8() +
                       "\" from=\"" + m_options.domain.toUtf8() + "\" to=\"" + from->Account().toUtf8() +
                       "\"/>");
        } else {
            stanza.SetAttr(QStringLiteral("to"), QString());
            from->Send(ErrorReply(stanza, m_options.domain, "501", "cancel", "feature-not-implemented"));
        }
        return;
    }
    if (!m_accounts.contains(target)) {
        if (request || (kind == QLatin1String("message") && type != QLatin1String("error")))
            from->Send(ErrorReply(stanza, m_options.domain, "404", "cancel", "item-not-found"));
        return;
    }
    const bool message = kind == QLatin1String("message") && type != QLatin1String("error");
    const QString id = stanza.Attr(QStringLiteral("id"));
    XmppServerLink* link = m_online.value(target);
    // A message is refused, not acknowledged, when its receiver could not read it (larger as kept
    // than his client's stanza limit) or when what waits for him is at its cap.
    QByteArray stamped;
    if (message) {
        stamped = XmppOfflineStore::Stamped(stanza, m_options.domain);
        if (stamped.size() > StanzaReader::kClientStanzaBytes - kDeliveryMargin) {
            Refuse(from, stanza, "406", "modify", "not-acceptable");
            return;
        }
        if (!HasRoomFor(target, stamped.size())) {
            Refuse(from, stanza, "500", "wait", "resource-constraint");
            return;
        }
    }
    if (link) {
        if (request && to.contains(QLatin1Char('/')))
            NoteAsked(from->Account(), target, iqId, to);
        const QByteArray printed = stanza.Print();
        if (printed.size() > StanzaReader::kClientStanzaBytes - kDeliveryMargin) {
            if (request)
                Refuse(from, stanza, "406", "modify", "not-acceptable");
            return;
        }
        link->Send(printed);
        if (message && !id.isEmpty()) {
            link->Track(id, stamped);
            m_offline.Sent(target, id, stamped);
            from->Send(MessageAcknowledgement(id, to, from->Account()));
        }
        return;
    }
    if (message) {
        m_offline.Keep(target, stamped, id);
        if (!id.isEmpty())
            from->Send(MessageAcknowledgement(id, to, from->Account()));
    } else if (request) {
        from->Send(ErrorReply(stanza, m_options.domain, "503", "cancel", "service-unavailable"));
    }
}

bool XmppServerCore::AnswersForAccount(XmppServerLink* from, const XmlNode& iq, bool fullJid)
{
    QString ns;
    for (const auto& child : iq.children) {
        if (!child->IsText()) {
            ns = child->OwnNamespace();
            break;
        }
    }
    const bool vcard = ns == QLatin1String("vcard-temp");
    // A vCard asked of a client's own address is that client's to answer.
    if (!(ns == QLatin1String("jabber:iq:roster") || ns == QLatin1String("jabber:iq:private") ||
          (vcard && !fullJid)))
        return false;
    const QString type = iq.Attr(QStringLiteral("type"));
    if (type == QLatin1String("get") || type == QLatin1String("set")) {
        if (vcard && type == QLatin1String("get"))
            Refuse(from, iq, "503", "cancel", "service-unavailable");  // no vCards are kept here
        else
            Refuse(from, iq, "403", "auth", "forbidden");
    }
    return true;
}

void XmppServerCore::Refuse(XmppServerLink* from, const XmlNode& stanza, const char* code, const char* type,
                            const char* condition)
{
    // The answer names the stanza without its content: a refused large one does not come back.
    XmlNode head;
    head.name = stanza.name;
    head.attrs = stanza.attrs;
    from->Send(ErrorReply(head, m_options.domain, code, type, condition));
}

bool XmppServerCore::HasRoomFor(const QString& bareJid, qint64 bytes) const
{
    const QString key = bareJid.toLower();
    const XmppServerLink* link = m_online.value(key);
    const int waiting = link ? link->PendingCount() : m_offline.Count(key);
    const qint64 waitingBytes = link ? link->PendingBytes() : m_offline.Bytes(key);
    return waiting < m_options.queueCount && waitingBytes + bytes <= m_options.queueBytes;
}

void XmppServerCore::Deliver(const QString& bareJid, const QByteArray& raw)
{
    DeliverInPlace(bareJid, raw, QByteArray());
}

void XmppServerCore::DeliverInPlace(const QString& bareJid, const QByteArray& raw,
                                    const QByteArray& replacing)
{
    const QString key = bareJid.toLower();
    if (XmppServerLink* link = m_online.value(key)) {
        link->Send(raw);
        return;
    }
    if (!replacing.isEmpty())
        m_offline.Forget(key, replacing);
    // Whatever a module keeps for an absent account counts against his caps, as his messages do.
    if (HasRoomFor(key, raw.size()))
        m_offline.Keep(key, raw);
}

XmppServer::XmppServer() = default;

XmppServer::~XmppServer()
{
    Stop();
}

bool XmppServer::Start(const XmppServerOptions& options)
{
    if (m_thread)
        return false;
    m_options = options;
    m_options.domain = options.domain.toLower();
    m_thread.reset(new PeerThread);
    if (!m_thread->Start(QStringLiteral("xmpp-peer"))) {
        m_thread.reset();
        return false;
    }
    bool ok = false;
    RunOnServer([this, &ok] {
        m_core = new XmppServerCore(this, m_thread->Context());
        XmppServerCore* core = m_core;
        core->m_options = m_options;
        core->m_offline.SetStore(m_options.store);
        core->m_offline.SetMaxStanzaBytes(StanzaReader::kClientStanzaBytes - XmppServerCore::kDeliveryMargin);
        if (!m_options.certFile.isEmpty() && !m_options.keyFile.isEmpty()) {
            const QList<QSslCertificate> certs = QSslCertificate::fromPath(m_options.certFile);
            QFile keyFile(m_options.keyFile);
            if (!certs.isEmpty() && keyFile.open(QIODevice::ReadOnly)) {
                const QByteArray pem = keyFile.readAll();
                core->m_cert = certs.first();
                core->m_chain = certs.mid(1);
                core->m_key = QSslKey(pem, QSsl::Ec);
                if (core->m_key.isNull())
                    core->m_key = QSslKey(pem, QSsl::Rsa);
            }
        }
        core->StartSweep();
        ok = core->listen(QHostAddress::LocalHost, static_cast<quint16>(m_options.port));
        m_port = ok ? core->serverPort() : 0;
    });
    if (!ok)
        Stop();
    return ok;
}

void XmppServer::Stop()
{
    if (!m_thread)
        return;
    XmppServerCore* core = m_core;
    m_thread->Stop([core] {
        core->ReleaseAnswers();
        core->close();
        core->m_owner = nullptr;
        // Links first, while the core they report to is whole.
        const QObjectList children = core->children();
        for (QObject* child : children) {
            if (XmppServerLink* link = dynamic_cast<XmppServerLink*>(child))
                delete link;
        }
        delete core;
    });
    m_core = nullptr;
    m_thread.reset();
    m_port = 0;
}

void XmppServer::RunOnServer(const std::function<void()>& fn) const
{
    m_thread->Run(fn);
}

void XmppServer::AddAccount(const XmppAccount& account)
{
    if (!m_core) {
        return;
    }
    XmppServerCore* core = m_core;
    XmppAccount a = account;
    a.jid = a.jid.toLower();
    RunOnServer([core, a] { core->m_accounts.insert(a.jid, a); });
}

void XmppServer::SetHook(Hook hook)
{
    if (!m_core)
        return;
    XmppServerCore* core = m_core;
    RunOnServer([core, hook] { core->m_hook = hook; });
}

void XmppServer::AddModule(std::shared_ptr<XmppServerModule> module)
{
    if (!m_core || !module)
        return;
    XmppServerCore* core = m_core;
    RunOnServer([core, module] { core->m_modules.push_back(module); });
}

void XmppServer::RunWithContext(const std::function<void(XmppServerContext&)>& fn)
{
    if (!m_core || !fn)
        return;
    XmppServerCore* core = m_core;
    RunOnServer([core, &fn] { fn(*core); });
}

void XmppServer::Record(const XmppReceived& received)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_received.push_back(received);
    m_cond.notify_all();
}

bool XmppServer::Find(const std::function<bool(const XmppReceived&)>& pred, XmppReceived* out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const XmppReceived& r : m_received) {
        if (pred(r)) {
            if (out)
                *out = r;
            return true;
        }
    }
    return false;
}

bool XmppServer::Expect(const std::function<bool(const XmppReceived&)>& pred, int timeoutMs,
                        XmppReceived* out) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t checked = 0;
    for (;;) {
        for (; checked < m_received.size(); ++checked) {
            if (pred(m_received[checked])) {
                if (out)
                    *out = m_received[checked];
                return true;
            }
        }
        if (m_cond.wait_until(lock, deadline) == std::cv_status::timeout && checked == m_received.size())
            return false;
    }
}

std::vector<XmppReceived> XmppServer::Received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

void XmppServer::ClearReceived()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_received.clear();
}

bool XmppServer::Inject(const QString& account, const QByteArray& raw)
{
    if (!m_core)
        return false;
    XmppServerCore* core = m_core;
    bool ok = false;
    const QString key = account.toLower();
    RunOnServer([core, key, raw, &ok] {
        if (XmppServerLink* link = core->m_online.value(key)) {
            link->Send(raw);
            ok = true;
        }
    });
    return ok;
}

bool XmppServer::DropLink(const QString& account)
{
    if (!m_core)
        return false;
    XmppServerCore* core = m_core;
    bool ok = false;
    const QString key = account.toLower();
    RunOnServer([core, key, &ok] {
        if (XmppServerLink* link = core->m_online.value(key)) {
            link->Drop();
            ok = true;
        }
    });
    return ok;
}

QStringList XmppServer::OnlineAccounts() const
{
    if (!m_core)
        return {};
    XmppServerCore* core = m_core;
    QStringList out;
    RunOnServer([core, &out] { out = core->m_online.keys(); });
    out.sort();
    return out;
}

int XmppServer::OfflineCount(const QString& account) const
{
    if (!m_core)
        return 0;
    XmppServerCore* core = m_core;
    int count = 0;
    const QString key = account.toLower();
    RunOnServer([core, key, &count] { count = core->m_offline.Count(key); });
    return count;
}

QString XmppServer::LastAuthSessionId(const QString& account) const
{
    if (!m_core)
        return QString();
    XmppServerCore* core = m_core;
    QString out;
    const QString key = account.toLower();
    RunOnServer([core, key, &out] { out = core->m_authSessions.value(key); });
    return out;
}

int XmppServer::Connections() const
{
    if (!m_core)
        return 0;
    XmppServerCore* core = m_core;
    int n = 0;
    RunOnServer([core, &n] { n = core->m_connections; });
    return n;
}

}  // namespace mirelpeers
