// The byte forms of the portal records: exact bytes for the layout rules (16-bit and 32-bit
// time-outs, booleans, null and empty texts, lists, maps from the greatest key down), a round trip
// of every record through its writer and reader, and streams that end early.
#include "client/core/MsgHeader.h"
#include "client/services/Portal/GroupTreeAnswers.h"
#include "client/services/Portal/GroupTreeRequests.h"
#include "client/services/Portal/PortalAccountDocuments.h"

#include <gtest/gtest.h>

namespace {

template <typename T>
QByteArray Bytes(const T& record)
{
    char* data = nullptr;
    int length = 0;
    ObjectToByteStream(record, &data, &length);
    const QByteArray bytes(data, length);
    delete[] data;
    return bytes;
}

template <typename T>
T Read(const QByteArray& bytes)
{
    T record;
    ObjectFromByteStream(bytes.constData(), bytes.size(), &record);
    return record;
}

// Writes, reads back and writes again: equal bytes mean every field came back, a null text as
// null and an empty one as empty (their byte forms differ).
template <typename T>
void ExpectRoundTrip(const T& record)
{
    const QByteArray first = Bytes(record);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(Bytes(Read<T>(first)), first);
}

QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

CTreeGroupItem Group(const QString& id)
{
    CTreeGroupItem g;
    g.groupid = id;
    g.groupname = QStringLiteral("研发部");
    g.grouprelationid = QStringLiteral("r") + id;
    g.fatherid = QStringLiteral("");
    g.adminjid = QStringLiteral("bob");
    g.localLogoPath = QStringLiteral("/tmp/logo.png");
    return g;
}

CTreeGroupMemberItem Member(const QString& id, const QString& nick)
{
    CTreeGroupMemberItem m;
    m.gpmemid = id;
    m.affiliation = QStringLiteral("MEMBER");
    m.nick = nick;
    return m;
}

}  // namespace

TEST(PortalRecords, LayoutOfTimeoutsTextsAndFlags)
{
    Request_Invite_User invite;
    invite.timeout = static_cast<quint16>(0x12345);  // only the low 16 bits are kept
    invite.token = QString();                        // null
    invite.account = QStringLiteral("");             // empty
    invite.displayName = QStringLiteral("A");
    invite.inviteType = QStringLiteral("0");
    EXPECT_EQ(Bytes(invite), Hex("2345"
                                 "ffffffff"
                                 "00000000"
                                 "000000020041"
                                 "ffffffff"
                                 "000000020030"));

    struBindInfo bind;
    bind.isEmail = true;
    bind.account = QStringLiteral("u");
    EXPECT_EQ(Bytes(bind), Hex("0000001e"
                               "01"
                               "ffffffff"
                               "000000020075"
                               "ffffffffffffffffffffffffffffffff"));

    struGetAllGroupTree tree;
    tree.timeout = -1;
    EXPECT_EQ(Bytes(tree).left(4), Hex("ffffffff"));
}

TEST(PortalRecords, ListsAndMapsFromTheGreatestKeyDown)
{
    struGetGroupRootTree roots;
    roots.accounts = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_TRUE(
        Bytes(roots).endsWith(Hex("00000002"
                                  "000000020061"
                                  "000000020062")));

    struGetGroupTreeMemberRes members;
    members.members.insert(QStringLiteral("a"), Member(QStringLiteral("a"), QString()));
    members.members.insert(QStringLiteral("c"), Member(QStringLiteral("c"), QString()));
    members.members.insert(QStringLiteral("b"), Member(QStringLiteral("b"), QString()));
    const QByteArray bytes = Bytes(members);
    const int c = bytes.indexOf(Hex("000000020063"));
    const int b = bytes.indexOf(Hex("000000020062"));
    const int a = bytes.indexOf(Hex("000000020061"));
    ASSERT_GE(c, 0);
    EXPECT_LT(c, b);
    EXPECT_LT(b, a);
    const struGetGroupTreeMemberRes back = Read<struGetGroupTreeMemberRes>(bytes);
    EXPECT_EQ(back.members.keys(),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

TEST(PortalRecords, EveryRecordRoundTrips)
{
    Request_Invite_User invite;
    invite.token = QStringLiteral("tok");
    invite.account = QStringLiteral("u1001");
    invite.displayName = QStringLiteral("");
    invite.destUser = QStringLiteral("13800000001,13900000002");
    invite.inviteType = QStringLiteral("0");
    ExpectRoundTrip(invite);

    Res_Invite_User invited;
    invited.request = invite;
    invited.retCode = QStringLiteral("0");
    Res_Invite_DesUser one;
    one.destUser = QStringLiteral("13800000001");
    one.retDesc = QStringLiteral("");
    invited.qvecUserRes << one << Res_Invite_DesUser();
    ExpectRoundTrip(invited);

    Modify_User_Pwd pwd;
    pwd.timeout = 30;
    pwd.account = QStringLiteral("u1001");
    pwd.oldPasswd = QStringLiteral("旧密码");
    pwd.newPasswd = QStringLiteral("");
    ExpectRoundTrip(pwd);
    Modify_PWD_RES pwdRes;
    pwdRes.request = pwd;
    pwdRes.retDesc = QStringLiteral("原密码错误");
    ExpectRoundTrip(pwdRes);

    struGetBindIdentity code;
    code.MSISDN = QStringLiteral("13800000001");
    code.operType = QStringLiteral("0");
    ExpectRoundTrip(code);

    struBindInfo bind;
    bind.isEmail = false;
    bind.MSISDN = QStringLiteral("13800000001");
    bind.verificationCode = QStringLiteral("");
    ExpectRoundTrip(bind);

    struCancelBind cancel;
    cancel.account = QStringLiteral("u1001");
    cancel.operType = QStringLiteral("1");
    ExpectRoundTrip(cancel);

    struReturn ret;
    ret.target = QStringLiteral("a@b.c");
    ret.isEmail = true;
    ret.stcode = QStringLiteral("");
    ExpectRoundTrip(ret);

    struQueryRNSMSSection section;
    section.mobile = QStringLiteral("13800000001");
    ExpectRoundTrip(section);
    Res_Query_RNSMS_Section sectionRes;
    sectionRes.provName = QStringLiteral("北京");
    ExpectRoundTrip(sectionRes);

    struGetGroupRootTree roots;
    roots.accounts = QStringList{QStringLiteral("alice"), QString(), QStringLiteral("")};
    ExpectRoundTrip(roots);
    struGetTreeItemInfo item;
    item.groupid = QStringLiteral("100");
    item.retgroupinfo = QStringLiteral("1");
    ExpectRoundTrip(item);
    struJoinGroupTreeInvite join;
    join.firstnickname = QStringLiteral("小王");
    ExpectRoundTrip(join);
    struSendGroupTreeNotice notice;
    CTreeGroupID id;
    id.groupid = QStringLiteral("100");
    notice.groupids << id << CTreeGroupID();
    notice.notice = QStringLiteral("明天开会");
    ExpectRoundTrip(notice);
    struGetAllGroupTree all;
    all.timeStamp = QStringLiteral("");
    ExpectRoundTrip(all);
    struGetGroupTreeMember member;
    member.grouprelationid = QStringLiteral("r100");
    ExpectRoundTrip(member);
    struGetGroupTreeMemberByPage page;
    page.pageid = QStringLiteral("2");
    page.pagesize = QStringLiteral("20");
    ExpectRoundTrip(page);

    struGetGroupRootTreeRes rootRes;
    rootRes.groups << Group(QStringLiteral("100")) << CTreeGroupItem();
    ExpectRoundTrip(rootRes);
    struGetTreeItemInfoRes itemRes;
    itemRes.groups << Group(QStringLiteral("101"));
    ExpectRoundTrip(itemRes);
    struJoinGroupTreeRes joinRes;
    joinRes.retcode = QStringLiteral("0");
    ExpectRoundTrip(joinRes);
    struSendGroupTreeNoticeRes noticeRes;
    noticeRes.retdesc = QStringLiteral("");
    ExpectRoundTrip(noticeRes);
    struGetAllGroupTreeRes allRes;
    allRes.timeStamp = QStringLiteral("7");
    allRes.groups << Group(QStringLiteral("100")) << Group(QStringLiteral("101"));
    ExpectRoundTrip(allRes);
    struGetGroupTreeMemberRes membersRes;
    membersRes.gpid = QStringLiteral("100");
    membersRes.members.insert(QStringLiteral("bob"), Member(QStringLiteral("bob"), QStringLiteral("Bob")));
    membersRes.members.insert(QString(), Member(QString(), QStringLiteral("")));
    ExpectRoundTrip(membersRes);
}

TEST(PortalRecords, AStreamThatEndsEarlyLeavesListsAndMapsEmpty)
{
    struGetGroupTreeMemberRes members;
    members.retcode = QStringLiteral("0");
    members.gpid = QStringLiteral("100");
    members.members.insert(QStringLiteral("a"), Member(QStringLiteral("a"), QStringLiteral("A")));
    members.members.insert(QStringLiteral("b"), Member(QStringLiteral("b"), QStringLiteral("B")));
    const QByteArray whole = Bytes(members);
    // Cut inside the second entry, and right after the count.
    // The map's count stands at byte 24, after retcode "0", a null retdesc, gpid "100" and a null text.
    for (int cut : {whole.size() - 3, whole.size() - 40, 28}) {
        struGetGroupTreeMemberRes back;
        back.members.insert(QStringLiteral("old"), CTreeGroupMemberItem());
        ObjectFromByteStream(whole.constData(), cut, &back);
        EXPECT_TRUE(back.members.isEmpty()) << cut;
        EXPECT_EQ(back.gpid, QStringLiteral("100"));
    }

    struGetAllGroupTreeRes tree;
    tree.groups << Group(QStringLiteral("100")) << Group(QStringLiteral("101"));
    const QByteArray treeBytes = Bytes(tree);
    struGetAllGroupTreeRes shortTree;
    ObjectFromByteStream(treeBytes.constData(), treeBytes.size() - 1, &shortTree);
    EXPECT_TRUE(shortTree.groups.isEmpty());

    // A count far beyond the bytes that follow allocates nothing and reads nothing.
    QByteArray hostile = Bytes(struJoinGroupTreeRes());
    hostile +=
        Hex("00000000"
            "ffffffff"
            "7fffffff");
    struGetGroupTreeMemberRes fromHostile;
    ObjectFromByteStream(hostile.constData(), hostile.size(), &fromHostile);
    EXPECT_TRUE(fromHostile.members.isEmpty());
}
