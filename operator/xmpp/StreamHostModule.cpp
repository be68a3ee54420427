/*
 * Answers iq requests sent to the streamer address and drives the proxy it owns. A get is answered
 * with the proxy's address, or with whatever the test knob selects; a set with an activate child
 * computes the stream's destination and has the proxy join its two ends. The knobs and the counter
 * are atomics, so they can be changed or read while Route runs on another thread.
 */
#include "operator/xmpp/StreamHostModule.h"

#include "operator/xmpp/XmlNode.h"
#include "operator/xmpp/XmppServer.h"

#include <QtCore/QCryptographicHash>

namespace mirelpeers {

namespace {

const char kNsBytestreams[] = "http://jabber.org/protocol/bytestreams";

// Makes text fit inside the double-quoted attributes built below, quotes included.
QByteArray HostEsc(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

// Checks the namespace as well as the name, since other protocols also use a child called query.
// The result belongs to the stanza.
const XmlNode* HostQuery(const XmlNode& stanza)
{
    for (const auto& child : stanza.children) {
        if (!child->IsText() && child->LocalName() == QLatin1String("query") &&
            child->OwnNamespace() == QLatin1String(kNsBytestreams))
            return child.get();
    }
    return nullptr;
}

}  // namespace

StreamHostModule::StreamHostModule() : m_proxy(new StreamHost)
{
    // If this fails the port stays 0, which is what Running tests.
    m_proxy->Start();
}

StreamHostModule::~StreamHostModule()
{
    m_proxy->Stop();
}

// The three strings are joined without separators and in this order. Both ends must build the name
// the same way: swapping requester and target gives another digest, and the connections never
// match.
QString StreamHostModule::Destination(const QString& sid, const QString& requester, const QString& target)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((sid + requester + target).toUtf8(), QCryptographicHash::Sha1).toHex());
}

bool StreamHostModule::Route(XmppServerContext& server, XmppLink* from, const XmlNode& stanza)
{
    if (stanza.LocalName() != QLatin1String("iq"))
        return false;
    const QString self = QStringLiteral("streamer.") + server.Domain();
    if (stanza.Attr(QStringLiteral("to")).toLower() != self)
        return false;
    const QString type = stanza.Attr(QStringLiteral("type"));
    if (type != QLatin1String("get") && type != QLatin1String("set"))
        return true;  // answers to the host end here
    // Left without its closing bracket so that a branch can end it as an empty element or open it
    // for a child; the error text below closes its own tag.
    const QByteArray head = "<iq type=\"result\" id=\"" + HostEsc(stanza.Attr(QStringLiteral("id"))) +
                            "\" from=\"" + HostEsc(self) + "\" to=\"" +
                            HostEsc(stanza.Attr(QStringLiteral("from"))) + "\"";
    const QByteArray error = "<iq type=\"error\" id=\"" + HostEsc(stanza.Attr(QStringLiteral("id"))) +
                             "\" from=\"" + HostEsc(self) + "\" to=\"" +
                             HostEsc(stanza.Attr(QStringLiteral("from"))) + "\">";
    // Tested before the type is looked at, so a get and a set without the query are both refused
    // as bad requests.
    const XmlNode* query = HostQuery(stanza);
    if (!query) {
        from->Send(error +
                   "<error code=\"400\" type=\"modify\"><bad-request "
                   "xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/></error></iq>");
        return true;
    }
    if (type == QLatin1String("get")) {
        switch (m_answer.load()) {
            case ANSWER_NO_QUERY:
                from->Send(head + "/>");
                break;
            case ANSWER_NO_HOST:
                from->Send(head + "><query xmlns=\"" + kNsBytestreams + "\"/></iq>");
                break;
            case ANSWER_ERROR:
                from->Send(error +
                           "<error code=\"503\" type=\"cancel\"><service-unavailable "
                           "xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/></error></iq>");
                break;
            // ANSWER_HOST. A non-zero advertised port wins: with the proxy on 40000, a setting of
            // 0 names 40000 and a setting of 5000 names 5000.
            default:
                from->Send(head + "><query xmlns=\"" + kNsBytestreams + "\"><streamhost jid=\"" +
                           HostEsc(self) + "\" host=\"127.0.0.1\" port=\"" +
                           QByteArray::number(m_advertised.load() ? m_advertised.load() : m_proxy->Port()) +
                           "\"/></query></iq>");
                break;
        }
        return true;
    }
    const XmlNode* activate = query->FirstChild(QStringLiteral("activate"));
    if (!activate) {
        from->Send(error +
                   "<error code=\"400\" type=\"modify\"><bad-request "
                   "xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/></error></iq>");
        return true;
    }
    // Counted before the hold and before the join, so held and failed activations count too.
    ++m_activations;
    if (m_hold.load())
        return true;
    // The requester is taken from the stanza's sender and the target from the element's text,
    // trimmed because white space around it would change the digest.
    const QString destination = Destination(query->Attr(QStringLiteral("sid")),
                                            stanza.Attr(QStringLiteral("from")), activate->Text().trimmed());
    // The ends are already joined when the result goes out. Not found means that fewer than two
    // connections are waiting under this name, which is also the answer to a second activation of
    // a joined stream.
    if (m_proxy->Activate(destination.toStdString())) {
        from->Send(head + "/>");
    } else {
        from->Send(error +
                   "<error code=\"404\" type=\"cancel\"><item-not-found "
                   "xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/></error></iq>");
    }
    return true;
}

}  // namespace mirelpeers
