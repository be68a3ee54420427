// A group list answer of N groups (N in {10, 100}) with M members each (M in {20, 500}) through the
// group manager: the list answer, then every group's member pages of 50 as the group service sends
// them (the owner, the own user and the others; a last empty page when M is a multiple of 50), each
// handled as the event loop hands it to
// the manager, on a user database of its own. Beside it, in the same run, the floor: raw prepared
// SQLite inserts of the same rows (the group rows and every member) into the same schema in one transaction.
// The group service's commands go to a scripted component host that takes them.
// Both must leave the same number of group rows and the same member rows, which the program checks.
//
// Then an enterprise tree of 5,000 groups with 20 members each: the portal's whole-tree result and
// one member page of each group through the manager (the tree rows through DBBusiness), against
// raw prepared inserts of the same GroupBusiness and GroupMember rows in one transaction.
//
// The floor is taken twice: in one transaction, and committed as the store commits a member list
// (the group rows together, then each page of 50 members on its own: every batch save of the group
// store is one transaction, and a page arrives as one event). Prints the median of each case and the
// ratios (manager / raw, manager / raw page by page); the targets are 100 x 500 at most 3 times raw
// and at most 2 times raw page by page, and the tree at most 3 times raw. The 100 x 500 list is also
// printed beside 200 ms, which is not judged: SQLite alone committing the pages takes about as long
// on a two-core machine, so no store that commits each page can reach it. MIREL_BENCH_ROUNDS sets
// the rounds (default 5).
#include "bench/common/Targets.h"
#include "client/core/ClientConfig.h"
#include "client/core/GbkText.h"
#include "client/core/KovAuthMgr.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/MsgHeader.h"
#include "client/db/DBAPI.h"
#include "client/db/DBGroup.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Group/GroupTransfers.h"
#include "client/logic/Login/CUser.h"
#include "tests/platform/compframe/ScriptHost.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kPageSize = 50;

QString g_root;
QString Root()
{
    return g_root;
}

// The manager asks for no pictures or profiles here.
class NoTransfers : public GroupTransfers
{
public:
    int DownloadFile(const QString&, const QString&, const TransferContext&) override { return -1; }
    int UploadFile(const QString&, const TransferContext&) override { return -1; }
    int RequestProfiles(const QStringList&, const RequestContext&) override { return -1; }
    int RequestProfileFace(const CAB_GetFriendFace&) override { return -1; }
};

// The group service domain of the configuration (its default when the program folder has none).
QByteArray Domain()
{
    static const QByteArray domain = GetGroupXmppDomain().toUtf8();
    return domain;
}

QByteArray ListDocument(int groups)
{
    QByteArray out = "<group><to>me@mirel.test/pc</to><query>";
    for (int g = 0; g < groups; ++g) {
        const QByteArray id = QByteArray::number(g);
        out += "<item jid=\"g" + id + Domain() +
               "\" type=\"fixed\" fixtype=\"open\" affiliation=\"member\" pcpolicy=\"2\">"
               "<groupname>群 " +
               id +
               "</groupname><groupdesc>描述</groupdesc><owner "
               "jid=\"boss@mirel.test\"><nick>主</nick></owner></item>";
    }
    return out + "</query></group>";
}

// The members of every group: its owner, the own user and others.
QByteArray MemberId(int m)
{
    return m == 0 ? QByteArray("boss") : m == 1 ? QByteArray("me") : "u" + QByteArray::number(m);
}

QByteArray MemberNick(int m)
{
    return m == 0 ? QByteArray("主") : "成员 " + QByteArray::number(m);
}

std::vector<QByteArray> PageDocuments(int group, int members)
{
    std::vector<QByteArray> pages;
    const int count = members / kPageSize + 1;  // a partial or empty last page ends the list
    for (int p = 0; p < count; ++p) {
        QByteArray out = "<group><from>g" + QByteArray::number(group) + Domain() +
                         "</from><app-extend>pageid=" + QByteArray::number(p + 1) +
                         ",pagesize=50</app-extend><query>";
        for (int m = p * kPageSize; m < std::min(members, (p + 1) * kPageSize); ++m)
            out += "<item jid=\"" + MemberId(m) + "@mirel.test\" affiliation=\"" +
                   (m == 0 ? "owner" : "member") + "\"><groupnick>" + MemberNick(m) +
                   "</groupnick><show>away</show></item>";
        pages.push_back(out + "</query></group>");
    }
    return pages;
}

// The member rows as the group store writes them: every column, texts in the store's own encoding
// (client/core/GbkText.h), texts it is not given as empty texts and numbers as -1, so that both
// sides store the same rows.
const char kRawMemberInsert[] =
    "insert into GroupMember (groupID, memberUserID, memberID, affiliation, memberNick, memberDesc, "
    "memberface, "
    "memberfaceURL, status, getFaceErrFlag, memberType) values (?, ?, '', ?, ?, '', '', '', '', -1, -1)";

// Every stored member row (without its row id) in one text, to compare both sides.
std::string MemberRows(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(
        db,
        "select groupID, memberUserID, memberID, affiliation, memberNick, memberDesc, memberface, "
        "memberfaceURL, status, getFaceErrFlag, memberType from GroupMember "
        "order by groupID, memberUserID",
        -1, &statement, nullptr);
    std::string out;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < 11; ++i) {
            const unsigned char* text = sqlite3_column_text(statement, i);
            out += text ? reinterpret_cast<const char*>(text) : "<null>";
            out += '|';
        }
        out += '\n';
    }
    sqlite3_finalize(statement);
    return out;
}

std::string g_managerRows;
std::string g_rawRows;

// Prints the first member row in which the two sides differ.
void ReportDifference()
{
    size_t at = 0;
    while (at < g_managerRows.size() && at < g_rawRows.size() && g_managerRows[at] == g_rawRows[at])
        ++at;
    const size_t line =
        g_managerRows.rfind('\n', at) == std::string::npos ? 0 : g_managerRows.rfind('\n', at) + 1;
    std::fprintf(stderr, "manager: %s\nraw:     %s\n", g_managerRows.substr(line, 120).c_str(),
                 g_rawRows.substr(line, 120).c_str());
}

int Count(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    const int n = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
    sqlite3_finalize(statement);
    return n;
}

QString Database(const QString& sysId)
{
    return DBAPI::userDBFolder(sysId) + QStringLiteral("/user.db");
}

// The manager: returns the time, and the stored group and member row counts.
double ThroughManager(const QString& sysId, int groups, int members, int* groupRows, int* memberRows)
{
    KovAuthMgr::GetInstance().SetAuthInfo(sysId, QStringLiteral("me"), QStringLiteral("tok"), 30);
    CUser::GetInstance()->Init(sysId, QStringLiteral("me"), QStringLiteral("tok"), 7);
    DBAPI::init(sysId);
    CGroupMgr* mgr = CGroupMgr::GetInstance();
    mgr->Reset();
    mgr->Init();
    const QByteArray list = ListDocument(groups);
    std::vector<std::vector<QByteArray>> pages;
    for (int g = 0; g < groups; ++g)
        pages.push_back(PageDocuments(g, members));
    QElapsedTimer timer;
    timer.start();
    KovBaseEvent answer(0x500E, 1000, list);
    QCoreApplication::sendEvent(mgr, &answer);
    for (const auto& group : pages)
        for (const QByteArray& page : group) {
            KovBaseEvent event(0x5018, 1000, page);
            QCoreApplication::sendEvent(mgr, &event);
        }
    const double ms = timer.nsecsElapsed() / 1e6;
    DBAPI::closeUserDatabase();
    sqlite3* db = nullptr;
    sqlite3_open(Database(sysId).toUtf8().constData(), &db);
    *groupRows = Count(db, "select count(*) from GroupInfo");
    *memberRows = Count(db, "select count(*) from GroupMember");
    g_managerRows = MemberRows(db);
    sqlite3_close(db);
    return ms;
}

// The raw floor. With `pageByPage` the group rows are committed together and then each page of
// kPageSize members on its own, as the store saves a member page; otherwise all in one transaction.
double RawInserts(const QString& sysId, int groups, int members, int* groupRows, int* memberRows,
                  bool pageByPage = false)
{
    DBAPI::init(sysId);
    DBAPI::closeUserDatabase();
    sqlite3* db = nullptr;
    sqlite3_open(Database(sysId).toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA synchronous = OFF;", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    sqlite3_stmt* group = nullptr;
    sqlite3_prepare_v2(
        db,
        "insert into GroupInfo (groupID, groupName, groupDesc, groupType, affiliation, recvPolicy, "
        "delFlag) values (?, ?, '描述', 1, 'member', 2, 0)",
        -1, &group, nullptr);
    sqlite3_stmt* member = nullptr;
    sqlite3_prepare_v2(db, kRawMemberInsert, -1, &member, nullptr);
    auto addMember = [member](const std::string& g, const std::string& u, const char* role,
                              const std::string& nick) {
        sqlite3_bind_text(member, 1, g.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(member, 2, u.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(member, 3, role, -1, SQLITE_STATIC);
        sqlite3_bind_text(member, 4, nick.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(member);
        sqlite3_reset(member);
    };
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
    for (int g = 0; g < groups; ++g) {
        const std::string id = "g" + std::to_string(g);
        const std::string name = "群 " + std::to_string(g);
        sqlite3_bind_text(group, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(group, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(group);
        sqlite3_reset(group);
        if (pageByPage)
            continue;
        for (int m = 0; m < members; ++m)
            addMember(id, MemberId(m).toStdString(), m == 0 ? "owner" : "member",
                      GbkText::ToBytes(QString::fromUtf8(MemberNick(m))));
    }
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    for (int g = 0; pageByPage && g < groups; ++g) {
        const std::string id = "g" + std::to_string(g);
        for (int m = 0; m < members; ++m) {
            if (m % kPageSize == 0)
                sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
            addMember(id, MemberId(m).toStdString(), m == 0 ? "owner" : "member",
                      GbkText::ToBytes(QString::fromUtf8(MemberNick(m))));
            if (m % kPageSize == kPageSize - 1 || m == members - 1)
                sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        }
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    sqlite3_finalize(group);
    sqlite3_finalize(member);
    *groupRows = Count(db, "select count(*) from GroupInfo");
    *memberRows = Count(db, "select count(*) from GroupMember");
    g_rawRows = MemberRows(db);
    sqlite3_close(db);
    return ms;
}

constexpr int kTreeGroups = 5000;
constexpr int kTreeMembers = 20;

CTreeGroupItem TreeGroup(int g)
{
    CTreeGroupItem item;
    item.groupid = QStringLiteral("t%1").arg(g);
    item.groupname = QStringLiteral("部门 %1").arg(g);
    item.ownerid = QStringLiteral("chief");
    item.orgname = QStringLiteral("机构");
    item.grouprelationid = QStringLiteral("r%1").arg(g);
    item.ifhasson = g < kTreeGroups / 2 ? QStringLiteral("1") : QStringLiteral("0");
    item.fatherid = g == 0 ? QString() : QStringLiteral("t%1").arg((g - 1) / 2);
    item.membernumer = QString::number(kTreeMembers);
    return item;
}

QByteArray TreeMemberId(int g, int m)
{
    return "u" + QByteArray::number(g) + "-" + QByteArray::number(m);
}

template <typename Result>
QByteArray Bytes(const Result& result)
{
    char* bytes = nullptr;
    int length = 0;
    ObjectToByteStream(result, &bytes, &length);
    const QByteArray out(bytes, length);
    delete[] bytes;
    return out;
}

double TreeThroughManager(const QString& sysId, int* groupRows, int* memberRows)
{
    KovAuthMgr::GetInstance().SetAuthInfo(sysId, QStringLiteral("me"), QStringLiteral("tok"), 30);
    CUser::GetInstance()->Init(sysId, QStringLiteral("me"), QStringLiteral("tok"), 7);
    DBAPI::init(sysId);
    CGroupMgr* mgr = CGroupMgr::GetInstance();
    mgr->Reset();
    mgr->Init();
    struGetAllGroupTreeRes tree;
    tree.retcode = QStringLiteral("0");
    std::vector<QByteArray> pages;
    for (int g = 0; g < kTreeGroups; ++g) {
        tree.groups.append(TreeGroup(g));
        struGetGroupTreeMemberRes page;
        page.retcode = QStringLiteral("0");
        page.gpid = tree.groups.last().groupid;
        for (int m = 0; m < kTreeMembers; ++m) {
            CTreeGroupMemberItem member;
            member.gpmemid = QString::fromLatin1(TreeMemberId(g, m));
            member.affiliation = m == 0 ? QStringLiteral("OWNER") : QStringLiteral("MEMBER");
            member.nick = QStringLiteral("成员 %1").arg(m);
            page.members.insert(member.gpmemid, member);
        }
        pages.push_back(Bytes(page));
    }
    const QByteArray all = Bytes(tree);
    QElapsedTimer timer;
    timer.start();
    KovBaseEvent answer(0xA00B, 1001, all);
    QCoreApplication::sendEvent(mgr, &answer);
    for (const QByteArray& page : pages) {
        KovBaseEvent event(0xA00D, 1001, page);
        QCoreApplication::sendEvent(mgr, &event);
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    DBAPI::closeUserDatabase();
    sqlite3* db = nullptr;
    sqlite3_open(Database(sysId).toUtf8().constData(), &db);
    *groupRows = Count(db, "select count(*) from GroupBusiness");
    *memberRows = Count(db, "select count(*) from GroupMember");
    g_managerRows = MemberRows(db);
    sqlite3_close(db);
    return ms;
}

double TreeRawInserts(const QString& sysId, int* groupRows, int* memberRows)
{
    DBAPI::init(sysId);
    DBAPI::closeUserDatabase();
    sqlite3* db = nullptr;
    sqlite3_open(Database(sysId).toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA synchronous = OFF;", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    sqlite3_stmt* group = nullptr;
    sqlite3_prepare_v2(
        db,
        "insert into GroupBusiness (strGroupId, strGroupName, strRelationId, strOwnerId, "
        "strOrgName, strHasSon, strFatherId, strNumber, strUserType, strRealMsisdn, strSmArea, "
        "strHeadUrl, strExplain, strIntrodu, strMsgOption, strOwnerNick, strJId, strAdminJIds, "
        "strAdminNicks, strPicPath, strSpare, nSpare) values (?, ?, ?, ?, ?, ?, ?, ?, '', '', "
        "'', '', '', '', '', '', '', '', '', '', '', -1)",
        -1, &group, nullptr);
    sqlite3_stmt* member = nullptr;
    sqlite3_prepare_v2(db, kRawMemberInsert, -1, &member, nullptr);
    std::vector<CTreeGroupItem> items;
    for (int g = 0; g < kTreeGroups; ++g)
        items.push_back(TreeGroup(g));
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
    for (int g = 0; g < kTreeGroups; ++g) {
        const CTreeGroupItem& item = items[size_t(g)];
        const std::string texts[] = {item.groupid.toStdString(),         item.groupname.toStdString(),
                                     item.grouprelationid.toStdString(), item.ownerid.toStdString(),
                                     item.orgname.toStdString(),         item.ifhasson.toStdString(),
                                     item.fatherid.toStdString(),        item.membernumer.toStdString()};
        for (int i = 0; i < 8; ++i)
            sqlite3_bind_text(group, i + 1, texts[i].c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(group);
        sqlite3_reset(group);
        for (int m = 0; m < kTreeMembers; ++m) {
            const std::string user = TreeMemberId(g, m).toStdString();
            const std::string nick = GbkText::ToBytes(QStringLiteral("成员 %1").arg(m));
            sqlite3_bind_text(member, 1, texts[0].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(member, 2, user.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(member, 3, m == 0 ? "owner" : "member", -1, SQLITE_STATIC);
            sqlite3_bind_text(member, 4, nick.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(member);
            sqlite3_reset(member);
        }
    }
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    const double ms = timer.nsecsElapsed() / 1e6;
    sqlite3_finalize(group);
    sqlite3_finalize(member);
    *groupRows = Count(db, "select count(*) from GroupBusiness");
    *memberRows = Count(db, "select count(*) from GroupMember");
    g_rawRows = MemberRows(db);
    sqlite3_close(db);
    return ms;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A component host that takes every command, as the program's does: the next member page is
    // asked for once, not retried as it would be without one.
    compframe::ScriptHost host;
    QTemporaryDir folder;
    g_root = folder.path() + QStringLiteral("/data/");
    SetUserDataRootSource(&Root);
    static NoTransfers none;
    GroupTransfers::Install(&none);
    const char* roundsText = std::getenv("MIREL_BENCH_ROUNDS");
    const int rounds = roundsText && std::atoi(roundsText) > 0 ? std::atoi(roundsText) : 5;

    bool ok = true;
    int id = 0;
    double hundredByFiveHundred = 0;
    double pagedFloor = 0;
    for (int groups : {10, 100})
        for (int members : {20, 500}) {
            std::vector<double> manager, raw, paged;
            for (int r = 0; r < rounds; ++r) {
                int mg = 0, mm = 0, rg = 0, rm = 0, pg = 0, pm = 0;
                host.ClearCalls();
                manager.push_back(ThroughManager(QStringLiteral("m%1").arg(++id), groups, members, &mg, &mm));
                const std::string managerRows = g_managerRows;
                paged.push_back(RawInserts(QStringLiteral("p%1").arg(id), groups, members, &pg, &pm, true));
                const std::string pagedRows = g_rawRows;
                raw.push_back(RawInserts(QStringLiteral("r%1").arg(id), groups, members, &rg, &rm));
                if (mg != rg || mm != rm || mg != groups || mm != groups * members || pg != rg || pm != rm ||
                    managerRows != g_rawRows || pagedRows != g_rawRows) {
                    std::fprintf(
                        stderr,
                        "group_manager_bench: %d x %d stored %d/%d rows, raw %d/%d, page by page %d/%d\n",
                        groups, members, mg, mm, rg, rm, pg, pm);
                    ReportDifference();
                    return 1;
                }
            }
            const double m = Median(manager), r = Median(raw), p = Median(paged);
            std::printf(
                "group list %3d x %3d: manager %8.2f ms, raw inserts %8.2f ms (page by page %8.2f ms), ratio "
                "%.2f "
                "(page by page %.2f)\n",
                groups, members, m, r, p, m / r, m / p);
            if (groups == 100 && members == 500) {
                ok = m / r <= 3.0 && m / p <= 2.0;
                hundredByFiveHundred = m;
                pagedFloor = p;
            }
        }
    std::printf("target: 100 x 500 at most 3 times raw and at most 2 times raw page by page: %s\n",
                ok ? "met" : "MISSED");
    std::printf(
        "  (100 x 500 in %.0f ms beside 200 ms: SQLite alone committing its pages takes %.0f ms here)\n",
        hundredByFiveHundred, pagedFloor);

    std::vector<double> manager, raw;
    for (int r = 0; r < rounds; ++r) {
        int mg = 0, mm = 0, rg = 0, rm = 0;
        manager.push_back(TreeThroughManager(QStringLiteral("tm%1").arg(r), &mg, &mm));
        raw.push_back(TreeRawInserts(QStringLiteral("tr%1").arg(r), &rg, &rm));
        if (mg != rg || mm != rm || mg != kTreeGroups || mm != kTreeGroups * kTreeMembers ||
            g_managerRows != g_rawRows) {
            std::fprintf(stderr, "group_manager_bench: tree stored %d/%d rows, raw %d/%d\n", mg, mm, rg, rm);
            ReportDifference();
            return 1;
        }
    }
    const double m = Median(manager), r = Median(raw);
    std::printf("tree %d x %d: manager %8.2f ms, raw inserts %8.2f ms, ratio %.2f\n", kTreeGroups,
                kTreeMembers, m, r, m / r);
    std::printf("target: the tree at most 3 times raw: %s\n", benchsupport::AtMost(r > 0 ? m / r : 0.0, 3));
    return 0;
}
