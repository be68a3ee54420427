// A protocol module of the operator's XMPP server: it sees every stanza a logged-in link sends
// (with the sender stamped) before the server routes it, and may take it. Modules run on the
// server's thread, in the order they were added.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace mirelpeers {

class XmppLink;
struct XmlNode;

// What a module sees of the server.
class XmppServerContext
{
public:
    virtual ~XmppServerContext() = default;
    virtual QString Domain() const = 0;
    virtual bool HasAccount(const QString& bareJid) const = 0;
    virtual bool IsOnline(const QString& bareJid) const = 0;
    // The bare JIDs of the logged-in accounts.
    virtual QStringList OnlineAccounts() const = 0;
    // Sends the stanza to the account's link, or keeps it for the account's next login while it
    // fits his caps (HasRoomFor); past them it is dropped.
    virtual void Deliver(const QString& bareJid, const QByteArray& raw) = 0;
    // The same, but what is kept for the absent account and begins with `replacing` goes first:
    // the newer stanza takes the older one's place instead of queueing behind it.
    virtual void DeliverInPlace(const QString& bareJid, const QByteArray& raw, const QByteArray& replacing)
    {
        (void)replacing;
        Deliver(bareJid, raw);
    }
    // Whether a stanza of `bytes` still fits what may wait for the account (sent and not
    // acknowledged, or kept while he is away) under the server's caps (XmppServerOptions
    // queueCount and queueBytes).
    virtual bool HasRoomFor(const QString& bareJid, qint64 bytes) const
    {
        (void)bareJid;
        (void)bytes;
        return true;
    }
    // Whether the receiver has the sender on his black list: nothing of the sender's reaches him.
    virtual bool Blocks(const QString& receiverBareJid, const QString& senderBareJid) const
    {
        (void)receiverBareJid;
        (void)senderBareJid;
        return false;
    }
};

// The server's acknowledgement of a message it took: an "a" element in urn:xmpp:sm:2 with the
// message's id, from the given address (the addressee) to the sender, with the time of receipt.
QByteArray MessageAcknowledgement(const QString& id, const QString& from, const QString& to);

// An error answer to a stanza: the stanza with sender and addressee swapped (the server's JID as
// sender when it had no addressee), type error, and an error element with the legacy code, the
// error type and the condition (in urn:ietf:params:xml:ns:xmpp-stanzas).
QByteArray ErrorReply(const XmlNode& stanza, const QString& serverJid, const char* code, const char* type,
                      const char* condition);

// The bare form of a JID, lower-cased (the server's account keys).
QString BareJidOf(const QString& jid);

class XmppServerModule
{
public:
    virtual ~XmppServerModule() = default;
    // True: the module took the stanza and the server does nothing more with it.
    virtual bool Route(XmppServerContext& server, XmppLink* from, const XmlNode& stanza) = 0;
    // An account's link ended (logout, drop or error); it is no longer online.
    virtual void Offline(XmppServerContext& server, const QString& account)
    {
        (void)server;
        (void)account;
    }
};

}  // namespace mirelpeers
