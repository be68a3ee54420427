// The protocol modules of the operator's XMPP server: each one sees every stanza that a logged-in
// link sends (its "from" already set to the sender's account) before the plain routing, and may
// take it. They run on the server's thread and reach the accounts through the router.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>

namespace mirelpeers {

class XmppLink;
struct XmlNode;

class XmppRouter
{
public:
    virtual ~XmppRouter() = default;
    virtual QString Domain() const = 0;
    // Whether the bare JID (lower case) is an account of the server.
    virtual bool IsAccount(const QString& bareJid) const = 0;
    virtual bool IsOnline(const QString& bareJid) const = 0;
    // Sends raw text to a logged-in account; false when it is not logged in.
    virtual bool SendTo(const QString& bareJid, const QByteArray& raw) = 0;
    // Keeps a stanza for an account that is not logged in; it goes out at the account's next login,
    // in order, marked with the time it was kept.
    virtual void Keep(const QString& bareJid, const XmlNode& stanza) = 0;
};

// True when the module took the stanza.
using XmppModule = std::function<bool(XmppRouter& router, XmppLink* from, XmlNode& stanza)>;

// The bare JID of a JID text, lower case.
QString XmppBareJid(const QString& jid);

}  // namespace mirelpeers
