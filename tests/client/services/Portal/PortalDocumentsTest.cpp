// The portal's XML documents: what each request codes (order, declaration, trailing blank,
// digests, which elements a binding carries) and what each parser takes from an answer (search
// order, decoding, empty and hostile answers).
#include "client/core/rcs/RcsSha256.h"
#include "client/services/Portal/GroupTreeAnswers.h"
#include "client/services/Portal/GroupTreeRequests.h"
#include "client/services/Portal/PortalAccountDocuments.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

namespace {

const char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// The document without its line breaks, for comparing structure.
QString Flat(const QString& doc)
{
    QString flat = doc;
    flat.remove(QStringLiteral("\r\n"));
    return flat;
}

}  // namespace

TEST(PortalAccountDocuments, InvitationCodesItsFieldsThenOneBlank)
{
    Request_Invite_User invite;
    invite.token = QStringLiteral("secret-token");
    invite.account = QStringLiteral("u1001");
    invite.displayName = QStringLiteral("Tester");
    invite.destUser = QStringLiteral("13800000001");
    invite.inviteType = QStringLiteral("0");
    const QString doc = invite.coder();
    EXPECT_EQ(doc, QStringLiteral(
                       "<root>\r\n<account>u1001</account>\r\n<displayName>Tester</displayName>\r\n"
                       "<destUser>13800000001</destUser>\r\n<inviteType>0</inviteType>\r\n</root>\r\n "));
    EXPECT_FALSE(doc.contains(QStringLiteral("secret-token")));

    // The invite type is read as a decimal number and written unsigned.
    for (const auto& c :
         {std::make_pair("7x", "7"), std::make_pair("", "0"), std::make_pair("-1", "4294967295")}) {
        invite.inviteType = QString::fromLatin1(c.first);
        EXPECT_TRUE(invite.coder().contains(
            QStringLiteral("<inviteType>%1</inviteType>").arg(QLatin1String(c.second))))
            << c.first;
    }
}

TEST(PortalAccountDocuments, PasswordChangeSendsOnlyDigests)
{
    Modify_User_Pwd pwd;
    pwd.account = QStringLiteral("u1001");
    pwd.oldPasswd = QStringLiteral("密码abc");
    pwd.newPasswd = QString();
    const QString doc = Flat(pwd.coder());
    EXPECT_FALSE(doc.startsWith(QStringLiteral("<?xml")));
    EXPECT_FALSE(doc.contains(QStringLiteral("abc")));
    // The 8-bit (GB18030) bytes of the password are hashed: 密码 is C3DC C2EB.
    const std::string gbk = std::string("\xC3\xDC\xC2\xEB") + "abc";
    const QString oldDigest = QString::fromStdString(Rcs::Sha256Hex(gbk));
    const QString emptyDigest =
        QStringLiteral("E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
    EXPECT_EQ(doc,
              QStringLiteral(
                  "<root><account>u1001</account><oldPasswd>%1</oldPasswd><newPasswd>%2</newPasswd></root>")
                  .arg(oldDigest, emptyDigest));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{64}$")).match(oldDigest).hasMatch());
}

TEST(PortalAccountDocuments, BindingsCarryOnlyTheirKindsElements)
{
    struBindInfo bind;
    bind.account = QStringLiteral("u1001");
    bind.MSISDN = QStringLiteral("13800000001");
    bind.verificationCode = QStringLiteral("246810");
    bind.displayName = QStringLiteral("Tester");
    bind.emailAddr = QStringLiteral("t@mirel.test");

    bind.isEmail = false;
    QString doc = bind.coder();
    EXPECT_TRUE(doc.startsWith(QLatin1String(kDecl)));
    EXPECT_TRUE(doc.endsWith(QStringLiteral("</root>\r\n ")));
    EXPECT_TRUE(
        Flat(doc).contains(QStringLiteral("<root><account>u1001</account><MSISDN>13800000001</"
                                          "MSISDN><verificationCode>246810</verificationCode></root>")));

    bind.isEmail = true;
    doc = Flat(bind.coder());
    EXPECT_TRUE(
        doc.contains(QStringLiteral("<root><account>u1001</account><displayName>Tester</"
                                    "displayName><emailAddr>t@mirel.test</emailAddr></root>")));
    EXPECT_FALSE(doc.contains(QStringLiteral("MSISDN")));

    struGetBindIdentity code;
    code.MSISDN = QStringLiteral("13800000001");
    code.operType = QStringLiteral("0");
    EXPECT_EQ(Flat(code.coder()),
              Flat(QLatin1String(kDecl) +
                   QStringLiteral("<root><MSISDN>13800000001</MSISDN><operType>0</operType></root>")));

    struCancelBind cancel;
    cancel.account = QStringLiteral("u1001");
    cancel.operType = QStringLiteral("1");
    EXPECT_EQ(Flat(cancel.coder()), QStringLiteral("<root><account>u1001</account><operType>1</operType>"
                                                   "<verificationCode/></root>"));

    struQueryRNSMSSection section;
    section.mobile = QStringLiteral("a&b");
    EXPECT_EQ(Flat(section.coder()), QStringLiteral("<root><mobile>a&amp;b</mobile></root>"));
}

TEST(PortalAccountDocuments, AnswerParsers)
{
    Res_Invite_User invite;
    EXPECT_TRUE(invite.parser(
        "<result><retCode>0</retCode><retDesc>好</retDesc><inviteRetInfos>"
        "<InviteRetInfo><destUser>1</destUser><retCode>0</retCode><retDesc>成功</retDesc></InviteRetInfo>"
        "<InviteRetInfo><destUser>2</destUser><retCode>209001002</retCode></InviteRetInfo>"
        "<InviteRetInfo><retDesc>x</retDesc><destUser>3</destUser></InviteRetInfo>"
        "</inviteRetInfos></result>"));
    EXPECT_EQ(invite.retCode, QStringLiteral("0"));
    EXPECT_EQ(invite.retDesc, QStringLiteral("好"));
    ASSERT_EQ(invite.qvecUserRes.size(), 3);
    EXPECT_EQ(invite.qvecUserRes[0].retDesc, QStringLiteral("成功"));
    EXPECT_EQ(invite.qvecUserRes[1].retCode, QStringLiteral("209001002"));
    EXPECT_TRUE(invite.qvecUserRes[1].retDesc.isEmpty());
    // destUser stands after retDesc here: searched first, it is found, and retDesc after it is not.
    EXPECT_EQ(invite.qvecUserRes[2].destUser, QStringLiteral("3"));
    EXPECT_TRUE(invite.qvecUserRes[2].retDesc.isEmpty());

    Res_Invite_User none;
    EXPECT_TRUE(none.parser("<result><retCode>0</retCode></result>"));
    EXPECT_TRUE(none.qvecUserRes.isEmpty());
    Res_Invite_User empty;
    EXPECT_FALSE(empty.parser(""));
    EXPECT_FALSE(empty.parser(nullptr));
    EXPECT_TRUE(empty.retCode.isNull());

    Modify_PWD_RES pwd;
    EXPECT_TRUE(pwd.parser("<root><retCode>209006004</retCode><retDesc>原密码错误</retDesc></root>"));
    EXPECT_EQ(pwd.retCode, QStringLiteral("209006004"));
    EXPECT_EQ(pwd.retDesc, QStringLiteral("原密码错误"));

    struReturn ret;
    EXPECT_TRUE(ret.parser("<result><retCode>209003004</retCode><retDesc>d</retDesc></result>"));
    EXPECT_EQ(ret.retCode, QStringLiteral("209003004"));
    EXPECT_TRUE(ret.stcode.isEmpty());
    struReturn missing;
    EXPECT_FALSE(missing.parser(nullptr));
    EXPECT_EQ(missing.retCode, QStringLiteral("-1"));

    Res_Query_RNSMS_Section section;
    EXPECT_TRUE(section.parser(
        "<result><retCode>0</retCode><provName>广东</provName><cityName>深圳</cityName></result>"));
    EXPECT_EQ(section.retCode, QStringLiteral("0"));
    EXPECT_EQ(section.provName, QStringLiteral("广东"));
    EXPECT_EQ(section.cityName, QStringLiteral("深圳"));
    Res_Query_RNSMS_Section noCode;
    EXPECT_TRUE(noCode.parser("<result><provName>广东</provName></result>"));
    EXPECT_EQ(noCode.retCode, QStringLiteral("-1"));
    Res_Query_RNSMS_Section noText;
    EXPECT_FALSE(noText.parser(nullptr));
    EXPECT_EQ(noText.retCode, QStringLiteral("-1"));
}

TEST(GroupTreeDocuments, RequestsCodeTheirChildrenInOrder)
{
    struGetGroupRootTree roots;
    roots.token = QStringLiteral("secret-token");
    roots.accounts = QStringList{QStringLiteral("alice"), QStringLiteral("bob")};
    const QString rootsDoc = roots.coder();
    EXPECT_TRUE(rootsDoc.startsWith(QLatin1String(kDecl)));
    EXPECT_FALSE(rootsDoc.contains(QStringLiteral("secret-token")));
    EXPECT_TRUE(Flat(rootsDoc).endsWith(
        QStringLiteral("<root><accounts><account>alice</account><account>bob</account></accounts></root>")));
    EXPECT_TRUE(Flat(struGetGroupRootTree().coder()).endsWith(QStringLiteral("<root><accounts/></root>")));

    struSendGroupTreeNotice notice;
    notice.account = QStringLiteral("alice");
    for (const char* id : {"1", "2", "3"}) {
        CTreeGroupID g;
        g.groupid = QString::fromLatin1(id);
        g.grouprelationid = QStringLiteral("r") + QLatin1String(id);
        notice.groupids << g;
    }
    notice.nickname = QStringLiteral("A");
    notice.notice = QStringLiteral("<b>开会</b>");
    notice.ifsms = QStringLiteral("1");
    EXPECT_TRUE(Flat(notice.coder())
                    .endsWith(QStringLiteral(
                        "<root><account>alice</account><groupids>"
                        "<groupidinfo><groupid>1</groupid><grouprelationid>r1</grouprelationid></groupidinfo>"
                        "<groupidinfo><groupid>2</groupid><grouprelationid>r2</grouprelationid></groupidinfo>"
                        "<groupidinfo><groupid>3</groupid><grouprelationid>r3</grouprelationid></groupidinfo>"
                        "</groupids><nickname>A</nickname><notice>&lt;b&gt;开会&lt;/b&gt;</notice><ifsms>1</"
                        "ifsms></root>")));

    struGetTreeItemInfo item;
    item.account = QStringLiteral("a");
    item.groupid = QStringLiteral("1");
    item.grouprelationid = QStringLiteral("r1");
    item.retgroupinfo = QStringLiteral("1");
    EXPECT_TRUE(Flat(item.coder())
                    .endsWith(QStringLiteral(
                        "<root><account>a</account><groupid>1</groupid><grouprelationid>r1</grouprelationid>"
                        "<retgroupinfo>1</retgroupinfo></root>")));

    struJoinGroupTreeInvite join;
    join.account = QStringLiteral("a");
    join.groupid = QStringLiteral("1");
    join.grouprelationid = QStringLiteral("r1");
    join.firstnickname = QStringLiteral("N");
    join.joinreason = QStringLiteral("R");
    EXPECT_TRUE(
        Flat(join.coder())
            .endsWith(QStringLiteral("<root><account>a</account><groupinfo><groupid>1</"
                                     "groupid><grouprelationid>r1</grouprelationid></groupinfo>"
                                     "<firstnickname>N</firstnickname><joinreason>R</joinreason></root>")));

    struGetAllGroupTree all;
    all.account = QStringLiteral("a");
    EXPECT_TRUE(Flat(all.coder()).endsWith(QStringLiteral("<root><account>a</account><timeStamp/></root>")));

    struGetGroupTreeMemberByPage page;
    page.account = QStringLiteral("a");
    page.groupid = QStringLiteral("1");
    page.grouprelationid = QStringLiteral("r1");
    page.pageid = QStringLiteral("2");
    page.pagesize = QStringLiteral("50");
    EXPECT_TRUE(Flat(page.coder())
                    .endsWith(QStringLiteral("<root><account>a</account><groupinfo><groupid>1</"
                                             "groupid><grouprelationid>r1</grouprelationid></groupinfo>"
                                             "<pageid>2</pageid><pagesize>50</pagesize></root>")));
    struGetGroupTreeMember member;
    member.account = QStringLiteral("a");
    member.groupid = QStringLiteral("1");
    EXPECT_TRUE(Flat(member.coder())
                    .endsWith(QStringLiteral("<root><account>a</account><groupinfo><groupid>1</"
                                             "groupid><grouprelationid/></groupinfo></root>")));
}

TEST(GroupTreeDocuments, GroupListsFollowTheSearchOrder)
{
    struGetAllGroupTreeRes all;
    EXPECT_TRUE(all.parser(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><result><retcode>0</retcode><retdesc>ok</retdesc>"
        "<timeStamp>42</timeStamp><grouptreeinfo>"
        "<groupinfo><groupid>100</groupid><groupname>总部</groupname><ownerid>alice</ownerid>"
        "<grouprelationid>r100</grouprelationid><membernumer>2</membernumer><logourl>http://l/1.png</logourl>"
        "<adminjid>bob</adminjid></groupinfo>"
        "<other/>"
        "<groupinfo><groupname>研发</groupname><groupid>101</groupid><fatherid>100</fatherid></groupinfo>"
        "</grouptreeinfo></result>"));
    EXPECT_EQ(all.retcode, QStringLiteral("0"));
    EXPECT_EQ(all.retdesc, QStringLiteral("ok"));
    EXPECT_EQ(all.timeStamp, QStringLiteral("42"));
    ASSERT_EQ(all.groups.size(), 2);
    const CTreeGroupItem& first = all.groups[0];
    EXPECT_EQ(first.groupid, QStringLiteral("100"));
    EXPECT_EQ(first.groupname, QStringLiteral("总部"));
    EXPECT_EQ(first.grouprelationid, QStringLiteral("r100"));
    EXPECT_EQ(first.membernumer, QStringLiteral("2"));
    EXPECT_EQ(first.logourl, QStringLiteral("http://l/1.png"));
    EXPECT_EQ(first.adminjid, QStringLiteral("bob"));
    EXPECT_TRUE(first.orgname.isEmpty());
    EXPECT_TRUE(first.localLogoPath.isNull());
    // "groupname" before "groupid": the id is searched first and found, the name after it is not.
    const CTreeGroupItem& second = all.groups[1];
    EXPECT_EQ(second.groupid, QStringLiteral("101"));
    EXPECT_TRUE(second.groupname.isEmpty());
    EXPECT_EQ(second.fatherid, QStringLiteral("100"));
    EXPECT_TRUE(second.logourl.isEmpty());

    struGetGroupRootTreeRes roots;
    EXPECT_TRUE(
        roots.parser("<result><retcode>0</retcode><rootgroupinfo><groupinfo><groupid>100</groupid>"
                     "<membernumer>2</membernumer><userarea>x</userarea><ifmsisdnset>1</ifmsisdnset>"
                     "</groupinfo></rootgroupinfo></result>"));
    ASSERT_EQ(roots.groups.size(), 1);
    EXPECT_TRUE(roots.groups[0].membernumer.isEmpty());
    EXPECT_TRUE(roots.groups[0].userarea.isEmpty());
    EXPECT_EQ(roots.groups[0].ifmsisdnset, QStringLiteral("1"));

    struGetTreeItemInfoRes item;
    EXPECT_TRUE(
        item.parser("<result><retcode>0</retcode><rootgroupinfo><groupinfo><groupid>7</groupid>"
                    "<membernumer>3</membernumer></groupinfo></rootgroupinfo></result>"));
    ASSERT_EQ(item.groups.size(), 1);
    EXPECT_EQ(item.groups[0].membernumer, QStringLiteral("3"));

    // Parent links are data: a loop among them (or a group that is its own parent) is carried as
    // sent, in document order; these records build no tree.
    struGetAllGroupTreeRes loop;
    EXPECT_TRUE(
        loop.parser("<result><retcode>0</retcode><grouptreeinfo>"
                    "<groupinfo><groupid>1</groupid><fatherid>2</fatherid></groupinfo>"
                    "<groupinfo><groupid>2</groupid><fatherid>1</fatherid></groupinfo>"
                    "<groupinfo><groupid>3</groupid><fatherid>3</fatherid></groupinfo>"
                    "</grouptreeinfo></result>"));
    ASSERT_EQ(loop.groups.size(), 3);
    EXPECT_EQ(loop.groups[1].fatherid, QStringLiteral("1"));
    EXPECT_EQ(loop.groups[2].fatherid, QStringLiteral("3"));

    // Without the list element the list stays empty and the answer still parses.
    struGetAllGroupTreeRes bare;
    EXPECT_TRUE(bare.parser("<result><retcode>0</retcode></result>"));
    EXPECT_TRUE(bare.groups.isEmpty());
}

TEST(GroupTreeDocuments, MembersByIdWithNamedItems)
{
    struGetGroupTreeMemberRes res;
    EXPECT_TRUE(
        res.parser("<result><retcode>0</retcode><gpmemlist><gpid>100</gpid>"
                   "<gpmemitem><gpmemid>bob</gpmemid>"
                   "<gpmeminfoitem><gpmeminfoitemname>memberconfig_nick</"
                   "gpmeminfoitemname><gpmeminfoitemval>旧</gpmeminfoitemval></gpmeminfoitem>"
                   "</gpmemitem>"
                   "<gpmemitem><gpmemid>alice</gpmemid>"
                   "<gpmeminfoitem><gpmeminfoitemname>memberconfig_affiliation</"
                   "gpmeminfoitemname><gpmeminfoitemval>OWNER</gpmeminfoitemval></gpmeminfoitem>"
                   "<gpmeminfoitem><gpmeminfoitemname>memberconfig_unknown</"
                   "gpmeminfoitemname><gpmeminfoitemval>x</gpmeminfoitemval></gpmeminfoitem>"
                   "<gpmeminfoitem><gpmeminfoitemval>lost</"
                   "gpmeminfoitemval><gpmeminfoitemname>memberconfig_desc</gpmeminfoitemname></gpmeminfoitem>"
                   "<gpmeminfoitem><gpmeminfoitemname>opresult_memberopret</"
                   "gpmeminfoitemname><gpmeminfoitemval>0</gpmeminfoitemval></gpmeminfoitem>"
                   "</gpmemitem>"
                   "<gpmemitem><gpmemid>bob</gpmemid>"
                   "<gpmeminfoitem><gpmeminfoitemname>memberconfig_nick</"
                   "gpmeminfoitemname><gpmeminfoitemval>新</gpmeminfoitemval></gpmeminfoitem>"
                   "<gpmeminfoitem><gpmeminfoitemname>memberconfig_logo</"
                   "gpmeminfoitemname><gpmeminfoitemval>http://l/b</gpmeminfoitemval></gpmeminfoitem>"
                   "</gpmemitem>"
                   "</gpmemlist></result>"));
    EXPECT_EQ(res.gpid, QStringLiteral("100"));
    EXPECT_TRUE(res.spare.isNull());
    ASSERT_EQ(res.members.size(), 2);
    const CTreeGroupMemberItem bob = res.members.value(QStringLiteral("bob"));
    EXPECT_EQ(bob.gpmemid, QStringLiteral("bob"));
    EXPECT_EQ(bob.nick, QStringLiteral("新"));  // the later member replaced the earlier one
    EXPECT_EQ(bob.logo, QStringLiteral("http://l/b"));
    const CTreeGroupMemberItem alice = res.members.value(QStringLiteral("alice"));
    EXPECT_EQ(alice.affiliation, QStringLiteral("OWNER"));
    EXPECT_TRUE(alice.nick.isEmpty());
    EXPECT_TRUE(alice.desc.isEmpty());  // its value stood before its name
    EXPECT_EQ(alice.memberopret, QStringLiteral("0"));
}

TEST(GroupTreeDocuments, EmptyMalformedAndDeepAnswers)
{
    struJoinGroupTreeRes empty;
    EXPECT_FALSE(empty.parser(""));
    EXPECT_EQ(empty.retcode, QStringLiteral("-1"));
    struSendGroupTreeNoticeRes none;
    EXPECT_FALSE(none.parser(nullptr));
    EXPECT_EQ(none.retcode, QStringLiteral("-1"));

    // Ill-formed or foreign documents parse to empty fields; the worker then reports a failure.
    for (const char* text : {"not xml at all", "<result><retcode>0", "<html><retcode>0</retcode></html>",
                             "<result><gpmemlist><gpmemitem><gpmemid>a</gpmemid>"}) {
        struGetGroupTreeMemberRes res;
        EXPECT_TRUE(res.parser(text)) << text;
        EXPECT_TRUE(res.retcode.isEmpty() || res.retcode == QStringLiteral("0")) << text;
    }

    // A very deep answer, and deep nesting inside the list, are walked without recursion.
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<groupinfo>";
    struGetAllGroupTreeRes tooDeep;
    EXPECT_TRUE(tooDeep.parser(deep.c_str()));
    EXPECT_TRUE(tooDeep.retcode.isEmpty());
    EXPECT_TRUE(tooDeep.groups.isEmpty());

    std::string nested = "<result><retcode>0</retcode><grouptreeinfo><groupinfo><groupid>1</groupid>";
    for (int i = 0; i < 100000; ++i)
        nested += "<groupinfo>";
    for (int i = 0; i < 100000; ++i)
        nested += "</groupinfo>";
    nested += "</groupinfo></grouptreeinfo></result>";
    struGetAllGroupTreeRes inner;
    EXPECT_TRUE(inner.parser(nested.c_str()));
    ASSERT_EQ(inner.groups.size(), 1);
    EXPECT_EQ(inner.groups[0].groupid, QStringLiteral("1"));
}
