/*
 * Answers the iq requests that clients address to the connector, building each answer as XML text
 * from the pictures and counters it holds. Route is the way in for a stanza: it passes on what is
 * not for this address, then picks the answer by the namespace of the first child element. The
 * setters replace what Route reads under the same lock, so they may run while it serves. Push uses
 * none of that state and hands its stanza straight to the server.
 */
#include "operator/xmpp/ConnectorModule.h"

#include "operator/xmpp/XmlNode.h"
#include "operator/xmpp/XmppServer.h"

#include <memory>

namespace mirelpeers {

namespace {

// Escapes the angle brackets, the ampersand and the double quote, but not the apostrophe:
// attribute values built with it must stand in double quotes.
QByteArray ConnectorEsc(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

const XmlNode* ConnectorFirstElement(const XmlNode& node)
{
    for (const auto& child : node.children) {
        if (!child->IsText())
            return child.get();
    }
    return nullptr;
}

// The request's "from" becomes the answer's "to". inner and extraAttrs go in as raw XML, so the
// caller escapes them, and extraAttrs must begin with a space.
QByteArray ConnectorResult(const XmlNode& request, const QString& from, const QByteArray& inner,
                           const QByteArray& extraAttrs = QByteArray())
{
    QByteArray out = "<iq type=\"result\" id=\"" + ConnectorEsc(request.Attr(QStringLiteral("id"))) +
                     "\" from=\"" + ConnectorEsc(from) + "\" to=\"" +
                     ConnectorEsc(request.Attr(QStringLiteral("from"))) + "\"" + extraAttrs;
    if (inner.isEmpty())
        return out + "/>";
    return out + ">" + inner + "</iq>";
}

}  // namespace

// Kept in lower case because Route compares it with the lowered "to" of a stanza.
ConnectorModule::ConnectorModule(const QString& jid) : m_jid(jid.toLower())
{
    // The length 7 is given for the byte \x89 and the six characters after it.
    m_abilities = {
        {QStringLiteral("qq.imc.mirel.test"), QStringLiteral("image/png"), QByteArray("\x89PNG-qq", 7)},
        {QStringLiteral("msn.imc.mirel.test"), QStringLiteral("image/gif"), QByteArray("GIF89a-msn")}};
}

QString ConnectorModule::Jid(const XmppServerContext& server) const
{
    return m_jid.isEmpty() ? QStringLiteral("imc.") + server.Domain() : m_jid;
}

void ConnectorModule::SetAbilities(const QList<ConnectorPicture>& abilities)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_abilities = abilities;
}

void ConnectorModule::SetFriendAvatars(const QList<ConnectorPicture>& avatars)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_avatars.clear();
    // Of two pictures with one jid the later stays. Route looks the jid up as the client spelled
    // it, so case counts.
    for (const ConnectorPicture& p : avatars)
        m_avatars.insert(p.jid, p);
}

void ConnectorModule::SetAvatarVersion(int version)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // After SetAvatarVersion(4) the next update is answered with 5.
    m_version = version;
}

bool ConnectorModule::Push(XmppServer& server, const QString& connectorJid, const QString& account,
                           const QByteArray& query, const QString& id)
{
    return server.Inject(account, "<iq type=\"set\" id=\"" + ConnectorEsc(id) + "\" from=\"" +
                                      ConnectorEsc(connectorJid) + "\" to=\"" + ConnectorEsc(account) +
                                      "\">" + query + "</iq>");
}

bool ConnectorModule::Route(XmppServerContext& server, XmppLink* from, const XmlNode& stanza)
{
    if (stanza.LocalName() != QLatin1String("iq"))
        return false;
    // A client's answer to a push has the type "result" or "error" and is left to others here;
    // answering it would start an exchange without end.
    const QString type = stanza.Attr(QStringLiteral("type"));
    if (type != QLatin1String("get") && type != QLatin1String("set"))
        return false;
    const QString self = Jid(server);
    if (stanza.Attr(QStringLiteral("to")).toLower() != self)
        return false;
    const XmlNode* query = ConnectorFirstElement(stanza);
    const QString ns = query ? query->OwnNamespace() : QString();
    if (!ns.startsWith(QLatin1String("rcs:"))) {
        // Both replacements hit exactly one place: an escaped id or address can hold neither a
        // double quote nor a closing angle bracket.
        from->Send(ConnectorResult(stanza, self, QByteArray())
                       .replace("type=\"result\"", "type=\"error\"")
                       .replace("/>",
                                "><error code=\"501\" type=\"cancel\"><feature-not-implemented "
                                "xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/></error></iq>"));
        return true;
    }
    // Held until the answer is sent. The mutex is not recursive, so nothing reached from Send may
    // call a setter.
    std::lock_guard<std::mutex> guard(m_lock);
    if (ns == QLatin1String("rcs:disc") && type == QLatin1String("get")) {
        QByteArray items;
        for (const ConnectorPicture& p : m_abilities)
            items += "<item jid=\"" + ConnectorEsc(p.jid) + "\"><avatar type=\"" + ConnectorEsc(p.type) +
                     "\">" + p.bytes.toBase64() + "</avatar></item>";
        from->Send(ConnectorResult(stanza, self, "<query xmlns=\"rcs:disc\">" + items + "</query>"));
        return true;
    }
    if (ns == QLatin1String("rcs:avatar:get")) {
        QByteArray items;
        for (const auto& child : query->children) {
            if (child->IsText() || child->LocalName() != QLatin1String("item"))
                continue;
            const QString jid = child->Attr(QStringLiteral("jid"));
            items += "<item jid=\"" + ConnectorEsc(jid) + "\">";
            const auto it = m_avatars.constFind(jid);
            if (it != m_avatars.constEnd())
                items += "<data xmlns=\"urn:xmpp:avatar:data\" type=\"" + ConnectorEsc(it->type) + "\">" +
                         it->bytes.toBase64() + "</data>";
            items += "</item>";
        }
        from->Send(ConnectorResult(stanza, self, "<query xmlns=\"rcs:avatar:get\">" + items + "</query>"));
        return true;
    }
    if (ns == QLatin1String("rcs:avatar:update")) {
        // The result and the notice after it must carry the same number, so it is taken once.
        const int version = ++m_version;
        from->Send(ConnectorResult(stanza, self, QByteArray(),
                                   " avatar-version=\"" + QByteArray::number(version) + "\""));
        // The notice comes from the server itself, whose pushes every client takes.
        from->Send("<iq type=\"set\" id=\"avatar-push-" + QByteArray::number(++m_pushes) + "\" from=\"" +
                   ConnectorEsc(server.Domain()) + "\" to=\"" +
                   ConnectorEsc(stanza.Attr(QStringLiteral("from"))) +
                   "\"><query xmlns=\"rcs:avatar:noti:success\"><avatar-version>" +
                   QByteArray::number(version) + "</avatar-version></query></iq>");
        return true;
    }
    // Reached by a set of rcs:disc too. query cannot be null here, since an iq without a child
    // element has no namespace and got the error above.
    from->Send(ConnectorResult(stanza, self, query->Print()));
    return true;
}

}  // namespace mirelpeers
