/*
 * Answers messages to one built-in address over the link they came from and delivers them to no
 * account. A message draws up to three stanzas, in this order: acknowledgement, receipt, text
 * answer. A chat message with an id and a receipt request gets all three with the default reply;
 * without an id it gets the reply alone.
 */
#include "operator/xmpp/SecretaryModule.h"

#include "operator/xmpp/XmlNode.h"
#include "operator/xmpp/XmppServer.h"

#include <QtCore/QUuid>

namespace mirelpeers {

namespace {

// Route writes this namespace out again in the receipt it sends, so the two must change together.
const char kSecretaryNsReceipts[] = "urn:xmpp:receipts";

QByteArray SecretaryEscaped(const QString& text)
{
    // Double quotes are escaped too, so the result fits an attribute value as well as element
    // text.
    return text.toHtmlEscaped().toUtf8();
}

// A message from the secretary: its head (type, a fresh id, sender, addressee) and content.
QByteArray SecretaryMessage(const char* type, const QString& from, const QString& to,
                            const QByteArray& content)
{
    // The content goes in as it is, so callers must escape any text they put in it.
    return QByteArray("<message type=\"") + type + "\" id=\"" +
           QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8() + "\" from=\"" +
           SecretaryEscaped(from) + "\" to=\"" + SecretaryEscaped(to) + "\">" + content + "</message>";
}

}  // namespace

bool SecretaryModule::Route(XmppServerContext& server, XmppLink* link, const XmlNode& stanza)
{
    if (stanza.LocalName() != QLatin1String("message"))
        return false;
    const QString jid = m_options.id + QLatin1Char('@') + server.Domain();
    const QString to = BareJidOf(stanza.Attr(QStringLiteral("to")));
    if (to != jid && to != m_options.id.toLower())
        return false;
    const QString type = stanza.Attr(QStringLiteral("type"));
    // Errors are taken without an acknowledgement or answer, so that one error does not set off
    // further messages.
    if (type == QLatin1String("error"))
        return true;
    const QString id = stanza.Attr(QStringLiteral("id"));
    const QString sender = link->Account();
    if (!id.isEmpty())
        link->Send(MessageAcknowledgement(id, stanza.Attr(QStringLiteral("to")), sender));  // as addressed
    const XmlNode* request = stanza.FirstChild(QStringLiteral("request"));
    if (request && request->OwnNamespace() == kSecretaryNsReceipts && !id.isEmpty())
        link->Send(
            SecretaryMessage("normal", jid, sender,
                             "<received xmlns=\"urn:xmpp:receipts\" id=\"" + SecretaryEscaped(id) + "\"/>"));
    QString answer;
    if (type == QLatin1String("im-usage"))
        answer = m_options.help;
    else if (type == QLatin1String("chat"))
        answer = m_options.reply;
    if (!answer.isEmpty())
        link->Send(SecretaryMessage("chat", jid, sender, "<body>" + SecretaryEscaped(answer) + "</body>"));
    return true;
}

}  // namespace mirelpeers
