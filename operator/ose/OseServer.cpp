/*
 * Turns one authenticated XML request into a change or a query of the user's settings, and writes
 * the XML answer. Answer parses the body, loads the user's whole JSON document under m_lock, picks
 * a branch by the last part of the path, edits its copy and saves the document once at the end if
 * a branch changed it. Feed requests leave this path early and go to m_feeds. Black lists live
 * twice, in the saved document and in m_blackLists; Open fills the memory copy and Answer renews
 * it after a successful save, so Blocks needs only m_listLock. Open has to run before requests are
 * answered.
 */
#include "operator/ose/OseServer.h"

#include "operator/common/OperatorStore.h"
#include "operator/ose/OseDocument.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace mirelpeers {

namespace {

const char kDndService[] = "100006";
const char kPolicyService[] = "100005";
// The integer settings of the "common" object that setComCnfg accepts; a query writes them in this
// order. A name not listed here is neither stored nor answered by those two requests.
const char* const kSettingNames[] = {"rejectFeed", "acceptStrangerIM", "autoConfirm"};

using Node = OseNode;
using OseDocumentWriter = std::function<void(QXmlStreamWriter&)>;

std::unique_ptr<Node> Parse(const QByteArray& text)
{
    return ParseOseDocument(text);
}

QByteArray Document(const OseDocumentWriter& write)
{
    return OseDocument(write);
}

// "result" with "retCode" and the inner document as CDATA in "retInfo".
QByteArray RuleServiceAnswer(const char* retCode, const QByteArray& inner)
{
    return Document([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("result"));
        xml.writeTextElement(QStringLiteral("retCode"), QString::fromLatin1(retCode));
        xml.writeStartElement(QStringLiteral("retInfo"));
        // The inner document travels as text, so the receiver has to parse retInfo a second time.
        // An empty inner gives an empty retInfo, as the refusals of the policy branch do.
        xml.writeCDATA(QString::fromUtf8(inner));
        xml.writeEndElement();
        xml.writeEndElement();
    });
}

// Builds the services/serviceItem/property nesting that both services answer with; the caller
// chooses the property's name and its child elements.
QByteArray ServiceDocument(const char* service, const char* property, const QString& id,
                           const QList<QPair<QString, QString>>& children)
{
    return Document([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("services"));
        xml.writeStartElement(QStringLiteral("serviceItem"));
        xml.writeTextElement(QStringLiteral("svcId"), QString::fromLatin1(service));
        xml.writeStartElement(QStringLiteral("property"));
        xml.writeAttribute(QStringLiteral("name"), QString::fromLatin1(property));
        // QXmlStreamWriter takes attributes only straight after the start element, so the id has
        // to be written before the children. The policy has no id and leaves the attribute out.
        if (!id.isEmpty())
            xml.writeAttribute(QStringLiteral("id"), id);
        for (const auto& child : children)
            xml.writeTextElement(child.first, child.second);
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement();
    });
}

// An empty rule stands for "no rule" and gives a property without id or children. Answer uses that
// form for a refused request, after a delete and for a query when nothing is kept.
QByteArray DndProperty(const QJsonObject& rule)
{
    QList<QPair<QString, QString>> children;
    if (!rule.isEmpty()) {
        // Only timeslots, status and updatetime come from the kept rule; the other three values
        // are the same for every rule and are not stored.
        children = {{QStringLiteral("rule_type"), QStringLiteral("rejectall")},
                    {QStringLiteral("effectivemode"), QStringLiteral("1")},
                    {QStringLiteral("timeslots"), rule.value(QStringLiteral("timeslots")).toString()},
                    {QStringLiteral("status"), rule.value(QStringLiteral("status")).toString()},
                    {QStringLiteral("updatetime"), rule.value(QStringLiteral("updatetime")).toString()},
                    {QStringLiteral("filteraction"), QStringLiteral("2")}};
    }
    return ServiceDocument(kDndService, "filter_rule", rule.value(QStringLiteral("id")).toString(), children);
}

QByteArray CommonResult(int code, const char* desc, const QJsonObject& settings, bool withSettings)
{
    return Document([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("result"));
        xml.writeAttribute(QStringLiteral("resultCode"), QString::number(code));
        xml.writeAttribute(QStringLiteral("resultDesc"), QString::fromLatin1(desc));
        if (withSettings) {
            for (const char* name : kSettingNames) {
                const QString key = QString::fromLatin1(name);
                // A setting that was never stored is left out rather than sent as 0, so the client
                // can tell "not set" from a stored 0.
                if (!settings.contains(key))
                    continue;
                xml.writeStartElement(QStringLiteral("setting"));
                xml.writeTextElement(QStringLiteral("name"), key);
                xml.writeTextElement(QStringLiteral("value"), QString::number(settings.value(key).toInt()));
                xml.writeEndElement();
            }
        }
        xml.writeEndElement();
    });
}

// Writes two different shapes. A query puts the list before retCode and retDesc; a change puts the
// codes first and then one entry per requested name.
QByteArray BlackListAnswer(const char* retCode, const char* retDesc, const QStringList& names, bool set)
{
    return Document([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("result"));
        if (!set) {
            // Called after the start of "result", so the prefix is declared on that element. The
            // "ns2:BlackList" names below are written as plain text and depend on this
            // declaration.
            xml.writeNamespace(QStringLiteral("urn:mirel:operator:subext"), QStringLiteral("ns2"));
            xml.writeStartElement(QStringLiteral("blackList"));
            for (const QString& name : names) {
                xml.writeStartElement(QStringLiteral("ns2:BlackList"));
                xml.writeTextElement(QStringLiteral("name"), name);
                // An entry is kept as a single string, so the same text serves as name and userID.
                xml.writeTextElement(QStringLiteral("userID"), name);
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        xml.writeTextElement(QStringLiteral("retCode"), QString::fromLatin1(retCode));
        xml.writeTextElement(QStringLiteral("retDesc"), QString::fromLatin1(retDesc));
        if (set) {
            xml.writeStartElement(QStringLiteral("retInfos"));
            for (const QString& name : names) {
                xml.writeStartElement(QStringLiteral("SetBlkLstRetInfo"));
                xml.writeTextElement(QStringLiteral("name"), name);
                // Each name repeats the code of the whole request, because a change is accepted or
                // refused as a unit.
                xml.writeTextElement(QStringLiteral("retCode"), QString::fromLatin1(retCode));
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
    });
}

// A missing list arrives here as an empty array and gives an empty list. An element that is not a
// string becomes an empty string.
QStringList ToStrings(const QJsonArray& array)
{
    QStringList out;
    for (const QJsonValue& value : array)
        out << value.toString();
    return out;
}

}  // namespace

bool OseServer::Open(OperatorStore* store, const QString& legacyDir)
{
    m_store = store;
    // Called under m_lock, while a feed is delivered.
    m_feeds.SetRejects([this](const QString& account) { return RejectsFeeds(account); });
    // The first form is the account name. For an unknown account the list of forms is empty and
    // value(0) gives an empty string, which OseFeeds takes as unknown. This has to be set before
    // m_feeds.Open below.
    m_feeds.SetAccountOf(
        [this](const QString& userId) { return m_formsOf ? m_formsOf(userId).value(0) : QString(); });
    if (store && !legacyDir.isEmpty()) {
        // An earlier data folder kept one file per user, named by the hex form of the user id.
        for (const QString& file : QDir(legacyDir).entryList({QStringLiteral("*.json")}, QDir::Files)) {
            // Cuts the five characters of ".json": "616263.json" leaves "616263", which decodes to
            // the user id "abc" and is taken over as "ose/user/abc".
            const QString base = file.chopped(5);
            if (base == QLatin1String("feeds")) {
                // Has to happen before m_feeds.Open at the end, which splits this single document
                // into rows.
                store->TakeOver(QStringLiteral("ose/feeds"), legacyDir + QLatin1Char('/') + file);
                continue;
            }
            const QByteArray hex = base.toLatin1();
            const QByteArray id = QByteArray::fromHex(hex);
            // QByteArray::fromHex skips characters that are not hex digits, so a stray
            // "notes.json" would still decode to one byte. Encoding the result again and comparing
            // it with the name lets only true hex names through, in either letter case.
            if (!id.isEmpty() && id.toHex() == hex.toLower())
                store->TakeOver(NameOf(QString::fromUtf8(id)), legacyDir + QLatin1Char('/') + file);
        }
    }
    // Taken only after the files are taken over, and in the fixed order, m_lock before m_listLock.
    // The black lists are read afterwards so that lists from the old files are included.
    std::lock_guard<std::mutex> lock(m_lock);
    std::lock_guard<std::mutex> lists(m_listLock);
    // Every kept black list is read once here; from then on memory holds each as it is kept.
    m_blackLists.clear();
    if (store) {
        // The bare prefix "ose/user/" finds the documents of all users; cutting it from
        // "ose/user/abc" gives back the key "abc".
        const QString prefix = NameOf(QString());
        for (const QString& name : store->Names(prefix)) {
            const QStringList listed =
                ToStrings(store->Get(name).value(QStringLiteral("blackList")).toArray());
            // Users without entries get no row, the same rule Answer follows when a list becomes
            // empty.
            if (!listed.isEmpty())
                m_blackLists.insert(name.mid(prefix.size()), listed);
        }
    }
    return m_feeds.Open(store);
}

bool OseServer::RejectsFeeds(const QString& userId) const
{
    // The switch is kept under the form of the credentials that set it.
    QStringList forms = m_formsOf ? m_formsOf(userId) : QStringList();
    // An account that has no known forms is looked up under the id as given.
    if (forms.isEmpty())
        forms << userId;
    // One form with the switch at 1 is enough. A user without a document or without the setting
    // reads as 0 and receives feeds. This uses Load and not State, because m_lock is already held
    // here and a std::mutex must not be locked twice by one thread.
    for (const QString& form : forms)
        if (Load(form)
                .value(QStringLiteral("common"))
                .toObject()
                .value(QStringLiteral("rejectFeed"))
                .toInt() == 1)
            return true;
    return false;
}

// Returns a reference into m_blackLists, or to a shared empty list for a user without one. The
// caller must hold m_listLock for as long as it uses the reference.
const QStringList& OseServer::ListOf(const QString& userId) const
{
    static const QStringList kNone;
    const auto it = m_blackLists.constFind(userId);
    return it == m_blackLists.constEnd() ? kNone : it.value();
}

bool OseServer::Blocks(const QStringList& receiverForms, const QStringList& senderForms) const
{
    // Only the lists' own lock: a feed request that holds the server's lock meanwhile never
    // holds up the XMPP thread that asks this.
    std::lock_guard<std::mutex> lock(m_listLock);
    for (const QString& receiver : receiverForms) {
        // Empty forms are skipped on both sides, so a form that is not known never counts as a
        // match.
        if (receiver.isEmpty())
            continue;
        const QStringList& listed = ListOf(receiver);
        // Letter case is ignored: a list holding "Bob" blocks a sender whose form is "bob".
        for (const QString& sender : senderForms)
            if (!sender.isEmpty() && listed.contains(sender, Qt::CaseInsensitive))
                return true;
    }
    return false;
}

bool OseServer::Handles(const QByteArray& path)
{
    static const char* const kPaths[] = {
        "/lumeriaApp/openIntf/IRichMsgMgt/notifyModUserServiceInfo",
        "/lumeriaApp/openIntf/IRichMsgMgt/queryUserServiceInfo",
        "/lumeriaApp/openIntf/IXMPPMgt/setComCnfg",
        "/lumeriaApp/openIntf/IXMPPMgt/queryComCnfg",
        "/lumeriaApp/openIntf/ISubExt/setBlackList",
        "/lumeriaApp/openIntf/ISubExt/getBlackList",
        "/lumeriaApp/openIntf/IXMPPMgt/setConfig",
        "/lumeriaApp/openIntf/IXMPPMgt/queryConfig",
        "/lumeriaApp/devapp/ICommRec",
    };
    // The whole path has to match exactly, including case and the leading slash. Answer looks at
    // the last part only, so this is where the full path is compared.
    for (const char* known : kPaths) {
        if (path == known)
            return true;
    }
    return false;
}

QString OseServer::NameOf(const QString& userId)
{
    return QStringLiteral("ose/user/") + userId;
}

// Takes no lock itself; Answer, State and the feed callback reach it with m_lock held. In memory
// the key is the bare user id, in the database it is the prefixed name.
QJsonObject OseServer::Load(const QString& userId) const
{
    return m_store ? m_store->Get(NameOf(userId)) : m_memory.value(userId);
}

// Takes the complete document, not just the changed part. Callers therefore load, edit and save
// under one hold of m_lock; otherwise two requests of one user could undo each other's settings.
bool OseServer::Save(const QString& userId, const QJsonObject& state)
{
    if (!m_store) {
        m_memory.insert(userId, state);
        return true;
    }
    return m_store->Put(NameOf(userId), state);
}

QStringList OseServer::BlackList(const QString& userId) const
{
    // The list is copied into the return value while the lock is held, so the caller's copy stays
    // valid after later changes.
    std::lock_guard<std::mutex> lock(m_listLock);
    return ListOf(userId);
}

QJsonObject OseServer::State(const QString& userId) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return Load(userId);
}

void OseServer::Answer(const QString& userId, const QByteArray& path, const QByteArray& body, int* status,
                       QByteArray* answer)
{
    *status = 400;
    // From here a plain return means 400 with an empty answer; branches raise the status to 200
    // once the root is one they accept.
    answer->clear();
    // Checked before parsing, so an oversized body costs no parse. A body of exactly
    // kMaxRequestBytes is still accepted.
    if (body.size() > kMaxRequestBytes) {
        *status = 413;
        return;
    }
    // Parsing needs no shared state and is done before m_lock is taken, so a long document does
    // not hold up other requests.
    const std::unique_ptr<Node> root = Parse(body);
    if (!root || userId.isEmpty())
        return;
    // A unique_lock, because the feed branch has to release it before its notice goes out. The
    // other branches hold it to the end.
    std::unique_lock<std::mutex> lock(m_lock);
    QJsonObject state = Load(userId);
    // Gives "setBlackList" for "/lumeriaApp/openIntf/ISubExt/setBlackList".
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    // Stays false for queries and refused changes, which then end without a write.
    bool changed = false;

    if (name == "ICommRec") {
        m_feeds.Answer(userId, *root, status, answer);
        // The receivers hear of a new feed once it is kept, outside the lock: the notice goes
        // through the XMPP server, which asks this server's black lists on its way.
        const QStringList told = m_feeds.TakeDelivered();
        // TakeDelivered has to come before this: OseFeeds has no lock of its own, and another
        // request could replace the list of receivers.
        lock.unlock();
        // The notice comes from the publisher's account, whichever form his credentials took.
        const QString publisher = m_formsOf ? m_formsOf(userId).value(0, userId) : userId;
        if (!told.isEmpty() && m_feedNotice)
            m_feedNotice(told, publisher);
        return;
    }
    if (name == "setConfig" || name == "queryConfig") {
        if (root->name != QLatin1String("root"))
            return;
        *status = 200;
        const bool set = name == "setConfig";
        const QString reject = root->ChildText("rejectFeed");
        QString code = QStringLiteral("0");
        // A refusal here is still HTTP 200; the failure shows in resultCode 1. A change must carry
        // exactly "0" or "1", so a missing or other value is refused and nothing is stored.
        if (root->ChildText("account") != userId ||
            (set && reject != QLatin1String("0") && reject != QLatin1String("1")))
            code = QStringLiteral("1");
        // The same "common" object that setComCnfg edits. It is loaded whole and put back whole,
        // so the other settings survive.
        QJsonObject settings = state.value(QStringLiteral("common")).toObject();
        if (set && code == QLatin1String("0")) {
            // Stored as a number on purpose: QJsonValue::toInt gives 0 for a string, so
            // RejectsFeeds would not see a stored "1".
            settings.insert(QStringLiteral("rejectFeed"), reject.toInt());
            state.insert(QStringLiteral("common"), settings);
            changed = true;
        }
        *answer = Document([&](QXmlStreamWriter& xml) {
            xml.writeStartElement(QStringLiteral("result"));
            xml.writeTextElement(QStringLiteral("resultCode"), code);
            if (!set)
                xml.writeTextElement(QStringLiteral("rejectFeed"),
                                     QString::number(settings.value(QStringLiteral("rejectFeed")).toInt()));
            xml.writeEndElement();
        });
    } else if (name == "notifyModUserServiceInfo" || name == "queryUserServiceInfo") {
        // The service document is XML carried as text inside the request, hence the second parse.
        // Text that cannot be parsed, or that has no serviceItem or property, ends in 400 below.
        const std::unique_ptr<Node> services = Parse(root->ChildText("xmlServiceInfo").toUtf8());
        const Node* item = services ? services->Child("serviceItem") : nullptr;
        const Node* property = item ? item->Child("property") : nullptr;
        if (root->name != QLatin1String("root") || !property)
            return;
        const QString service = item->ChildText("svcId");
        const QString action = item->ChildText("action");
        *status = 200;
        if (service == QLatin1String(kDndService)) {
            QJsonObject rule = state.value(QStringLiteral("dnd")).toObject();
            const QString now =
                QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (action == QLatin1String("add")) {
                // A user has one rule, so "add" replaces the one he had. The id, such as "rule1",
                // comes from a counter shared by all users, which m_lock protects.
                rule = QJsonObject{{QStringLiteral("id"), QStringLiteral("rule%1").arg(m_nextRule++)},
                                   {QStringLiteral("status"), QStringLiteral("enabled")}};
            } else if (action == QLatin1String("modify") || action == QLatin1String("delete")) {
                // A change must name the id of the kept rule, which the client learns from the
                // answer to "add" or "query". Without a rule, or with another id, it gets retCode
                // 1 and nothing changes.
                if (rule.isEmpty() ||
                    property->Attribute("id") != rule.value(QStringLiteral("id")).toString()) {
                    *answer = RuleServiceAnswer("1", DndProperty(QJsonObject()));
                    return;
                }
            } else if (action != QLatin1String("query")) {
                *answer = RuleServiceAnswer("1", DndProperty(QJsonObject()));
                return;
            }
            if (action == QLatin1String("delete")) {
                // The emptied object is stored under "dnd" and later reads just like no rule, so a
                // second delete is refused.
                rule = QJsonObject();
            } else if (action != QLatin1String("query")) {
                // Only elements that are present overwrite. A modify that carries just "status"
                // keeps the old timeslots, and an add without "status" stays "enabled".
                if (property->Child("timeslots"))
                    rule.insert(QStringLiteral("timeslots"), property->ChildText("timeslots"));
                if (property->Child("status"))
                    rule.insert(QStringLiteral("status"), property->ChildText("status"));
                rule.insert(QStringLiteral("updatetime"), now);
            }
            if (action != QLatin1String("query")) {
                state.insert(QStringLiteral("dnd"), rule);
                changed = true;
            }
            *answer = RuleServiceAnswer("0", DndProperty(rule));
        } else if (service == QLatin1String(kPolicyService)) {
            // Any other action is answered as a query.
            if (action == QLatin1String("modify")) {
                bool ok = false;
                const int policy = property->ChildText("pc_receiving_policy").toInt(&ok);
                if (!ok) {
                    *answer = RuleServiceAnswer("1", QByteArray());
                    return;
                }
                state.insert(QStringLiteral("policy"), policy);
                changed = true;
            }
            // Read back from the state, so a modify answers with the new value; a user who never
            // set a policy gets 5.
            const int policy = state.value(QStringLiteral("policy")).toInt(5);
            *answer = RuleServiceAnswer(
                "0", ServiceDocument(kPolicyService, "policies", QString(),
                                     {{QStringLiteral("pc_receiving_policy"), QString::number(policy)}}));
        } else {
            *answer = RuleServiceAnswer("1", QByteArray());
        }
    } else if (name == "setComCnfg" || name == "queryComCnfg") {
        const bool set = name == "setComCnfg";
        // The change and the query use different root names, and a root that does not fit the path
        // gets 400.
        if (root->name != QLatin1String(set ? "CommonSetting" : "QueryCommonSetting"))
            return;
        *status = 200;
        if (root->ChildText("account") != userId) {
            *answer = CommonResult(1, "account", QJsonObject(), false);
            return;
        }
        QJsonObject settings = state.value(QStringLiteral("common")).toObject();
        if (set) {
            // Entries with an unknown name or a value that is no integer are passed over without
            // an error, and the rest still count. If a name comes twice, the later value wins.
            for (const auto& child : root->children) {
                if (child->name != QLatin1String("setting"))
                    continue;
                const QString key = child->ChildText("name");
                bool ok = false;
                const int value = child->ChildText("value").toInt(&ok);
                for (const char* known : kSettingNames) {
                    if (ok && key == QLatin1String(known))
                        settings.insert(key, value);
                }
            }
            state.insert(QStringLiteral("common"), settings);
            changed = true;
        }
        *answer = CommonResult(0, "ok", settings, !set);
    } else if (name == "setBlackList" || name == "getBlackList") {
        if (root->name != QLatin1String("root"))
            return;
        *status = 200;
        // A working copy: edits to it reach the state only after the checks below have passed.
        QStringList names = ToStrings(state.value(QStringLiteral("blackList")).toArray());
        if (name == "getBlackList") {
            *answer = BlackListAnswer("0", "ok", names, false);
            return;
        }
        const QString operation = root->ChildText("oprType");
        QStringList requested;
        if (const Node* list = root->Child("blackList")) {
            // Takes every child of blackList whatever its element name, as long as it has a name
            // text.
            for (const auto& entry : list->children) {
                const QString listed = entry->ChildText("name");
                if (!listed.isEmpty())
                    requested << listed;
            }
        }
        // "1" adds and "3" removes. A missing blackList element leaves requested empty and is
        // refused here too.
        if ((operation != QLatin1String("1") && operation != QLatin1String("3")) || requested.isEmpty()) {
            *answer = BlackListAnswer("1", "bad request", requested, true);
            return;
        }
        for (const QString& listed : requested) {
            // A name already held, or given twice in one request, is added only once.
            if (operation == QLatin1String("1") && !names.contains(listed))
                names << listed;
            else if (operation == QLatin1String("3"))
                names.removeAll(listed);
        }
        // Both limits apply to adding only, so removing always works. The size is tested after
        // merging: with 499 names held, a request with one held and one new name comes to 500 and
        // passes, while two new names come to 501 and the whole request is refused.
        const bool tooLong = std::any_of(requested.cbegin(), requested.cend(),
                                         [](const QString& n) { return n.size() > kMaxBlackListName; });
        if (operation == QLatin1String("1") && (tooLong || names.size() > kMaxBlackList)) {
            *answer = BlackListAnswer("1", tooLong ? "name too long" : "list full", requested, true);
            return;
        }
        state.insert(QStringLiteral("blackList"), QJsonArray::fromStringList(names));
        changed = true;
        *answer = BlackListAnswer("0", "ok", requested, true);
    } else {
        *status = 404;
        return;
    }
    if (!changed)
        return;
    // The branch has already written a success answer, so it is cleared on failure. Returning here
    // also leaves m_blackLists as it was, in step with what is kept.
    if (!Save(userId, state)) {
        *status = 500;
        answer->clear();
        return;
    }
    // Runs after every kind of saved change; for one that did not touch the black list it puts the
    // same list back.
    const QStringList listed = ToStrings(state.value(QStringLiteral("blackList")).toArray());
    // m_lock is still held, so two changes of one user reach memory in the order they were saved.
    std::lock_guard<std::mutex> lists(m_listLock);
    if (listed.isEmpty())
        m_blackLists.remove(userId);
    else
        m_blackLists.insert(userId, listed);
}

}  // namespace mirelpeers
