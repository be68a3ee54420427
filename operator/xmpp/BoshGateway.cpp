/*
 * Carries XMPP streams over HTTP long polling: each session owns one TCP link to the XMPP server
 * on this machine, and numbered POST requests bring the client's stream text to it. OnRequest
 * parses a body and either creates a session or hands the request to the one its sid names. Text
 * from the server collects in the session until a request is there to carry it back as its answer.
 * Core and sessions live on the peer thread; BoshGateway's public methods reach them through Run,
 * or read copies kept under m_mutex. A session ends through its Remove, which answers whoever
 * still waits before the core lets go of it.
 */
#include "operator/xmpp/BoshGateway.h"

#include "operator/common/HttpListener.h"
#include "operator/common/PeerThread.h"
#include "operator/common/UnloggedConnections.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtNetwork/QTcpSocket>

#include <chrono>
#include <map>

namespace mirelpeers {

namespace {

const char kNsBind[] = "http://jabber.org/protocol/httpbind";
const char kNsStreams[] = "http://etherx.jabber.org/streams";
// The requests a session may have at the gateway at once (the held one among them): a rid at or
// past the next expected one plus this is outside the window and ends the session.
constexpr quint64 kRequests = 2;
// What the XMPP server says when the stream's login succeeded (nothing else precedes a login).
const char kLoginSuccess[] = "<success xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\"";

// The ampersand comes last, so that "&amp;lt;" ends as the text "&lt;" and is not decoded twice.
QByteArray Unescape(QByteArray value)
{
    value.replace("&apos;", "'").replace("&quot;", "\"").replace("&lt;", "<").replace("&gt;", ">");
    return value.replace("&amp;", "&");
}

// One request body: the attributes of its start tag (either quote style, references decoded) and
// the stream text inside.
struct BindBody
{
    // Stays false when the text breaks off or is malformed; attrs may then hold the attributes
    // read so far.
    bool ok = false;
    QHash<QByteArray, QByteArray> attrs;
    QByteArray payload;
};

// Scans by hand and does not check the payload as XML. For a body with rid='5' around the text x,
// scanning starts at 5 behind the tag name, the value lies at 11, pos ends on the closing bracket
// at 13, and the payload is the one byte at 14.
BindBody ParseBindBody(const QByteArray& text)
{
    BindBody body;
    const QByteArray trimmed = text.trimmed();
    if (!trimmed.startsWith("<body"))
        return body;
    int pos = 5;
    const int n = trimmed.size();
    for (;;) {
        while (pos < n &&
               (trimmed[pos] == ' ' || trimmed[pos] == '\t' || trimmed[pos] == '\r' || trimmed[pos] == '\n'))
            ++pos;
        if (pos >= n)
            return body;
        if (trimmed[pos] == '/' || trimmed[pos] == '>')
            break;
        const int eq = trimmed.indexOf('=', pos);
        if (eq < 0 || eq + 1 >= n)
            return body;
        const QByteArray name = trimmed.mid(pos, eq - pos).trimmed();
        const char quote = trimmed[eq + 1];
        if (quote != '\'' && quote != '"')
            return body;
        const int close = trimmed.indexOf(quote, eq + 2);
        if (close < 0)
            return body;
        body.attrs.insert(name, Unescape(trimmed.mid(eq + 2, close - eq - 2)));
        pos = close + 1;
    }
    // A self-closed body must end right there; anything behind it leaves ok false.
    if (trimmed[pos] == '/') {
        body.ok = trimmed.mid(pos) == "/>";
        return body;
    }
    // The last closing tag counts, so the same text inside the payload does not cut it short. A
    // missing one gives -1, which the comparison with pos also catches.
    const int end = trimmed.lastIndexOf("</body>");
    if (end < pos)
        return body;
    body.payload = trimmed.mid(pos + 1, end - pos - 1);
    body.ok = true;
    return body;
}

// The payload is inserted as it stands, since it is already stream XML; escaping it would turn
// stanzas into text. The condition is not escaped either, so pass plain words only.
QByteArray Wrap(const QByteArray& payload, bool terminate = false, const QByteArray& condition = QByteArray())
{
    QByteArray out = "<body ";
    if (terminate)
        out += "type='terminate' ";
    if (!condition.isEmpty())
        out += "condition='" + condition + "' ";
    out += QByteArray("xmlns='") + kNsBind + "'";
    if (payload.isEmpty())
        return out + "/>";
    return out + ">" + payload + "</body>";
}

// The value of an attribute in the start tag of a stream header, in either quote style.
QByteArray HeaderAttr(const QByteArray& tag, const QByteArray& name)
{
    for (const char quote : {'\'', '"'}) {
        // The leading space keeps a search for "id" from matching the tail of a longer name such
        // as "sid".
        const QByteArray key = " " + name + "=" + quote;
        const int at = tag.indexOf(key);
        if (at < 0)
            continue;
        const int start = at + key.size();
        const int end = tag.indexOf(quote, start);
        if (end > start)
            return tag.mid(start, end - start);
    }
    return QByteArray();
}

qint64 NowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

}  // namespace

// Names compare without regard to case and the first match wins. An absent header and one with an
// empty value both give an empty result; HasHeader tells them apart.
QByteArray BoshHttpRequest::Header(const QByteArray& name) const
{
    for (const auto& header : headers) {
        if (header.first.toLower() == name.toLower())
            return header.second;
    }
    return QByteArray();
}

bool BoshHttpRequest::HasHeader(const QByteArray& name) const
{
    for (const auto& header : headers) {
        if (header.first.toLower() == name.toLower())
            return true;
    }
    return false;
}

class GatewaySession;

// The gateway proper, on its thread: the operator's HTTP server core reads the requests.
class BoshGatewayCore : public HttpListener
{
public:
    BoshGatewayCore(BoshGateway* owner, const BoshGatewayOptions& options, QObject* parent)
        : HttpListener(options.limits, parent), m_owner(owner), m_options(options)
    {
    }

    void incomingConnection(qintptr descriptor) override;
    void OnRequest(HttpConnection* http) override;
    void OnGone(HttpConnection* http) override;
    void Remove(GatewaySession* session);
    // Ends the oldest sessions that have not logged in until fewer than the bound are left.
    void BoundUnlogged();
    // Must follow each change of m_sessions, as other threads see only the copied count.
    void CountSessions();

    BoshGateway* m_owner;
    BoshGatewayOptions m_options;
    QHash<QByteArray, GatewaySession*> m_sessions;  // by sid
    quint64 m_made = 0;                             // sessions made so far: each one's place in time
    // HTTP status for the next request that names a session; 0 means none is set.
    int m_failNext = 0;
};

// Answers a request of the binding; the connection is kept for the next one unless a side closes it.
void Reply(HttpConnection* http, const QByteArray& body, int status = 200)
{
    // Callers may pass a QPointer whose connection has died meanwhile; it arrives here as null and
    // the answer is dropped.
    if (http)
        http->Answer(status, "text/xml; charset=utf-8", body, {}, true);
}

// One session and the TCP link that carries its stream to the XMPP server.
class GatewaySession : public QObject
{
public:
    // The core is the parent, so deleting the core deletes the sessions that are left. The session
    // counts as not logged in from its first moment, and the callback given to Enter lets that
    // bookkeeping end it.
    explicit GatewaySession(BoshGatewayCore* core) : QObject(core), m_core(core)
    {
        m_hold.setSingleShot(true);
        connect(&m_hold, &QTimer::timeout, this, [this] { AnswerHeld(); });
        // Both time limits are checked on this tick, so a session can outlive its limit by about a
        // quarter of a second.
        m_idle.setInterval(250);
        connect(&m_idle, &QTimer::timeout, this, [this] { CheckIdle(); });
        m_idle.start();
        m_last = NowMs();
        m_created = m_last;
        m_order = ++core->m_made;
        m_unlogged = UnloggedConnections::Instance().Enter(this, [this] { Remove(); });
    }

    ~GatewaySession() override
    {
        UnloggedConnections::Instance().Leave(m_unlogged);
        if (m_xmpp) {
            // abort() can emit disconnected at once; without this line OnStreamGone would run on a
            // session that is being destroyed.
            QObject::disconnect(m_xmpp, nullptr, this, nullptr);
            m_xmpp->abort();
        }
    }

    const QByteArray& Sid() const { return m_sid; }
    bool LoggedIn() const { return m_loggedIn; }
    // Its place among the sessions made: the first made is the oldest, also within a millisecond.
    quint64 Order() const { return m_order; }
    void End() { Remove(); }

    // The creation request uses up its own rid, so with rid 100 the first request served is 101.
    // The creator gets no answer here: it waits until the server's stream header arrives in
    // OnStream, or the link fails or the session ends.
    void Open(HttpConnection* creator, const QByteArray& sid, quint64 rid)
    {
        m_sid = sid;
        m_nextRid = rid + 1;
        m_creator = creator;
        m_xmpp = new QTcpSocket(this);
        connect(m_xmpp, &QTcpSocket::connected, this, [this] {
            m_xmpp->write("<?xml version='1.0'?><stream:stream to='" + m_core->m_options.domain.toUtf8() +
                          "' xmlns='jabber:client:simplified' xmlns:stream='" + kNsStreams +
                          "' version='1.0'>");
        });
        connect(m_xmpp, &QTcpSocket::readyRead, this, [this] { OnStream(); });
        connect(m_xmpp, &QTcpSocket::disconnected, this, [this] { OnStreamGone(); });
        // One failure can raise both this signal and disconnected; OnStreamGone ignores the
        // second.
        connect(m_xmpp, &QAbstractSocket::errorOccurred, this,
                [this](QAbstractSocket::SocketError) { OnStreamGone(); });
        m_xmpp->connectToHost(QHostAddress::LocalHost, m_core->m_options.xmppPort);
    }

    // Serves requests strictly in rid order, whatever order the connections deliver them in. With
    // 10 expected next, 9 gets an empty body, 10 is served, 11 waits in m_ahead for 10, and 12
    // ends the session.
    void Request(HttpConnection* http, const BindBody& body)
    {
        // A missing or unreadable rid becomes 0 and is normally taken for one seen before.
        const quint64 rid = body.attrs.value("rid").toULongLong();
        if (rid < m_nextRid) {
            Reply(http, Wrap(QByteArray()));  // a request seen before
            return;
        }
        if (rid >= m_nextRid + kRequests) {
            // Outside the window: no client of the session sends it, and nothing is kept for it.
            Reply(http, Wrap(QByteArray(), true, "item-not-found"));
            Remove();
            return;
        }
        m_ahead[rid] = {QPointer<HttpConnection>(http), body};
        while (!m_ahead.empty() && m_ahead.begin()->first == m_nextRid) {
            // The entry is copied and erased before it is served, because Serve may call Remove,
            // which clears m_ahead.
            auto next = m_ahead.begin()->second;
            m_ahead.erase(m_ahead.begin());
            ++m_nextRid;
            if (next.first)
                Serve(next.first, next.second);
            // The object still exists here, as the core deletes it with deleteLater, but its
            // session is over and nothing more may be served.
            if (m_removed)
                return;
        }
    }

    // A request waiting for its turn goes with its connection.
    void ConnectionGone(HttpConnection* http)
    {
        // m_nextRid does not move, so the rid of a dropped request is still expected and the
        // client can send it again.
        for (auto it = m_ahead.begin(); it != m_ahead.end();) {
            if (!it->second.first || it->second.first == http)
                it = m_ahead.erase(it);
            else
                ++it;
        }
    }

    // Answers the held request with a bare HTTP status and tells whether there was one. m_pending
    // is left alone, so no stream text is lost with the failed answer.
    bool FailHeld(int status)
    {
        if (!m_held)
            return false;
        m_hold.stop();
        QPointer<HttpConnection> held = m_held;
        m_held = nullptr;
        Reply(held, QByteArray(), status);
        return true;
    }

private:
    // The client learns the session's terms here. The wait is in whole seconds, rounded down: a
    // holdMs of 1500 is announced as 1.
    QByteArray CreationAnswer() const
    {
        const BoshGatewayOptions& o = m_core->m_options;
        return "<body sid='" + m_sid + "' authid='" + m_authid + "' from='" + o.domain.toUtf8() +
               "' xmlns:stream='" + kNsStreams + "' inactivity='" + QByteArray::number(o.inactivitySeconds) +
               "' wait='" + QByteArray::number(o.holdMs / 1000) + "' hold='1' requests='" +
               QByteArray::number(kRequests) + "' xmlns='" + kNsBind + "'/>";
    }

    // Runs once per request, in rid order, and either answers it now or makes it the held one. A
    // request is held only when there is nothing to deliver and the stream is alive.
    void Serve(HttpConnection* http, const BindBody& body)
    {
        m_last = NowMs();
        // At most one request is held, so the earlier one is released before this one can take its
        // place. If none was held, m_pending stays and goes out with this request below.
        AnswerHeld();
        if (!body.payload.isEmpty() && m_xmpp)
            m_xmpp->write(body.payload);
        if (body.attrs.value("type") == "terminate") {
            Reply(http, Wrap(QByteArray(), true));
            if (m_xmpp)
                m_xmpp->disconnectFromHost();
            Remove();
            return;
        }
        // The link ended while no request was there to say so; this one brings the last stream
        // text together with the end.
        if (m_streamGone) {
            Reply(http, Wrap(m_pending, true));
            m_pending.clear();
            Remove();
            return;
        }
        if (!m_pending.isEmpty()) {
            Reply(http, Wrap(m_pending));
            m_pending.clear();
            return;
        }
        // Held until stream text arrives, the next request comes or holdMs runs out; in the last
        // case the answer is an empty body.
        m_held = http;
        m_hold.start(m_core->m_options.holdMs);
    }

    // Called by the hold timer, by new stream text and by the next request. If nobody is held, or
    // the held connection has died, m_pending is kept for a later request.
    void AnswerHeld()
    {
        m_hold.stop();
        if (!m_held)
            return;
        QPointer<HttpConnection> held = m_held;
        // Cleared before the reply, so that anything the reply sets off finds no held request to
        // answer twice.
        m_held = nullptr;
        Reply(held, Wrap(m_pending));
        m_pending.clear();
    }

    // Takes what the XMPP server sent. The stream header is kept from the client, which gets its
    // id as authid in the creation answer; everything behind the header is passed on unchanged.
    void OnStream()
    {
        const QByteArray data = m_xmpp->readAll();
        if (!m_headerSeen) {
            m_header += data;
            // The header may arrive in pieces, so it is collected until its start tag is complete.
            // Searching from the tag's own start keeps the closing bracket of an XML declaration
            // before it from being taken for its end.
            const int start = m_header.indexOf("<stream:stream");
            const int end = start < 0 ? -1 : m_header.indexOf('>', start);
            if (end < 0)
                return;
            m_authid = HeaderAttr(m_header.mid(start, end - start), "id");
            m_headerSeen = true;
            m_pending += m_header.mid(end + 1);
            m_header.clear();
            if (m_creator)
                Reply(m_creator, CreationAnswer());
            m_creator = nullptr;
            // Text that came in the same read as the header may already matter for the login. It
            // stays in m_pending, as no request is held yet.
            SeeLogin(m_pending);
            return;
        }
        m_pending += data;
        SeeLogin(data);
        if (m_held)
            AnswerHeld();
    }

    // The stream's login succeeded: the session counts no more among those without one.
    void SeeLogin(const QByteArray& data)
    {
        if (m_loggedIn)
            return;
        // The marker may be split, with "<succ" ending one read and "ess" starting the next, so
        // the kept tail is joined to the new data before the search.
        m_loginTail += data;
        if (m_loginTail.contains(kLoginSuccess)) {
            m_loggedIn = true;
            m_loginTail.clear();
            UnloggedConnections::Instance().Leave(m_unlogged);
            m_unlogged = 0;
            return;
        }
        // One byte longer than the marker, since sizeof counts the terminating zero; enough to
        // complete any split marker while the buffer stays small.
        m_loginTail = m_loginTail.right(static_cast<int>(sizeof kLoginSuccess));
    }

    // A waiting creator gets a failure, and a held request gets the remaining text with the end.
    // With neither, the session stays so that the next request can fetch m_pending, until
    // CheckIdle expires it.
    void OnStreamGone()
    {
        if (m_streamGone)
            return;
        m_streamGone = true;
        if (m_creator) {
            Reply(m_creator, Wrap(QByteArray(), true, "remote-connection-failed"));
            m_creator = nullptr;
            Remove();
            return;
        }
        if (m_held) {
            QPointer<HttpConnection> held = m_held;
            m_held = nullptr;
            m_hold.stop();
            Reply(held, Wrap(m_pending, true));
            m_pending.clear();
            Remove();
        }
    }

    void CheckIdle()
    {
        // Widened before the multiplication, so a large number of seconds cannot overflow int.
        const qint64 limit = qint64(m_core->m_options.inactivitySeconds) * 1000;
        // A session has its login time, whatever it sends meanwhile.
        if (!m_loggedIn && m_core->m_options.loginTimeoutMs > 0 &&
            NowMs() - m_created > m_core->m_options.loginTimeoutMs) {
            Remove();
            return;
        }
        // A waiting request shows that the client is still there. The login limit above applies
        // regardless; a loginTimeoutMs of 0 or less turns that one off.
        if (m_held || m_creator)
            return;
        // Expired: the session and its stream end. No later session continues the stream: a
        // creation request carries no credential, so whoever sent it logs in on a stream of his own.
        if (NowMs() - m_last > limit)
            Remove();
    }

    // The single way a live session ends, whether by the client, a timer, a failed link or the
    // bound on sessions without a login. The m_removed flag makes repeated calls harmless, and no
    // waiting request is left without an answer.
    void Remove()
    {
        if (m_removed)
            return;
        m_removed = true;
        m_idle.stop();
        UnloggedConnections::Instance().Leave(m_unlogged);
        m_unlogged = 0;
        // Requests still waiting for their turn get the session's end as their answer.
        m_hold.stop();
        if (m_held)
            Reply(m_held, Wrap(QByteArray(), true));
        m_held = nullptr;
        for (auto& waiting : m_ahead) {
            if (waiting.second.first)
                Reply(waiting.second.first, Wrap(QByteArray(), true));
        }
        m_ahead.clear();
        if (m_creator)
            Reply(m_creator, Wrap(QByteArray(), true, "remote-connection-failed"));
        m_creator = nullptr;
        // Comes last, because it takes the session out of the core's table and schedules its
        // deletion.
        m_core->Remove(this);
    }

    BoshGatewayCore* m_core;
    QByteArray m_sid;
    QByteArray m_authid;
    // The rid to be served next; everything below it counts as seen.
    quint64 m_nextRid = 0;
    // Ordered by rid, so the first entry is the only one that can be due.
    std::map<quint64, std::pair<QPointer<HttpConnection>, BindBody>> m_ahead;
    // The creation request while it is unanswered, null afterwards.
    QPointer<HttpConnection> m_creator;
    QPointer<HttpConnection> m_held;
    QTcpSocket* m_xmpp = nullptr;
    QByteArray m_header;
    // Stream text not yet delivered to the client; the next answer that carries text empties it.
    QByteArray m_pending;
    bool m_headerSeen = false;
    bool m_streamGone = false;
    bool m_removed = false;
    bool m_loggedIn = false;
    QByteArray m_loginTail;  // the end of what the stream brought, for a login split across reads
    quint64 m_unlogged = 0;  // its place among the process's connections without a login
    qint64 m_created = 0;
    quint64 m_order = 0;
    // Set when a request is served, not when its held answer goes out, so the time it was held
    // counts towards inactivity.
    qint64 m_last = 0;
    QTimer m_hold;
    QTimer m_idle;
};

void BoshGatewayCore::incomingConnection(qintptr descriptor)
{
    // The base class takes the connection first, so that the count copied below includes it.
    HttpListener::incomingConnection(descriptor);
    std::lock_guard<std::mutex> lock(m_owner->m_mutex);
    m_owner->m_connections = Accepted();
}

void BoshGatewayCore::OnRequest(HttpConnection* http)
{
    const HttpRequest& read = http->Request();
    BoshHttpRequest request;
    request.connection = http->Number();
    request.method = read.method;
    request.path = read.target;
    request.version = read.version;
    request.headers = read.headers;
    request.body = read.body;
    // Recorded before any check, so requests that are refused below show up in Requests too.
    if (m_options.record)
        m_owner->Record(request);
    // Direct requests name the path, those through a proxy the absolute address.
    const bool pathOk =
        request.path == m_options.path.toUtf8() ||
        (request.path.startsWith("http://") && request.path.endsWith(m_options.path.toUtf8()));
    if (request.method != "POST" || !pathOk) {
        Reply(http, QByteArray(), 404);
        return;
    }
    const BindBody body = ParseBindBody(request.body);
    if (!body.ok) {
        Reply(http, QByteArray(), 400);
        return;
    }
    const QByteArray sid = body.attrs.value("sid");
    if (sid.isEmpty()) {
        if (body.attrs.value("to").toLower() != m_options.domain.toUtf8().toLower()) {
            Reply(http, Wrap(QByteArray(), true, "host-unknown"));
            return;
        }
        // Every creation gets a stream of its own, whatever "from" it names: the session belongs
        // to the account that logs in on that stream, and no other session is touched.
        const QByteArray newSid = QUuid::createUuid().toString(QUuid::Id128).toUtf8();
        const quint64 rid = body.attrs.value("rid").toULongLong();
        // Makes room before the new session exists, so that the bound still holds once it is
        // counted.
        BoundUnlogged();
        auto* session = new GatewaySession(this);
        m_sessions.insert(newSid, session);
        session->Open(http, newSid, rid);
        CountSessions();
        return;
    }
    // Creation requests do not use up the scripted failure. The session never sees the failed
    // request, so its rid stays unserved and can be sent again.
    if (m_failNext != 0) {
        Reply(http, QByteArray(), m_failNext);
        m_failNext = 0;
        return;
    }
    GatewaySession* session = m_sessions.value(sid);
    // An ended session has left the table, so a late request for it gets the same answer as an
    // invented sid.
    if (!session) {
        Reply(http, Wrap(QByteArray(), true, "item-not-found"));
        return;
    }
    session->Request(http, body);
}

void BoshGatewayCore::OnGone(HttpConnection* http)
{
    // A connection is not tied to one session, so each session is asked to drop what it kept of
    // it. That touches the session's own map and leaves m_sessions unchanged during the loop.
    for (GatewaySession* session : qAsConst(m_sessions))
        session->ConnectionGone(http);
}

// A bound of 0 or less means no limit. Ending a session changes m_sessions, so each turn counts
// afresh instead of going on with the old iteration. With a bound of 3 and 3 waiting, one is
// ended, 2 remain, and the session about to be made is the third.
void BoshGatewayCore::BoundUnlogged()
{
    const int bound = m_options.maxUnloggedSessions;
    if (bound <= 0)
        return;
    for (;;) {
        GatewaySession* oldest = nullptr;
        int unlogged = 0;
        for (GatewaySession* session : qAsConst(m_sessions)) {
            if (session->LoggedIn())
                continue;
            ++unlogged;
            if (!oldest || session->Order() < oldest->Order())
                oldest = session;
        }
        if (unlogged < bound || !oldest)
            return;
        oldest->End();
    }
}

void BoshGatewayCore::Remove(GatewaySession* session)
{
    m_sessions.remove(session->Sid());
    // Deletion is deferred because the call usually comes from inside one of the session's own
    // methods or timers. The table entry goes at once, so no new request reaches it.
    session->deleteLater();
    CountSessions();
}

void BoshGatewayCore::CountSessions()
{
    std::lock_guard<std::mutex> lock(m_owner->m_mutex);
    m_owner->m_sessions = m_sessions.size();
}

BoshGateway::BoshGateway() = default;

BoshGateway::~BoshGateway()
{
    Stop();
}

// Returns false while already running. On any failure it goes through Stop, which leaves the
// object ready for another Start.
bool BoshGateway::Start(const BoshGatewayOptions& options)
{
    if (m_thread)
        return false;
    m_options = options;
    m_thread.reset(new PeerThread);
    if (!m_thread->Start(QStringLiteral("bosh-peer"))) {
        m_thread.reset();
        return false;
    }
    bool ok = false;
    // The lambda writes the local ok, which is read right after, so this relies on Run returning
    // only when the lambda is done. The core is made on the peer thread because its sockets and
    // timers belong to the thread that creates them.
    m_thread->Run([this, &ok] {
        m_core = new BoshGatewayCore(this, m_options, m_thread->Context());
        const bool tls =
            m_options.certFile.isEmpty() || m_core->SetTls(m_options.certFile, m_options.keyFile);
        ok = tls && m_core->listen(QHostAddress::LocalHost, static_cast<quint16>(m_options.port));
        // Asks the listener, since a requested port of 0 lets the system choose one.
        m_port = ok ? m_core->serverPort() : 0;
        m_secure = m_core->Tls();
    });
    if (!ok)
        Stop();
    return ok;
}

void BoshGateway::Stop()
{
    if (!m_thread)
        return;
    BoshGatewayCore* core = m_core;
    // The core must be deleted on the thread its timers and sockets live on, so the deletion is
    // handed over instead of being done here.
    m_thread->Stop([core] {
        core->close();
        delete core;  // its connections and sessions with it
    });
    m_core = nullptr;
    m_thread.reset();
    m_port = 0;
    m_secure = false;
}

void BoshGateway::Record(const BoshHttpRequest& request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The oldest go first: a long session keeps a bounded record.
    if (m_requests.size() >= kMaxRecorded)
        m_requests.erase(m_requests.begin(), m_requests.begin() + m_requests.size() / 2);
    m_requests.push_back(request);
    m_cond.notify_all();
}

std::vector<BoshHttpRequest> BoshGateway::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

// Requests recorded before the call count as well, and the earliest match is copied to out, which
// stays untouched on a timeout. pred runs with m_mutex held, so it must not call back into methods
// that lock it, such as Requests.
bool BoshGateway::ExpectRequest(const std::function<bool(const BoshHttpRequest&)>& pred, int timeoutMs,
                                BoshHttpRequest* out) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto found = [&] {
        for (const BoshHttpRequest& request : m_requests) {
            if (pred(request)) {
                if (out)
                    *out = request;
                return true;
            }
        }
        return false;
    };
    return m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), found);
}

// Fails a request that is already held, if there is one, and otherwise sets the status for the
// next request naming a session. Does nothing when the gateway is not running; a second call
// before that request replaces the first status.
void BoshGateway::FailNextRequest(int status)
{
    if (!m_thread)
        return;
    BoshGatewayCore* core = m_core;
    m_thread->Run([core, status] {
        for (GatewaySession* session : core->m_sessions) {
            if (session->FailHeld(status))
                return;
        }
        core->m_failNext = status;
    });
}

int BoshGateway::Sessions() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessions;
}

int BoshGateway::Connections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections;
}

}  // namespace mirelpeers
