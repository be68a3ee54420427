// The operator's secretary contact, a module of the XMPP server: the built-in contact every
// account has (its id, "10000" by default, at the domain; the program also writes the id alone).
// It takes every message to that address instead of refusing it as unknown: acknowledges it as
// the server acknowledges any message it takes (from the address as the sender wrote it), sends
// the "received" receipt when the message asks for one, and answers a chat message with the reply
// text and a help request (type "im-usage", which the program sends after an account's first
// login) with the help text when there is one (none by default), as chat messages from the
// secretary. Other messages to it (receipts) end here.
// The message manager (client/logic/Message) reaches it through chatlink's message service.
#pragma once

#include "operator/xmpp/XmppServerModule.h"

#include <QtCore/QString>

namespace mirelpeers {

struct SecretaryOptions
{
    QString id = QStringLiteral("10000");
    QString help;
    QString reply = QStringLiteral("您的留言Mirel小秘书已经收到，谢谢！");
};

class SecretaryModule : public XmppServerModule
{
public:
    explicit SecretaryModule(const SecretaryOptions& options = SecretaryOptions()) : m_options(options) {}

    bool Route(XmppServerContext& server, XmppLink* from, const XmlNode& stanza) override;

private:
    SecretaryOptions m_options;
};

}  // namespace mirelpeers
