#include "operator/xmpp/ShortMessageModule.h"

#include "operator/xmpp/XmlNode.h"
#include "operator/xmpp/XmppServer.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace mirelpeers {

namespace {

// The text of the message: its body, or the body inside an html child.
QString SmsBodyOf(const XmlNode& stanza)
{
    if (const XmlNode* body = stanza.FirstChild(QStringLiteral("body")))
        return body->Text();
    if (const XmlNode* html = stanza.FirstChild(QStringLiteral("html"))) {
        if (const XmlNode* body = html->FirstChild(QStringLiteral("body")))
            return body->Text();
    }
    return QString();
}

}  // namespace

bool ShortMessageModule::Route(XmppServerContext&, XmppLink* from, const XmlNode& stanza)
{
    if (stanza.LocalName() != QLatin1String("message") ||
        stanza.Attr(QStringLiteral("type")) != QLatin1String("sm"))
        return false;
    const QString to = BareJidOf(stanza.Attr(QStringLiteral("to")));
    if (!to.startsWith(QLatin1String("multicast.")) || to.contains(QLatin1Char('@')))
        return false;
    const QString id = stanza.Attr(QStringLiteral("id"));
    const QString sender = from ? from->Account() : BareJidOf(stanza.Attr(QStringLiteral("from")));
    const QString time = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    const QString body = SmsBodyOf(stanza);
    QByteArray lines;
    if (const XmlNode* addresses = stanza.FirstChild(QStringLiteral("addresses"))) {
        for (const auto& child : addresses->children) {
            if (child->IsText() || child->LocalName() != QLatin1String("address"))
                continue;
            const QJsonObject record{{QStringLiteral("time"), time},
                                     {QStringLiteral("id"), id},
                                     {QStringLiteral("from"), sender},
                                     {QStringLiteral("to"), child->Attr(QStringLiteral("jid"))},
                                     {QStringLiteral("body"), body}};
            lines += QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QFile log(m_logPath);
        if (!lines.isEmpty() && log.open(QIODevice::Append)) {
            log.write(lines);
            log.flush();
        }
    }
    if (from && !id.isEmpty())
        from->Send(MessageAcknowledgement(id, to, from->Account()));
    return true;
}

QList<ShortMessageRecord> ReadShortMessageLog(const QString& logPath)
{
    QList<ShortMessageRecord> records;
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return records;
    for (const QByteArray& line : log.readAll().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.isEmpty())
            continue;
        records.append({o.value(QStringLiteral("time")).toString(), o.value(QStringLiteral("id")).toString(),
                        o.value(QStringLiteral("from")).toString(), o.value(QStringLiteral("to")).toString(),
                        o.value(QStringLiteral("body")).toString()});
    }
    return records;
}

}  // namespace mirelpeers
