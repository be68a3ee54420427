/*
 * Takes over call requests whose callee has an account but is offline: the callee is left a notice
 * and the caller gets an error at once. Other stanzas return false and are not touched.
 */
#include "operator/xmpp/VoipModule.h"

#include "operator/xmpp/XmlNode.h"
#include "operator/xmpp/XmppServer.h"

#include <QtCore/QDateTime>

namespace mirelpeers {

namespace {

// Only get and set count as requests; a result or error carrying the same child is an answer and
// must not produce a notice.
bool IsCallRequest(const XmlNode& stanza)
{
    if (stanza.LocalName() != QLatin1String("iq"))
        return false;
    const QString type = stanza.Attr(QStringLiteral("type"));
    if (type != QLatin1String("get") && type != QLatin1String("set"))
        return false;
    const XmlNode* voip = stanza.FirstChild(QStringLiteral("voip"));
    return voip && voip->OwnNamespace() == QLatin1String("rcs:imp:voip");
}

}  // namespace

bool VoipModule::Route(XmppServerContext& server, XmppLink* from, const XmlNode& stanza)
{
    if (!IsCallRequest(stanza))
        return false;
    // Accounts are looked up by bare address, so the resource is cut: ann@example/phone becomes
    // ann@example.
    QString callee = stanza.Attr(QStringLiteral("to"));
    const int slash = callee.indexOf('/');
    if (slash >= 0)
        callee = callee.left(slash);
    if (!server.HasAccount(callee) || server.IsOnline(callee))
        return false;
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
    // Carries the request's own id and sender, so the callee's client can tell which call it
    // missed and from whom.
    const QByteArray notice = "<message type=\"im-voip-notify\" id=\"" +
                              stanza.Attr(QStringLiteral("id")).toHtmlEscaped().toUtf8() + "\" from=\"" +
                              stanza.Attr(QStringLiteral("from")).toHtmlEscaped().toUtf8() + "\" to=\"" +
                              callee.toHtmlEscaped().toUtf8() +
                              "\"><delay xmlns=\"urn:xmpp:delay\" stamp=\"" + stamp.toUtf8() +
                              "\"/></message>";
    server.Deliver(callee, notice);
    // The caller hears that the callee is not there, in the words a calling client tells apart
    // from other failures (its user is shown "not online" rather than "the call failed").
    from->Send(ErrorReply(stanza, server.Domain(), "404", "wait", "recipient-unavailable"));
    return true;
}

}  // namespace mirelpeers
