/*
 * Runs the server's chat groups: who belongs to them, who may change them and what the members
 * hear of it. Route matches a stanza against a table and calls the handler of the first row that
 * fits; the handler checks the sender, changes m_groups, answers on the sender's link and tells
 * members through Broadcast and Deliver. Route then compares the group's row with the one from
 * before and has Keep write it if it differs. AddMember, AddApplicant and PostNotice are entries
 * for callers without a stanza; they set m_server themselves, since delivery goes through it. Open
 * loads the groups, and Seed adds the configured ones once the domain is known.
 */
#include "operator/xmpp/GroupProtocol.h"

#include "operator/common/OperatorStore.h"
#include "operator/xmpp/XmlNode.h"
#include "operator/xmpp/XmppServer.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>

namespace mirelpeers {

namespace {

const char kNsGroup[] = "http://jabber.org/protocol/group";
const char kNsItems[] = "http://jabber.org/protocol/group#items";
const char kNsOwner[] = "http://jabber.org/protocol/group#owner";
const char kNsAdmin[] = "http://jabber.org/protocol/group#admin";
const char kNsUser[] = "http://jabber.org/protocol/group#user";
// Told to a creator as "maxgroupsize", and the bound on the entries of one invitation.
const int kMaxGroupSize = 500;  // the most members a group may have
// The most characters of a text an inviter writes into an invitation (reason, nick, card), and of
// a long text the group keeps (description, bulletin, logo, a member's description and logo).
const int kMaxText = 1024;
// The most characters of a short text the group keeps: its name, label, kinds and category, a
// member's nick and receive policy.
const int kMaxShort = 128;
// The most groups one account owns: what one user can make the server keep is bounded.
const int kMaxOwnedGroups = 100;
// The groups' rows in the operator's database: one document per group under this prefix, and
// the counters of the group server in the document "groups".
const char kRowPrefix[] = "groups/";
const char kNsDisco[] = "http://jabber.org/protocol/disco#info";
const char kNsData[] = "jabber:x:data";
const char kConfigForm[] = "http://jabber.org/protocol/group#groupconfig";

// The apostrophe is left as it is, so each attribute value in this file is written in double
// quotes.
QByteArray Esc(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

// ` name="value"`, escaped.
QByteArray Attr(const char* name, const QString& value)
{
    return QByteArray(" ") + name + "=\"" + Esc(value) + "\"";
}

// The name goes in unescaped and must be a plain element name; only the text is escaped. An empty
// text still gives the element, which lets a reader tell "empty" from "not there".
QByteArray TextElement(const char* name, const QString& text)
{
    return QByteArray("<") + name + ">" + Esc(text) + "</" + name + ">";
}

// The account a member address names: an account as it is, or an occupant address (the group's
// address, "/" and the user id) of this group as the user's account; empty for an occupant
// address of another group.
QString MemberAccount(const QString& asked, const QString& groupJid, const QString& groupDomain)
{
    const int slash = asked.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return asked;
    if (asked.left(slash) != groupJid)
        return QString();
    // "group." has six characters, so mid(6) turns "group.mirel.test" into "mirel.test". A group
    // domain without that prefix is taken as the users' domain itself.
    const QString users = groupDomain.startsWith(QLatin1String("group.")) ? groupDomain.mid(6) : groupDomain;
    return asked.mid(slash + 1) + QLatin1Char('@') + users;
}

// The bare JID of an account named by its name or bare JID, in the users' domain of the group
// domain.
QString AccountJid(const QString& name, const QString& groupDomain)
{
    const QString users = groupDomain.startsWith(QLatin1String("group.")) ? groupDomain.mid(6) : groupDomain;
    return (name.contains(QLatin1Char('@')) ? name : name + QLatin1Char('@') + users).toLower();
}

// Looks at the namespace the child declares on itself, not at one it inherits. An empty ns finds a
// child without a declaration of its own; the table's "groupnick" row depends on that. The result
// belongs to node.
const XmlNode* Child(const XmlNode& node, const QString& localName, const char* ns)
{
    for (const auto& child : node.children) {
        if (!child->IsText() && child->LocalName() == localName && child->OwnNamespace() == QLatin1String(ns))
            return child.get();
    }
    return nullptr;
}

// Takes a null node, so lookups can be chained without a check. A missing child and an empty one
// both give an empty text; a handler that must tell them apart asks FirstChild first.
QString ChildText(const XmlNode* node, const char* name)
{
    const XmlNode* child = node ? node->FirstChild(QLatin1String(name)) : nullptr;
    return child ? child->Text() : QString();
}

// The config fields of a group, in form order.
struct ConfigField
{
    const char* var;
    QString GroupProtocol::Group::*field;
    // Compared with QString::size, which counts UTF-16 units: a character outside the basic plane,
    // such as most emoji, counts as two.
    int limit;  // the most characters the group keeps of it
};
// WithinBounds, GetConfig and SubmitConfig all walk this table, so a new row is checked, shown and
// accepted at once. To survive a restart its field must also be in GroupRow and GroupOfRow.
const ConfigField kConfigFields[] = {
    {"group#groupconfig_groupname", &GroupProtocol::Group::name, kMaxShort},
    {"group#groupconfig_groupdesc", &GroupProtocol::Group::desc, kMaxText},
    {"group#groupconfig_groupbulletin", &GroupProtocol::Group::bulletin, kMaxText},
    {"group#groupconfig_groupsort", &GroupProtocol::Group::sort, kMaxShort},
    {"group#groupconfig_grouptype", &GroupProtocol::Group::type, kMaxShort},
    {"group#groupconfig_fixtype", &GroupProtocol::Group::fixtype, kMaxShort},
    {"group#groupconfig_grouplabel", &GroupProtocol::Group::label, kMaxShort},
    {"group#groupconfig_grouplogo", &GroupProtocol::Group::logo, kMaxText},
};

// A member's occupant address: the group's address, "/" and the member's user id.
QString Occupant(const QString& groupJid, const QString& account)
{
    return groupJid + QLatin1Char('/') + account.section(QLatin1Char('@'), 0, 0);
}

// A member entry: its role and address, and its nick as attribute and as "groupnick" child.
QByteArray ItemOf(const QString& jid, const GroupProtocol::Member& m, const QByteArray& extra = QByteArray())
{
    // The result must go on starting with "<item": Join and Create insert further attributes right
    // behind those five characters. extra is raw XML that the caller has escaped.
    QByteArray item = "<item" + Attr("affiliation", m.affiliation) + Attr("jid", jid);
    if (!m.nick.isEmpty())
        item += Attr("nick", m.nick);
    const QByteArray children = (m.nick.isEmpty() ? QByteArray() : TextElement("groupnick", m.nick)) + extra;
    return children.isEmpty() ? item + "/>" : item + ">" + children + "</item>";
}

}  // namespace

// One request as the handlers see it.
struct GroupProtocol::Request
{
    // Lives for one call of Route. stanza is a reference and child points into it (or into a
    // temporary element for the invitation of a creation), so neither may be kept by a handler.
    XmppLink* link;
    QString account;  // the sender's bare JID
    const XmlNode& stanza;
    QString kind;  // iq, presence or message
    QString type;
    QString id;
    QString to;            // bare addressee
    const XmlNode* child;  // the stanza's child that the table matched (query, x, groupnick)
};

namespace {

// The request table: the first row that fits a stanza names its handler.
struct Rule
{
    // child and childNs go together: childNs is read whenever child is set. queryType and
    // grandchild are looked at only in a row that names a child, and grandAttr only with a
    // grandchild.
    const char* kind;
    const char* type;        // null: any; "": none
    const char* child;       // the stanza's child (local name), null: none needed
    const char* childNs;     // its own namespace declaration ("" for none)
    const char* queryType;   // the child's "type", null: any
    const char* grandchild;  // a child the stanza's child must have, null: none
    const char* grandAttr;   // an attribute that grandchild must have, null: none
    GroupProtocol::Handler handler;
    bool reads = false;  // the handler changes no group: nothing is written after it
};

}  // namespace

// The domain may be empty. It is then made from the server's domain by the first call that needs
// it, and the seeds wait until that moment.
GroupProtocol::GroupProtocol(const QString& groupDomain) : m_domain(groupDomain.toLower()) {}

GroupProtocol::~GroupProtocol() = default;

namespace {

// A set has no order, so the order of the array means nothing to a reader.
QJsonArray Strings(const QSet<QString>& set)
{
    QJsonArray out;
    for (const QString& s : set)
        out.append(s);
    return out;
}

// A value that is missing or no array gives an empty set, and repeated entries fall together.
QSet<QString> StringSet(const QJsonValue& value)
{
    QSet<QString> out;
    for (const QJsonValue& v : value.toArray())
        out.insert(v.toString());
    return out;
}

// A group as its row keeps it, and back.
QJsonObject GroupRow(const GroupProtocol::Group& g)
{
    // This row is also how Route finds out whether a handler changed the group. A field left out
    // here would be lost at a restart, and a change of that field alone would not be noticed or
    // written.
    QJsonArray members;
    for (auto it = g.members.cbegin(); it != g.members.cend(); ++it)
        members.append(QJsonObject{{QStringLiteral("account"), it.key()},
                                   {QStringLiteral("affiliation"), it->affiliation},
                                   {QStringLiteral("nick"), it->nick},
                                   {QStringLiteral("describe"), it->describe},
                                   {QStringLiteral("logo"), it->logo},
                                   {QStringLiteral("policy"), it->policy}});
    return QJsonObject{{QStringLiteral("jid"), g.jid},
                       {QStringLiteral("name"), g.name},
                       {QStringLiteral("desc"), g.desc},
                       {QStringLiteral("bulletin"), g.bulletin},
                       {QStringLiteral("label"), g.label},
                       {QStringLiteral("logo"), g.logo},
                       {QStringLiteral("type"), g.type},
                       {QStringLiteral("fixtype"), g.fixtype},
                       {QStringLiteral("sort"), g.sort},
                       {QStringLiteral("members"), members},
                       {QStringLiteral("invited"), Strings(g.invited)},
                       {QStringLiteral("applicants"), Strings(g.applicants)}};
}

// A key that is missing reads as an empty text, so a row written before a field existed still
// loads. An empty jid marks a row that is no group; the callers skip it.
GroupProtocol::Group GroupOfRow(const QJsonObject& o)
{
    GroupProtocol::Group g;
    g.jid = o.value(QStringLiteral("jid")).toString();
    g.name = o.value(QStringLiteral("name")).toString();
    g.desc = o.value(QStringLiteral("desc")).toString();
    g.bulletin = o.value(QStringLiteral("bulletin")).toString();
    g.label = o.value(QStringLiteral("label")).toString();
    g.logo = o.value(QStringLiteral("logo")).toString();
    g.type = o.value(QStringLiteral("type")).toString();
    g.fixtype = o.value(QStringLiteral("fixtype")).toString();
    g.sort = o.value(QStringLiteral("sort")).toString();
    for (const QJsonValue& mv : o.value(QStringLiteral("members")).toArray()) {
        const QJsonObject m = mv.toObject();
        GroupProtocol::Member member;
        member.affiliation = m.value(QStringLiteral("affiliation")).toString();
        member.nick = m.value(QStringLiteral("nick")).toString();
        member.describe = m.value(QStringLiteral("describe")).toString();
        member.logo = m.value(QStringLiteral("logo")).toString();
        member.policy = m.value(QStringLiteral("policy")).toString();
        g.members.insert(m.value(QStringLiteral("account")).toString(), member);
    }
    g.invited = StringSet(o.value(QStringLiteral("invited")));
    g.applicants = StringSet(o.value(QStringLiteral("applicants")));
    return g;
}

}  // namespace

// The form without a database: all groups in one JSON file. When the file cannot be opened the
// groups start out empty, as on a first start. Keep chooses between the file and the store by
// m_store, which stays unset here.
void GroupProtocol::Open(const QString& file, const QJsonArray& seeds)
{
    m_file = file;
    m_seeds = seeds;
    QFile in(file);
    if (in.open(QIODevice::ReadOnly))
        Read(QJsonDocument::fromJson(in.readAll()).object());
    Seed();
}

void GroupProtocol::Open(OperatorStore* store, const QString& legacyFile, const QJsonArray& seeds)
{
    m_store = store;
    m_seeds = seeds;
    store->TakeOver(QStringLiteral("groups"), legacyFile);
    const QJsonObject root = store->Get(QStringLiteral("groups"));
    if (root.contains(QStringLiteral("groups"))) {
        // An earlier data folder kept every group in this one document: each group moves to a row
        // of its own, once, in one change with the counters left behind.
        QList<QPair<QString, QJsonObject>> puts;
        for (const QJsonValue& value : root.value(QStringLiteral("groups")).toArray()) {
            const QString jid = value.toObject().value(QStringLiteral("jid")).toString();
            // A group without an address would have no row name of its own, so it is left out of
            // the move.
            if (!jid.isEmpty())
                puts.append(qMakePair(kRowPrefix + jid, value.toObject()));
        }
        // Everything in the old document but the groups stays, among it the next group number and
        // the seeded ids. Losing the number would hand out addresses that are already taken.
        QJsonObject counters = root;
        counters.remove(QStringLiteral("groups"));
        puts.append(qMakePair(QStringLiteral("groups"), counters));
        if (!store->Write(puts, QStringList())) {
            // The database refused the move: the groups serve from the old document, and the move
            // is tried again at the next start.
            Read(root);
            Seed();
            return;
        }
    }
    // Just after a move root still holds the old array, so Read takes the groups from it and the
    // loop below reads the same ones from their rows. They are keyed by address, so the second
    // insert replaces the first and nothing is doubled.
    Read(root);
    for (const QString& name : store->Names(QLatin1String(kRowPrefix))) {
        const Group g = GroupOfRow(store->Get(name));
        if (!g.jid.isEmpty())
            m_groups.insert(g.jid, g);
    }
    Seed();
}

void GroupProtocol::Read(const QJsonObject& root)
{
    // A missing number reads as 1, and a stored 0 or less is raised to 1, so the first address
    // handed out is "g1".
    m_nextGroup = qMax(1, root.value(QStringLiteral("next")).toInt(1));
    m_seeded = StringSet(root.value(QStringLiteral("seeded")));
    // Finds groups in the file form and in an undivided old document. A document that holds just
    // the counters has no such array, and the loop does nothing.
    for (const QJsonValue& value : root.value(QStringLiteral("groups")).toArray()) {
        const Group g = GroupOfRow(value.toObject());
        if (!g.jid.isEmpty())
            m_groups.insert(g.jid, g);
    }
}

// Makes the configured groups that this data has not had yet. Members are put in directly and not
// through Join, so nobody is notified and m_joins is not called for them.
void GroupProtocol::Seed()
{
    // Without a domain no address can be made. The seeds are kept, and whoever sets the domain
    // calls this again.
    if (m_domain.isEmpty() || m_seeds.isEmpty())
        return;
    const auto account = [this](const QString& name) { return AccountJid(name, m_domain); };
    QStringList made;
    for (const QJsonValue& value : qAsConst(m_seeds)) {
        const QJsonObject o = value.toObject();
        const QString id = o.value(QStringLiteral("id")).toString().toLower();
        // An "@" or "/" in the id would break the address built from it and the occupant addresses
        // below that address.
        if (id.isEmpty() || id.contains(QLatin1Char('@')) || id.contains(QLatin1Char('/')))
            continue;
        const QString jid = id + QLatin1Char('@') + m_domain;
        // A seed is made once per data folder: a seeded group dissolved later stays dissolved.
        if (m_groups.contains(jid) || m_seeded.contains(id))
            continue;
        m_seeded.insert(id);
        Group g;
        g.jid = jid;
        // A seed without a name takes its id as the name.
        g.name = o.value(QStringLiteral("name")).toString(id);
        g.desc = o.value(QStringLiteral("desc")).toString();
        g.label = o.value(QStringLiteral("label")).toString();
        g.sort = o.value(QStringLiteral("sort")).toString();
        const QString type = o.value(QStringLiteral("type")).toString(QStringLiteral("open"));
        // A seeded group has the type "fixed" and keeps the seed's own kind in fixtype. Notices
        // show fixtype for such a group, and the kind "tree_preassign" makes Join report new
        // members to m_joins.
        g.type = QStringLiteral("fixed");
        g.fixtype = type;
        // The accounts of a seeded group have no nick of their own in it: they show the name their
        // profile has (Shown), as the portal's tree names them, and the made-up members of an
        // enterprise group the portal's names.
        Member owner;
        owner.affiliation = QStringLiteral("owner");
        const QString ownerAccount = account(o.value(QStringLiteral("owner")).toString());
        g.members.insert(ownerAccount, owner);
        // The owner goes in first and a second entry for an account is ignored, so an owner who is
        // also listed among the members stays the owner.
        const auto add = [&g](const QString& who, const QString& nick) {
            if (g.members.contains(who))
                return;
            Member member;
            member.affiliation = QStringLiteral("member");
            member.nick = nick;
            g.members.insert(who, member);
        };
        for (const QJsonValue& m : o.value(QStringLiteral("members")).toArray())
            add(account(m.toString()), QString());
        // A count of 3 adds member1, member2 and member3 in the users' domain, shown as "Member 1"
        // to "Member 3". A missing count is 0 and adds nobody.
        const int madeUp = o.value(QStringLiteral("madeUpMembers")).toInt();
        for (int i = 1; i <= madeUp; ++i) {
            const QString who = account(QStringLiteral("member%1").arg(i));
            add(who, QStringLiteral("Member %1").arg(i));
        }
        m_groups.insert(jid, g);
        made << jid;
    }
    // Emptied so that a later call returns at once.
    m_seeds = QJsonArray();
    // An id enters m_seeded exactly when its group is made, so the counters document needs writing
    // only if the list is not empty.
    Keep(made, !made.isEmpty());
}

// Finds the group for an account that is to be added from outside, or null if the account is empty
// or has a resource, the group is unknown, or the account is already a member. who is filled in
// either way. The pointer goes into m_groups and is good until a group is added or removed.
GroupProtocol::Group* GroupProtocol::NewcomersGroup(XmppServerContext& server, const QString& groupId,
                                                    const QString& account, QString* who)
{
    if (m_domain.isEmpty()) {
        m_domain = "group." + server.Domain().toLower();
        // The seeds must be in place before the lookup below, since the group asked for may be one
        // of them.
        Seed();
    }
    *who = AccountJid(account, m_domain);
    const auto it = m_groups.find(groupId.toLower() + QLatin1Char('@') + m_domain);
    if (account.isEmpty() || account.contains(QLatin1Char('/')) || it == m_groups.end() ||
        it->members.contains(*who))
        return nullptr;
    return &*it;
}

// Takes an account in at once, without an invitation or application, and tells the members as any
// join does. False means that nothing changed. A nick past 128 characters is cut here, where a
// client's own request would be refused.
bool GroupProtocol::AddMember(XmppServerContext& server, const QString& groupId, const QString& account,
                              const QString& nick)
{
    QString who;
    Group* const it = NewcomersGroup(server, groupId, account, &who);
    if (!it)
        return false;
    // Join sends notices, and these go through m_server. Outside a stanza nothing has set it, so
    // it is set for just this call.
    m_server = &server;
    Join(*it, who, QStringLiteral("member"), nick.left(kMaxShort));
    m_server = nullptr;
    // Only Route compares rows, so the change is written here by hand. No group number was used,
    // so the counters stay as they are.
    Keep({it->jid}, false);
    return true;
}

// Records an application made elsewhere than in a client and tells the managers in the form a
// client's application has. ApplyAccept and ApplyDecline then find it like any other. Applying
// twice leaves one entry but tells the managers again.
bool GroupProtocol::AddApplicant(XmppServerContext& server, const QString& groupId, const QString& account,
                                 const QString& nick, const QString& reason)
{
    QString who;
    Group* const it = NewcomersGroup(server, groupId, account, &who);
    if (!it)
        return false;
    it->applicants.insert(who);
    m_server = &server;
    TellManagers(*it, "<apply" + Attr("from", who) + ">" + TextElement("reason", reason.left(kMaxText)) +
                          TextElement("nick", nick.left(kMaxShort)) + "</apply>");
    m_server = nullptr;
    Keep({it->jid}, false);
    return true;
}

// Sends a headline to the whole group in a member's name. It changes no group, so nothing is
// written after it. False means an unknown group, an empty account or one with a resource, or an
// account that is no member.
bool GroupProtocol::PostNotice(XmppServerContext& server, const QString& groupId, const QString& account,
                               const QString& text)
{
    if (m_domain.isEmpty()) {
        m_domain = "group." + server.Domain().toLower();
        Seed();
    }
    const auto it = m_groups.find(groupId.toLower() + QLatin1Char('@') + m_domain);
    if (it == m_groups.end() || account.isEmpty() || account.contains(QLatin1Char('/')))
        return false;
    // Only a member speaks in a group, a notice too: who the portal let post it must be one here.
    const QString who = AccountJid(account, m_domain);
    if (!it->members.contains(who))
        return false;
    const QByteArray from = Attr("from", Occupant(it->jid, account));
    const QByteArray id = Attr("id", QStringLiteral("notice-%1").arg(QDateTime::currentMSecsSinceEpoch()));
    m_server = &server;
    // Nobody is excepted, so the poster gets a copy too. Copies are kept for absent members, and a
    // member who blocks the poster gets none.
    Broadcast(
        *it, QString(),
        [&](const QString& to) {
            return "<message type=\"headline\"" + from + Attr("to", to) + id + ">" +
                   TextElement("body", text) + "</message>";
        },
        true, who);
    m_server = nullptr;
    return true;
}

// Writes the named groups as they stand now, and the counters if asked. It is called after the
// change: a named group that is no longer in m_groups counts as dissolved, and its row is removed.
void GroupProtocol::Keep(const QStringList& jids, bool counters) const
{
    if (m_store) {
        // Each group is a row of its own: a change writes the rows it touched, nothing of the others.
        QList<QPair<QString, QJsonObject>> puts;
        QStringList removes;
        for (const QString& jid : jids) {
            const auto it = m_groups.constFind(jid);
            if (it == m_groups.constEnd())
                removes << kRowPrefix + jid;
            else
                puts.append(qMakePair(kRowPrefix + jid, GroupRow(*it)));
        }
        if (counters)
            puts.append(qMakePair(QStringLiteral("groups"),
                                  QJsonObject{{QStringLiteral("next"), m_nextGroup},
                                              {QStringLiteral("seeded"), Strings(m_seeded)}}));
        // Rows, removals and counters go in one Write, so a new group's row and the number it used
        // are handed over together.
        if (!puts.isEmpty() || !removes.isEmpty())
            m_store->Write(puts, removes);
        return;
    }
    // Groups opened from neither a store nor a file live in memory only.
    if (m_file.isEmpty())
        return;
    // Without the database the groups are one file, written again as a whole.
    QJsonArray groups;
    for (const Group& g : m_groups)
        groups.append(GroupRow(g));
    const QJsonObject root{{QStringLiteral("next"), m_nextGroup},
                           {QStringLiteral("seeded"), Strings(m_seeded)},
                           {QStringLiteral("groups"), groups}};
    // QSaveFile writes beside the file and puts the new one in its place at commit, so a write
    // that breaks off leaves the former file whole.
    QSaveFile out(m_file);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    out.commit();
}

// Sends to a member who is online in any case. For an absent one keep decides: with it the stanza
// goes to the server if there is room, without it the stanza is dropped. Needs m_server.
void GroupProtocol::Deliver(const QString& account, const QByteArray& raw, bool keep)
{
    // What is kept for an absent member is bounded as his other messages are: past the caps his
    // copy is dropped (the group's other members still get theirs).
    if (m_server->IsOnline(account) || (keep && m_server->HasRoomFor(account, raw.size())))
        m_server->Deliver(account, raw);
}

// Takes every stanza addressed to the group domain or to an address in it. False leaves the stanza
// to others; true means it is dealt with, even if it was only swallowed or answered with an error.
bool GroupProtocol::Route(XmppServerContext& server, XmppLink* from, const XmlNode& stanza)
{
#define GP(h) &GroupProtocol::h
    // The order of rows matters where one fits more than another. The bare owner "set" that
    // dissolves a group also fits a configuration form and a grant, so it must stand after both,
    // or submitting a form would dissolve the group. An admin item with a "memberjid" is a removal
    // even if it has a "jid" as well, because that row comes first. The same "apply" child is an
    // application in a presence and the acceptance of an invitation in a message.
    static const Rule kRules[] = {
        {"iq", "get", "query", kNsDisco, nullptr, nullptr, nullptr, GP(Disco), true},
        {"iq", "get", "query", kNsOwner, nullptr, nullptr, nullptr, GP(GetConfig), true},
        {"iq", "set", "query", kNsOwner, nullptr, "x", nullptr, GP(SubmitConfig)},
        {"iq", "set", "query", kNsOwner, nullptr, "item", nullptr, GP(Grant)},
        {"iq", "set", "query", kNsOwner, nullptr, nullptr, nullptr, GP(Destroy)},
        {"iq", "get", "query", kNsItems, "search", nullptr, nullptr, GP(Search), true},
        {"iq", "get", "query", kNsItems, "member", nullptr, nullptr, GP(Members), true},
        {"iq", "get", "query", kNsItems, "group", nullptr, nullptr, GP(List), true},
        {"iq", "get", "query", kNsItems, "presence", nullptr, nullptr, GP(MembersPresence), true},
        {"iq", "set", "query", kNsUser, nullptr, nullptr, nullptr, GP(MemberDesc)},
        {"iq", "set", "query", kNsAdmin, nullptr, "item", "memberjid", GP(Kick)},
        {"iq", "set", "query", kNsAdmin, nullptr, "item", "jid", GP(ApplyAccept)},
        {"presence", "", "x", kNsGroup, nullptr, "apply", nullptr, GP(Create)},
        {"presence", "", "x", kNsUser, nullptr, "apply", nullptr, GP(Apply)},
        {"presence", "unavailable", nullptr, nullptr, nullptr, nullptr, nullptr, GP(Quit)},
        {"presence", "", "groupnick", "", nullptr, nullptr, nullptr, GP(Nick)},
        {"message", "", "x", kNsAdmin, nullptr, "decline", nullptr, GP(ApplyDecline)},
        {"message", "", "x", kNsUser, nullptr, "invite", nullptr, GP(Invite)},
        {"message", "", "x", kNsUser, nullptr, "apply", nullptr, GP(InviteAccept)},
        {"message", "", "x", kNsUser, nullptr, "decline", nullptr, GP(InviteDecline)},
        {"message", "im-gp-public", nullptr, nullptr, nullptr, nullptr, nullptr, GP(Message), true},
        {"message", "im-gp-private", nullptr, nullptr, nullptr, nullptr, nullptr, GP(Message), true},
        {"message", "im-gp-locshare", nullptr, nullptr, nullptr, nullptr, nullptr, GP(Message), true},
        {"message", "im-gp-contact", nullptr, nullptr, nullptr, nullptr, nullptr, GP(Message), true},
    };
#undef GP
    if (m_domain.isEmpty()) {
        m_domain = "group." + server.Domain().toLower();
        Seed();
    }
    const QString to = stanza.Attr(QStringLiteral("to"));
    const int slash = to.indexOf(QLatin1Char('/'));
    const QString bareTo = (slash < 0 ? to : to.left(slash)).toLower();
    // The "@" is part of the comparison, so a domain that merely ends in the same letters does not
    // match.
    if (bareTo != m_domain && !bareTo.endsWith(QLatin1Char('@') + m_domain))
        return false;
    m_server = &server;
    // The values are in the order of the struct's fields; a field added in the middle must be
    // added here at the same place. account is the key into members, invited and applicants, hence
    // the lower case.
    Request r{from,
              stanza.Attr(QStringLiteral("from")).toLower(),
              stanza,
              stanza.LocalName(),
              stanza.Attr(QStringLiteral("type")),
              stanza.Attr(QStringLiteral("id")),
              bareTo,
              nullptr};
    // Clients answer some notices. Those answers are swallowed, since answering them in turn could
    // go on forever.
    if (r.type == QLatin1String("error") || r.type == QLatin1String("result"))
        return true;
    for (const Rule& rule : kRules) {
        // Each test that fails moves on to the next row, so a stanza is refused only when no row
        // fits.
        if (r.kind != QLatin1String(rule.kind))
            continue;
        if (rule.type && r.type != QLatin1String(rule.type))
            continue;
        const XmlNode* child = nullptr;
        if (rule.child) {
            // From here on the handlers rely on the row: a handler whose row names a child or
            // grandchild uses it without a null check.
            child = Child(stanza, QLatin1String(rule.child), rule.childNs);
            if (!child)
                continue;
            if (rule.queryType && child->Attr(QStringLiteral("type")) != QLatin1String(rule.queryType))
                continue;
            if (rule.grandchild) {
                const XmlNode* grand = child->FirstChild(QLatin1String(rule.grandchild));
                // An attribute that is there but empty counts as missing, so an item with an empty
                // "memberjid" is not taken as a removal.
                if (!grand || (rule.grandAttr && grand->Attr(QLatin1String(rule.grandAttr)).isEmpty()))
                    continue;
            }
        }
        r.child = child;
        if (rule.reads) {
            (this->*rule.handler)(r);
            return true;
        }
        // A handler changes the group the request names (a creation: the new one, which it names
        // in r.to); its row is written when it changed, and the counters when a group was made.
        const auto before = m_groups.constFind(r.to);
        // An empty object stands for "no such group". A creation is addressed to the domain or to
        // a name not yet in use, so it starts from empty; a dissolved group ends as empty.
        const QJsonObject was = before == m_groups.constEnd() ? QJsonObject() : GroupRow(*before);
        const int next = m_nextGroup;
        (this->*rule.handler)(r);
        const auto after = m_groups.constFind(r.to);
        const QJsonObject is = after == m_groups.constEnd() ? QJsonObject() : GroupRow(*after);
        // With m_nextGroup at 7, a creation sets r.to to g7 and the number to 8: the row of g7 and
        // the counters are written. A dissolved group differs from its former row, and Keep, not
        // finding it, removes the row. A refused request leaves both equal and writes nothing.
        if (is != was || next != m_nextGroup)
            Keep(is != was ? QStringList{r.to} : QStringList(), next != m_nextGroup);
        return true;
    }
    // A presence that fits no row is swallowed without an answer.
    if (r.kind == QLatin1String("iq"))
        Error(r, "501", "cancel", "feature-not-implemented");
    else if (r.kind == QLatin1String("message"))
        Error(r, "400", "modify", "bad-request");
    return true;
}

// ---- answers ----

void GroupProtocol::Reply(Request& r, const QByteArray& raw)
{
    // Goes to the link the request came on, not to the account's other links.
    r.link->Send(raw);
}

// Answers with a stanza of the request's own kind, from the address that was asked. condition is
// used both as an element name and as the text, so it must be a plain name such as
// "item-not-found". It changes nothing; the handler still has to return.
void GroupProtocol::Error(Request& r, const QByteArray& code, const char* type, const char* condition)
{
    QByteArray reply = "<" + r.kind.toUtf8() + " type=\"error\"" + Attr("id", r.id) +
                       Attr("from", r.to.isEmpty() ? m_domain : r.to) + Attr("to", r.account) +
                       "><error code=\"" + code + "\" type=\"" + type + "\"><" + condition +
                       " xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/><text "
                       "xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\">" +
                       condition + "</text></error></" + r.kind.toUtf8() + ">";
    Reply(r, reply);
}

// payload is raw XML. An empty one gives an iq without children, the plain "done".
void GroupProtocol::IqResult(Request& r, const QByteArray& payload)
{
    QByteArray reply = "<iq type=\"result\"" + Attr("id", r.id) + Attr("from", r.to) + Attr("to", r.account);
    reply += payload.isEmpty() ? QByteArray("/>") : ">" + payload + "</iq>";
    Reply(r, reply);
}

// Calls make once for each member served, so that every copy can carry its own "to". An empty
// except leaves nobody out. sender is the account checked against each member's black list, empty
// for notices that are nobody's speech. The members must not change while this runs, so handlers
// add or remove before or after it.
void GroupProtocol::Broadcast(const Group& group, const QString& except,
                              const std::function<QByteArray(const QString&)>& make, bool keep,
                              const QString& sender)
{
    for (auto it = group.members.begin(); it != group.members.end(); ++it) {
        if (it.key() != except && !m_server->Blocks(it.key(), sender))
            Deliver(it.key(), make(it.key()), keep);
    }
}

void GroupProtocol::SetScriptedErrors(const QJsonArray& errors)
{
    m_errors = errors;
}

// Lets a configured entry refuse a request. An entry names the request ("invite", "accept",
// "apply", "quit" or "nick"), the error code, and if wanted a group id; without an id it fits
// every group. Handlers ask this first, before they change anything, so a scripted refusal leaves
// the group as it was.
bool GroupProtocol::ScriptedError(Request& r, const char* request)
{
    const QString group = IdOf(r.to);
    for (int i = 0; i < m_errors.size(); ++i) {
        const QJsonObject e = m_errors.at(i).toObject();
        const QString wanted = e.value(QStringLiteral("group")).toString().toLower();
        if (e.value(QStringLiteral("request")).toString() != QLatin1String(request) ||
            (!wanted.isEmpty() && wanted != group))
            continue;
        // Read through a variant so that the code may be written as a number or as a text, 405 or
        // "405".
        const QByteArray code = QByteArray::number(e.value(QStringLiteral("code")).toVariant().toLongLong());
        // An entry marked "once" goes when it is used. The loop ends right after, so the shifted
        // indexes do no harm.
        if (e.value(QStringLiteral("once")).toBool())
            m_errors.removeAt(i);
        Error(r, code, "cancel", "not-allowed");
        return true;
    }
    return false;
}

// Finds the addressed group and checks the sender's standing in it. On null the error has been
// sent already and the handler just returns. mustManage includes membership. The pointer goes into
// m_groups and is good until a group is added or removed.
GroupProtocol::Group* GroupProtocol::Find(Request& r, bool mustBeMember, bool mustManage)
{
    auto it = m_groups.find(r.to);
    if (it == m_groups.end()) {
        Error(r, "404", "cancel", "item-not-found");
        return nullptr;
    }
    const auto member = it->members.find(r.account);
    const bool isMember = member != it->members.end();
    // Whoever has an affiliation other than "member" counts as a manager, so owners and admins
    // pass. What only the owner may do is checked by the handler itself.
    if ((mustBeMember && !isMember) ||
        (mustManage && (!isMember || member->affiliation == QLatin1String("member")))) {
        Error(r, "403", "auth", "forbidden");
        return nullptr;
    }
    return &*it;
}

// A text of exactly the limit passes: a name of 128 characters is kept, one of 129 is not.
bool GroupProtocol::WithinBounds(const Group& group)
{
    for (const ConfigField& field : kConfigFields)
        if ((group.*field.field).size() > field.limit)
            return false;
    return true;
}

// Counted anew from all groups at each call, so there is no number to keep in step when a group is
// dissolved or handed over.
int GroupProtocol::OwnedBy(const QString& account) const
{
    int owned = 0;
    for (const Group& group : m_groups) {
        const auto member = group.members.constFind(account);
        if (member != group.members.constEnd() && member->affiliation == QLatin1String("owner"))
            ++owned;
    }
    return owned;
}

// Gives the member as others should see him: with his own nick, else the name m_names knows, else
// his user id. The result is a copy for display. Stored back, it would freeze the name, and a
// later change of the profile would no longer show.
GroupProtocol::Member GroupProtocol::Shown(const QString& account, const Member& member) const
{
    if (!member.nick.isEmpty())
        return member;
    Member shown = member;
    const QString id = account.section(QLatin1Char('@'), 0, 0);
    shown.nick = m_names ? m_names(id) : QString();
    if (shown.nick.isEmpty())
        shown.nick = id;
    return shown;
}

// The one place where an account enters an existing group while it is served: through an
// invitation, an application, a chat bar or AddMember. The callers have checked that it may. The
// entry is made before the notice goes out, so the new member is among those who receive it.
void GroupProtocol::Join(Group& group, const QString& account, const QString& affiliation,
                         const QString& nick)
{
    // Starts from an empty entry, so nothing of an earlier membership (description, logo, policy)
    // comes back.
    Member member;
    member.affiliation = affiliation.isEmpty() || affiliation == QLatin1String("none")
                             ? QStringLiteral("member")
                             : affiliation;
    member.nick = nick;
    group.members.insert(account, member);
    // Both are cleared, whichever way the account came in. An invitation or application therefore
    // serves once; a second acceptance finds nothing.
    group.invited.remove(account);
    group.applicants.remove(account);
    // Told only for this kind of group, with the bare group id and user id, not with their
    // addresses.
    if (m_joins && group.fixtype == QLatin1String("tree_preassign"))
        m_joins(IdOf(group.jid), account.section(QLatin1Char('@'), 0, 0), member.nick);
    const QByteArray item = ItemOf(account, Shown(account, member));
    // The new member's own copy also names the group, its kind and name, as the creation answer does.
    QByteArray own = ItemOf(account, Shown(account, member), TextElement("groupname", group.name));
    // Inserted behind the five characters of "<item", so the new attribute stands first in the
    // tag. A group of type "fixed" is named by its fixtype: a seeded group of kind "open" says
    // "open".
    own.insert(int(qstrlen("<item")),
               Attr("grouptype", group.type == QLatin1String("fixed") ? group.fixtype : group.type));
    const QString jid = group.jid;
    // Not kept: a member who is offline hears nothing now and sees the newcomer when he next asks
    // for the member list.
    Broadcast(
        group, QString(),
        [&](const QString& to) {
            return "<presence type=\"gp-join-notify\"" + Attr("from", jid) + Attr("to", to) + "><x xmlns=\"" +
                   QByteArray(kNsUser) + "\">" + (to == account ? own : item) + "</x></presence>";
        },
        false);
}

// ---- handlers ----

void GroupProtocol::Disco(Request& r)
{
    // The group is not looked up, so the answer is the same for any address in the domain.
    IqResult(r, "<query xmlns=\"" + QByteArray(kNsDisco) +
                    "\"><identity category=\"conference\" type=\"group\" name=\"Groups\"/><feature var=\"" +
                    QByteArray(kNsGroup) + "\"/></query>");
}

// Makes a group with the sender as its owner. All checks come before the number is drawn and the
// group stored, so a refused creation leaves no trace. The creator gets a confirmation rather than
// a join notice, and an invitation sent along is handled last, when the group exists.
void GroupProtocol::Create(Request& r)
{
    const XmlNode* apply = r.child->FirstChild(QStringLiteral("apply"));
    const QString name = ChildText(apply, "groupname");
    if (name.isEmpty()) {
        Error(r, "400", "modify", "bad-request");
        return;
    }
    Group group;
    group.name = name;
    group.desc = ChildText(apply, "groupdesc");
    group.label = ChildText(apply, "grouplabel");
    group.sort = ChildText(apply, "groupsort");
    group.type = apply->Attr(QStringLiteral("grouptype"));
    group.fixtype = apply->Attr(QStringLiteral("fixtype"));
    Member owner;
    owner.affiliation = QStringLiteral("owner");
    owner.nick = ChildText(apply, "groupnick");
    // A group keeps its texts within bounds, and an account owns so many groups at most.
    if (!WithinBounds(group) || owner.nick.size() > kMaxShort || OwnedBy(r.account) >= kMaxOwnedGroups) {
        Error(r, "406", "modify", "not-acceptable");
        return;
    }
    // The number is only ever counted up and is stored with the group, so the address of a
    // dissolved group is not given out again.
    group.jid = QStringLiteral("g%1@%2").arg(m_nextGroup++).arg(m_domain);
    group.members.insert(r.account, owner);
    const QString jid = group.jid;
    m_groups.insert(jid, group);
    // From here the request stands for the new group: Route writes the row named by r.to, and the
    // invitation below finds its group by it.
    r.to = jid;
    // The creator's entry also describes the new group; the two status codes say "created".
    QByteArray created = TextElement("groupname", name);
    if (!group.desc.isEmpty())
        created += TextElement("groupdesc", group.desc);
    if (!group.sort.isEmpty())
        created += TextElement("groupsort", group.sort);
    if (!group.label.isEmpty())
        created += TextElement("grouplabel", group.label);
    // The name, description, category and label go inside the item; the kind and the size limit
    // are put into its tag.
    QByteArray item = ItemOf(r.account, Shown(r.account, owner), created);
    item.insert(int(qstrlen("<item")), Attr("grouptype", group.type) + Attr("fixtype", group.fixtype) +
                                           Attr("maxgroupsize", QString::number(kMaxGroupSize)));
    Reply(r, "<presence type=\"gp-create-cnfm\"" + Attr("id", r.id) + Attr("from", jid) +
                 Attr("to", r.account) + "><x xmlns=\"" + kNsUser + "\">" + item +
                 "<status code=\"110\"/><status code=\"201\"/></x></presence>");
    // Invite expects the invitation as a child of inner.child, so a temporary element holds a copy
    // of it. x owns that element and must outlive the call. The kind stays "presence", by which
    // RefuseUnknown knows that the creator already has his answer.
    if (const XmlNode* invite = r.child->FirstChild(QStringLiteral("invite"))) {
        Request inner = r;
        std::unique_ptr<XmlNode> x(new XmlNode);
        x->name = QStringLiteral("x");
        x->children.push_back(invite->Clone());
        inner.child = x.get();
        Invite(inner);
    }
}

// Any member may invite, not just a manager. In a group of type "session" the invited are members
// at once; elsewhere they are noted in invited, and InviteAccept takes them in later. Entries that
// cannot be served are passed over, and the rest still go out.
void GroupProtocol::Invite(Request& r)
{
    if (ScriptedError(r, "invite"))
        return;
    Group* group = Find(r, true, false);
    if (!group)
        return;
    const XmlNode* invite = r.child->FirstChild(QStringLiteral("invite"));
    std::vector<const XmlNode*> items;
    for (const auto& item : invite->children)
        if (!item->IsText() && item->LocalName() == QLatin1String("item"))
            items.push_back(item.get());
    // No group holds more than so many members: an invitation naming more is no real one.
    if (items.size() > size_t(kMaxGroupSize)) {
        Error(r, "406", "modify", "not-acceptable");
        return;
    }
    // Only accounts are invited, and nobody who has the inviter on her black list: she hears
    // nothing of him here either, and he hears nothing of her list.
    bool unknown = false;
    const auto invitee = [&](const XmlNode* item) {
        // Gives an empty text for an entry to pass over. An unknown account also sets the flag for
        // the error at the end; a member already in the group and an invitee who blocks the sender
        // are passed over without a word.
        const QString to = item->Attr(QStringLiteral("to")).toLower();
        if (to.isEmpty() || group->members.contains(to))
            return QString();
        if (!m_server->HasAccount(to)) {
            unknown = true;
            return QString();
        }
        return m_server->Blocks(to, r.account) ? QString() : to;
    };
    // Join makes the account a member at once, so a second entry for it in the same list is found
    // among the members and skipped.
    if (group->type == QLatin1String("session")) {
        // A chat bar takes the invited in at once; everyone hears of each new member.
        for (const XmlNode* item : items) {
            const QString to = invitee(item);
            if (!to.isEmpty())
                Join(*group, to, QString(), ChildText(item, "groupnick").left(kMaxText));
        }
        RefuseUnknown(r, unknown);
        return;
    }
    // Each invitee gets the invitation with his own entry only: the inviter's card and reason
    // within bounds, and the group's name, kind and description.
    QByteArray card;
    // The card is built anew from its nick and logo, each cut to 1024 characters. Whatever else
    // the inviter put into it does not reach the invitee.
    if (const XmlNode* person = invite->FirstChild(QStringLiteral("person"))) {
        card = "<person";
        for (const char* attr : {"nick", "logo"})
            if (!person->Attr(QLatin1String(attr)).isEmpty())
                card += Attr(attr, person->Attr(QLatin1String(attr)).left(kMaxText));
        card += "/>";
    }
    // Checked by FirstChild and not by its text, so an empty reason is passed on as an empty
    // element and a missing one stays missing.
    const QByteArray reason = invite->FirstChild(QStringLiteral("reason"))
                                  ? TextElement("reason", ChildText(invite, "reason").left(kMaxText))
                                  : QByteArray();
    const QByteArray about = TextElement("groupname", group->name) +
                             (group->desc.isEmpty() ? QByteArray() : TextElement("groupdesc", group->desc));
    const QByteArray head =
        "<invite" + Attr("from", r.account) +
        Attr("grouptype", group->type == QLatin1String("fixed") ? group->fixtype : group->type) + ">";
    for (const XmlNode* item : items) {
        const QString to = invitee(item);
        if (to.isEmpty())
            continue;
        // This entry is what lets the invitee accept or decline. It is made before the message
        // leaves, so an answer always finds it.
        group->invited.insert(to);
        const QString nick = ChildText(item, "groupnick").left(kMaxText);
        const QByteArray entry =
            "<item" + Attr("to", to) +
            (nick.isEmpty() ? QByteArray("/>") : ">" + TextElement("groupnick", nick) + "</item>");
        // Kept for an invitee who is offline, so that he finds the invitation when he logs in, as
        // far as there is room for it.
        Deliver(to,
                "<message type=\"gp-invite\"" + Attr("from", group->jid) + Attr("to", to) + "><x xmlns=\"" +
                    kNsUser + "\">" + head + entry + card + reason + about + "</invite>" +
                    TextElement("groupname", group->name) + "</x></message>",
                true);
    }
    RefuseUnknown(r, unknown);
}

// One error covers the whole invitation, however many accounts were unknown. It comes after the
// known ones were served, so it does not mean that nobody was invited.
void GroupProtocol::RefuseUnknown(Request& r, bool unknown)
{
    // The invitation of a creation has had its answer, the creation's confirmation.
    if (unknown && r.kind == QLatin1String("message"))
        Error(r, "404", "cancel", "item-not-found");
}

// The sender is no member yet, so Find's check of membership would not fit here; an entry in
// invited is what counts. There is no answer of its own: the sender learns of success by the join
// notice, which goes to him as to every member.
void GroupProtocol::InviteAccept(Request& r)
{
    if (ScriptedError(r, "accept"))
        return;
    auto it = m_groups.find(r.to);
    if (it == m_groups.end()) {
        Error(r, "404", "cancel", "item-not-found");
        return;
    }
    if (!it->invited.contains(r.account)) {
        Error(r, "403", "auth", "forbidden");
        return;
    }
    Join(*it, r.account, QString(),
         ChildText(r.child->FirstChild(QStringLiteral("apply")), "groupnick").left(kMaxShort));
}

// An unknown group and a missing invitation get the same answer. The entry is removed, so a second
// decline is refused and a later acceptance is too.
void GroupProtocol::InviteDecline(Request& r)
{
    auto it = m_groups.find(r.to);
    if (it == m_groups.end() || !it->invited.contains(r.account)) {
        Error(r, "403", "auth", "forbidden");
        return;
    }
    it->invited.remove(r.account);
    const XmlNode* decline = r.child->FirstChild(QStringLiteral("decline"));
    const QString inviter = decline->Attr(QStringLiteral("to")).toLower();
    Deliver(inviter,
            "<message type=\"gp-reject-inv\"" + Attr("from", it->jid) + Attr("to", inviter) + "><x xmlns=\"" +
                kNsUser + "\"><decline action=\"invite\"" + Attr("from", r.account) + ">" +
                TextElement("reason", ChildText(decline, "reason")) + "</decline></x></message>",
            true);
}

// Sends the application to every member whose affiliation is not "member". It is kept for absent
// ones, so an application is not lost when no manager is online. apply must be a complete, escaped
// element.
void GroupProtocol::TellManagers(const Group& group, const QByteArray& apply)
{
    for (auto m = group.members.begin(); m != group.members.end(); ++m) {
        if (m->affiliation == QLatin1String("member"))
            continue;
        Deliver(m.key(),
                "<message type=\"gp-apply\"" + Attr("from", group.jid) + Attr("to", m.key()) +
                    "><x xmlns=\"" + kNsUser + "\">" + apply + "</x></message>",
                true);
    }
}

void GroupProtocol::Apply(Request& r)
{
    if (ScriptedError(r, "apply"))
        return;
    auto it = m_groups.find(r.to);
    if (it == m_groups.end()) {
        Error(r, "404", "cancel", "item-not-found");
        return;
    }
    // A member cannot apply to his own group. An account that has applied before may do so again:
    // the set keeps one entry, and the managers are told once more.
    if (it->members.contains(r.account)) {
        Error(r, "409", "cancel", "conflict");
        return;
    }
    it->applicants.insert(r.account);
    // The stanza is read-only, so a copy is changed. SetAttr puts in the account the request came
    // from, whatever "from" the client had written on the element.
    std::unique_ptr<XmlNode> apply = r.child->FirstChild(QStringLiteral("apply"))->Clone();
    apply->SetAttr(QStringLiteral("from"), r.account);
    TellManagers(*it, apply->Print());
    // Says only that the application was taken. The decision comes later, as a join notice or a
    // "gp-reject-apply" message.
    Reply(r, "<presence type=\"result\"" + Attr("id", r.id) + Attr("from", it->jid) + Attr("to", r.account) +
                 "/>");
}

// Any manager may decline. On success the manager gets no answer; only the applicant is told, with
// the message kept if he is offline.
void GroupProtocol::ApplyDecline(Request& r)
{
    Group* group = Find(r, true, true);
    if (!group)
        return;
    const XmlNode* decline = r.child->FirstChild(QStringLiteral("decline"));
    // The applicant may be named with the resource of the client that asked; applications are
    // kept by bare address.
    const QString applicant = decline->Attr(QStringLiteral("to")).toLower().section(QLatin1Char('/'), 0, 0);
    // remove reports whether there was an entry, so it is check and removal in one. When two
    // managers decide on one application, the second gets "item-not-found".
    if (!group->applicants.remove(applicant)) {
        Error(r, "404", "cancel", "item-not-found");
        return;
    }
    Deliver(applicant,
            "<message type=\"gp-reject-apply\"" + Attr("from", group->jid) + Attr("to", applicant) +
                "><x xmlns=\"" + kNsUser + "\"><decline action=\"apply\"" + Attr("from", r.account) + ">" +
                TextElement("reason", ChildText(decline, "reason")) + "</decline></x></message>",
            true);
}

// Takes an applicant in. An entry in applicants is required, so a manager cannot add an account
// that never applied. Join removes the entry, and a second acceptance gets "item-not-found".
void GroupProtocol::ApplyAccept(Request& r)
{
    Group* group = Find(r, true, true);
    if (!group)
        return;
    const XmlNode* item = r.child->FirstChild(QStringLiteral("item"));
    const QString applicant = item->Attr(QStringLiteral("jid")).toLower();
    if (!group->applicants.contains(applicant)) {
        Error(r, "404", "cancel", "item-not-found");
        return;
    }
    // Sent before Join, so the manager has his answer ahead of the join notice, which he gets as a
    // member.
    IqResult(r, QByteArray());
    // An empty or "none" affiliation becomes "member" in Join. No nick is given, so the new member
    // shows under his profile name or user id.
    Join(*group, applicant, item->Attr(QStringLiteral("affiliation")), QString());
}

void GroupProtocol::Quit(Request& r)
{
    if (ScriptedError(r, "quit"))
        return;
    Group* group = Find(r, true, false);
    if (!group)
        return;
    // An owner who left would leave the group without one. He hands it over with Grant, which
    // takes him out as well, or dissolves it with Destroy.
    if (group->members.value(r.account).affiliation == QLatin1String("owner")) {
        Error(r, "406", "modify", "not-acceptable");
        return;
    }
    // Removed before the notice is sent, so the sender gets the result alone and not the news of
    // his own leaving.
    group->members.remove(r.account);
    Reply(r, "<presence type=\"result\"" + Attr("id", r.id) + Attr("from", group->jid) +
                 Attr("to", r.account) + "/>");
    const QString jid = Occupant(group->jid, r.account);
    const QString quitter = r.account;
    Broadcast(
        *group, QString(),
        [&](const QString& to) {
            return "<presence type=\"gp-quit-notify\"" + Attr("from", jid) + Attr("to", to) + "><x xmlns=\"" +
                   QByteArray(kNsUser) + "\"><item affiliation=\"none\"" + Attr("jid", quitter) +
                   "/></x></presence>";
        },
        false);
}

// Removes the members named by the request's items, each by account or occupant address. Entries
// for the owner and for accounts that are no members are passed over; the result is sent even if
// nobody was left to remove.
void GroupProtocol::Kick(Request& r)
{
    Group* group = Find(r, true, true);
    if (!group)
        return;
    const QString reason = ChildText(r.child, "reason");
    // All removals come first and all notices after. If anna and ben are removed together, neither
    // hears of the other, because both are gone from the group when the first notice is sent.
    QStringList kicked;
    for (const auto& item : r.child->children) {
        if (item->IsText() || item->LocalName() != QLatin1String("item"))
            continue;
        const QString member =
            MemberAccount(item->Attr(QStringLiteral("memberjid")).toLower(), group->jid, m_domain);
        if (group->members.contains(member) &&
            group->members.value(member).affiliation != QLatin1String("owner")) {
            group->members.remove(member);
            kicked << member;
        }
    }
    IqResult(r, QByteArray());
    const QString jid = group->jid;
    for (const QString& member : kicked) {
        // The removed member is no longer reached by Broadcast and is told directly, with the
        // acting manager and the reason. The others get a notice without them, marked with status
        // 307.
        Deliver(member,
                "<presence type=\"gp-removed\"" + Attr("from", jid) + Attr("to", member) + "><x xmlns=\"" +
                    kNsUser + "\"><item affiliation=\"none\"" + Attr("jid", member) + "><actor" +
                    Attr("jid", r.account) + "/>" + TextElement("reason", reason) + "</item></x></presence>",
                false);
        Broadcast(
            *group, r.account,
            [&](const QString& to) {
                // From the removed member's occupant address, as every member-left notice.
                return "<presence type=\"gp-quit-notify\"" +
                       Attr("from", jid + QLatin1Char('/') + member.section(QLatin1Char('@'), 0, 0)) +
                       Attr("to", to) + "><x xmlns=\"" + QByteArray(kNsUser) +
                       "\"><item affiliation=\"none\"" + Attr("jid", member) +
                       "/><status code=\"307\"/></x></presence>";
            },
            false);
    }
}

// Only the owner may do this. Find is asked for plain membership, since its check of managers
// would let admins pass as well.
void GroupProtocol::Destroy(Request& r)
{
    Group* group = Find(r, true, false);
    if (!group)
        return;
    if (group->members.value(r.account).affiliation != QLatin1String("owner")) {
        Error(r, "403", "auth", "forbidden");
        return;
    }
    IqResult(r, QByteArray());
    // A copy, since group points to memory that is gone after the removal at the end.
    const QString jid = group->jid;
    const QString reason = ChildText(r.child, "reason");
    // Must come before the removal, for it walks the group's members. The owner is left out: he
    // has the result.
    Broadcast(
        *group, r.account,
        [&](const QString& to) {
            return "<presence type=\"gp-destroyed\"" + Attr("from", jid) + Attr("to", to) + "><x xmlns=\"" +
                   QByteArray(kNsUser) + "\"><item affiliation=\"none\"/><destroy>" +
                   TextElement("reason", reason) + "</destroy></x></presence>";
        },
        false);
    // Route now finds no group at this address and has Keep delete the row. A seeded group's id
    // stays in m_seeded, so it is not made again.
    m_groups.remove(jid);
}

// Lists the groups the sender belongs to, from all groups and not only the addressed one, so the
// request may go to the bare domain. Nothing but an empty list comes back for an account without
// groups.
void GroupProtocol::List(Request& r)
{
    const XmlNode* filter = r.child->FirstChild(QStringLiteral("item"));
    const QString wanted = filter ? filter->Attr(QStringLiteral("affiliation")) : QString();
    QByteArray items;
    for (const Group& group : m_groups) {
        if (!group.members.contains(r.account))
            continue;
        const QString affiliation = group.members.value(r.account).affiliation;
        // No filter and "all" both let every group through; any other value must equal the
        // sender's affiliation in the group, so "owner" lists just the groups he owns.
        if (!wanted.isEmpty() && wanted != QLatin1String("all") && wanted != affiliation)
            continue;
        // The kind, the name, the owner and the member's receive policy, as the client reads a
        // listed group (the enterprise groups' owners name the portal trees the client asks for).
        const QString policy = group.members.value(r.account).policy;
        QByteArray owner;
        for (auto m = group.members.constBegin(); m != group.members.constEnd(); ++m)
            if (owner.isEmpty() && m.value().affiliation == QLatin1String("owner"))
                owner = "<owner" + Attr("jid", m.key()) + ">" +
                        TextElement("nick", Shown(m.key(), m.value()).nick) + "</owner>";
        items += "<item" + Attr("jid", group.jid) + Attr("name", group.name) + Attr("type", group.type) +
                 Attr("fixtype", group.fixtype) + Attr("affiliation", affiliation) +
                 (policy.isEmpty() ? QByteArray() : Attr("pcpolicy", policy)) + ">" +
                 TextElement("groupname", group.name) + owner + "</item>";
    }
    IqResult(r, "<query xmlns=\"" + QByteArray(kNsItems) + "\" type=\"group\">" + items + "</query>");
}

// Open to everyone, member or not. Finds groups by address, by part of the name or, for "exact",
// also by id, and returns one page of them.
void GroupProtocol::Search(Request& r)
{
    const XmlNode* item = r.child->FirstChild(QStringLiteral("item"));
    const QString kind = item ? item->Attr(QStringLiteral("cndtype")) : QString();
    const QString value = item ? item->Attr(QStringLiteral("cndvalue")) : QString();
    // Pages count from 1. A missing or unreadable page number reads as 0 and is raised to 1; a
    // missing page size is 20, and one of 0 or less becomes 1.
    const int page = qMax(1, item ? item->Attr(QStringLiteral("pageid")).toInt() : 1);
    const int size = qMax(1, item && !item->Attr(QStringLiteral("pagesize")).isEmpty()
                                 ? item->Attr(QStringLiteral("pagesize")).toInt()
                                 : 20);
    QList<const Group*> found;
    for (const Group& group : m_groups) {
        const bool byJid = kind == QLatin1String("groupjid");
        // An exact search also finds a group by its id.
        const bool byId = kind == QLatin1String("exact") && IdOf(group.jid) == value.toLower();
        // "groupjid" compares the whole address and ignores names. Every other kind looks for the
        // value inside the name, without regard to case, so an empty value finds every group.
        if (byJid ? group.jid == value.toLower() : byId || group.name.contains(value, Qt::CaseInsensitive))
            found << &group;
    }
    QByteArray items;
    // Page 2 of size 20 takes the entries 20 to 39. A page past the end gives no items.
    for (int i = (page - 1) * size; i < found.size() && i < page * size; ++i) {
        // The kind, name, label and category as the client reads a found group: the type, label
        // and sort attributes and the name and description elements.
        items += "<item" + Attr("jid", found[i]->jid) + Attr("name", found[i]->name) +
                 Attr("type", found[i]->type) + Attr("fixtype", found[i]->fixtype) +
                 Attr("members", QString::number(found[i]->members.size())) + Attr("label", found[i]->label) +
                 Attr("sort", found[i]->sort) + ">" + TextElement("groupname", found[i]->name) +
                 TextElement("groupdesc", found[i]->desc);
        for (auto m = found[i]->members.cbegin(); m != found[i]->members.cend(); ++m)
            if (m->affiliation == QLatin1String("owner"))
                items += "<owner" + Attr("jid", m.key()) + ">" +
                         TextElement("nick", Shown(m.key(), *m).nick) + "</owner>";
        items += "</item>";
    }
    // The total counts all groups found, not those on this page, so the client can tell how many
    // pages there are.
    IqResult(r, "<query xmlns=\"" + QByteArray(kNsItems) + "\" type=\"search\"" +
                    Attr("total", QString::number(found.size())) + ">" + items + "</query>");
}

void GroupProtocol::Members(Request& r)
{
    Group* group = Find(r, true, false);
    if (!group)
        return;
    // A page of the members when the request names one ("pageid" from 1, "pagesize"), else all.
    const XmlNode* item = r.child->FirstChild(QStringLiteral("item"));
    // A missing, unreadable or zero size means no paging. With size 50, page 2 gives the members
    // at 50 to 99.
    const int size = item ? item->Attr(QStringLiteral("pagesize")).toInt() : 0;
    const int page = item ? qMax(1, item->Attr(QStringLiteral("pageid")).toInt()) : 1;
    const int first = size > 0 ? (page - 1) * size : 0;
    const int last = size > 0 ? page * size : group->members.size();
    QByteArray items;
    int index = 0;
    for (auto it = group->members.begin(); it != group->members.end(); ++it, ++index)
        if (index >= first && index < last)
            items += ItemOf(it.key(), Shown(it.key(), *it));
    IqResult(r, "<query xmlns=\"" + QByteArray(kNsItems) + "\" type=\"member\">" + items + "</query>");
}

// Answers for the members asked about, each under the address by which it was asked for, so the
// client can match the answers. Accounts that are not in the group are left out of the answer
// rather than reported as offline.
void GroupProtocol::MembersPresence(Request& r)
{
    Group* group = Find(r, true, false);
    if (!group)
        return;
    QByteArray items;
    for (const auto& item : r.child->children) {
        if (item->IsText() || item->LocalName() != QLatin1String("item"))
            continue;
        // A member named by its account, or by its occupant address (the group's address, "/"
        // and the user id), which is answered with the presence also as "show".
        const QString asked = item->Attr(QStringLiteral("memberjid")).toLower();
        const int slash = asked.indexOf(QLatin1Char('/'));
        const QString member = MemberAccount(asked, group->jid, m_domain);
        if (!group->members.contains(member))
            continue;
        // A member counts as online only if he has a connection and m_shown, when one is set,
        // agrees. Without m_shown the connection alone decides.
        const bool shown = m_server->IsOnline(member) && (!m_shown || m_shown(member));
        const QString show = shown ? QStringLiteral("online") : QStringLiteral("offline");
        items += "<item" + Attr("memberjid", asked) + Attr("status", show) +
                 (slash < 0 ? QByteArray("/>") : ">" + TextElement("show", show) + "</item>");
    }
    IqResult(r, "<query xmlns=\"" + QByteArray(kNsItems) + "\" type=\"presence\">" + items + "</query>");
}

// Changes a member's role; only the owner may. "admin" and "member" just set it, while "owner"
// hands the group over and takes the former owner out.
void GroupProtocol::Grant(Request& r)
{
    Group* group = Find(r, true, false);
    if (!group)
        return;
    const XmlNode* item = r.child->FirstChild(QStringLiteral("item"));
    const QString member = item->Attr(QStringLiteral("jid")).toLower();
    const QString affiliation = item->Attr(QStringLiteral("affiliation"));
    if (group->members.value(r.account).affiliation != QLatin1String("owner")) {
        Error(r, "403", "auth", "forbidden");
        return;
    }
    const bool handOver = affiliation == QLatin1String("owner");
    // Refused are a target who is no member, a handover to oneself, which would end with the owner
    // leaving his own group, and any role but "owner", "admin" and "member".
    if (!group->members.contains(member) || (handOver && member == r.account) ||
        (!handOver && affiliation != QLatin1String("admin") && affiliation != QLatin1String("member"))) {
        Error(r, "400", "modify", "bad-request");
        return;
    }
    // The new owner owns no more groups than one could make.
    if (handOver && OwnedBy(member) >= kMaxOwnedGroups) {
        Error(r, "406", "modify", "not-acceptable");
        return;
    }
    group->members[member].affiliation = affiliation;
    // Sent ahead of the notices: after a handover the sender is no longer a member, and this
    // answer is all he gets.
    IqResult(r, QByteArray());
    const QString jid = group->jid;
    if (handOver) {
        // The owner hands the group over and leaves it: the others learn of the new owner and of
        // the old one's leaving.
        group->members.remove(r.account);
        const QByteArray ownerItem = ItemOf(member, Shown(member, group->members.value(member)));
        const QString occupant = Occupant(jid, r.account);
        const QString leaver = r.account;
        Broadcast(
            *group, QString(),
            [&](const QString& to) {
                return "<presence type=\"gp-owner-notify\"" + Attr("from", jid) + Attr("to", to) +
                       "><x xmlns=\"" + QByteArray(kNsUser) + "\">" + ownerItem + "</x></presence>";
            },
            false);
        Broadcast(
            *group, QString(),
            [&](const QString& to) {
                return "<presence type=\"gp-quit-notify\"" + Attr("from", occupant) + Attr("to", to) +
                       "><x xmlns=\"" + QByteArray(kNsUser) + "\"><item affiliation=\"none\"" +
                       Attr("jid", leaver) + "/></x></presence>";
            },
            false);
        return;
    }
    const QByteArray itemText = ItemOf(member, Shown(member, group->members.value(member)));
    // Nobody is excepted: the owner and the member concerned get the new role in the same way as
    // the others.
    Broadcast(
        *group, QString(),
        [&](const QString& to) {
            return "<presence type=\"gp-admin-notify\"" + Attr("from", jid) + Attr("to", to) +
                   "><x xmlns=\"" + QByteArray(kNsUser) + "\">" + itemText + "</x></presence>";
        },
        false);
}

// Any member may read the configuration; changing it takes a manager. Fields that were never set
// are shown with an empty value.
void GroupProtocol::GetConfig(Request& r)
{
    Group* group = Find(r, true, false);
    if (!group)
        return;
    QByteArray fields =
        "<field var=\"FORM_TYPE\" type=\"hidden\"><value>" + QByteArray(kConfigForm) + "</value></field>";
    for (const ConfigField& field : kConfigFields)
        fields += "<field" + Attr("var", QLatin1String(field.var)) + ">" +
                  TextElement("value", group->*field.field) + "</field>";
    IqResult(r, "<query xmlns=\"" + QByteArray(kNsOwner) + "\"><x xmlns=\"" + kNsData + "\" type=\"form\">" +
                    fields + "</x></query>");
}

// Goes through the form twice: first to check the lengths, then to set the fields. With one pass,
// a form whose third field is too long would already have changed the first two when it is
// refused.
void GroupProtocol::SubmitConfig(Request& r)
{
    Group* group = Find(r, true, true);
    if (!group)
        return;
    const XmlNode* form = r.child->FirstChild(QStringLiteral("x"));
    // A form with a text past its bound changes nothing.
    for (const auto& field : form->children) {
        if (field->IsText() || field->LocalName() != QLatin1String("field"))
            continue;
        for (const ConfigField& known : kConfigFields)
            if (field->Attr(QStringLiteral("var")) == QLatin1String(known.var) &&
                ChildText(field.get(), "value").size() > known.limit) {
                Error(r, "406", "modify", "not-acceptable");
                return;
            }
    }
    // The pushed form names its type first, as every configuration form does.
    QByteArray changed =
        "<field var=\"FORM_TYPE\" type=\"hidden\"><value>" + QByteArray(kConfigForm) + "</value></field>";
    for (const auto& field : form->children) {
        if (field->IsText() || field->LocalName() != QLatin1String("field"))
            continue;
        // A field not in the table is ignored; that includes the form's own FORM_TYPE, which is
        // why it is written by hand above. A field without a value empties the text. If a field
        // comes twice, the later one stays.
        const QString var = field->Attr(QStringLiteral("var"));
        for (const ConfigField& known : kConfigFields) {
            if (var == QLatin1String(known.var)) {
                group->*known.field = ChildText(field.get(), "value");
                changed += "<field" + Attr("var", var) + ">" + TextElement("value", group->*known.field) +
                           "</field>";
            }
        }
    }
    IqResult(r, QByteArray());
    const QString jid = group->jid;
    // Sent as a message and kept for absent members, unlike the presence notices. Only the fields
    // that were submitted are in it, not the whole configuration.
    Broadcast(
        *group, r.account,
        [&](const QString& to) {
            return "<message type=\"gp-config-notify\"" + Attr("from", jid) + Attr("to", to) +
                   "><x xmlns=\"" + QByteArray(kNsData) + "\" type=\"result\">" + changed + "</x></message>";
        },
        true);
}

// Sets the sender's own nick, or as a manager that of another member named in "memberjid". A nick
// that is too long is refused and not cut, so the sender never ends up with a name he did not
// choose.
void GroupProtocol::Nick(Request& r)
{
    if (ScriptedError(r, "nick"))
        return;
    Group* group = Find(r, true, false);
    if (!group)
        return;
    const QString nick = r.child->Text();
    if (nick.size() > kMaxShort) {
        Error(r, "406", "modify", "not-acceptable");
        return;
    }
    // Without a "memberjid" the text is empty, MemberAccount hands it back empty, and the sender
    // himself is meant.
    QString target = MemberAccount(ChildText(&r.stanza, "memberjid").toLower(), group->jid, m_domain);
    if (target.isEmpty())
        target = r.account;
    const bool manages = group->members.value(r.account).affiliation != QLatin1String("member");
    if (!group->members.contains(target) || (target != r.account && !manages)) {
        Error(r, "403", "auth", "forbidden");
        return;
    }
    group->members[target].nick = nick;
    // An empty nick is allowed and removes the stored one; the item then shows the profile name or
    // user id, while the "groupnick" element beside it carries the empty text.
    const QByteArray item = ItemOf(target, Shown(target, group->members.value(target)));
    const QString jid = group->jid;
    // The answer names the member as a member address does (group address / user id) and carries the new
    // nick and the changed-nick status in its x: the client takes the change from those.
    Reply(r, "<presence type=\"result\"" + Attr("id", r.id) +
                 Attr("from", jid + QLatin1Char('/') + target.section(QLatin1Char('@'), 0, 0)) +
                 Attr("to", r.account) + "><x xmlns=\"" + kNsUser + "\">" + item +
                 TextElement("groupnick", nick) + "<status code=\"303\"/></x></presence>");
    Broadcast(
        *group, r.account,
        [&](const QString& to) {
            return "<presence type=\"gp-profile-notify\"" + Attr("from", jid + QLatin1Char('/') + target) +
                   Attr("to", to) + "><x xmlns=\"" + QByteArray(kNsUser) + "\">" + item +
                   TextElement("groupnick", nick) + "<status code=\"303\"/></x></presence>";
        },
        false);
}

// Changes the sender's own description, logo and receive policy in the group; there is no way to
// name another member. A request without an item changes nothing and is answered with the card as
// it stands.
void GroupProtocol::MemberDesc(Request& r)
{
    Group* group = Find(r, true, false);
    if (!group)
        return;
    const XmlNode* item = r.child->FirstChild(QStringLiteral("item"));
    // All three lengths are checked before the first one is set, so a refusal leaves the entry
    // whole.
    if (item && (item->Attr(QStringLiteral("logo")).size() > kMaxText ||
                 ChildText(item, "describe").size() > kMaxText ||
                 item->Attr(QStringLiteral("pcpolicy")).size() > kMaxShort)) {
        Error(r, "406", "modify", "not-acceptable");
        return;
    }
    // Find has confirmed the membership, so the index finds the entry and does not make a new one.
    Member& member = group->members[r.account];
    if (item) {
        // An empty logo or policy counts as not given and leaves the old one. The description is
        // judged by its element, so an empty element clears it.
        if (!item->Attr(QStringLiteral("logo")).isEmpty())
            member.logo = item->Attr(QStringLiteral("logo"));
        if (item->FirstChild(QStringLiteral("describe")))
            member.describe = ChildText(item, "describe");
        if (!item->Attr(QStringLiteral("pcpolicy")).isEmpty())
            member.policy = item->Attr(QStringLiteral("pcpolicy"));
    }
    // The policy is left out, as it concerns only the member himself; he reads it back in his own
    // list of groups.
    const QByteArray card = "<item" + Attr("jid", r.account) + Attr("logo", member.logo) + ">" +
                            TextElement("describe", member.describe) + "</item>";
    IqResult(r, "<query xmlns=\"" + QByteArray(kNsItems) + "\">" + card + "</query>");
    const QString jid = group->jid;
    Broadcast(
        *group, r.account,
        [&](const QString& to) {
            return "<presence type=\"gp-profile-notify\"" + Attr("from", jid) + Attr("to", to) +
                   "><x xmlns=\"" + QByteArray(kNsUser) + "\">" + card + "</x></presence>";
        },
        false);
}

// Passes a member's message on to the group. Its table rows are marked as reading, so a message
// costs no comparison and no write of the group's row.
void GroupProtocol::Message(Request& r)
{
    Group* group = Find(r, true, false);
    if (!group)
        return;
    // Confirms that the server has the message, with the server's time in UTC. It is sent before
    // the copies go out. A message without an id cannot be matched to a confirmation and gets
    // none.
    if (!r.id.isEmpty()) {
        Reply(r, "<a xmlns=\"urn:xmpp:sm:2\"" + Attr("id", r.id) + Attr("from", group->jid) +
                     Attr("to", r.account) + "><utc xmlns=\"urn:xmpp:time\">" +
                     QDateTime::currentDateTimeUtc().toString("yyyy-MM-ddTHH:mm:ssZ").toUtf8() +
                     "</utc></a>");
    }
    std::unique_ptr<XmlNode> copy = r.stanza.Clone();
    // Members speak from their occupant address: the group's address with the user id as resource.
    copy->SetAttr(QStringLiteral("from"), Occupant(group->jid, r.account));
    // The confirmation has just been given, so the "ack" mark is not passed on. i steps back after
    // a removal, or the attribute that moves into the gap would be skipped.
    for (int i = 0; i < copy->attrs.size(); ++i) {
        if (copy->attrs[i].first == QLatin1String("ack"))
            copy->attrs.removeAt(i--);
    }
    // One copy serves all members: its "to" is rewritten and the text printed anew at each call,
    // which works because Broadcast calls one after the other. Absent members have it kept, and
    // those who block the sender get none.
    Broadcast(
        *group, r.account,
        [&](const QString& to) {
            copy->SetAttr(QStringLiteral("to"), to);
            return copy->Print();
        },
        true, r.account);
}

}  // namespace mirelpeers
