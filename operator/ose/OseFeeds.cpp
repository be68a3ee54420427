#include "operator/ose/OseFeeds.h"

#include "operator/common/OperatorStore.h"
#include "operator/ose/OseDocument.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <algorithm>

namespace mirelpeers {

namespace {

const int kMaxPage = 200;

QString Key(qint64 id)
{
    return QString::number(id);
}

// The untrimmed text of a child (people's texts keep their blanks).
QString RawText(const OseNode& node, const char* name)
{
    const OseNode* child = node.Child(name);
    return child ? child->text : QString();
}

// The small text document inside "txt" or "cmntDesc": "body" and at most one media element side
// by side, read as the children of one wrapper.
std::unique_ptr<OseNode> TextDocument(const QString& text)
{
    return ParseOseDocument("<txt>" + text.toUtf8() + "</txt>");
}

QJsonObject MediaOf(const OseNode* txt)
{
    QJsonObject media;
    if (!txt)
        return media;
    for (const char* kind : {"image", "audio", "video"}) {
        const OseNode* element = txt->Child(kind);
        if (!element || element->Attribute("src").isEmpty())
            continue;
        media.insert(QStringLiteral("kind"), QString::fromLatin1(kind));
        for (const char* attribute : {"src", "size", "playtime", "thumbnail"}) {
            if (element->attributes.hasAttribute(QLatin1String(attribute)))
                media.insert(QString::fromLatin1(attribute), element->Attribute(attribute));
        }
        break;
    }
    return media;
}

void WriteText(QXmlStreamWriter& xml, const char* element, const QJsonObject& item)
{
    QByteArray inner;
    {
        QXmlStreamWriter small(&inner);
        small.writeTextElement(QStringLiteral("body"), item.value(QStringLiteral("body")).toString());
        const QJsonObject media = item.value(QStringLiteral("media")).toObject();
        if (!media.isEmpty()) {
            small.writeStartElement(media.value(QStringLiteral("kind")).toString());
            for (const char* attribute : {"src", "size", "playtime", "thumbnail"}) {
                const QString key = QString::fromLatin1(attribute);
                if (media.contains(key))
                    small.writeAttribute(key, media.value(key).toString());
            }
            small.writeEndElement();
        }
    }
    xml.writeStartElement(QString::fromLatin1(element));
    xml.writeCDATA(QString::fromUtf8(inner));
    xml.writeEndElement();
}

void Text(QXmlStreamWriter& xml, const char* name, const QString& value)
{
    xml.writeTextElement(QString::fromLatin1(name), value);
}

QString Field(const QJsonObject& item, const char* name)
{
    const QJsonValue value = item.value(QLatin1String(name));
    return value.isDouble() ? QString::number(static_cast<qint64>(value.toDouble())) : value.toString();
}

void WriteOrigin(QXmlStreamWriter& xml, const QJsonObject& origin)
{
    xml.writeStartElement(QStringLiteral("originFeed"));
    Text(xml, "feedID", Field(origin, "id"));
    Text(xml, "sndUsr", Field(origin, "sndUsr"));
    Text(xml, "appID", Field(origin, "appID"));
    Text(xml, "feedClass", Field(origin, "feedClass"));
    WriteText(xml, "txt", origin);
    Text(xml, "fwdCount", Field(origin, "fwdCount"));
    Text(xml, "cmntCount", Field(origin, "cmntCount"));
    Text(xml, "channel", Field(origin, "channel"));
    Text(xml, "atTarget", Field(origin, "atTarget"));
    Text(xml, "nickName", Field(origin, "nickName"));
    xml.writeEndElement();
}

void WriteFeed(QXmlStreamWriter& xml, const QJsonObject& feeds, const QJsonObject& feed)
{
    xml.writeStartElement(QStringLiteral("feed"));
    Text(xml, "feedID", Field(feed, "id"));
    Text(xml, "sndUsr", Field(feed, "sndUsr"));
    Text(xml, "time", Field(feed, "time"));
    Text(xml, "appID", Field(feed, "appID"));
    Text(xml, "feedClass", Field(feed, "feedClass"));
    WriteText(xml, "txt", feed);
    Text(xml, "feedType", Field(feed, "feedType"));
    const QString origin = Field(feed, "origin");
    if (!origin.isEmpty() && feeds.contains(origin))
        WriteOrigin(xml, feeds.value(origin).toObject());
    Text(xml, "fwdCount", Field(feed, "fwdCount"));
    Text(xml, "cmntCount", Field(feed, "cmntCount"));
    Text(xml, "channel", Field(feed, "channel"));
    Text(xml, "atTarget", Field(feed, "atTarget"));
    Text(xml, "nickName", Field(feed, "nickName"));
    xml.writeEndElement();
}

QByteArray CodeOnly(const char* code)
{
    return OseDocument([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("result"));
        xml.writeAttribute(QStringLiteral("resultCode"), QString::fromLatin1(code));
        xml.writeEndElement();
    });
}

QByteArray IdResult(const char* wrapper, const char* element, qint64 id)
{
    return OseDocument([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("result"));
        xml.writeAttribute(QStringLiteral("resultCode"), QStringLiteral("0"));
        xml.writeStartElement(QString::fromLatin1(wrapper));
        Text(xml, element, Key(id));
        xml.writeEndElement();
        xml.writeEndElement();
    });
}

// The ids of a page: below `start` when it is above 0, above `end` when it is above 0, newest
// first (oldest first for the order "asc"), at most `count` (50 when it is no positive number).
QList<qint64> Page(QList<qint64> ids, const OseNode& root, const char* startName, const char* endName)
{
    const qint64 start = root.ChildText(startName).toLongLong();
    const qint64 end = root.ChildText(endName).toLongLong();
    int count = root.ChildText("count").toInt();
    if (count <= 0)
        count = 50;
    count = std::min(count, kMaxPage);
    std::sort(ids.begin(), ids.end(), std::greater<qint64>());
    QList<qint64> out;
    for (qint64 id : ids) {
        if ((start > 0 && id >= start) || (end > 0 && id <= end))
            continue;
        out << id;
    }
    if (root.ChildText("order") == QLatin1String("asc"))
        std::reverse(out.begin(), out.end());
    return out.mid(0, count);
}

QByteArray FeedList(const QJsonObject& feeds, const QList<qint64>& ids)
{
    return OseDocument([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("result"));
        xml.writeAttribute(QStringLiteral("resultCode"), QStringLiteral("0"));
        xml.writeStartElement(QStringLiteral("feedSet"));
        xml.writeStartElement(QStringLiteral("feedLst"));
        xml.writeAttribute(QStringLiteral("length"), QString::number(ids.size()));
        for (qint64 id : ids)
            WriteFeed(xml, feeds, feeds.value(Key(id)).toObject());
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement();
    });
}

QByteArray CommentList(const QJsonObject& comments, const QList<qint64>& ids)
{
    return OseDocument([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("result"));
        xml.writeAttribute(QStringLiteral("resultCode"), QStringLiteral("0"));
        xml.writeStartElement(QStringLiteral("cmntSet"));
        xml.writeStartElement(QStringLiteral("cmntLst"));
        xml.writeAttribute(QStringLiteral("length"), QString::number(ids.size()));
        for (qint64 id : ids) {
            const QJsonObject c = comments.value(Key(id)).toObject();
            xml.writeStartElement(QStringLiteral("comment"));
            Text(xml, "cmntID", Field(c, "id"));
            Text(xml, "objID", Field(c, "objID"));
            Text(xml, "objUsr", Field(c, "objUsr"));
            Text(xml, "cmntTime", Field(c, "time"));
            Text(xml, "cmntUsr", Field(c, "cmntUsr"));
            WriteText(xml, "cmntDesc", c);
            Text(xml, "channel", Field(c, "channel"));
            Text(xml, "attarget", Field(c, "atTarget"));
            Text(xml, "nickName", Field(c, "nickName"));
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement();
    });
}

QList<qint64> IdsOf(const QJsonArray& array)
{
    QList<qint64> out;
    for (const QJsonValue& value : array)
        out << static_cast<qint64>(value.toDouble());
    return out;
}

}  // namespace

QJsonObject OseFeeds::Load() const
{
    return m_store ? m_store->Get(QStringLiteral("ose/feeds")) : m_memory;
}

bool OseFeeds::Save(const QJsonObject& data)
{
    if (!m_store) {
        m_memory = data;
        return true;
    }
    return m_store->Put(QStringLiteral("ose/feeds"), data);
}

QStringList OseFeeds::Received(const QString& account) const
{
    QStringList out;
    QList<qint64> ids = IdsOf(Load().value(QStringLiteral("received")).toObject().value(account).toArray());
    std::sort(ids.begin(), ids.end(), std::greater<qint64>());
    for (qint64 id : ids)
        out << Key(id);
    return out;
}

QStringList OseFeeds::TakeDelivered()
{
    QStringList out;
    out.swap(m_delivered);
    return out;
}

void OseFeeds::Answer(const QString& userId, const OseNode& root, int* status, QByteArray* answer)
{
    *status = 200;
    m_delivered.clear();
    QStringList delivered;
    QJsonObject data = Load();
    QJsonObject feeds = data.value(QStringLiteral("feeds")).toObject();
    QJsonObject comments = data.value(QStringLiteral("comments")).toObject();
    QJsonObject received = data.value(QStringLiteral("received")).toObject();
    const QString& name = root.name;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    bool changed = false;
    // A name the request carries, else the account's own.
    auto nickOf = [&](const OseNode& node) {
        const QString nick = RawText(node, "nickName");
        return nick.isEmpty() && m_displayName ? m_displayName(userId) : nick;
    };
    auto visible = [&](qint64 id) {
        const QJsonObject feed = feeds.value(Key(id)).toObject();
        return !feed.isEmpty() && !feed.value(QStringLiteral("deleted")).toBool();
    };
    auto deliver = [&](qint64 id) {
        const QStringList audience = m_audience ? m_audience(userId) : QStringList();
        for (const QString& account : audience) {
            if (account == userId || (m_rejects && m_rejects(account)))
                continue;
            QJsonArray list = received.value(account).toArray();
            list.append(static_cast<double>(id));
            received.insert(account, list);
            if (!delivered.contains(account))
                delivered << account;
        }
    };
    auto newFeed = [&](const OseNode& node, const OseNode* txt, int feedType, qint64 origin) {
        const qint64 id = static_cast<qint64>(data.value(QStringLiteral("nextFeed")).toDouble(1));
        data.insert(QStringLiteral("nextFeed"), static_cast<double>(id + 1));
        QJsonObject feed{{QStringLiteral("id"), static_cast<double>(id)},
                         {QStringLiteral("sndUsr"), userId},
                         {QStringLiteral("time"), static_cast<double>(now)},
                         {QStringLiteral("appID"), node.ChildText("appID")},
                         {QStringLiteral("feedClass"), node.ChildText("feedClass")},
                         {QStringLiteral("body"), txt ? RawText(*txt, "body") : QString()},
                         {QStringLiteral("feedType"), QString::number(feedType)},
                         {QStringLiteral("fwdCount"), 0},
                         {QStringLiteral("cmntCount"), 0},
                         {QStringLiteral("channel"), QStringLiteral("6")},
                         {QStringLiteral("atTarget"), node.ChildText("atTarget")},
                         {QStringLiteral("nickName"), nickOf(node)}};
        if (feedType == 1)
            feed.insert(QStringLiteral("media"), MediaOf(txt));
        else
            feed.insert(QStringLiteral("origin"), Key(origin));
        if (feed.value(QStringLiteral("feedClass")).toString().isEmpty())
            feed.insert(QStringLiteral("feedClass"), QStringLiteral("1"));
        feeds.insert(Key(id), feed);
        deliver(id);
        changed = true;
        return id;
    };

    if (name == QLatin1String("publishFeed")) {
        const OseNode* feed = root.Child("feed");
        if (!feed) {
            *status = 400;
            return;
        }
        const std::unique_ptr<OseNode> txt = TextDocument(RawText(*feed, "txt"));
        *answer = IdResult("feedResult", "feedID", newFeed(*feed, txt.get(), 1, 0));
    } else if (name == QLatin1String("repostFeed")) {
        const qint64 origin = root.ChildText("feedID").toLongLong();
        if (!visible(origin)) {
            *answer = CodeOnly("1");
            return;
        }
        // A repost of a repost passes on the first feed.
        QJsonObject first = feeds.value(Key(origin)).toObject();
        const qint64 firstId = first.contains(QStringLiteral("origin"))
                                   ? first.value(QStringLiteral("origin")).toString().toLongLong()
                                   : origin;
        first = feeds.value(Key(firstId)).toObject();
        first.insert(QStringLiteral("fwdCount"), first.value(QStringLiteral("fwdCount")).toInt() + 1);
        feeds.insert(Key(firstId), first);
        const std::unique_ptr<OseNode> txt = TextDocument(RawText(root, "txt"));
        *answer = IdResult("feedResult", "feedID", newFeed(root, txt.get(), 2, firstId));
    } else if (name == QLatin1String("postFeedCmnt")) {
        const qint64 feedId = root.ChildText("feedID").toLongLong();
        if (!visible(feedId)) {
            *answer = CodeOnly("1");
            return;
        }
        QJsonObject feed = feeds.value(Key(feedId)).toObject();
        feed.insert(QStringLiteral("cmntCount"), feed.value(QStringLiteral("cmntCount")).toInt() + 1);
        feeds.insert(Key(feedId), feed);
        const qint64 id = static_cast<qint64>(data.value(QStringLiteral("nextComment")).toDouble(1));
        data.insert(QStringLiteral("nextComment"), static_cast<double>(id + 1));
        const std::unique_ptr<OseNode> txt = TextDocument(RawText(root, "txt"));
        comments.insert(Key(id),
                        QJsonObject{{QStringLiteral("id"), static_cast<double>(id)},
                                    {QStringLiteral("objID"), Key(feedId)},
                                    {QStringLiteral("objUsr"), feed.value(QStringLiteral("sndUsr"))},
                                    {QStringLiteral("time"), static_cast<double>(now)},
                                    {QStringLiteral("cmntUsr"), userId},
                                    {QStringLiteral("body"), txt ? RawText(*txt, "body") : QString()},
                                    {QStringLiteral("channel"), QStringLiteral("6")},
                                    {QStringLiteral("atTarget"), root.ChildText("atTarget")},
                                    {QStringLiteral("nickName"), nickOf(root)}});
        changed = true;
        *answer = IdResult("cmntResult", "cmntID", id);
    } else if (name == QLatin1String("getFeedCmnt") || name == QLatin1String("getAllCmnt")) {
        const bool one = name == QLatin1String("getFeedCmnt");
        const QString feedId = root.ChildText("feedID");
        QList<qint64> ids;
        for (auto it = comments.begin(); it != comments.end(); ++it) {
            const QJsonObject c = it.value().toObject();
            // One feed's comments, or every comment on the user's feeds.
            if (one ? c.value(QStringLiteral("objID")).toString() == feedId
                    : c.value(QStringLiteral("objUsr")).toString() == userId)
                ids << it.key().toLongLong();
        }
        *answer = CommentList(comments, Page(ids, root, one ? "latestID" : "startID", "endID"));
    } else if (name == QLatin1String("getRcvFeed") || name == QLatin1String("getSndFeed") ||
               name == QLatin1String("getFeed")) {
        QList<qint64> ids;
        if (name == QLatin1String("getRcvFeed")) {
            for (qint64 id : IdsOf(received.value(userId).toArray()))
                if (visible(id))
                    ids << id;
            *answer = FeedList(feeds, Page(ids, root, "startID", "endID"));
        } else if (name == QLatin1String("getSndFeed")) {
            QString publisher = root.ChildText("feedUsr");
            if (publisher.isEmpty())
                publisher = userId;
            for (auto it = feeds.begin(); it != feeds.end(); ++it)
                if (visible(it.key().toLongLong()) &&
                    it.value().toObject().value(QStringLiteral("sndUsr")).toString() == publisher)
                    ids << it.key().toLongLong();
            *answer = FeedList(feeds, Page(ids, root, "startID", "outID"));
        } else {
            const qint64 start = root.ChildText("startID").toLongLong();
            const qint64 end = root.ChildText("endID").toLongLong();
            if (start > 0 && end == start) {
                // One feed by its id.
                if (visible(start))
                    ids << start;
                *answer = FeedList(feeds, ids);
            } else {
                // The account's timeline, its own feeds and those it received, paged as the
                // received list is: older than the start id, newer than the end id.
                for (qint64 id : IdsOf(received.value(userId).toArray()))
                    if (visible(id))
                        ids << id;
                for (auto it = feeds.begin(); it != feeds.end(); ++it) {
                    const qint64 id = it.key().toLongLong();
                    if (visible(id) && !ids.contains(id) &&
                        it.value().toObject().value(QStringLiteral("sndUsr")).toString() == userId)
                        ids << id;
                }
                *answer = FeedList(feeds, Page(ids, root, "startID", "endID"));
            }
        }
    } else if (name == QLatin1String("delSndFeed")) {
        bool all = true;
        for (const QString& text : root.ChildText("feedlist").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const qint64 id = text.trimmed().toLongLong();
            // The client ends its list with a 0, which names no feed.
            if (id == 0 && text.trimmed() == QLatin1String("0"))
                continue;
            QJsonObject feed = feeds.value(Key(id)).toObject();
            if (!visible(id) || feed.value(QStringLiteral("sndUsr")).toString() != userId) {
                all = false;
                continue;
            }
            feed.insert(QStringLiteral("deleted"), true);
            feeds.insert(Key(id), feed);
            for (const QString& key : comments.keys())
                if (comments.value(key).toObject().value(QStringLiteral("objID")).toString() == Key(id))
                    comments.remove(key);
            changed = true;
        }
        *answer = CodeOnly(all ? "0" : "1");
    } else if (name == QLatin1String("delCmntByID")) {
        const QString key = root.ChildText("cmntID");
        const QJsonObject c = comments.value(key).toObject();
        // The writer or the feed's publisher may delete a comment.
        if (c.isEmpty() || (c.value(QStringLiteral("cmntUsr")).toString() != userId &&
                            c.value(QStringLiteral("objUsr")).toString() != userId)) {
            *answer = CodeOnly("1");
            return;
        }
        comments.remove(key);
        QJsonObject feed = feeds.value(c.value(QStringLiteral("objID")).toString()).toObject();
        if (!feed.isEmpty()) {
            feed.insert(QStringLiteral("cmntCount"),
                        std::max(0, feed.value(QStringLiteral("cmntCount")).toInt() - 1));
            feeds.insert(c.value(QStringLiteral("objID")).toString(), feed);
        }
        changed = true;
        *answer = CodeOnly("0");
    } else {
        *status = 400;
        return;
    }
    if (!changed)
        return;
    data.insert(QStringLiteral("feeds"), feeds);
    data.insert(QStringLiteral("comments"), comments);
    data.insert(QStringLiteral("received"), received);
    if (!Save(data)) {
        *status = 500;
        answer->clear();
        return;
    }
    m_delivered = delivered;
}

}  // namespace mirelpeers
