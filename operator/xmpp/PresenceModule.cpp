#include "operator/xmpp/PresenceModule.h"

#include "operator/xmpp/XmlNode.h"
#include "operator/xmpp/XmppServer.h"

namespace mirelpeers {

namespace {

QByteArray Escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

QString Bare(const QString& jid)
{
    const int slash = jid.indexOf('/');
    return (slash < 0 ? jid : jid.left(slash)).toLower();
}

// The answer to a subscription request: from the addressee as the request named it.
QByteArray Answer(const QString& id, const QString& addressee, const QString& sender, const char* type,
                  const char* errorCode = nullptr, const char* condition = nullptr)
{
    QByteArray out = "<presence type=\"" + QByteArray(type) + "\" id=\"" + Escaped(id) + "\" from=\"" +
                     Escaped(addressee) + "\" to=\"" + Escaped(sender) + "\"";
    if (!errorCode)
        return out + "/>";
    return out + "><error code=\"" + errorCode + "\" type=\"cancel\"><" + condition +
           " xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/></error></presence>";
}

}  // namespace

bool PresenceModule::Route(XmppServerContext& server, XmppLink* link, const XmlNode& stanza)
{
    if (stanza.LocalName() != QLatin1String("presence"))
        return false;
    const QString sender = link->Account();
    const QString type = stanza.Attr(QStringLiteral("type"));
    const QString to = stanza.Attr(QStringLiteral("to"));
    const QString target = Bare(to);
    const QString id = stanza.Attr(QStringLiteral("id"));
    if (to.isEmpty()) {
        // The account's own presence goes to those it has a subscription with.
        if (type.isEmpty() || type == QLatin1String("unavailable")) {
            const QByteArray raw = stanza.Print();
            for (const QString& contact : m_contacts.value(sender)) {
                if (server.IsOnline(contact))
                    server.Deliver(contact, raw);
            }
        }
        return true;
    }
    if (target.section('@', 1) != server.Domain())
        return false;  // another service's addressee (a group, say)
    const bool subscription = type == QLatin1String("subscribe") || type == QLatin1String("subscribed") ||
                              type == QLatin1String("unsubscribe") || type == QLatin1String("unsubscribed");
    if (!subscription) {
        if (type != QLatin1String("result") && type != QLatin1String("error") && server.IsOnline(target))
            server.Deliver(target, stanza.Print());
        return true;
    }
    if (!server.HasAccount(target)) {
        if (!id.isEmpty())
            link->Send(Answer(id, to, sender, "error", "404", "item-not-found"));
        return true;
    }
    if (m_observer)
        m_observer(sender, target, type);
    if (type == QLatin1String("subscribed")) {
        m_contacts[sender].insert(target);
        m_contacts[target].insert(sender);
    } else if (type != QLatin1String("subscribe")) {
        m_contacts[sender].remove(target);
        m_contacts[target].remove(sender);
    }
    server.Deliver(target, stanza.Print());  // kept while the account is away
    if (!id.isEmpty())
        link->Send(Answer(id, to, sender, "result"));
    return true;
}

}  // namespace mirelpeers
