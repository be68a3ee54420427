// Fuzz target of the group logic's readers: the first byte picks one, the rest is its input. The
// notification parsers of the adapters (4097 to 4143, and 443/4131 through the group message
// adapter), the app-extend codec and the tree-group row mapping. Besides the sanitizers it checks
// that a document without a "group" root leaves an adapter's common fields at their defaults, that
// an app-extend text written from a read map reads back to the same map, and that a tree group's
// row maps back to the same record.
//
// Picks 20 to 25 (with the first byte's higher part choosing among them) hand the rest to the group
// manager as the body of one of the events it handles (the group service's notifications, the
// address book's picture answer and the portal's tree results), on a user database of its own
// that holds two groups before each input; a body that holds no list must leave the stored groups
// as they were, a repeated full page of tree members must end its list, and a file beside the
// user's folders must stay as it was. Transfers, profile and portal requests the manager would
// start are refused, so nothing leaves the process.
#include "client/core/KovAuthMgr.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/MsgHeader.h"
#include "client/db/DBAPI.h"
#include "client/db/DBGroup.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Group/GroupAdapters.h"
#include "client/logic/Group/GroupMessageAdapter.h"
#include "client/logic/Group/GroupTransfers.h"
#include "client/logic/Group/TreeGroupRecords.h"
#include "client/logic/Login/CUser.h"
#include "fuzz/common/FuzzTemp.h"
#include "xml/CXML.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

template <typename A>
void ParseWith(const std::string& text, const char* mode = nullptr)
{
    A adapter;
    if constexpr (std::is_same_v<A, DeclineAdapter> || std::is_same_v<A, AcceptAdapter>)
        if (mode)
            adapter.m_strMode = QString::fromLatin1(mode);
    CXML document;
    document.SetDoc(text.c_str());
    const bool hasRoot = document.FindByPath("/group") != 0;
    adapter.parser(&document);
    if (!hasRoot &&
        (adapter.m_nErrorCode != 0 || adapter.m_nStatusCode != 0 || !adapter.m_strErrorReason.isNull()))
        std::abort();
}

void CheckAppExtend(const std::string& text)
{
    const QMap<QString, QString> map = AppExtendFromText(QString::fromUtf8(text.c_str(), int(text.size())));
    const QString written = AppExtendToText(map);
    if (written.isNull())
        std::abort();  // pairs read from a text never hold "," or "="
    if (AppExtendFromText(written) != map)
        std::abort();
}

void CheckTreeRow(const std::string& text)
{
    const QStringList parts = QString::fromUtf8(text.c_str(), int(text.size())).split(QLatin1Char('|'));
    CTreeGroupItem item;
    QString* fields[] = {&item.groupid,         &item.groupname,   &item.ownerid,      &item.orgname,
                         &item.grouprelationid, &item.ifhasson,    &item.fatherid,     &item.membernumer,
                         &item.userarea,        &item.ifmsisdnset, &item.logourl,      &item.groupdesc,
                         &item.groupbulletin,   &item.ownerchat,   &item.ownernick,    &item.ownerjid,
                         &item.adminnick,       &item.adminjid,    &item.localLogoPath};
    for (int i = 0; i < parts.size() && i < 19; ++i)
        *fields[i] = parts.at(i);
    const CTreeGroupItem back = TreeGroupFromBusinessRow(TreeGroupToBusinessRow(item));
    const QString* backFields[] = {
        &back.groupid,  &back.groupname, &back.ownerid,       &back.orgname,      &back.grouprelationid,
        &back.ifhasson, &back.fatherid,  &back.membernumer,   &back.userarea,     &back.ifmsisdnset,
        &back.logourl,  &back.groupdesc, &back.groupbulletin, &back.ownerchat,    &back.ownernick,
        &back.ownerjid, &back.adminnick, &back.adminjid,      &back.localLogoPath};
    for (int i = 0; i < 19; ++i)
        if (*backFields[i] != *fields[i])
            std::abort();
    CTreeGroupMemberItem member;
    member.affiliation = parts.value(0);
    member.gpmemid = parts.value(1);
    CGroupMemberDetail detail;
    if (TreeMemberToGroupMember(member, detail) && (detail.m_nAffiliation < 2 || detail.m_nAffiliation > 4))
        std::abort();
}

QString Root()
{
    static const QString root = QString::fromStdString(FuzzTempFolder() + "/mirel-fuzz-groupnotify-" +
                                                       std::to_string(::getpid()) + "/");
    return root;
}

// The stored groups as "id:delFlag" texts.
QStringList StoredGroups()
{
    QList<GroupInfoRow> rows;
    DBGroup::DB_Group_GetGroupInfo(QString(), rows);
    QStringList out;
    for (const GroupInfoRow& row : rows)
        out << row.groupID + QLatin1Char(':') + QString::number(row.delFlag);
    return out;
}

// Refuses every transfer and profile request.
class NoTransfers : public GroupTransfers
{
public:
    int DownloadFile(const QString&, const QString&, const TransferContext&) override { return -1; }
    int UploadFile(const QString&, const TransferContext&) override { return -1; }
    int RequestProfiles(const QStringList&, const RequestContext&) override { return -1; }
    int RequestProfileFace(const CAB_GetFriendFace&) override { return -1; }
};

// A file beside the user's folders that no group id, however hostile, may reach.
QString Sentinel()
{
    return Root() + QStringLiteral("sentinel.png");
}

void CheckSentinel()
{
    QFile file(Sentinel());
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != "sentinel")
        std::abort();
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

// The body of a portal tree result as the manager reads it: a text that starts as a document is
// read by the portal's own parser of that answer first (so that the records hold what a portal
// can send: father ids that loop, repeated ids, full pages), any other input is taken as the
// record's byte form itself.
template <typename Result>
QByteArray TreeBody(const std::string& text)
{
    if (text.empty() || text[0] != '<')
        return QByteArray(text.c_str(), int(text.size()));
    Result result;
    result.parser(text.c_str());
    return Bytes(result);
}

void Post(CGroupMgr* manager, int id, const QByteArray& body)
{
    KovBaseEvent event(id, 1001, body);
    QCoreApplication::sendEvent(manager, &event);
}

void FeedTreeResult(CGroupMgr* manager, int id, const std::string& text)
{
    switch (id) {
        case 0xA007:
            Post(manager, id, TreeBody<struGetGroupRootTreeRes>(text));
            break;
        case 0xA009:
            Post(manager, id, TreeBody<struJoinGroupTreeRes>(text));
            break;
        case 0xA00A:
            Post(manager, id, TreeBody<struSendGroupTreeNoticeRes>(text));
            break;
        case 0xA00B:
            Post(manager, id, TreeBody<struGetAllGroupTreeRes>(text));
            break;
        case 0xA00C:
            Post(manager, id, TreeBody<struGetGroupTreeMemberRes>(text));
            break;
        default: {
            // A member page, then the same page again: a full page that adds no new member ends
            // the list, so a portal repeating it cannot keep the requests going.
            const QByteArray body = TreeBody<struGetGroupTreeMemberRes>(text);
            struGetGroupTreeMemberRes page;
            ObjectFromByteStream(body.constData(), body.size(), &page);
            Post(manager, id, body);
            Post(manager, id, body);
            if (!page.gpid.isEmpty() && manager->TreeMemberPageNumber(page.gpid) != 0)
                std::abort();
            break;
        }
    }
}

void FeedManager(int pick, const std::string& text)
{
    static int argc = 1;
    static char name[] = "groupnotify";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static const bool opened = [] {
        SetUserDataRootSource(&Root);
        KovAuthMgr::GetInstance().SetAuthInfo(QStringLiteral("sys-fuzz"), QStringLiteral("fuzz"),
                                              QStringLiteral("tok"), 30);
        CUser::GetInstance()->Init(QStringLiteral("sys-fuzz"), QStringLiteral("fuzz"), QStringLiteral("tok"),
                                   7);
        static NoTransfers none;
        GroupTransfers::Install(&none);
        QDir().mkpath(Root());
        QFile sentinel(Sentinel());
        if (!sentinel.open(QIODevice::WriteOnly) || sentinel.write("sentinel") != 8)
            return false;
        sentinel.close();
        return DBAPI::init("sys-fuzz") == 1;
    }();
    if (!opened)
        return;
    // Two stored groups, one owned and one joined, that a list may drop.
    for (const char* id : {"g1", "g2"}) {
        GroupInfoRow row;
        row.groupID = QString::fromLatin1(id);
        row.groupName = row.groupID;
        row.groupType = 1;
        row.affiliation = QStringLiteral("member");
        row.delFlag = 0;
        DBGroup::DB_Group_SaveSingleGroupInfo(QString(), row);
        GroupMemberRow self;
        self.groupID = row.groupID;
        self.memberUserID = QStringLiteral("fuzz");
        self.affiliation =
            row.groupID == QLatin1String("g1") ? QStringLiteral("owner") : QStringLiteral("member");
        DBGroup::DB_Group_SaveGroupSingleMemberInfo(QString(), self);
    }
    CGroupMgr* manager = CGroupMgr::GetInstance();
    manager->Reset();
    manager->LoadGroupSummaryMapFromDB();

    // The events whose bodies are documents from the network (the group service's notifications
    // and the address book's picture answer); the binary records of the in-process transfer and
    // address-book workers are left to the unit suites.
    static const int ids[] = {0x500E, 0x5018, 0x5017, 0x5011, 0x5012, 0x5013, 0x5014, 0x2018, 0x5015, 0x5016,
                              0xA008, 0x5019, 0x501A, 0x501B, 0x501C, 0x501D, 0x501E, 0x5001, 0x5002, 0x5003,
                              0x5004, 0x5005, 0x5006, 0x5007, 0x5008, 0x5009, 0x500A, 0x500B, 0x500C, 0x500D,
                              0x500F, 0x5010, 0xA007, 0xA009, 0xA00A, 0xA00B, 0xA00C, 0xA00D};
    const int id = ids[pick % int(sizeof(ids) / sizeof(ids[0]))];
    if (id >= 0xA007) {
        FeedTreeResult(manager, id, text);
        CheckSentinel();
        return;
    }
    CXML probe;
    probe.SetDoc(text.c_str());
    const bool holdsList = probe.FindByPath("/group/query") != 0;
    const QStringList before = StoredGroups();
    KovBaseEvent event(id, 1, QByteArray(text.c_str(), int(text.size())));
    QCoreApplication::sendEvent(manager, &event);
    if (id == 0x500E && !holdsList && StoredGroups() != before)
        std::abort();
    CheckSentinel();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 26 >= 20) {
        FeedManager(data[0] % 26 - 20 + 6 * (data[0] / 26), text);
        return 0;
    }
    switch (data[0] % 26) {
        case 0:
            ParseWith<CreateGroupAdapter>(text);
            break;
        case 1:
            ParseWith<InviteAdapter>(text);
            break;
        case 2:
            ParseWith<AcceptAdapter>(text, "apply");
            break;
        case 3:
            ParseWith<DeclineAdapter>(text, "invite");
            break;
        case 4:
            ParseWith<DeclineAdapter>(text, "apply");
            break;
        case 5:
            ParseWith<ApplyToGroupAdapter>(text);
            break;
        case 6:
            ParseWith<QuitGroupAdapter>(text);
            break;
        case 7:
            ParseWith<MemberRemoveAdapter>(text);
            break;
        case 8:
            ParseWith<DestroyGroupAdapter>(text);
            break;
        case 9:
            ParseWith<GetGroupListAdapter>(text);
            break;
        case 10:
            ParseWith<SearchGroupAdapter>(text);
            break;
        case 11:
            ParseWith<GetMemberListAdapter>(text);
            break;
        case 12:
            ParseWith<SetAffiliationAdapter>(text);
            break;
        case 13:
            ParseWith<GetGroupInfoAdapter>(text);
            break;
        case 14:
            ParseWith<ConfigGroupInfoAdapter>(text);
            break;
        case 15:
            ParseWith<ChangeMemberInfoAdapter>(text);
            break;
        case 16:
            ParseWith<MemberInfoAdapter>(text);
            break;
        case 17:
            ParseWith<GetPresenceAdapter>(text);
            break;
        case 18:
            ParseWith<GroupMessageAdapter>(text);
            break;
        default:
            CheckAppExtend(text);
            CheckTreeRow(text);
            break;
    }
    return 0;
}
