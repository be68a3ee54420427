// The enterprise tree groups as the manager takes the portal's results: the whole tree stored
// with its logos (an unchanged logo keeps its local file and is not fetched again), member pages
// until the list is complete, an error dropping the pages, and a portal that answers full pages
// forever.
#include "client/core/KovBaseEvent.h"
#include "client/core/MsgHeader.h"
#include "client/db/DBBusiness.h"
#include "client/logic/Group/CGroup.h"
#include "tests/client/logic/Group/GroupTestSupport.h"
#include "tests/client/logic/fakes/FakeGroupTransfers.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>

namespace {

class GroupTreeTest : public grouptest::ManagerFixture
{
protected:
    template <typename Result>
    void Post(int id, const Result& result)
    {
        char* bytes = nullptr;
        int length = 0;
        ObjectToByteStream(result, &bytes, &length);
        QCoreApplication::postEvent(mgr, new KovBaseEvent(id, 1001, QByteArray(bytes, length)));
        delete[] bytes;
        QCoreApplication::sendPostedEvents(mgr);
    }
    static CTreeGroupItem Tree(const QString& id, const QString& logo, const QString& father = QString())
    {
        CTreeGroupItem item;
        item.groupid = id;
        item.groupname = QStringLiteral("部门 ") + id;
        item.ownerid = QStringLiteral("chief");
        item.grouprelationid = QStringLiteral("r-") + id;
        item.fatherid = father;
        item.logourl = logo;
        return item;
    }
    // A page of members first..last ("m001"...), the portal's roles spelled as it spells them.
    static struGetGroupTreeMemberRes Page(const QString& groupId, int first, int last)
    {
        struGetGroupTreeMemberRes page;
        page.retcode = QStringLiteral("0");
        page.gpid = groupId;
        for (int i = first; i <= last; ++i) {
            CTreeGroupMemberItem member;
            member.gpmemid = QStringLiteral("m%1").arg(i, 3, 10, QLatin1Char('0'));
            member.affiliation = i == 1 ? QStringLiteral("OWNER") : QStringLiteral("MEMBER");
            member.nick = QStringLiteral("成员%1").arg(i);
            page.members.insert(member.gpmemid, member);
        }
        return page;
    }
    FakeGroupTransfers transfers;
};

TEST_F(GroupTreeTest, WholeTreeIsStoredAndAnUnchangedLogoKeepsItsFile)
{
    int signals_ = 0;
    QObject::connect(mgr, &CGroupMgr::Signal_GetAllGroupTree, [&] { ++signals_; });
    struGetAllGroupTreeRes tree;
    tree.retcode = QStringLiteral("0");
    // A cycle in the father ids is stored as it is: nothing walks it here.
    tree.groups = {Tree("t1", "http://logo/1.png", "t2"), Tree("t2", "http://logo/2.png", "t1"),
                   Tree("t3", QString()), Tree("../x", "http://logo/x.png")};
    Post(0xA00B, tree);
    EXPECT_EQ(signals_, 1);
    EXPECT_EQ(mgr->GetAllTreeGroupIDs().size(), 4);
    // Two logos fetched; a group id that is no single file name fetches none.
    ASSERT_EQ(transfers.downloads.size(), 2);
    const QString file = transfers.downloads[0].path;
    EXPECT_EQ(mgr->GetTreeGroupItem(QStringLiteral("t1")).localLogoPath, file);
    for (const auto& t : transfers.downloads) {
        DownloadFileResultInfo result;
        result.m_strUrl = t.url;
        result.m_strLocalPath = t.path;
        result.m_context = t.context;
        result.m_result = DownloadFileResult_Success;
        QByteArray body;
        QDataStream out(&body, QIODevice::WriteOnly);
        out << result;
        QCoreApplication::postEvent(mgr, new KovBaseEvent(0x7009, 1000, body));
    }
    QCoreApplication::sendPostedEvents(mgr);

    // The next login: the map is empty, the same tree comes again; the stored file stays and no
    // logo is fetched again; a changed logo is.
    mgr->Reset();
    tree.groups[1].logourl = QStringLiteral("http://logo/2-new.png");
    Post(0xA00B, tree);
    ASSERT_EQ(transfers.downloads.size(), 3);
    EXPECT_EQ(transfers.downloads[2].url, QStringLiteral("http://logo/2-new.png"));
    EXPECT_EQ(mgr->GetTreeGroupItem(QStringLiteral("t1")).localLogoPath, file);
    CTreeGroupItem stored;
    ASSERT_TRUE(CGroup::GetGroupTreeInfo(QStringLiteral("t1"), &stored));
    EXPECT_EQ(stored.localLogoPath, file);
    EXPECT_EQ(stored.fatherid, QStringLiteral("t2"));
}

TEST_F(GroupTreeTest, MemberPagesCompleteTheListAndAnErrorDropsThem)
{
    const QString g = QStringLiteral("t1");
    QStringList seen;
    QObject::connect(
        mgr, &CGroupMgr::Signal_GetPartGroupTreeMember,
        [&](const MemberTreeListMap& page, const QString&) { seen << QString::number(page.size()); });
    QObject::connect(mgr, &CGroupMgr::Signal_GetOK,
                     [&](const QString& id) { seen << QStringLiteral("ok ") + id; });
    // A stored member the list no longer names goes when it completes.
    CGroupMemberDetail gone;
    gone.m_strUserID = QStringLiteral("gone");
    gone.m_nAffiliation = Affiliation_Member;
    ASSERT_TRUE(CGroup::SaveGroupMembers2DB(g, {gone}));

    Post(0xA00D, Page(g, 1, 50));
    EXPECT_EQ(mgr->TreeMemberPageNumber(g), 2);
    Post(0xA00D, Page(g, 51, 100));
    EXPECT_EQ(mgr->TreeMemberPageNumber(g), 3);
    Post(0xA00D, Page(g, 101, 120));
    EXPECT_EQ(seen, (QStringList{"50", "50", "20", "ok t1"}));
    EXPECT_EQ(mgr->TreeMemberPageNumber(g), 0);
    const QStringList stored = CGroup::StoredMemberIDs(g);
    EXPECT_EQ(stored.size(), 120);
    EXPECT_FALSE(stored.contains(QStringLiteral("gone")));
    EXPECT_EQ(CGroup::StoredMemberAffiliation(g, QStringLiteral("m001")), Affiliation_Owner);

    // An error on page 2 drops the pages; the next list starts again at page 1.
    seen.clear();
    Post(0xA00D, Page(g, 1, 50));
    struGetGroupTreeMemberRes failed;
    failed.retcode = QStringLiteral("500");
    failed.gpid = g;
    Post(0xA00D, failed);
    EXPECT_EQ(mgr->TreeMemberPageNumber(g), 0);
    Post(0xA00D, Page(g, 1, 50));
    EXPECT_EQ(mgr->TreeMemberPageNumber(g), 2);
    EXPECT_FALSE(seen.contains(QStringLiteral("ok t1")));

    // A portal that repeats a full page ends the list instead of asking forever.
    seen.clear();
    Post(0xA00D, Page(g, 1, 50));
    EXPECT_EQ(seen, (QStringList{"50", "ok t1"}));
}

TEST_F(GroupTreeTest, RequestsNeedTheUserOnlineAndAPortal)
{
    CUser::GetInstance()->Init(QStringLiteral("sys-me"), QStringLiteral("me"), QStringLiteral("tok"), 8);
    EXPECT_EQ(mgr->Request_JoinGroupTree(QStringLiteral("x"), QStringLiteral("t1"), QStringLiteral("r"),
                                         QStringLiteral("me"), QString()),
              18);
    EXPECT_EQ(mgr->Request_GetGroupTreeRoot({QStringLiteral("chief")}), 18);
    CUser::GetInstance()->Init(QStringLiteral("sys-me"), QStringLiteral("me"), QStringLiteral("tok"), 1);
    // No portal worker runs here: the request is refused.
    EXPECT_EQ(mgr->Request_GetGroupTreeMemberByPage(QString(), QStringLiteral("t1"), QStringLiteral("r"),
                                                    QStringLiteral("1"), QStringLiteral("50")),
              2);
}

}  // namespace
