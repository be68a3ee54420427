/*
 * Route looks the account up in a table of unread counts and marks it in m_told once it has been
 * told; Offline clears the mark, so that together they give one notice per session.
 */
#include "operator/xmpp/MailNoticeModule.h"

#include "operator/xmpp/XmlNode.h"
#include "operator/xmpp/XmppServer.h"

namespace mirelpeers {

// With a count of 3 this gives "mail,Mirel邮箱,3,您有3封未读邮件,,,inbox", as arg fills both places of %1.
QString MailNoticeModule::NoticeLine(int count)
{
    // No field holds a comma: the reader splits the line at every comma not after a backslash.
    return QStringLiteral("mail,Mirel邮箱,%1,您有%1封未读邮件,,,inbox").arg(count);
}

bool MailNoticeModule::Route(XmppServerContext& server, XmppLink* from, const XmlNode& stanza)
{
    if (!from || stanza.LocalName() != QLatin1String("presence") ||
        !stanza.Attr(QStringLiteral("to")).isEmpty() || !stanza.Attr(QStringLiteral("type")).isEmpty())
        return false;
    const QString account = from->Account();
    const int count = m_unread.value(account.toLower());
    // An account missing from the table counts 0 and stops here, before it is marked as told.
    if (count <= 0 || m_told.contains(account))
        return false;
    m_told.insert(account);
    XmlNode notice;
    notice.name = QStringLiteral("message");
    notice.SetAttr(QStringLiteral("type"), QStringLiteral("im-em"));
    notice.SetAttr(QStringLiteral("from"), QStringLiteral("mailservice@") + server.Domain());
    notice.SetAttr(QStringLiteral("to"), account);
    notice.SetAttr(QStringLiteral("id"), QStringLiteral("mail-") + QString::number(count));
    auto body = std::make_unique<XmlNode>();
    body->name = QStringLiteral("body");
    auto text = std::make_unique<XmlNode>();
    text->text = NoticeLine(count);
    body->children.push_back(std::move(text));
    notice.children.push_back(std::move(body));
    server.Deliver(account, notice.Print());
    return false;
}

void MailNoticeModule::Offline(XmppServerContext&, const QString& account)
{
    // The set compares case, so the account must be spelled as the link's Account() gave it in
    // Route.
    m_told.remove(account);
}

}  // namespace mirelpeers
