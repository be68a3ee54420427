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

// A feed; its first feed (for a repost) as `origin` when that is still kept.
void WriteFeed(QXmlStreamWriter& xml, const QJsonObject& feed, const QJsonObject& origin)
{
    xml.writeStartElement(QStringLiteral("feed"));
    Text(xml, "feedID", Field(feed, "id"));
    Text(xml, "sndUsr", Field(feed, "sndUsr"));
    Text(xml, "time", Field(feed, "time"));
    Text(xml, "appID", Field(feed, "appID"));
    Text(xml, "feedClass", Field(feed, "feedClass"));
    WriteText(xml, "txt", feed);
    Text(xml, "feedType", Field(feed, "feedType"));
    if (!origin.isEmpty())
        WriteOrigin(xml, origin);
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
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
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

QByteArray FeedList(const QList<QPair<QJsonObject, QJsonObject>>& feeds)
{
    return OseDocument([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("result"));
        xml.writeAttribute(QStringLiteral("resultCode"), QStringLiteral("0"));
        xml.writeStartElement(QStringLiteral("feedSet"));
        xml.writeStartElement(QStringLiteral("feedLst"));
        xml.writeAttribute(QStringLiteral("length"), QString::number(feeds.size()));
        for (const auto& feed : feeds)
            WriteFeed(xml, feed.first, feed.second);
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement();
    });
}

QByteArray CommentList(const QList<QJsonObject>& comments)
{
    return OseDocument([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("result"));
        xml.writeAttribute(QStringLiteral("resultCode"), QStringLiteral("0"));
        xml.writeStartElement(QStringLiteral("cmntSet"));
        xml.writeStartElement(QStringLiteral("cmntLst"));
        xml.writeAttribute(QStringLiteral("length"), QString::number(comments.size()));
        for (const QJsonObject& c : comments) {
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

QList<qint64> IdsOf(const QJsonValue& array)
{
    QList<qint64> out;
    for (const QJsonValue& value : array.toArray())
        out << static_cast<qint64>(value.toDouble());
    return out;
}

QJsonArray ArrayOf(const QList<qint64>& ids)
{
    QJsonArray out;
    for (qint64 id : ids)
        out.append(static_cast<double>(id));
    return out;
}

QString FeedName(qint64 id)
{
    return QStringLiteral("ose/feed/") + Key(id);
}

QString CommentName(qint64 id)
{
    return QStringLiteral("ose/comment/") + Key(id);
}

QString ReceivedName(const QString& account)
{
    return QStringLiteral("ose/received/") + account;
}

QString SentName(const QString& account)
{
    return QStringLiteral("ose/sent/") + account;
}

const char kCounters[] = "ose/counters";
const char kLegacy[] = "ose/feeds";

// Whether a text of a request stays within its bound.
bool Fits(const QString& text, int bound)
{
    return text.size() <= bound;
}

// Whether the media of a text document fit.
bool MediaFits(const QJsonObject& media)
{
    for (auto it = media.begin(); it != media.end(); ++it)
        if (!Fits(it.value().toString(), OseFeeds::kMaxFieldChars))
            return false;
    return true;
}

}  // namespace

QJsonObject OseFeeds::Get(const QString& name) const
{
    return m_store ? m_store->Get(name) : m_memory.value(name);
}

QStringList OseFeeds::Names(const QString& prefix) const
{
    if (m_store)
        return m_store->Names(prefix);
    QStringList out;
    for (auto it = m_memory.lowerBound(prefix); it != m_memory.end() && it.key().startsWith(prefix); ++it)
        out << it.key();
    return out;
}

bool OseFeeds::Write(const QList<QPair<QString, QJsonObject>>& puts, const QStringList& removes)
{
    if (m_store)
        return m_store->Write(puts, removes);
    for (const auto& put : puts)
        m_memory.insert(put.first, put.second);
    for (const QString& name : removes)
        m_memory.remove(name);
    return true;
}

QString OseFeeds::AccountName(const QString& userId) const
{
    const QString account = m_accountOf ? m_accountOf(userId) : QString();
    return account.isEmpty() ? userId : account;
}

bool OseFeeds::Open(OperatorStore* store)
{
    m_store = store;
    return Migrate();
}

// An earlier version kept every feed, comment and received list in the one document "ose/feeds";
// it becomes the rows above, with whom each feed went to taken from the received lists, and goes.
bool OseFeeds::Migrate()
{
    bool found = false;
    const QJsonObject data = m_store ? m_store->Get(QLatin1String(kLegacy), &found) : QJsonObject();
    if (!found)
        return true;
    const QJsonObject feeds = data.value(QStringLiteral("feeds")).toObject();
    const QJsonObject comments = data.value(QStringLiteral("comments")).toObject();
    const QJsonObject received = data.value(QStringLiteral("received")).toObject();
    QMap<qint64, QJsonObject> kept;
    for (auto it = feeds.begin(); it != feeds.end(); ++it) {
        QJsonObject feed = it.value().toObject();
        if (feed.value(QStringLiteral("deleted")).toBool())
            continue;
        feed.insert(QStringLiteral("sndUsr"), AccountName(feed.value(QStringLiteral("sndUsr")).toString()));
        feed.insert(QStringLiteral("to"), QJsonArray());
        feed.insert(QStringLiteral("cmnts"), QJsonArray());
        kept.insert(it.key().toLongLong(), feed);
    }
    QMap<QString, QList<qint64>> receivedOf;
    for (auto it = received.begin(); it != received.end(); ++it) {
        const QString account = AccountName(it.key());
        for (qint64 id : IdsOf(it.value())) {
            if (!kept.contains(id))
                continue;
            receivedOf[account] << id;
            QJsonArray to = kept[id].value(QStringLiteral("to")).toArray();
            to.append(account);
            kept[id].insert(QStringLiteral("to"), to);
        }
    }
    QList<QPair<QString, QJsonObject>> puts;
    QMap<QString, QJsonObject> sent;
    for (auto it = comments.begin(); it != comments.end(); ++it) {
        QJsonObject c = it.value().toObject();
        const qint64 feedId = c.value(QStringLiteral("objID")).toString().toLongLong();
        if (!kept.contains(feedId))
            continue;
        const qint64 id = it.key().toLongLong();
        const QString author = AccountName(c.value(QStringLiteral("cmntUsr")).toString());
        c.insert(QStringLiteral("cmntUsr"), author);
        c.insert(QStringLiteral("objUsr"), kept[feedId].value(QStringLiteral("sndUsr")));
        QJsonArray ids = kept[feedId].value(QStringLiteral("cmnts")).toArray();
        ids.append(static_cast<double>(id));
        kept[feedId].insert(QStringLiteral("cmnts"), ids);
        QJsonObject& own = sent[author];
        own.insert(QStringLiteral("comments"), own.value(QStringLiteral("comments")).toInt() + 1);
        puts.append({CommentName(id), c});
    }
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        QJsonObject& own = sent[it.value().value(QStringLiteral("sndUsr")).toString()];
        QJsonArray ids = own.value(QStringLiteral("feeds")).toArray();
        ids.append(static_cast<double>(it.key()));
        own.insert(QStringLiteral("feeds"), ids);
        puts.append({FeedName(it.key()), it.value()});
    }
    for (auto it = sent.begin(); it != sent.end(); ++it)
        puts.append({SentName(it.key()), it.value()});
    for (auto it = receivedOf.begin(); it != receivedOf.end(); ++it) {
        QList<qint64> ids = it.value();
        std::sort(ids.begin(), ids.end());
        puts.append(
            {ReceivedName(it.key()),
             QJsonObject{{QStringLiteral("ids"), ArrayOf(ids.mid(std::max(0, ids.size() - kMaxReceived)))}}});
    }
    puts.append({QLatin1String(kCounters),
                 QJsonObject{{QStringLiteral("nextFeed"), data.value(QStringLiteral("nextFeed")).toDouble(1)},
                             {QStringLiteral("nextComment"),
                              data.value(QStringLiteral("nextComment")).toDouble(1)}}});
    return Write(puts, {QLatin1String(kLegacy)});
}

QStringList OseFeeds::Received(const QString& account) const
{
    QStringList out;
    QList<qint64> ids = IdsOf(Get(ReceivedName(AccountName(account))).value(QStringLiteral("ids")));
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
    const QString me = AccountName(userId);
    const QString& name = root.name;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QList<QPair<QString, QJsonObject>> puts;
    QStringList removes;
    QStringList delivered;
    // The name a feed or comment shows is its writer's own.
    const QString nick = m_displayName ? m_displayName(me) : QString();
    // A kept feed that the account may read: its own, or one that went to it.
    auto readable = [&](qint64 id, QJsonObject* out) {
        const QJsonObject feed = id > 0 ? Get(FeedName(id)) : QJsonObject();
        if (feed.isEmpty())
            return false;
        const bool may = feed.value(QStringLiteral("sndUsr")).toString() == me ||
                         feed.value(QStringLiteral("to")).toArray().contains(me);
        if (may && out)
            *out = feed;
        return may;
    };
    auto withOrigin = [&](const QJsonObject& feed) {
        const qint64 origin = feed.value(QStringLiteral("origin")).toString().toLongLong();
        return qMakePair(feed, origin > 0 ? Get(FeedName(origin)) : QJsonObject());
    };
    QJsonObject counters = Get(QLatin1String(kCounters));
    QJsonObject sent = Get(SentName(me));
    // A new feed or repost of the account, with its text document; false past a bound.
    auto newFeed = [&](const OseNode& node, const OseNode* txt, int feedType, qint64 origin, qint64* id) {
        QList<qint64> own = IdsOf(sent.value(QStringLiteral("feeds")));
        const QString body = txt ? RawText(*txt, "body") : QString();
        const QJsonObject media = feedType == 1 ? MediaOf(txt) : QJsonObject();
        if (own.size() >= kMaxFeedsPerAccount || !Fits(body, kMaxBodyChars) || !MediaFits(media))
            return false;
        for (const char* field : {"appID", "feedClass", "atTarget"})
            if (!Fits(node.ChildText(field), kMaxFieldChars))
                return false;
        *id = static_cast<qint64>(counters.value(QStringLiteral("nextFeed")).toDouble(1));
        counters.insert(QStringLiteral("nextFeed"), static_cast<double>(*id + 1));
        QJsonObject feed{{QStringLiteral("id"), static_cast<double>(*id)},
                         {QStringLiteral("sndUsr"), me},
                         {QStringLiteral("time"), static_cast<double>(now)},
                         {QStringLiteral("appID"), node.ChildText("appID")},
                         {QStringLiteral("feedClass"), node.ChildText("feedClass")},
                         {QStringLiteral("body"), body},
                         {QStringLiteral("feedType"), QString::number(feedType)},
                         {QStringLiteral("fwdCount"), 0},
                         {QStringLiteral("cmntCount"), 0},
                         {QStringLiteral("channel"), QStringLiteral("6")},
                         {QStringLiteral("atTarget"), node.ChildText("atTarget")},
                         {QStringLiteral("nickName"), nick}};
        if (feedType == 1)
            feed.insert(QStringLiteral("media"), media);
        else
            feed.insert(QStringLiteral("origin"), Key(origin));
        if (feed.value(QStringLiteral("feedClass")).toString().isEmpty())
            feed.insert(QStringLiteral("feedClass"), QStringLiteral("1"));
        QJsonArray to;
        const QStringList audience = m_audience ? m_audience(me) : QStringList();
        for (const QString& listed : audience) {
            const QString account = AccountName(listed);
            if (account == me || delivered.contains(account) || (m_rejects && m_rejects(account)))
                continue;
            QList<qint64> ids = IdsOf(Get(ReceivedName(account)).value(QStringLiteral("ids")));
            ids << *id;
            if (ids.size() > kMaxReceived)
                ids = ids.mid(ids.size() - kMaxReceived);
            puts.append({ReceivedName(account), QJsonObject{{QStringLiteral("ids"), ArrayOf(ids)}}});
            to.append(account);
            delivered << account;
        }
        feed.insert(QStringLiteral("to"), to);
        own << *id;
        sent.insert(QStringLiteral("feeds"), ArrayOf(own));
        puts.append({FeedName(*id), feed});
        puts.append({SentName(me), sent});
        puts.append({QLatin1String(kCounters), counters});
        return true;
    };

    if (name == QLatin1String("publishFeed")) {
        const OseNode* feed = root.Child("feed");
        if (!feed) {
            *status = 400;
            return;
        }
        const QString text = RawText(*feed, "txt");
        const std::unique_ptr<OseNode> txt = Fits(text, 2 * kMaxBodyChars) ? TextDocument(text) : nullptr;
        qint64 id = 0;
        if (!newFeed(*feed, txt.get(), 1, 0, &id)) {
            *answer = CodeOnly("1");
            return;
        }
        *answer = IdResult("feedResult", "feedID", id);
    } else if (name == QLatin1String("repostFeed")) {
        QJsonObject seen;
        if (!readable(root.ChildText("feedID").toLongLong(), &seen)) {
            *answer = CodeOnly("1");
            return;
        }
        // A repost of a repost passes on the first feed.
        const qint64 firstId = seen.contains(QStringLiteral("origin"))
                                   ? seen.value(QStringLiteral("origin")).toString().toLongLong()
                                   : static_cast<qint64>(seen.value(QStringLiteral("id")).toDouble());
        QJsonObject first = Get(FeedName(firstId));
        const QString text = RawText(root, "txt");
        const std::unique_ptr<OseNode> txt = Fits(text, 2 * kMaxBodyChars) ? TextDocument(text) : nullptr;
        qint64 id = 0;
        if (first.isEmpty() || !newFeed(root, txt.get(), 2, firstId, &id)) {
            *answer = CodeOnly("1");
            return;
        }
        first.insert(QStringLiteral("fwdCount"), first.value(QStringLiteral("fwdCount")).toInt() + 1);
        puts.append({FeedName(firstId), first});
        *answer = IdResult("feedResult", "feedID", id);
    } else if (name == QLatin1String("postFeedCmnt")) {
        const qint64 feedId = root.ChildText("feedID").toLongLong();
        QJsonObject feed;
        const QString text = RawText(root, "txt");
        const std::unique_ptr<OseNode> txt = Fits(text, 2 * kMaxBodyChars) ? TextDocument(text) : nullptr;
        const QString body = txt ? RawText(*txt, "body") : QString();
        QList<qint64> ids;
        if (readable(feedId, &feed))
            ids = IdsOf(feed.value(QStringLiteral("cmnts")));
        const int written = sent.value(QStringLiteral("comments")).toInt();
        if (feed.isEmpty() || ids.size() >= kMaxCommentsPerFeed || written >= kMaxCommentsPerAccount ||
            !Fits(body, kMaxBodyChars) || !Fits(root.ChildText("atTarget"), kMaxFieldChars)) {
            *answer = CodeOnly("1");
            return;
        }
        const qint64 id = static_cast<qint64>(counters.value(QStringLiteral("nextComment")).toDouble(1));
        counters.insert(QStringLiteral("nextComment"), static_cast<double>(id + 1));
        ids << id;
        feed.insert(QStringLiteral("cmnts"), ArrayOf(ids));
        feed.insert(QStringLiteral("cmntCount"), ids.size());
        sent.insert(QStringLiteral("comments"), written + 1);
        puts.append(
            {CommentName(id), QJsonObject{{QStringLiteral("id"), static_cast<double>(id)},
                                          {QStringLiteral("objID"), Key(feedId)},
                                          {QStringLiteral("objUsr"), feed.value(QStringLiteral("sndUsr"))},
                                          {QStringLiteral("time"), static_cast<double>(now)},
                                          {QStringLiteral("cmntUsr"), me},
                                          {QStringLiteral("body"), body},
                                          {QStringLiteral("channel"), QStringLiteral("6")},
                                          {QStringLiteral("atTarget"), root.ChildText("atTarget")},
                                          {QStringLiteral("nickName"), nick}}});
        puts.append({FeedName(feedId), feed});
        puts.append({SentName(me), sent});
        puts.append({QLatin1String(kCounters), counters});
        *answer = IdResult("cmntResult", "cmntID", id);
    } else if (name == QLatin1String("getFeedCmnt") || name == QLatin1String("getAllCmnt")) {
        const bool one = name == QLatin1String("getFeedCmnt");
        QList<qint64> ids;
        QJsonObject feed;
        if (one) {
            // One feed's comments, for those who may read the feed.
            if (readable(root.ChildText("feedID").toLongLong(), &feed))
                ids = IdsOf(feed.value(QStringLiteral("cmnts")));
        } else {
            // Every comment on the account's own feeds.
            for (qint64 own : IdsOf(sent.value(QStringLiteral("feeds"))))
                ids << IdsOf(Get(FeedName(own)).value(QStringLiteral("cmnts")));
        }
        QList<QJsonObject> comments;
        for (qint64 id : Page(ids, root, one ? "latestID" : "startID", "endID")) {
            const QJsonObject c = Get(CommentName(id));
            if (!c.isEmpty())
                comments << c;
        }
        *answer = CommentList(comments);
    } else if (name == QLatin1String("getRcvFeed") || name == QLatin1String("getSndFeed") ||
               name == QLatin1String("getFeed")) {
        QList<qint64> ids;
        const char* endName = "endID";
        const QList<qint64> received = IdsOf(Get(ReceivedName(me)).value(QStringLiteral("ids")));
        const QList<qint64> own = IdsOf(sent.value(QStringLiteral("feeds")));
        const qint64 start = root.ChildText("startID").toLongLong();
        bool single = false;
        if (name == QLatin1String("getRcvFeed")) {
            ids = received;
        } else if (name == QLatin1String("getSndFeed")) {
            // Another publisher's feeds, as far as they went to the account.
            const QString named = root.ChildText("feedUsr");
            const QString publisher = named.isEmpty() ? me : AccountName(named);
            ids = publisher == me ? own : IdsOf(Get(SentName(publisher)).value(QStringLiteral("feeds")));
            endName = "outID";
        } else if (start > 0 && root.ChildText("endID").toLongLong() == start) {
            // One feed by its id.
            ids << start;
            single = true;
        } else {
            // The account's timeline, its own feeds and those it received, paged as the
            // received list is: older than the start id, newer than the end id.
            ids = received + own;
        }
        if (!single)
            ids = Page(ids, root, "startID", endName);
        QList<QPair<QJsonObject, QJsonObject>> feeds;
        for (qint64 id : ids) {
            QJsonObject feed;
            if (readable(id, &feed))
                feeds << withOrigin(feed);
        }
        *answer = FeedList(feeds);
    } else if (name == QLatin1String("delSndFeed")) {
        bool all = true;
        QList<qint64> own = IdsOf(sent.value(QStringLiteral("feeds")));
        QMap<QString, QJsonObject> authors;  // the sent documents of comments' writers, changed
        for (const QString& text : root.ChildText("feedlist").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const qint64 id = text.trimmed().toLongLong();
            // The client ends its list with a 0, which names no feed.
            if (id == 0 && text.trimmed() == QLatin1String("0"))
                continue;
            if (!own.contains(id)) {
                all = false;
                continue;
            }
            own.removeAll(id);
            for (qint64 c : IdsOf(Get(FeedName(id)).value(QStringLiteral("cmnts")))) {
                const QString author = Get(CommentName(c)).value(QStringLiteral("cmntUsr")).toString();
                QJsonObject& written = author == me ? sent : authors[author];
                if (author != me && written.isEmpty())
                    written = Get(SentName(author));
                written.insert(QStringLiteral("comments"),
                               std::max(0, written.value(QStringLiteral("comments")).toInt() - 1));
                removes << CommentName(c);
            }
            removes << FeedName(id);
        }
        if (!removes.isEmpty()) {
            sent.insert(QStringLiteral("feeds"), ArrayOf(own));
            puts.append({SentName(me), sent});
            for (auto it = authors.begin(); it != authors.end(); ++it)
                puts.append({SentName(it.key()), it.value()});
        }
        *answer = CodeOnly(all ? "0" : "1");
    } else if (name == QLatin1String("delCmntByID")) {
        const qint64 id = root.ChildText("cmntID").toLongLong();
        const QJsonObject c = id > 0 ? Get(CommentName(id)) : QJsonObject();
        const QString author = c.value(QStringLiteral("cmntUsr")).toString();
        // The writer or the feed's publisher may delete a comment.
        if (c.isEmpty() || (author != me && c.value(QStringLiteral("objUsr")).toString() != me)) {
            *answer = CodeOnly("1");
            return;
        }
        removes << CommentName(id);
        const qint64 feedId = c.value(QStringLiteral("objID")).toString().toLongLong();
        QJsonObject feed = Get(FeedName(feedId));
        if (!feed.isEmpty()) {
            QList<qint64> ids = IdsOf(feed.value(QStringLiteral("cmnts")));
            ids.removeAll(id);
            feed.insert(QStringLiteral("cmnts"), ArrayOf(ids));
            feed.insert(QStringLiteral("cmntCount"), ids.size());
            puts.append({FeedName(feedId), feed});
        }
        QJsonObject written = author == me ? sent : Get(SentName(author));
        written.insert(QStringLiteral("comments"),
                       std::max(0, written.value(QStringLiteral("comments")).toInt() - 1));
        puts.append({SentName(author), written});
        *answer = CodeOnly("0");
    } else {
        *status = 400;
        return;
    }
    if (puts.isEmpty() && removes.isEmpty())
        return;
    if (!Write(puts, removes)) {
        *status = 500;
        answer->clear();
        return;
    }
    m_delivered = delivered;
}

}  // namespace mirelpeers
