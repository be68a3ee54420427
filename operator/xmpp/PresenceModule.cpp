#include "operator/xmpp/PresenceModule.h"

#include "operator/xmpp/XmlNode.h"
#include "operator/xmpp/XmppServer.h"

#include <algorithm>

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
    if (!m_pictures)
        return stanza.Print();
    std::unique_ptr<XmlNode> seen = stanza.Clone();
    WithCard(account, seen.get());
    return seen->Print();
}

void PresenceModule::WithCard(const QString& account, XmlNode* presence) const
{
    if (!m_pictures)
        return;
    // Whatever card the sender wrote goes: a name, picture or signature of anyone's, from
    // anywhere and of any size would reach the receivers as the sender's own.
    auto& children = presence->children;
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [](const std::unique_ptr<XmlNode>& child) {
                                      return !child->IsText() &&
                                             child->LocalName() == QLatin1String("person");
                                  }),
                   children.end());
    PersonCard card;
    if (!m_pictures(account, &card))
        return;
    // All three, as a card without a name or signature would empty them at the receivers.
    children.push_back(std::make_unique<XmlNode>());
    XmlNode* person = children.back().get();
    person->name = QStringLiteral("person");
    person->SetAttr(QStringLiteral("nick"), card.nick);
    person->SetAttr(QStringLiteral("logo"), card.logo);
    person->SetAttr(QStringLiteral("sign"), card.sign);
}

QByteArray PresenceModule::Request(const QString& sender, const QString& addressee,
                                   const XmlNode& stanza) const
{
    // The start tag as the server stamps it, type, sender and addressee first, so that what is
    // kept of one contact's request is found again by its beginning (Route).
    XmlNode request;
    request.name = QStringLiteral("presence");
    request.SetAttr(QStringLiteral("type"), stanza.Attr(QStringLiteral("type")));
    request.SetAttr(QStringLiteral("from"), sender);
    request.SetAttr(QStringLiteral("to"), addressee);
    const QString id = stanza.Attr(QStringLiteral("id"));
    if (!id.isEmpty())
        request.SetAttr(QStringLiteral("id"), id);
    // The request's own words, within bounds, and the card (the profile's, where there are
    // profiles); nothing else of the sender's is passed on.
    for (const std::unique_ptr<XmlNode>& child : stanza.children) {
        if (child->IsText())
            continue;
        const QString name = child->LocalName();
        if (name == QLatin1String("person") && !m_pictures)
            request.children.push_back(child->Clone());
        if (name != QLatin1String("status") && name != QLatin1String("reason"))
            continue;
        request.children.push_back(std::make_unique<XmlNode>());
        XmlNode* words = request.children.back().get();
        words->name = name;
        words->children.push_back(std::make_unique<XmlNode>());
        words->children.back()->text = child->Text().left(kMaxRequestText);
    }
    WithCard(sender, &request);
    return request.Print();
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

bool PresenceModule::SeesNow(XmppServerContext& server, const QString& watcher, const QString& account) const
{
    return server.IsOnline(account) && !m_current.value(account).isEmpty() && Sees(watcher, account) &&
           !server.Blocks(account, watcher);
}

namespace {

// A call, or a file offer with its stream: what anyone may ask of an online account that has not
// blocked him (a stranger's call rings as a friend's does). Whatever else a full address is asked
// goes only where its owner's presence goes.
bool IsCallOrOffer(const XmlNode& iq)
{
    static const char* const kActions[] = {"rcs:imp:voip", "http://jabber.org/protocol/si",
                                           "http://jabber.org/protocol/bytestreams"};
    for (const auto& child : iq.children) {
        if (child->IsText())
            continue;
        const QString ns = child->OwnNamespace();
        return std::any_of(std::begin(kActions), std::end(kActions),
                           [&](const char* action) { return ns == QLatin1String(action); });
    }
    return false;
}

}  // namespace

bool PresenceModule::RouteRequest(XmppServerContext& server, XmppLink* link, const XmlNode& iq)
{
    const QString type = iq.Attr(QStringLiteral("type"));
    const QString to = iq.Attr(QStringLiteral("to"));
    const QString target = BareJidOf(to);
    if ((type != QLatin1String("get") && type != QLatin1String("set")) || !to.contains(QLatin1Char('/')) ||
        target == link->Account() || !server.HasAccount(target))
        return false;
    if (SeesNow(server, link->Account(), target) || (IsCallOrOffer(iq) && server.IsOnline(target)))
        return false;  // the server passes it on
    // Whoever does not get the addressee's presence now hears what he would of an absent account.
    link->Send(ErrorReply(iq, server.Domain(), "503", "cancel", "service-unavailable"));
    return true;
}

bool PresenceModule::Route(XmppServerContext& server, XmppLink* link, const XmlNode& stanza)
{
    if (stanza.LocalName() == QLatin1String("iq"))
        return RouteRequest(server, link, stanza);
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
            server.Deliver(target, AsSeen(sender, stanza));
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
    const QByteArray passed = Request(sender, target, stanza);
    // What is kept for an absent account counts against his caps.
    if (!server.IsOnline(target) && !server.HasRoomFor(target, passed.size())) {
        if (!id.isEmpty())
            link->Send(Answer(id, to, sender, "error", "500", "resource-constraint"));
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
    // Kept while the account is away: a contact's newer request takes the place of his older one,
    // so that he keeps one request waiting however often he asks.
    if (type == QLatin1String("subscribe"))
        server.DeliverInPlace(
            target, passed,
            "<presence type=\"subscribe\" from=\"" + Escaped(sender) + "\" to=\"" + Escaped(target) + "\"");
    else if (!server.Blocks(target, sender))  // one on the addressee's black list reaches him with nothing
        server.Deliver(target, passed);
    if (!id.isEmpty())
        link->Send(Answer(id, to, sender, "result"));
    return true;
}

}  // namespace mirelpeers
