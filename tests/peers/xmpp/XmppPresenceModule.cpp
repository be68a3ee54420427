/*
 * Routes presence stanzas between accounts and remembers who is subscribed to whom. A stanza
 * without an addressee is spread to the sender's contacts; one with an addressee is passed on, and
 * the four subscription types also change the contacts and get an answer. Returning true ends the
 * stanza here, false leaves it to others. The contacts live in one state object shared by the
 * copies of the returned module.
 */
#include "tests/peers/xmpp/XmppPresenceModule.h"

#include "tests/peers/xmpp/XmlNode.h"
#include "tests/peers/xmpp/XmppServer.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <memory>

namespace mirelpeers {

namespace {

// Also escapes double quotes, so the text fits inside an attribute: a"b becomes a&quot;b.
QByteArray Escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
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

class PresenceState
{
public:
    bool Route(XmppRouter& router, XmppLink* link, XmlNode& stanza)
    {
        if (stanza.LocalName() != QLatin1String("presence"))
            return false;
        const QString sender = link->Account();
        const QString type = stanza.Attr(QStringLiteral("type"));
        const QString to = stanza.Attr(QStringLiteral("to"));
        const QString target = XmppBareJid(to);
        const QString id = stanza.Attr(QStringLiteral("id"));
        if (to.isEmpty()) {
            // The account's own presence goes to those it has a subscription with.
            if (type.isEmpty() || type == QLatin1String("unavailable")) {
                const QByteArray raw = stanza.Print();
                // The result of SendTo is ignored: a contact that is away misses this presence,
                // and nothing is kept for it. A sender without contacts yields an empty set.
                for (const QString& contact : m_contacts.value(sender))
                    router.SendTo(contact, raw);
            }
            return true;
        }
        if (target.section('@', 1) != router.Domain())
            return false;  // another service's addressee (a group, say)
        const bool subscription = type == QLatin1String("subscribe") || type == QLatin1String("subscribed") ||
                                  type == QLatin1String("unsubscribe") || type == QLatin1String("unsubscribed");
        if (!subscription) {
            // Answers of type result or error are taken but not passed on. Other directed
            // presences go out only if the addressee is logged in.
            if (type != QLatin1String("result") && type != QLatin1String("error"))
                router.SendTo(target, stanza.Print());
            return true;
        }
        if (!router.IsAccount(target)) {
            // Without an id the sender could not match an answer to its request, so none is sent.
            if (!id.isEmpty())
                link->Send(Answer(id, to, sender, "error", "404", "item-not-found"));
            return true;
        }
        if (type == QLatin1String("subscribed")) {
            // Stored in both directions, so that either side's own presence reaches the other. A
            // "subscribe" alone changes nothing here; the contact begins with the "subscribed"
            // that answers it.
            m_contacts[sender].insert(target);
            m_contacts[target].insert(sender);
        } else if (type == QLatin1String("unsubscribe") || type == QLatin1String("unsubscribed")) {
            m_contacts[sender].remove(target);
            m_contacts[target].remove(sender);
        }
        // Unlike other presences, a subscription stanza must not get lost, so it is kept when the
        // target is not logged in.
        if (!router.SendTo(target, stanza.Print()))
            router.Keep(target, stanza);
        if (!id.isEmpty())
            link->Send(Answer(id, to, sender, "result"));
        return true;
    }

private:
    QHash<QString, QSet<QString>> m_contacts;
};

}  // namespace

XmppModule PresenceModule()
{
    // std::function needs a copyable callable, and copies of the lambda share this state through
    // the pointer. Each call of PresenceModule starts with empty contacts.
    std::shared_ptr<PresenceState> state(new PresenceState);
    return [state](XmppRouter& router, XmppLink* from, XmlNode& stanza) { return state->Route(router, from, stanza); };
}

}  // namespace mirelpeers
