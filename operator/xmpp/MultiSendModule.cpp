/*
 * Turns one message with an address list into separate deliveries. Route first gathers the
 * receivers, then strips the list from a clone, and readdresses that one clone for each receiver
 * before printing it. The sender is acknowledged once at the end, whoever was skipped.
 */
#include "operator/xmpp/MultiSendModule.h"

#include "operator/xmpp/XmlNode.h"
#include "operator/xmpp/XmppServer.h"

#include <QtCore/QSet>

namespace mirelpeers {

bool MultiSendModule::Route(XmppServerContext& server, XmppLink* from, const XmlNode& stanza)
{
    const QString type = stanza.Attr(QStringLiteral("type"));
    if (stanza.LocalName() != QLatin1String("message") || type == QLatin1String("sm") ||
        type == QLatin1String("error"))
        return false;
    const QString to = BareJidOf(stanza.Attr(QStringLiteral("to")));
    // A service address has no "@", so an account named like "multicast.x@domain" is left to the
    // other modules.
    if (!to.startsWith(QLatin1String("multicast.")) || to.contains(QLatin1Char('@')))
        return false;
    const QString sender = from ? from->Account() : BareJidOf(stanza.Attr(QStringLiteral("from")));
    QStringList receivers;
    if (const XmlNode* addresses = stanza.FirstChild(QStringLiteral("addresses"))) {
        QSet<QString> seen;
        for (const auto& child : addresses->children) {
            if (child->IsText() || child->LocalName() != QLatin1String("address"))
                continue;
            const QString jid = child->Attr(QStringLiteral("jid"));
            // Repeats are judged by the bare JID, but the address is kept as written: of a@d/pc
            // and a@d/phone only the first stays, and its copy is addressed to a@d/pc.
            const QString bare = BareJidOf(jid);
            // One copy per account, to accounts only.
            if (bare.isEmpty() || seen.contains(bare) || !server.HasAccount(bare) ||
                server.Blocks(bare, sender))
                continue;
            seen.insert(bare);
            receivers << jid;
        }
    }
    std::unique_ptr<XmlNode> copy = stanza.Clone();
    copy->SetAttr(QStringLiteral("from"), sender);
    auto& children = copy->children;
    for (auto it = children.begin(); it != children.end();) {
        // erase returns the element after the removed one, so the iterator is advanced only past a
        // child that stays.
        if (!(*it)->IsText() && (*it)->LocalName() == QLatin1String("addresses"))
            it = children.erase(it);
        else
            ++it;
    }
    for (const QString& jid : receivers) {
        copy->SetAttr(QStringLiteral("to"), jid);
        server.Deliver(BareJidOf(jid), copy->Print());
    }
    const QString id = stanza.Attr(QStringLiteral("id"));
    if (from && !id.isEmpty())
        from->Send(MessageAcknowledgement(id, to, sender));
    return true;
}

}  // namespace mirelpeers
