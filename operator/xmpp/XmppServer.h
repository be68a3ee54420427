// The operator's XMPP server as a local peer: the simplified client dialect over TCP on
// 127.0.0.1 with an ephemeral port. It answers the stream header (with its STARTTLS offer as a
// header attribute), switches to TLS on "starttls" with the certificate it is given, logs accounts
// in with SASL TOKEN or PLAIN (PLAIN only encrypted when it has a certificate) against its account
// table, routes iq and message stanzas between
// logged-in accounts, keeps messages for accounts that are not logged in and delivers them at
// their next login (marked with the time they were kept), acknowledges every message it takes (an "a" element
// in urn:xmpp:sm:2 with the message's id and the time of receipt), takes the clients' own acknowledgements,
// and answers pings and unknown requests to itself.
// The client's XMPP engine (components/chatlink/engine) speaks to it for every chatlink service.
//
// The server runs on a thread of its own; every public operation may be called from any thread.
// Tests script it with a hook (sees every element a link receives before the server does, and may
// take it), read what it received (Find, Expect), inject raw text into an account's link and drop
// a link.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace mirelpeers {

class OperatorStore;
class PeerThread;
struct XmlNode;
class XmppServerCore;
class XmppServerLink;
class XmppServerModule;
class XmppServerContext;

struct XmppAccount
{
    QString jid;  // bare JID, node@domain
    QString password;
    QString token;
};

struct XmppServerOptions
{
    QString domain = QStringLiteral("mirel.test");
    // The header's STARTTLS offer: "supported", "required" or empty (no offer).
    QString starttls = QStringLiteral("supported");
    QString certFile;  // PEM certificate (chain) of the server; TLS needs both files
    QString keyFile;
    // The heartbeat attribute of a SASL success: seconds between a client's pings. A client ends
    // its session after its count of pings in a row go unanswered, each waiting 15 s, so a server
    // that stops answering is noticed within count * (heartbeat + 15) s: with the 5 of the
    // client's settings, 105 s.
    int heartbeat = 6;
    // How long the server keeps the full address an iq request went to for its answer.
    int askedTimeoutMs = 60000;
    bool record = true;  // keep what links receive for Find and Expect
    int port = 0;        // 0: any free port (a restarted server passes its old one)
    // A client acknowledges a message as it arrives, before its program has stored it: when the
    // link then ends without closing its stream (the program was killed), what it acknowledged in
    // this many milliseconds before comes again at the next login, stamped, and the program skips
    // what it had stored after all.
    int ackGraceMs = 5000;
    // A link that has not logged in this many milliseconds after it connected is closed (0: never).
    int loginTimeoutMs = 30000;
    // A logged-in link that sends nothing for this many milliseconds is closed (0: never; -1: three
    // heartbeats, the time of three of its client's pings, and never less than 15 minutes: a quiet
    // link is cut for being idle, not for missing the pings' pace).
    int idleTimeoutMs = -1;
    // The links of one peer address that have not logged in yet; one more takes the place of the
    // one of them that has been quiet the longest, which is closed.
    int maxPendingPerPeer = 512;
    // What may wait for one account (kept while he is away, or sent and not acknowledged yet): a
    // message past either cap is refused to its sender with "resource-constraint".
    int queueCount = 1000;
    qint64 queueBytes = 32 * 1024 * 1024;
    // The bytes of one stanza the server reads from a logged-in link (its clients read 4 MiB; room
    // is left for what the server adds; before the login 64 KiB): a larger one ends its stream
    // with "policy-violation".
    qint64 maxStanzaBytes = 4 * 1024 * 1024 - 64 * 1024;
    // The operator's database, for the stanzas kept for absent accounts and the messages a client
    // has not acknowledged; none keeps them in memory.
    OperatorStore* store = nullptr;
    // Whether a token of a TOKEN login is live for the account (a bare JID); none takes the token
    // of the account table. Runs on the server's thread.
    std::function<bool(const QString& account, const QString& token)> tokenCheck;
    // Whether the receiver (a bare JID) has the sender on his black list; none blocks nobody. Runs
    // on the server's thread.
    std::function<bool(const QString& receiver, const QString& sender)> blocks;
};

// One element a link received, as the server saw it.
struct XmppReceived
{
    int link = 0;     // link number, in order of connection
    QString account;  // bare JID once the link is logged in, else empty
    QString name;     // qualified element name ("stream:stream" for a stream header, "/stream:stream"
                      // for its closing tag)
    QByteArray xml;   // the element printed
    QString Attr(const QString& attr) const;
};

// A link as the hook sees it (valid only during the hook call, on the server's thread).
class XmppLink
{
public:
    virtual ~XmppLink() = default;
    virtual int Number() const = 0;
    virtual QString Account() const = 0;
    virtual bool Encrypted() const = 0;
    virtual void Send(const QByteArray& raw) = 0;
    // Ends the TCP connection at once, without a closing tag.
    virtual void Drop() = 0;
};

class XmppServer
{
public:
    // Called for every element a link receives (stream headers included); true: the hook took it
    // and the server does nothing more with it.
    using Hook = std::function<bool(XmppLink* link, const XmlNode& element)>;

    XmppServer();
    ~XmppServer();
    XmppServer(const XmppServer&) = delete;
    XmppServer& operator=(const XmppServer&) = delete;

    // Listens on 127.0.0.1 (ephemeral port); false when it cannot.
    bool Start(const XmppServerOptions& options);
    void Stop();
    quint16 Port() const { return m_port; }
    const XmppServerOptions& Options() const { return m_options; }

    void AddAccount(const XmppAccount& account);
    void SetHook(Hook hook);
    // Adds a protocol module (XmppServerModule.h); it sees stanzas after the hook.
    void AddModule(std::shared_ptr<XmppServerModule> module);
    // Runs fn with the server's context on the server's thread and waits for it (for modules
    // told of something outside the streams, e.g. by another server of the operator).
    void RunWithContext(const std::function<void(XmppServerContext&)>& fn);

    // The first received element (in arrival order) that pred accepts, without waiting.
    bool Find(const std::function<bool(const XmppReceived&)>& pred, XmppReceived* out = nullptr) const;
    // The same, waiting up to timeoutMs for it to arrive (for clients on other threads).
    bool Expect(const std::function<bool(const XmppReceived&)>& pred, int timeoutMs,
                XmppReceived* out = nullptr) const;
    std::vector<XmppReceived> Received() const;
    void ClearReceived();

    // Sends raw text on the link of a logged-in account; false when it is not logged in.
    bool Inject(const QString& account, const QByteArray& raw);
    // Ends the link of a logged-in account abruptly; false when it is not logged in.
    bool DropLink(const QString& account);
    QStringList OnlineAccounts() const;
    int OfflineCount(const QString& account) const;
    // The session id each account's last TOKEN auth carried (empty when none).
    QString LastAuthSessionId(const QString& account) const;
    int Connections() const;

private:
    friend class XmppServerCore;
    friend class XmppServerLink;
    void Record(const XmppReceived& received);
    // Runs fn on the server's thread and waits for it (PeerThread: a hand-over race checkers see).
    void RunOnServer(const std::function<void()>& fn) const;

    XmppServerOptions m_options;
    quint16 m_port = 0;
    std::unique_ptr<PeerThread> m_thread;
    XmppServerCore* m_core = nullptr;  // lives on m_thread

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cond;
    std::vector<XmppReceived> m_received;
};

}  // namespace mirelpeers
