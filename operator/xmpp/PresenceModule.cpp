#include "operator/xmpp/PresenceModule.h"

#include "operator/xmpp/XmlNode.h"
#include "operator/xmpp/XmppServer.h"

namespace mirelpeers {

namespace {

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

QByteArray Unavailable(const QString& account)
{
    return "<presence type=\"unavailable\" from=\"" + Escaped(account) + "\"/>";
}

bool IsInvisible(const XmlNode& presence)
{
    const XmlNode* show = presence.FirstChild(QStringLiteral("show"));
    return show && show->Text().trimmed() == QLatin1String("invisible");
}

}  // namespace

bool PresenceModule::Sees(const QString& watcher, const QString& account) const
{
    if (watcher == account)
        return false;
    return m_contacts.value(watcher).contains(account) || (m_friendships && m_friendships(watcher, account));
}

bool PresenceModule::Asked(const QString& requester, const QString& addressee) const
{
    return m_requests.value(requester).contains(addressee) || (m_pending && m_pending(requester, addressee));
}

void PresenceModule::ToWatchers(XmppServerContext& server, const QString& account, const QByteArray& raw)
{
    for (const QString& watcher : server.OnlineAccounts()) {
        if (Sees(watcher, account) && !server.Blocks(watcher, account))
            server.Deliver(watcher, raw);
    }
}

QByteArray PresenceModule::AsSeen(const QString& account, const XmlNode& stanza) const
{
    PersonCard card;
    if (!m_pictures || !m_pictures(account, &card))
        return stanza.Print();
    std::unique_ptr<XmlNode> seen = stanza.Clone();
    XmlNode* person = nullptr;
    for (const std::unique_ptr<XmlNode>& child : seen->children)
        if (!child->IsText() && child->LocalName() == QLatin1String("person"))
            person = child.get();
    if (!person) {
        seen->children.push_back(std::make_unique<XmlNode>());
        person = seen->children.back().get();
        person->name = QStringLiteral("person");
    }
    // What the sender's own card names stays; the profile fills in the rest, all three, as a card
    // without a name or signature would empty them at the receivers.
    const auto fill = [person](const QString& attr, const QString& value) {
        for (const auto& named : person->attrs)
            if (named.first == attr)
                return;
        person->SetAttr(attr, value);
    };
    fill(QStringLiteral("nick"), card.nick);
    fill(QStringLiteral("logo"), card.logo);
    fill(QStringLiteral("sign"), card.sign);
    return seen->Print();
}

void PresenceModule::PictureChanged(XmppServerContext& server, const QString& account)
{
    const auto published = m_published.constFind(account);
    if (published == m_published.constEnd() || m_current.value(account).isEmpty())
        return;
    const QByteArray seen = AsSeen(account, **published);
    m_current.insert(account, seen);
    ToWatchers(server, account, seen);
}

void PresenceModule::OwnPresence(XmppServerContext& server, XmppLink* link, const XmlNode& stanza)
{
    const QString sender = link->Account();
    const QString type = stanza.Attr(QStringLiteral("type"));
    if (type == QLatin1String("unavailable")) {
        m_current.remove(sender);
        m_published.remove(sender);
        ToWatchers(server, sender, stanza.Print());
        return;
    }
    if (!type.isEmpty())
        return;  // a probe or an answer without addressee: nothing to pass on
    const bool first = !m_current.contains(sender);
    const QByteArray seen = IsInvisible(stanza) ? QByteArray() : AsSeen(sender, stanza);
    m_current.insert(sender, seen);
    if (seen.isEmpty())
        m_published.remove(sender);
    else
        m_published.insert(sender, std::shared_ptr<const XmlNode>(stanza.Clone()));
    ToWatchers(server, sender, seen.isEmpty() ? Unavailable(sender) : seen);
    if (!first)
        return;
    // The session's first presence: what the account's friends show now.
    for (const QString& contact : server.OnlineAccounts()) {
        const QByteArray current = m_current.value(contact);
        if (!current.isEmpty() && Sees(sender, contact) && !server.Blocks(sender, contact))
            link->Send(current);
    }
}

void PresenceModule::Offline(XmppServerContext& server, const QString& account)
{
    // A link that ended without saying so: its friends see the account go.
    m_published.remove(account);
    if (m_current.contains(account)) {
        m_current.remove(account);
        ToWatchers(server, account, Unavailable(account));
    }
}

bool PresenceModule::Route(XmppServerContext& server, XmppLink* link, const XmlNode& stanza)
{
    if (stanza.LocalName() != QLatin1String("presence"))
        return false;
    const QString sender = link->Account();
    const QString type = stanza.Attr(QStringLiteral("type"));
    const QString to = stanza.Attr(QStringLiteral("to"));
    const QString target = BareJidOf(to);
    const QString id = stanza.Attr(QStringLiteral("id"));
    if (to.isEmpty()) {
        OwnPresence(server, link, stanza);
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
    if (type == QLatin1String("subscribed") && !Asked(target, sender) && !Sees(sender, target)) {
        // An approval counts only as the answer to the addressee's own request: unasked, it makes
        // no friends, shows no presence and reaches nobody.
        if (!id.isEmpty())
            link->Send(Answer(id, to, sender, "error", "405", "not-allowed"));
        return true;
    }
    if (m_observer)
        m_observer(sender, target, type);
    if (type == QLatin1String("subscribe")) {
        m_requests[sender].insert(target);
    } else {
        // Answered, withdrawn or ended: no request waits between the two any more.
        m_requests[sender].remove(target);
        m_requests[target].remove(sender);
    }
    if (type == QLatin1String("subscribed")) {
        m_contacts[sender].insert(target);
        m_contacts[target].insert(sender);
        // The new friends see each other's presence from now on, starting with the current one.
        const QByteArray senders = m_current.value(sender);
        const QByteArray targets = m_current.value(target);
        if (!senders.isEmpty() && server.IsOnline(target) && !server.Blocks(target, sender))
            server.Deliver(target, senders);
        if (!targets.isEmpty() && !server.Blocks(sender, target))
            link->Send(targets);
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
