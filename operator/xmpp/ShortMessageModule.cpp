/*
 * Records short messages in a log file instead of delivering them. Route appends one line of JSON
 * per message, with its receivers as an array, and calls Trim once the file has outgrown its
 * limit. ReadShortMessageLog turns the lines back into records, one per receiver, so it depends on
 * the keys and the line format that Route writes.
 */
#include "operator/xmpp/ShortMessageModule.h"

#include "operator/xmpp/XmlNode.h"
#include "operator/xmpp/XmppServer.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>

namespace mirelpeers {

namespace {

// The text of the message: its body, or the body inside an html child.
QString SmsBodyOf(const XmlNode& stanza)
{
    // A body directly in the message wins even when it is empty; the html child is looked at only
    // without one.
    if (const XmlNode* body = stanza.FirstChild(QStringLiteral("body")))
        return body->Text();
    if (const XmlNode* html = stanza.FirstChild(QStringLiteral("html"))) {
        if (const XmlNode* body = html->FirstChild(QStringLiteral("body")))
            return body->Text();
    }
    return QString();
}

}  // namespace

bool ShortMessageModule::Route(XmppServerContext& server, XmppLink* from, const XmlNode& stanza)
{
    if (stanza.LocalName() != QLatin1String("message") ||
        stanza.Attr(QStringLiteral("type")) != QLatin1String("sm"))
        return false;
    const QString to = BareJidOf(stanza.Attr(QStringLiteral("to")));
    if (!to.startsWith(QLatin1String("multicast.")) || to.contains(QLatin1Char('@')))
        return false;
    const QString id = stanza.Attr(QStringLiteral("id"));
    const QString sender = from ? from->Account() : BareJidOf(stanza.Attr(QStringLiteral("from")));
    const QString body = SmsBodyOf(stanza);
    // A text over the limit is refused whole, not cut: nothing is logged, and the error takes the
    // place of the acknowledgement.
    if (body.size() > kMaxBodyChars) {
        if (from)
            from->Send(ErrorReply(stanza, server.Domain(), "406", "modify", "not-acceptable"));
        return true;
    }
    QJsonArray receivers;
    if (const XmlNode* addresses = stanza.FirstChild(QStringLiteral("addresses"))) {
        for (const auto& child : addresses->children) {
            // Addresses past the limit are left out of the record, and the message is still
            // acknowledged.
            if (receivers.size() == kMaxReceivers)
                break;
            if (!child->IsText() && child->LocalName() == QLatin1String("address"))
                receivers.append(child->Attr(QStringLiteral("jid")));
        }
    }
    if (!receivers.isEmpty()) {
        const QJsonObject record{
            {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
            {QStringLiteral("id"), id},
            {QStringLiteral("from"), sender},
            {QStringLiteral("to"), receivers},
            {QStringLiteral("body"), body}};
        // Compact JSON holds no raw line break, as one in the body is written as an escape, so
        // each record stays on one line, which the reader and Trim rely on.
        const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
        // Held through Trim as well, so that no other Route call appends while the file is being
        // replaced; Trim must not take this mutex itself, as it is not recursive.
        std::lock_guard<std::mutex> lock(m_mutex);
        QFile log(m_logPath);
        if (log.open(QIODevice::Append)) {
            log.write(line);
            log.flush();
            const bool full = log.size() > m_maxLogBytes;
            // Closed first, since Trim opens the same path again and replaces the file.
            log.close();
            if (full)
                Trim();
        }
    }
    if (from && !id.isEmpty())
        from->Send(MessageAcknowledgement(id, to, from->Account()));
    return true;
}

void ShortMessageModule::Trim()
{
    QFile log(m_logPath);
    if (!log.open(QIODevice::ReadOnly))
        return;
    // The newer half, from the first whole line on.
    const qint64 size = log.size();
    // The caller has found the file larger than the limit, so the offset is positive: with a limit
    // of 1000 and a size of 1040, reading starts at 540 and takes the last 500 bytes.
    log.seek(size - m_maxLogBytes / 2);
    QByteArray kept = log.readAll();
    log.close();
    const int start = kept.indexOf('\n');
    // What stands before the first line break is taken for a cut line and dropped, even if the
    // offset fell exactly on the start of a line.
    kept = start < 0 ? QByteArray() : kept.mid(start + 1);
    // QSaveFile writes to a temporary file and replaces the log only on commit, so a failed write
    // leaves the old log as it was.
    QSaveFile out(m_logPath);
    if (out.open(QIODevice::WriteOnly) && out.write(kept) == kept.size())
        out.commit();
}

QList<ShortMessageRecord> ReadShortMessageLog(const QString& logPath)
{
    QList<ShortMessageRecord> records;
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return records;
    while (!log.atEnd()) {
        const QJsonObject o = QJsonDocument::fromJson(log.readLine()).object();
        // A line that is not a JSON object parses to an empty one and is skipped, so a damaged
        // line does not stop the reading.
        if (o.isEmpty())
            continue;
        ShortMessageRecord record{o.value(QStringLiteral("time")).toString(),
                                  o.value(QStringLiteral("id")).toString(),
                                  o.value(QStringLiteral("from")).toString(), QString(),
                                  o.value(QStringLiteral("body")).toString()};
        const QJsonValue to = o.value(QStringLiteral("to"));
        // One record per address, as lines of earlier versions were.
        const QJsonArray addresses = to.isArray() ? to.toArray() : QJsonArray{to};
        // The record is reused with only its address changed: a line sent to two receivers gives
        // two records with the same time, id, sender and body.
        for (const QJsonValue& address : addresses) {
            record.to = address.toString();
            records.append(record);
        }
    }
    return records;
}

}  // namespace mirelpeers
