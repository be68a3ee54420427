// A protocol module of the operator's XMPP server: it sees every stanza a logged-in link sends
// (with the sender stamped) before the server routes it, and may take it. Modules run on the
// server's thread, in the order they were added.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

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
    // Sends the stanza to the account's link, or keeps it for the account's next login.
    virtual void Deliver(const QString& bareJid, const QByteArray& raw) = 0;
};

class XmppServerModule
{
public:
    virtual ~XmppServerModule() = default;
    // True: the module took the stanza and the server does nothing more with it.
    virtual bool Route(XmppServerContext& server, XmppLink* from, const XmlNode& stanza) = 0;
};

}  // namespace mirelpeers
