// The operator's secretary contact, a module of the XMPP server: the built-in contact every
// account has (its id, "10000" by default, at the domain; the program also writes the id alone).
// It takes every message to that address instead of refusing it as unknown: acknowledges it as the
// server acknowledges any message it takes (from the address as the sender wrote it), sends the "received"
// receipt when the message asks for one, and answers a help request (type "im-usage") with the help text and
// a chat message with the reply text, as chat messages from the secretary. Other messages to it (receipts)
// end here.
#pragma once

#include "tests/peers/xmpp/XmppServerModule.h"

#include <QtCore/QString>

namespace mirelpeers {

struct SecretaryOptions
{
    QString id = QStringLiteral("10000");
    QString help = QStringLiteral("欢迎使用Mirel！我是Mirel小秘书，使用中有任何问题，都可以给我留言。");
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
