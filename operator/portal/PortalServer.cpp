#include "operator/portal/PortalServer.h"

#include "operator/common/BodyDocument.h"
#include "operator/common/OperatorData.h"
#include "operator/common/OperatorStore.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QJsonArray>
#include <QtCore/QRegExp>
#include <QtCore/QSet>
#include <QtCore/QTextCodec>

#include <memory>

namespace mirelpeers {

// A request document (root "root") as the operator's bounded tree of request documents.
class PortalServer::Doc
{
public:
    explicit Doc(const QByteArray& body) : m_xml(body)
    {
        m_ok = m_xml.Ok() && m_xml.At(0).localName == QLatin1String("root");
    }

    bool Ok() const { return m_ok; }

    // The indexes of the elements at the path below the root ("groupids/groupidinfo").
    QList<int> All(const QString& path, int from = 0) const
    {
        QList<int> current;
        if (!m_ok)
            return current;
        current.append(from);
        for (const QString& step : path.split(QLatin1Char('/'))) {
            QList<int> next;
            for (int i : current)
                for (int c = m_xml.At(i).firstChild; c >= 0; c = m_xml.At(c).nextSibling)
                    if (m_xml.At(c).localName == step)
                        next.append(c);
            current = next;
        }
        return current;
    }
    // The text of the first element at the path (empty when there is none).
    QString Text(const QString& path, int from = 0) const
    {
        const QList<int> found = All(path, from);
        return found.isEmpty() ? QString() : TextAt(found.first());
    }
    QString TextAt(int index) const { return m_xml.At(index).text.trimmed(); }

private:
    XmlBody m_xml;
    bool m_ok = false;
};

namespace {

// The most made-up members one tree group of the test data may ask for.
const int kMaxMadeUpMembers = 10000;

// Texts and bytes cross between the server's thread and the test's only as copies of their own
// data, so no buffer is counted and freed by both threads.
QString Own(const QString& text)
{
    return text.isNull() ? QString() : QString(text.constData(), text.size());
}

QStringList Own(const QStringList& list)
{
    QStringList copy;
    for (const QString& text : list)
        copy << Own(text);
    return copy;
}

HttpPeerAnswer Own(const HttpPeerAnswer& answer)
{
    HttpPeerAnswer copy = answer;
    copy.contentType = QByteArray(answer.contentType.constData(), answer.contentType.size());
    copy.body = QByteArray(answer.body.constData(), answer.body.size());
    copy.headers.clear();
    for (const auto& h : answer.headers)
        copy.headers.append(qMakePair(QByteArray(h.first.constData(), h.first.size()),
                                      QByteArray(h.second.constData(), h.second.size())));
    return copy;
}

QString Esc(const QString& text)
{
    return text.toHtmlEscaped();
}

QString Elem(const char* name, const QString& text)
{
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), Esc(text));
}

HttpPeerAnswer XmlAnswer(const QString& document)
{
    HttpPeerAnswer answer;
    answer.status = 200;
    answer.contentType = "text/xml;charset=UTF-8";
    answer.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + document.toUtf8();
    return answer;
}

// <result><retCode>..</retCode><retDesc>..</retDesc>extra</result> (account answers).
HttpPeerAnswer AccountResult(const char* code, const QString& desc, const QString& extra = QString())
{
    return XmlAnswer(QStringLiteral("<result>") + Elem("retCode", QString::fromLatin1(code)) +
                     Elem("retDesc", desc) + extra + QStringLiteral("</result>"));
}

// <result><retcode>..</retcode><retdesc>..</retdesc>extra</result> (group answers).
HttpPeerAnswer TreeResult(const char* code, const QString& desc, const QString& extra = QString())
{
    return XmlAnswer(QStringLiteral("<result>") + Elem("retcode", QString::fromLatin1(code)) +
                     Elem("retdesc", desc) + extra + QStringLiteral("</result>"));
}

HttpPeerAnswer Status(int status)
{
    HttpPeerAnswer answer;
    answer.status = status;
    answer.contentType = "text/plain";
    answer.body = HttpReason(status);
    return answer;
}

// The national digits of a mobile number ("+86" or "86" in front dropped); empty when it is none.
QString NationalNumber(const QString& number)
{
    QString n = number.trimmed();
    if (n.startsWith(QLatin1String("+86")))
        n = n.mid(3);
    else if (n.size() == 13 && n.startsWith(QLatin1String("86")))
        n = n.mid(2);
    if (n.size() != 11)
        return QString();
    for (const QChar c : n)
        if (!c.isDigit())
            return QString();
    return n;
}

// The nick a member shows: the name its account's address book holds now (`names`, account to
// name), else the one kept with the member (a made-up member, or an account without a name).
QString NickOf(const PortalServer::Member& m, const QMap<QString, QString>& names)
{
    return names.value(m.id, m.nick);
}

// One group of the tree; hasSons: some group names it as its father.
QString GroupInfo(const PortalServer::Group& g, bool hasSons, const QMap<QString, QString>& names)
{
    QString xml = QStringLiteral("<groupinfo>");
    xml += Elem("groupid", g.groupid);
    xml += Elem("groupname", g.groupname);
    xml += Elem("ownerid", g.ownerid);
    xml += Elem("orgname", g.orgname);
    xml += Elem("grouprelationid", g.grouprelationid);
    xml += Elem("ifhasson", hasSons ? QStringLiteral("1") : QStringLiteral("0"));
    xml += Elem("fatherid", g.fatherid);
    xml += Elem("membernumer", QString::number(g.members.size()));
    xml += Elem("userarea", QString());
    xml += Elem("ifmsisdnset", g.msisdnset.isEmpty() ? QStringLiteral("0") : g.msisdnset);
    xml += Elem("logourl", g.logourl);
    xml += Elem("groupdesc", g.groupdesc);
    xml += Elem("groupbulletin", g.groupbulletin);
    xml += Elem("ownerchat", QStringLiteral("1"));
    QString ownerNick;
    QStringList adminNicks;
    QStringList adminIds;
    for (const PortalServer::Member& m : g.members) {
        if (m.id == g.ownerid)
            ownerNick = NickOf(m, names);
        if (m.affiliation == QLatin1String("ADMIN")) {
            adminNicks << NickOf(m, names);
            adminIds << m.id;
        }
    }
    xml += Elem("ownernick", ownerNick);
    xml += Elem("ownerjid", g.ownerid);
    xml += Elem("adminnick", adminNicks.join(QLatin1Char(',')));
    xml += Elem("adminjid", adminIds.join(QLatin1Char(',')));
    return xml + QStringLiteral("</groupinfo>");
}

bool HasSons(const QList<PortalServer::Group>& groups, const QString& groupid)
{
    for (const PortalServer::Group& g : groups)
        if (!groupid.isEmpty() && g.fatherid == groupid)
            return true;
    return false;
}

}  // namespace

PortalServer::PortalServer(CredentialCheck check) : m_check(std::move(check)) {}

QString PortalServer::Digest(const QString& text)
{
    QTextCodec* codec = QTextCodec::codecForName("GB18030");
    const QByteArray bytes = codec ? codec->fromUnicode(text) : text.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toUpper());
}

void PortalServer::Load(const QJsonObject& config)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_users.clear();
        m_groups.clear();
        m_sections.clear();
    }
    for (const OperatorAccount& account : AccountsOf(config)) {
        if (!account.name.isEmpty())
            AddUser(account.name, account.password, account.entry.value(QStringLiteral("mobile")).toString(),
                    account.entry.value(QStringLiteral("email")).toString());
    }
    for (const QJsonValue& value : config.value(QStringLiteral("treeGroups")).toArray()) {
        const QJsonObject o = value.toObject();
        Group g;
        g.groupid = o.value(QStringLiteral("groupid")).toString();
        g.grouprelationid = o.value(QStringLiteral("grouprelationid")).toString();
        g.groupname = o.value(QStringLiteral("groupname")).toString();
        g.ownerid = o.value(QStringLiteral("ownerid")).toString();
        g.orgname = o.value(QStringLiteral("orgname")).toString();
        g.fatherid = o.value(QStringLiteral("fatherid")).toString();
        g.logourl = o.value(QStringLiteral("logourl")).toString();
        g.groupdesc = o.value(QStringLiteral("groupdesc")).toString();
        g.groupbulletin = o.value(QStringLiteral("groupbulletin")).toString();
        g.msisdnset = o.value(QStringLiteral("ifmsisdnset")).toString();
        for (const QJsonValue& mv : o.value(QStringLiteral("members")).toArray()) {
            const QJsonObject m = mv.toObject();
            g.members.append(Member{m.value(QStringLiteral("id")).toString(),
                                    m.value(QStringLiteral("affiliation")).toString(QStringLiteral("MEMBER")),
                                    m.value(QStringLiteral("nick")).toString(),
                                    m.value(QStringLiteral("desc")).toString(),
                                    m.value(QStringLiteral("logo")).toString()});
        }
        // "madeUpMembers": that many more members, "member1" to "memberN", for tests of paging.
        const int madeUp = o.value(QStringLiteral("madeUpMembers")).toInt();
        for (int i = 1; i <= madeUp && i <= kMaxMadeUpMembers; ++i)
            g.members.append(Member{QStringLiteral("member%1").arg(i), QStringLiteral("MEMBER"),
                                    QStringLiteral("Member %1").arg(i), QString(), QString()});
        AddGroup(g);
    }
    for (const QJsonValue& value : config.value(QStringLiteral("sections")).toArray()) {
        const QJsonObject s = value.toObject();
        AddSection(s.value(QStringLiteral("prefix")).toString(),
                   s.value(QStringLiteral("province")).toString(),
                   s.value(QStringLiteral("city")).toString());
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_notices.clear();
    m_applications.clear();
    if (m_store) {
        bool found = false;
        const QJsonObject state = m_store->Get(QStringLiteral("portal"), &found);
        if (found)
            TakeState(state);
        ReadNotices(state.value(QStringLiteral("notices")).toArray());
    }
    m_kept = State();
}

QJsonObject PortalServer::State() const
{
    QJsonObject users;
    for (const User& u : m_users)
        users.insert(u.account,
                     QJsonObject{{QStringLiteral("passwordDigest"), u.passwordDigest},
                                 {QStringLiteral("mobile"), u.mobile},
                                 {QStringLiteral("email"), u.email},
                                 {QStringLiteral("pendingEmail"), u.pendingEmail},
                                 {QStringLiteral("invited"), QJsonArray::fromStringList(u.invited)}});
    QJsonObject members;
    for (const Group& g : m_groups) {
        QJsonArray list;
        for (const Member& m : g.members)
            list.append(QJsonObject{{QStringLiteral("id"), m.id},
                                    {QStringLiteral("affiliation"), m.affiliation},
                                    {QStringLiteral("nick"), m.nick},
                                    {QStringLiteral("desc"), m.desc},
                                    {QStringLiteral("logo"), m.logo}});
        members.insert(g.groupid, list);
    }
    QJsonObject applications;
    for (auto it = m_applications.cbegin(); it != m_applications.cend(); ++it) {
        QJsonArray list;
        for (const Application& a : *it)
            list.append(QJsonObject{{QStringLiteral("account"), a.account},
                                    {QStringLiteral("nick"), a.nick},
                                    {QStringLiteral("reason"), a.reason}});
        applications.insert(it.key(), list);
    }
    return QJsonObject{{QStringLiteral("users"), users},
                       {QStringLiteral("members"), members},
                       {QStringLiteral("applications"), applications}};
}

void PortalServer::TakeState(const QJsonObject& state)
{
    const QJsonObject users = state.value(QStringLiteral("users")).toObject();
    for (User& u : m_users) {
        if (!users.contains(u.account))
            continue;
        const QJsonObject o = users.value(u.account).toObject();
        u.passwordDigest = o.value(QStringLiteral("passwordDigest")).toString(u.passwordDigest);
        u.mobile = o.value(QStringLiteral("mobile")).toString(u.mobile);
        u.email = o.value(QStringLiteral("email")).toString(u.email);
        u.pendingEmail = o.value(QStringLiteral("pendingEmail")).toString(u.pendingEmail);
        u.invited.clear();
        for (const QJsonValue& v : o.value(QStringLiteral("invited")).toArray())
            u.invited << v.toString();
    }
    const QJsonObject members = state.value(QStringLiteral("members")).toObject();
    for (Group& g : m_groups) {
        if (!members.value(g.groupid).isArray())
            continue;
        g.members.clear();
        for (const QJsonValue& v : members.value(g.groupid).toArray()) {
            const QJsonObject m = v.toObject();
            g.members.append(Member{m.value(QStringLiteral("id")).toString(),
                                    m.value(QStringLiteral("affiliation")).toString(QStringLiteral("MEMBER")),
                                    m.value(QStringLiteral("nick")).toString(),
                                    m.value(QStringLiteral("desc")).toString(),
                                    m.value(QStringLiteral("logo")).toString()});
        }
    }
    m_applications.clear();
    const QJsonObject applications = state.value(QStringLiteral("applications")).toObject();
    for (auto it = applications.begin(); it != applications.end(); ++it) {
        if (!FindGroup(it.key(), QString()))
            continue;
        for (const QJsonValue& v : it.value().toArray()) {
            const QJsonObject o = v.toObject();
            m_applications[it.key()].append(Application{o.value(QStringLiteral("account")).toString(),
                                                        o.value(QStringLiteral("nick")).toString(),
                                                        o.value(QStringLiteral("reason")).toString()});
        }
    }
}

namespace {

const char kNoticeRows[] = "portal/notice/";

// A notice's row name: its number with leading zeros, so that the names sort as the numbers.
QString NoticeRow(qint64 seq)
{
    return kNoticeRows + QStringLiteral("%1").arg(seq, 12, 10, QLatin1Char('0'));
}

QJsonObject NoticeJson(const PortalServer::Notice& n)
{
    return QJsonObject{{QStringLiteral("account"), n.account},
                       {QStringLiteral("groupids"), QJsonArray::fromStringList(n.groupids)},
                       {QStringLiteral("nickname"), n.nickname},
                       {QStringLiteral("notice"), n.notice},
                       {QStringLiteral("ifsms"), n.ifsms}};
}

PortalServer::Notice NoticeOf(const QJsonObject& o)
{
    PortalServer::Notice n;
    n.account = o.value(QStringLiteral("account")).toString();
    for (const QJsonValue& id : o.value(QStringLiteral("groupids")).toArray())
        n.groupids << id.toString();
    n.nickname = o.value(QStringLiteral("nickname")).toString();
    n.notice = o.value(QStringLiteral("notice")).toString();
    n.ifsms = o.value(QStringLiteral("ifsms")).toString();
    return n;
}

}  // namespace

void PortalServer::ReadNotices(const QJsonArray& legacy)
{
    m_notices.clear();
    if (!legacy.isEmpty()) {
        // An earlier data folder kept every notice in the "portal" document: the last ones move to
        // rows of their own, once, in one change with the document left without them.
        QList<QPair<QString, QJsonObject>> puts;
        qint64 seq = 1;
        for (const QString& name : m_store->Names(QLatin1String(kNoticeRows)))
            seq = qMax(seq, name.mid(int(qstrlen(kNoticeRows))).toLongLong() + 1);
        for (int i = qMax(0, legacy.size() - kMaxNotices); i < legacy.size(); ++i)
            puts.append(qMakePair(NoticeRow(seq++), legacy.at(i).toObject()));
        QJsonObject state = m_store->Get(QStringLiteral("portal"));
        state.remove(QStringLiteral("notices"));
        puts.append(qMakePair(QStringLiteral("portal"), state));
        m_store->Write(puts, QStringList());
    }
    const QStringList rows = m_store->Names(QLatin1String(kNoticeRows));
    for (const QString& name : rows) {
        Notice n = NoticeOf(m_store->Get(name));
        n.seq = name.mid(int(qstrlen(kNoticeRows))).toLongLong();
        m_notices.append(n);
        m_nextNotice = qMax(m_nextNotice, n.seq + 1);
    }
}

void PortalServer::AddUser(const QString& account, const QString& password, const QString& mobile,
                           const QString& email)
{
    std::lock_guard<std::mutex> lock(m_lock);
    User user;
    user.account = Own(account);
    user.passwordDigest = Digest(password);
    user.mobile = Own(mobile);
    user.email = Own(email);
    m_users.append(user);
}

void PortalServer::AddGroup(const Group& group)
{
    Group copy;
    copy.groupid = Own(group.groupid);
    copy.grouprelationid = Own(group.grouprelationid);
    copy.groupname = Own(group.groupname);
    copy.ownerid = Own(group.ownerid);
    copy.orgname = Own(group.orgname);
    copy.fatherid = Own(group.fatherid);
    copy.logourl = Own(group.logourl);
    copy.groupdesc = Own(group.groupdesc);
    copy.groupbulletin = Own(group.groupbulletin);
    copy.msisdnset = Own(group.msisdnset);
    for (const Member& m : group.members)
        copy.members.append(Member{Own(m.id), Own(m.affiliation), Own(m.nick), Own(m.desc), Own(m.logo)});
    std::lock_guard<std::mutex> lock(m_lock);
    m_groups.append(copy);
}

void PortalServer::AddSection(const QString& prefix, const QString& province, const QString& city)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sections.append(Section{Own(prefix), Own(province), Own(city)});
}

void PortalServer::Script(const QString& servlet, const HttpPeerAnswer& answer)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_scripts.insert(Own(servlet), Own(answer));
}

void PortalServer::ClearScripts()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_scripts.clear();
}

PortalServer::User* PortalServer::FindUser(const QString& account)
{
    for (User& u : m_users)
        if (u.account == account)
            return &u;
    return nullptr;
}

PortalServer::Group* PortalServer::FindGroup(const QString& groupid, const QString& relationid)
{
    for (Group& g : m_groups)
        if (g.groupid == groupid && (relationid.isEmpty() || g.grouprelationid == relationid))
            return &g;
    return nullptr;
}

QString PortalServer::AuthorizedUser(const HttpPeerRequest& request) const
{
    const QByteArray header = request.headers.value("authorization");
    if (!header.startsWith("Basic "))
        return QString();
    const QString pair = QString::fromUtf8(QByteArray::fromBase64(header.mid(6).trimmed()));
    const int colon = pair.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return QString();
    const QString user = pair.left(colon);
    return m_check && m_check(user, pair.mid(colon + 1)) ? user : QString();
}

HttpPeerAnswer PortalServer::Handle(const HttpPeerRequest& request)
{
    const HttpPeerAnswer answer = Answer(request);
    // A change reaches the database before its answer goes out.
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_store)
        return answer;
    const QJsonObject state = State();
    if (state == m_kept)
        return answer;
    if (!m_store->Put(QStringLiteral("portal"), state))
        return Status(500);
    m_kept = state;
    return answer;
}

QMap<QString, QString> PortalServer::MemberNames() const
{
    QMap<QString, QString> names;
    if (!m_names)
        return names;
    QSet<QString> ids;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const Group& g : m_groups)
            for (const Member& m : g.members)
                ids.insert(Own(m.id));
    }
    // The address book and the authentication server take locks of their own: asked outside this one.
    for (const QString& id : qAsConst(ids)) {
        const QString name = m_names(id);
        if (!name.isEmpty())
            names.insert(id, Own(name));
    }
    return names;
}

HttpPeerAnswer PortalServer::Answer(const HttpPeerRequest& request)
{
    const QByteArray prefix = "/Portal/servlet/";
    if (!request.path.startsWith(prefix))
        return Status(404);
    const QString servlet = QString::fromLatin1(request.path.mid(prefix.size()));
    if (request.method != "POST")
        return Status(405);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto scripted = m_scripts.constFind(servlet);
        if (scripted != m_scripts.constEnd())
            return Own(*scripted);
    }
    const bool open = servlet == QLatin1String("getMSISDNVerifyCodeServlet");
    // The credentials check takes the authentication server's lock, so it runs outside this one.
    const QString user = open ? QString() : AuthorizedUser(request);
    if (!open && user.isEmpty())
        return Status(401);
    const Doc doc(request.body);
    if (!doc.Ok())
        return Status(400);
    if (servlet == QLatin1String("joinToGroupServlet")) {
        Member joined;
        QString groupid;
        bool applied = false;
        HttpPeerAnswer answer;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            answer = Join(user, doc, &joined, &groupid, &applied);
        }
        if (!groupid.isEmpty() && applied && m_applyObserver)
            m_applyObserver(groupid, Application{joined.id, joined.nick, joined.desc});
        else if (!groupid.isEmpty() && !applied && m_joinObserver)
            m_joinObserver(groupid, joined.id, joined.nick);
        return answer;
    }
    if (servlet == QLatin1String("noticeToGroupsServlet")) {
        Notice taken;
        HttpPeerAnswer answer;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            answer = NoticeGroups(user, doc, &taken);
        }
        // The groups' members get the notice from the group server, the sender too.
        if (m_noticeObserver)
            for (const QString& groupid : taken.groupids)
                m_noticeObserver(groupid, taken.account, taken.notice);
        return answer;
    }
    // The group answers name the members as their address books do now.
    const bool tree = servlet == QLatin1String("getOwnerRootGroupServlet") ||
                      servlet == QLatin1String("getRelationalGroupInfoServlet") ||
                      servlet == QLatin1String("getGroupTreeServlet") ||
                      servlet == QLatin1String("getGroupMemberInfoServlet") ||
                      servlet == QLatin1String("getGroupMemberInfoByPageServlet");
    const QMap<QString, QString> names = tree ? MemberNames() : QMap<QString, QString>();
    std::lock_guard<std::mutex> lock(m_lock);
    if (servlet == QLatin1String("inviteUserServlet"))
        return Invite(user, doc);
    if (servlet == QLatin1String("modifyPasswordServlet"))
        return ModifyPassword(user, doc);
    if (open)
        return VerifyCode(doc);
    if (servlet == QLatin1String("bindMobileServlet"))
        return BindMobile(user, doc);
    if (servlet == QLatin1String("getBindEmailLinkServlet"))
        return BindEmail(user, doc);
    if (servlet == QLatin1String("unBindServlet"))
        return Unbind(user, doc);
    if (servlet == QLatin1String("queryRNSMSSectionsServlet"))
        return NumberSection(doc);
    if (servlet == QLatin1String("getOwnerRootGroupServlet"))
        return RootGroups(doc, names);
    if (servlet == QLatin1String("getRelationalGroupInfoServlet"))
        return RelationalGroups(doc, names);
    if (servlet == QLatin1String("getGroupTreeServlet"))
        return Tree(doc, names);
    if (servlet == QLatin1String("getGroupMemberInfoServlet"))
        return Members(doc, false, names);
    if (servlet == QLatin1String("getGroupMemberInfoByPageServlet"))
        return Members(doc, true, names);
    return Status(404);
}

HttpPeerAnswer PortalServer::Invite(const QString& user, const Doc& doc)
{
    User* inviter = FindUser(doc.Text(QStringLiteral("account")));
    if (!inviter || inviter->account != user)
        return AccountResult(kOtherAccount, QStringLiteral("account is not the authorized user"));
    QString infos;
    for (const QString& part : doc.Text(QStringLiteral("destUser"))
                                   .split(QRegExp(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts)) {
        const QString number = NationalNumber(part);
        const char* code = kOk;
        QString desc = QStringLiteral("ok");
        if (number.isEmpty()) {
            code = kNumberInvalid;
            desc = QStringLiteral("invalid number");
        } else {
            for (const User& u : m_users)
                if (NationalNumber(u.mobile) == number) {
                    code = kAlreadyUser;
                    desc = QStringLiteral("已是用户");
                }
        }
        if (code == kOk) {
            // Each number once, the last so many.
            inviter->invited.removeAll(number);
            inviter->invited << number;
            while (inviter->invited.size() > kMaxInvited)
                inviter->invited.removeFirst();
        }
        infos += QStringLiteral("<InviteRetInfo>") + Elem("destUser", part) +
                 Elem("retCode", QString::fromLatin1(code)) + Elem("retDesc", desc) +
                 QStringLiteral("</InviteRetInfo>");
    }
    return AccountResult(kOk, QStringLiteral("ok"),
                         QStringLiteral("<inviteRetInfos>") + infos + QStringLiteral("</inviteRetInfos>"));
}

HttpPeerAnswer PortalServer::ModifyPassword(const QString& user, const Doc& doc)
{
    auto answer = [](const char* code, const QString& desc) {
        return XmlAnswer(QStringLiteral("<root>") + Elem("retCode", QString::fromLatin1(code)) +
                         Elem("retDesc", desc) + QStringLiteral("</root>"));
    };
    User* u = FindUser(doc.Text(QStringLiteral("account")));
    if (!u || u->account != user)
        return answer(kOtherAccount, QStringLiteral("account is not the authorized user"));
    const QString oldDigest = doc.Text(QStringLiteral("oldPasswd"));
    const QString newDigest = doc.Text(QStringLiteral("newPasswd"));
    if (oldDigest.isEmpty())
        return answer(kOldPasswordEmpty, QStringLiteral("原密码不能为空"));
    if (newDigest.isEmpty())
        return answer(kNewPasswordEmpty, QStringLiteral("新密码不能为空"));
    if (newDigest.size() > kMaxDigestText)
        return answer(kBadRequest, QStringLiteral("bad request"));
    if (oldDigest != u->passwordDigest)
        return answer(kOldPasswordWrong, QStringLiteral("原密码错误"));
    u->passwordDigest = newDigest;
    return answer(kOk, QStringLiteral("ok"));
}

HttpPeerAnswer PortalServer::VerifyCode(const Doc& doc)
{
    const QString given = doc.Text(QStringLiteral("MSISDN"));
    if (given.isEmpty())
        return AccountResult(kNumberEmpty, QStringLiteral("number empty"));
    const QString number = NationalNumber(given);
    if (number.isEmpty())
        return AccountResult(kNumberInvalid, QStringLiteral("invalid number"));
    if (doc.Text(QStringLiteral("operType")) == QLatin1String("0"))
        for (const User& u : m_users)
            if (NationalNumber(u.mobile) == number)
                return AccountResult(kMobileBoundElsewhere, QStringLiteral("bound to another account"));
    const QString code = QString::number(m_nextCode++);
    m_verifyCodes.insert(number, code);
    return AccountResult(kOk, QStringLiteral("ok"), Elem("stcode", QStringLiteral("st") + code));
}

HttpPeerAnswer PortalServer::BindMobile(const QString& user, const Doc& doc)
{
    User* u = FindUser(doc.Text(QStringLiteral("account")));
    if (!u || u->account != user)
        return AccountResult(kOtherAccount, QStringLiteral("account is not the authorized user"));
    const QString number = NationalNumber(doc.Text(QStringLiteral("MSISDN")));
    if (number.isEmpty())
        return AccountResult(kNumberInvalid, QStringLiteral("invalid number"));
    const QString code = doc.Text(QStringLiteral("verificationCode"));
    if (code.isEmpty() || m_verifyCodes.value(number) != code)
        return AccountResult(kBindCodeWrong, QStringLiteral("wrong code"));
    m_verifyCodes.remove(number);
    u->mobile = number;
    return AccountResult(kOk, QStringLiteral("ok"));
}

HttpPeerAnswer PortalServer::BindEmail(const QString& user, const Doc& doc)
{
    User* u = FindUser(doc.Text(QStringLiteral("account")));
    if (!u || u->account != user)
        return AccountResult(kOtherAccount, QStringLiteral("account is not the authorized user"));
    if (doc.Text(QStringLiteral("displayName")).isEmpty())
        return AccountResult(kNickEmpty, QStringLiteral("display name empty"));
    const QString mail = doc.Text(QStringLiteral("emailAddr"));
    if (mail.size() > kMaxMailText)
        return AccountResult(kBadRequest, QStringLiteral("mail address too long"));
    for (const User& other : m_users)
        if (other.account != u->account && other.email.compare(mail, Qt::CaseInsensitive) == 0)
            return AccountResult(kMailBoundElsewhere, QStringLiteral("mail bound to another account"));
    u->pendingEmail = mail;
    return AccountResult(kOk, QStringLiteral("ok"));
}

HttpPeerAnswer PortalServer::Unbind(const QString& user, const Doc& doc)
{
    User* u = FindUser(doc.Text(QStringLiteral("account")));
    if (!u || u->account != user)
        return AccountResult(kOtherAccount, QStringLiteral("account is not the authorized user"));
    const QString type = doc.Text(QStringLiteral("operType"));
    if (type == QLatin1String("1")) {
        if (u->email.isEmpty())
            return AccountResult(kNothingBound, QStringLiteral("nothing bound"));
        u->email.clear();
        return AccountResult(kOk, QStringLiteral("ok"));
    }
    const QString number = NationalNumber(u->mobile);
    if (number.isEmpty())
        return AccountResult(kNothingBound, QStringLiteral("nothing bound"));
    const QString code = doc.Text(QStringLiteral("verificationCode"));
    if (code.isEmpty() || m_verifyCodes.value(number) != code)
        return AccountResult(kUnbindCodeWrong, QStringLiteral("wrong code"));
    m_verifyCodes.remove(number);
    u->mobile.clear();
    return AccountResult(kOk, QStringLiteral("ok"));
}

HttpPeerAnswer PortalServer::NumberSection(const Doc& doc)
{
    const QString number = NationalNumber(doc.Text(QStringLiteral("mobile")));
    if (number.isEmpty())
        return AccountResult(kNumberInvalid, QStringLiteral("invalid number"));
    const Section* best = nullptr;
    for (const Section& s : m_sections)
        if (number.startsWith(s.prefix) && (!best || s.prefix.size() > best->prefix.size()))
            best = &s;
    if (!best)
        return AccountResult(kOk, QStringLiteral("ok"));
    return AccountResult(kOk, QStringLiteral("ok"),
                         Elem("provName", best->province) + Elem("cityName", best->city));
}

HttpPeerAnswer PortalServer::RootGroups(const Doc& doc, const QMap<QString, QString>& names)
{
    QString infos;
    for (int i : doc.All(QStringLiteral("accounts/account"))) {
        const QString account = doc.TextAt(i);
        for (const Group& g : m_groups)
            if (g.ownerid == account && g.fatherid.isEmpty())
                infos += GroupInfo(g, HasSons(m_groups, g.groupid), names);
    }
    return TreeResult(kOk, QStringLiteral("ok"),
                      QStringLiteral("<rootgroupinfo>") + infos + QStringLiteral("</rootgroupinfo>"));
}

HttpPeerAnswer PortalServer::RelationalGroups(const Doc& doc, const QMap<QString, QString>& names)
{
    Group* g = FindGroup(doc.Text(QStringLiteral("groupid")), doc.Text(QStringLiteral("grouprelationid")));
    if (!g)
        return TreeResult(kNoSuchGroup, QStringLiteral("no such group"));
    QString infos = GroupInfo(*g, HasSons(m_groups, g->groupid), names);
    if (doc.Text(QStringLiteral("retgroupinfo")) == QLatin1String("1"))
        for (const Group& child : m_groups)
            if (child.fatherid == g->groupid)
                infos += GroupInfo(child, HasSons(m_groups, child.groupid), names);
    return TreeResult(kOk, QStringLiteral("ok"),
                      QStringLiteral("<rootgroupinfo>") + infos + QStringLiteral("</rootgroupinfo>"));
}

HttpPeerAnswer PortalServer::Join(const QString& user, const Doc& doc, Member* joined, QString* groupid,
                                  bool* applied)
{
    Group* g = FindGroup(doc.Text(QStringLiteral("groupinfo/groupid")),
                         doc.Text(QStringLiteral("groupinfo/grouprelationid")));
    if (!g)
        return TreeResult(kNoSuchGroup, QStringLiteral("no such group"));
    // An account joins itself only.
    const QString account = doc.Text(QStringLiteral("account"));
    if (account != user)
        return TreeResult(kJoinFailed, QStringLiteral("another account"));
    for (const Member& m : g->members)
        if (m.id == account)
            return TreeResult(kOk, QStringLiteral("already a member"));
    if (g->msisdnset == QLatin1String("0000")) {
        // The group takes members by application only: the join waits, one per account, for the
        // owner or an administrator; the account is no member meanwhile.
        QList<Application>& waiting = m_applications[g->groupid];
        for (int i = 0; i < waiting.size(); ++i)
            if (waiting[i].account == account)
                waiting.removeAt(i--);
        waiting.append(Application{account,
                                   doc.Text(QStringLiteral("firstnickname")).left(kMaxApplicationText),
                                   doc.Text(QStringLiteral("joinreason")).left(kMaxApplicationText)});
        joined->id = Own(account);
        joined->nick = Own(waiting.last().nick);
        joined->desc = Own(waiting.last().reason);
        *groupid = Own(g->groupid);
        *applied = true;
        return TreeResult(kOk, QStringLiteral("application sent"));
    }
    g->members.append(Member{account, QStringLiteral("MEMBER"),
                             doc.Text(QStringLiteral("firstnickname")).left(kMaxApplicationText), QString(),
                             QString()});
    joined->id = Own(account);
    joined->nick = Own(g->members.last().nick);
    *groupid = Own(g->groupid);
    return TreeResult(kOk, QStringLiteral("ok"));
}

HttpPeerAnswer PortalServer::NoticeGroups(const QString& user, const Doc& doc, Notice* taken)
{
    Notice notice;
    notice.account = doc.Text(QStringLiteral("account"));
    // An account publishes in its own name only.
    if (notice.account != user)
        return TreeResult(kNoticeAuthFailed, QStringLiteral("another account"));
    const QList<int> targets = doc.All(QStringLiteral("groupids/groupidinfo"));
    if (targets.isEmpty())
        return TreeResult(kNoticeNoGroup, QStringLiteral("no group"));
    notice.nickname = doc.Text(QStringLiteral("nickname"));
    notice.notice = doc.Text(QStringLiteral("notice"));
    notice.ifsms = doc.Text(QStringLiteral("ifsms"));
    if (targets.size() > kMaxNoticeGroups || notice.notice.size() > kMaxNoticeText ||
        notice.nickname.size() > kMaxNoticeName || notice.ifsms.size() > kMaxNoticeName)
        return TreeResult(kNoticeFailed, QStringLiteral("notice too long"));
    for (int i : targets) {
        const QString id = doc.Text(QStringLiteral("groupid"), i);
        const Group* g = FindGroup(id, doc.Text(QStringLiteral("grouprelationid"), i));
        if (!g)
            return TreeResult(kNoSuchGroup, QStringLiteral("no such group"));
        // Only the group's owner and administrators post its notices.
        if (!MayPost(*g, user))
            return TreeResult(kNoticeNotAllowed, QStringLiteral("no right to post notices"));
        if (!notice.groupids.contains(id))
            notice.groupids << id;
    }
    notice.seq = m_nextNotice;
    if (m_store) {
        // The notice is a row of its own, kept before it is answered; the oldest beyond the bound go.
        QStringList removes;
        for (int i = 0; i + kMaxNotices <= m_notices.size(); ++i)
            removes << NoticeRow(m_notices[i].seq);
        if (!m_store->Write({qMakePair(NoticeRow(notice.seq), NoticeJson(notice))}, removes))
            return Status(500);
    }
    ++m_nextNotice;
    m_notices.append(notice);
    while (m_notices.size() > kMaxNotices)
        m_notices.removeFirst();
    taken->account = Own(notice.account);
    for (const QString& id : notice.groupids)
        taken->groupids << Own(id);
    taken->notice = Own(notice.notice);
    return TreeResult(kOk, QStringLiteral("ok"));
}

bool PortalServer::AddTreeMember(const QString& groupid, const QString& account, const QString& nick)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Group* g = FindGroup(groupid, QString());
    if (!g || account.isEmpty())
        return false;
    for (const Member& m : g->members)
        if (m.id == account)
            return false;
    g->members.append(Member{Own(account), QStringLiteral("MEMBER"), Own(nick.left(kMaxApplicationText)),
                             QString(), QString()});
    const auto waiting = m_applications.find(g->groupid);
    if (waiting != m_applications.end()) {
        for (int i = 0; i < waiting->size(); ++i)
            if (waiting->at(i).account == account)
                waiting->removeAt(i--);
        if (waiting->isEmpty())
            m_applications.erase(waiting);
    }
    // Kept before the caller goes on, as a request's change is before its answer.
    if (m_store) {
        const QJsonObject state = State();
        if (m_store->Put(QStringLiteral("portal"), state))
            m_kept = state;
    }
    return true;
}

bool PortalServer::MayPost(const Group& group, const QString& account)
{
    if (account.isEmpty())
        return false;
    if (group.ownerid == account)
        return true;
    for (const Member& m : group.members)
        if (m.id == account &&
            (m.affiliation == QLatin1String("OWNER") || m.affiliation == QLatin1String("ADMIN")))
            return true;
    return false;
}

HttpPeerAnswer PortalServer::Tree(const Doc& doc, const QMap<QString, QString>& names)
{
    const QString account = doc.Text(QStringLiteral("account"));
    // The groups the account owns or is a member of, with every group above them; the parent links are
    // followed with a visited set, so a loop in the configured tree ends.
    QSet<QString> wanted;
    for (const Group& g : m_groups) {
        bool member = !account.isEmpty() && g.ownerid == account;
        for (const Member& m : g.members)
            member = member || m.id == account;
        if (!member)
            continue;
        const Group* at = &g;
        while (at && !wanted.contains(at->groupid)) {
            wanted.insert(at->groupid);
            const Group* parent = nullptr;
            for (const Group& p : m_groups)
                if (p.groupid == at->fatherid)
                    parent = &p;
            at = parent;
        }
    }
    QString infos;
    for (const Group& g : m_groups)
        if (wanted.contains(g.groupid))
            infos += GroupInfo(g, HasSons(m_groups, g.groupid), names);
    return TreeResult(kOk, QStringLiteral("ok"),
                      Elem("timeStamp", QString::number(m_treeStamp)) + QStringLiteral("<grouptreeinfo>") +
                          infos + QStringLiteral("</grouptreeinfo>"));
}

HttpPeerAnswer PortalServer::Members(const Doc& doc, bool byPage, const QMap<QString, QString>& names)
{
    Group* g = FindGroup(doc.Text(QStringLiteral("groupinfo/groupid")),
                         doc.Text(QStringLiteral("groupinfo/grouprelationid")));
    if (!g)
        return TreeResult(kNoSuchGroup, QStringLiteral("no such group"));
    int first = 0;
    int count = g->members.size();
    if (byPage) {
        const int page = qMax(1, doc.Text(QStringLiteral("pageid")).toInt());
        const int size = qMax(1, doc.Text(QStringLiteral("pagesize")).toInt());
        first = (page - 1) * size;
        count = size;
    }
    QString items;
    for (int i = first; i < g->members.size() && i < first + count; ++i) {
        const Member& m = g->members[i];
        auto item = [](const char* name, const QString& value) {
            return QStringLiteral("<gpmeminfoitem>") + Elem("gpmeminfoitemname", QString::fromLatin1(name)) +
                   Elem("gpmeminfoitemval", value) + QStringLiteral("</gpmeminfoitem>");
        };
        items += QStringLiteral("<gpmemitem>") + Elem("gpmemid", m.id) +
                 item("memberconfig_affiliation", m.affiliation) +
                 item("memberconfig_nick", NickOf(m, names)) + item("memberconfig_desc", m.desc) +
                 item("memberconfig_logo", m.logo) + item("opresult_memberopret", QStringLiteral("0")) +
                 QStringLiteral("</gpmemitem>");
    }
    return TreeResult(
        kOk, QStringLiteral("ok"),
        QStringLiteral("<gpmemlist>") + Elem("gpid", g->groupid) + items + QStringLiteral("</gpmemlist>"));
}

QString PortalServer::PendingVerifyCode(const QString& msisdn) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return Own(m_verifyCodes.value(NationalNumber(msisdn)));
}

QString PortalServer::Mobile(const QString& account) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const User& u : m_users)
        if (u.account == account)
            return Own(u.mobile);
    return QString();
}

QString PortalServer::Email(const QString& account) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const User& u : m_users)
        if (u.account == account)
            return Own(u.email);
    return QString();
}

QString PortalServer::PendingEmail(const QString& account) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const User& u : m_users)
        if (u.account == account)
            return Own(u.pendingEmail);
    return QString();
}

QStringList PortalServer::Invited(const QString& account) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const User& u : m_users)
        if (u.account == account)
            return Own(u.invited);
    return QStringList();
}

bool PortalServer::PasswordIs(const QString& account, const QString& password) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const User& u : m_users)
        if (u.account == account)
            return u.passwordDigest == Digest(password);
    return false;
}

QList<PortalServer::Notice> PortalServer::Notices() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    QList<Notice> copy;
    for (const Notice& n : m_notices)
        copy.append(
            Notice{Own(n.account), n.seq, Own(n.groupids), Own(n.nickname), Own(n.notice), Own(n.ifsms)});
    return copy;
}

QList<PortalServer::Application> PortalServer::Applications(const QString& groupid) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    QList<Application> copy;
    for (const Application& a : m_applications.value(groupid))
        copy.append(Application{Own(a.account), Own(a.nick), Own(a.reason)});
    return copy;
}

QStringList PortalServer::MemberIds(const QString& groupid) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    QStringList ids;
    for (const Group& g : m_groups)
        if (g.groupid == groupid)
            for (const Member& m : g.members)
                ids << Own(m.id);
    return ids;
}

}  // namespace mirelpeers
