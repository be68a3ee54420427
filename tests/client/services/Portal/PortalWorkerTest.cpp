// The portal service end to end: the API queues on the worker, the worker talks to the operator's
// portal server (or to scripted answers of it) and posts its result events to the bus.
#include "client/core/KovAuthMgr.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/MsgHeader.h"
#include "client/services/Portal/GroupTreeAnswers.h"
#include "client/services/Portal/PortalApi.h"
#include "client/services/Portal/PortalWorker.h"
#include "client/services/Portal/PortalWorkerInterface.h"
#include "operator/auth/HttpPeerServer.h"
#include "operator/portal/PortalServer.h"
#include "tests/client/core/ConfigFixture.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QObject>

using mirelpeers::HttpPeerAnswer;
using mirelpeers::HttpPeerRequest;
using mirelpeers::HttpPeerServer;
using mirelpeers::PortalServer;

namespace {

const char kNetworkFailed[] = "网络异常，请稍后重试。";
const char kRequestFailed[] = "请求发送失败，请稍后重试。";

struct SeenEvent
{
    qint32 msgId;
    qint32 seqId;
    QByteArray body;
    bool result;
};

class EventSink : public QObject
{
public:
    EventSink() { KovEventMgr::GetInstance()->Attach(this); }
    ~EventSink() override { KovEventMgr::GetInstance()->Detach(this); }
    QList<SeenEvent> events;

    // Waits for the next event of the id not taken yet and takes it.
    bool Take(qint32 msgId, SeenEvent* out, int timeoutMs = 20000)
    {
        int at = -1;
        const bool found = mireltest::WaitFor(
            [&] {
                for (int i = 0; i < events.size(); ++i)
                    if (events[i].msgId == msgId) {
                        at = i;
                        return true;
                    }
                return false;
            },
            timeoutMs);
        if (found) {
            *out = events.takeAt(at);
        }
        return found;
    }

protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() != static_cast<QEvent::Type>(eLum::KovEvent::kBaseEventType))
            return;
        const auto* e = static_cast<const KovBaseEvent*>(event);
        if ((e->GetMsgId() & 0xFF00) == 0xA000)
            events.append(SeenEvent{e->GetMsgId(), e->GetSeqId(), e->GetBody(), e->GetResult()});
    }
};

template <typename T>
T Decode(const SeenEvent& e)
{
    T record;
    ObjectFromByteStream(e.body.constData(), e.body.size(), &record);
    return record;
}

QByteArray BasicOf(const char* pair)
{
    return "Basic " + QByteArray(pair).toBase64();
}

HttpPeerAnswer XmlAnswer(const QByteArray& body)
{
    HttpPeerAnswer answer;
    answer.body = body;
    return answer;
}

class PortalWorkerTest : public ConfigFixture
{
protected:
    PortalWorkerTest()
        : portal([](const QString& user, const QString& token) {
              return (user == QLatin1String("alice") && token == QLatin1String("alice-token")) ||
                     (user == QLatin1String("alice") && token == QLatin1String("fresh-token")) ||
                     (user == QLatin1String("bob") && token == QLatin1String("bob-token"));
          })
    {
    }

    void SetUp() override
    {
        ConfigFixture::SetUp();
        portal.AddUser(QStringLiteral("alice"), QStringLiteral("secret"), QString(),
                       QStringLiteral("alice@mirel.test"));
        portal.AddUser(QStringLiteral("bob"), QStringLiteral("pw"), QStringLiteral("+8613800000002"));
        portal.AddSection(QStringLiteral("139"), QStringLiteral("广东"), QStringLiteral("深圳"));
        PortalServer::Group group;
        group.groupid = QStringLiteral("100");
        group.grouprelationid = QStringLiteral("r100");
        group.groupname = QStringLiteral("总部");
        group.ownerid = QStringLiteral("alice");
        group.members = {
            {QStringLiteral("alice"), QStringLiteral("OWNER"), QStringLiteral("Alice"), QString(), QString()},
            {QStringLiteral("bob"), QStringLiteral("MEMBER"), QStringLiteral("Bob"), QString(), QString()}};
        portal.AddGroup(group);
        PortalServer::Group child = group;
        child.groupid = QStringLiteral("101");
        child.grouprelationid = QStringLiteral("r101");
        child.groupname = QStringLiteral("研发");
        child.fatherid = QStringLiteral("100");
        child.members.removeLast();
        portal.AddGroup(child);
        ASSERT_TRUE(http.Start([this](const HttpPeerRequest& r) { return portal.Handle(r); }));
        KovAuthMgr::GetInstance().SetAuthInfo(QStringLiteral("8000000001"), QStringLiteral("alice"),
                                              QStringLiteral("alice-token"), 30);
    }

    void TearDown() override
    {
        http.ReleaseHeld();
        Portal_Uninit();
        http.Stop();
        KovAuthMgr::GetInstance().SetAuthInfo(QString(), QString(), QString(), 0);
        ConfigFixture::TearDown();
    }

    void Start() { Portal_Init(http.BaseUrl() + QStringLiteral("/")); }

    // The requests the server saw on the servlet.
    std::vector<HttpPeerRequest> On(const char* servlet) const
    {
        std::vector<HttpPeerRequest> found;
        for (const HttpPeerRequest& r : http.Requests())
            if (r.path == QByteArray("/Portal/servlet/") + servlet)
                found.push_back(r);
        return found;
    }

    PortalServer portal;
    HttpPeerServer http;
    EventSink sink;
};

}  // namespace

TEST_F(PortalWorkerTest, AccountRequestsAgainstThePortalServer)
{
    Start();
    Request_Invite_User invite;
    invite.token = QStringLiteral("alice-token");
    invite.account = QStringLiteral("alice");
    invite.displayName = QStringLiteral("Alice");
    invite.destUser = QStringLiteral("13900000009,+8613800000002");
    invite.inviteType = QStringLiteral("0");
    ASSERT_EQ(Regist_InviteUser(1000, invite), 0);
    SeenEvent e;
    ASSERT_TRUE(sink.Take(kMsgPortalInviteUser, &e));
    EXPECT_EQ(e.seqId, kPortalResultSeqId);
    EXPECT_TRUE(e.result);
    const Res_Invite_User invited = Decode<Res_Invite_User>(e);
    EXPECT_EQ(invited.request.destUser, invite.destUser);
    EXPECT_EQ(invited.request.token, invite.token);
    ASSERT_EQ(invited.qvecUserRes.size(), 2);
    EXPECT_EQ(invited.qvecUserRes[0].retCode, QStringLiteral("0"));
    EXPECT_EQ(invited.qvecUserRes[1].retCode, QString::fromLatin1(PortalServer::kAlreadyUser));
    EXPECT_EQ(portal.Invited(QStringLiteral("alice")), QStringList{QStringLiteral("13900000009")});
    ASSERT_EQ(On("inviteUserServlet").size(), 1u);
    const HttpPeerRequest sent = On("inviteUserServlet")[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.headers.value("authorization"), BasicOf("alice:alice-token"));
    EXPECT_EQ(sent.headers.value("user-agent"), "Mozilla/5.0");
    EXPECT_FALSE(sent.body.contains("alice-token"));

    // A mobile binding: the code goes out without authorization, the binding with it.
    struGetBindIdentity code;
    code.MSISDN = QStringLiteral("13900000009");
    code.operType = QStringLiteral("0");
    ASSERT_EQ(GetBindIdentity(4711, code), 0);
    ASSERT_TRUE(sink.Take(kMsgPortalGetBindIdentity, &e));
    EXPECT_TRUE(e.result);
    EXPECT_EQ(e.seqId, kPortalResultSeqId);
    const struReturn codeAnswer = Decode<struReturn>(e);
    EXPECT_TRUE(codeAnswer.target.isEmpty());
    EXPECT_FALSE(codeAnswer.isEmail);
    EXPECT_FALSE(codeAnswer.stcode.isEmpty());
    ASSERT_EQ(On("getMSISDNVerifyCodeServlet").size(), 1u);
    EXPECT_FALSE(On("getMSISDNVerifyCodeServlet")[0].headers.contains("authorization"));

    struBindInfo bind;
    bind.account = QStringLiteral("alice");
    bind.MSISDN = QStringLiteral("13900000009");
    bind.verificationCode = portal.PendingVerifyCode(bind.MSISDN);
    ASSERT_EQ(BindUser(1000, bind), 0);
    ASSERT_TRUE(sink.Take(kMsgPortalBindUser, &e));
    EXPECT_TRUE(e.result);
    struReturn bound = Decode<struReturn>(e);
    EXPECT_EQ(bound.target, QStringLiteral("13900000009"));
    EXPECT_FALSE(bound.isEmail);
    EXPECT_EQ(portal.Mobile(QStringLiteral("alice")), QStringLiteral("13900000009"));
    EXPECT_EQ(On("bindMobileServlet").size(), 1u);

    bind.isEmail = true;
    bind.displayName = QStringLiteral("Alice");
    bind.emailAddr = QStringLiteral("alice@work.test");
    ASSERT_EQ(BindUser(1000, bind), 0);
    ASSERT_TRUE(sink.Take(kMsgPortalBindUser, &e));
    EXPECT_TRUE(e.result);
    bound = Decode<struReturn>(e);
    EXPECT_EQ(bound.target, QStringLiteral("alice@work.test"));
    EXPECT_TRUE(bound.isEmail);
    EXPECT_EQ(portal.PendingEmail(QStringLiteral("alice")), QStringLiteral("alice@work.test"));
    EXPECT_EQ(On("getBindEmailLinkServlet").size(), 1u);

    struCancelBind cancel;
    cancel.account = QStringLiteral("alice");
    cancel.operType = QStringLiteral("1");
    ASSERT_EQ(CancelBind(1000, cancel), 0);
    ASSERT_TRUE(sink.Take(kMsgPortalCancelBind, &e));
    EXPECT_TRUE(e.result);
    const struReturn unbound = Decode<struReturn>(e);
    EXPECT_EQ(unbound.target, QStringLiteral("1"));
    EXPECT_TRUE(unbound.isEmail);
    EXPECT_TRUE(portal.Email(QStringLiteral("alice")).isEmpty());

    Modify_User_Pwd pwd;
    pwd.account = QStringLiteral("alice");
    pwd.oldPasswd = QStringLiteral("secret");
    pwd.newPasswd = QStringLiteral("new-secret");
    ASSERT_EQ(Modify_UserPwd(1000, pwd), 0);
    ASSERT_TRUE(sink.Take(kMsgPortalModifyPwd, &e));
    EXPECT_TRUE(e.result);
    EXPECT_EQ(Decode<Modify_PWD_RES>(e).request.newPasswd, QStringLiteral("new-secret"));
    EXPECT_TRUE(portal.PasswordIs(QStringLiteral("alice"), QStringLiteral("new-secret")));
    ASSERT_EQ(Modify_UserPwd(1000, pwd), 0);  // the old password is wrong now
    ASSERT_TRUE(sink.Take(kMsgPortalModifyPwd, &e));
    EXPECT_FALSE(e.result);
    const Modify_PWD_RES refused = Decode<Modify_PWD_RES>(e);
    EXPECT_EQ(refused.retCode, QString::fromLatin1(PortalServer::kOldPasswordWrong));
    EXPECT_EQ(refused.retDesc, QString::fromUtf8(kRequestFailed));

    struQueryRNSMSSection section;
    section.mobile = QStringLiteral("+8613912345678");
    ASSERT_EQ(QueryRNSMSSection(GetNextSequenceId(), section), 0);
    ASSERT_TRUE(sink.Take(kMsgPortalQueryRNSMSSection, &e));
    EXPECT_TRUE(e.result);
    EXPECT_EQ(e.seqId, kPortalResultSeqId);
    EXPECT_EQ(Decode<Res_Query_RNSMS_Section>(e).provName, QStringLiteral("广东"));
}

TEST_F(PortalWorkerTest, GroupTreeRequestsAgainstThePortalServer)
{
    Start();
    SeenEvent e;
    struGetAllGroupTree all;
    all.account = QStringLiteral("bob");
    ASSERT_EQ(GetGroupAllTree(1000, all), 0);
    ASSERT_TRUE(sink.Take(kMsgPortalGetGroupAllTree, &e));
    EXPECT_TRUE(e.result);
    EXPECT_EQ(e.seqId, kPortalResultSeqId);
    const struGetAllGroupTreeRes tree = Decode<struGetAllGroupTreeRes>(e);
    ASSERT_EQ(tree.groups.size(), 1);
    EXPECT_EQ(tree.groups[0].groupname, QStringLiteral("总部"));
    EXPECT_EQ(tree.groups[0].membernumer, QStringLiteral("2"));
    EXPECT_FALSE(tree.timeStamp.isEmpty());

    struGetGroupRootTree roots;
    roots.accounts = QStringList{QStringLiteral("bob"), QStringLiteral("alice")};
    ASSERT_EQ(GetOwerRootGroup(1000, roots), 0);
    ASSERT_TRUE(sink.Take(kMsgPortalGetOwnerRootGroup, &e));
    EXPECT_TRUE(e.result);
    const struGetGroupRootTreeRes rootRes = Decode<struGetGroupRootTreeRes>(e);
    ASSERT_EQ(rootRes.groups.size(), 1);
    EXPECT_EQ(rootRes.groups[0].groupid, QStringLiteral("100"));
    EXPECT_TRUE(rootRes.groups[0].membernumer.isEmpty());

    struGetTreeItemInfo item;
    item.account = QStringLiteral("alice");
    item.groupid = QStringLiteral("100");
    item.grouprelationid = QStringLiteral("r100");
    item.retgroupinfo = QStringLiteral("1");
    ASSERT_EQ(GetRelationalGroupInfo(1000, item), 0);
    ASSERT_TRUE(sink.Take(kMsgPortalGetRelationalGroupInfo, &e));
    EXPECT_TRUE(e.result);
    EXPECT_EQ(Decode<struGetTreeItemInfoRes>(e).groups.size(), 2);

    // An account joins itself only: alice cannot make bob join; bob, logged in, can.
    struJoinGroupTreeInvite join;
    join.account = QStringLiteral("bob");
    join.groupid = QStringLiteral("101");
    join.grouprelationid = QStringLiteral("r101");
    join.firstnickname = QStringLiteral("小波");
    ASSERT_EQ(JoinToGroup(1000, join), 0);
    ASSERT_TRUE(sink.Take(kMsgPortalJoinToGroup, &e));
    EXPECT_EQ(Decode<struJoinGroupTreeRes>(e).retcode, QStringLiteral("209020004"));
    EXPECT_EQ(portal.MemberIds(QStringLiteral("101")), QStringList{QStringLiteral("alice")});
    KovAuthMgr::GetInstance().SetAuthInfo(QStringLiteral("8000000002"), QStringLiteral("bob"),
                                          QStringLiteral("bob-token"), 30);
    ASSERT_EQ(JoinToGroup(1000, join), 0);
    ASSERT_TRUE(sink.Take(kMsgPortalJoinToGroup, &e));
    EXPECT_TRUE(e.result);
    EXPECT_EQ(portal.MemberIds(QStringLiteral("101")),
              (QStringList{QStringLiteral("alice"), QStringLiteral("bob")}));
    KovAuthMgr::GetInstance().SetAuthInfo(QStringLiteral("8000000001"), QStringLiteral("alice"),
                                          QStringLiteral("alice-token"), 30);

    struGetGroupTreeMemberByPage page;
    page.account = QStringLiteral("alice");
    page.groupid = QStringLiteral("101");
    page.grouprelationid = QStringLiteral("r101");
    page.pageid = QStringLiteral("2");
    page.pagesize = QStringLiteral("1");
    ASSERT_EQ(GetGroupTreeMemberInfoByPage(1000, page), 0);
    ASSERT_TRUE(sink.Take(kMsgPortalGetGroupTreeMemberByPage, &e));
    EXPECT_TRUE(e.result);
    const struGetGroupTreeMemberRes second = Decode<struGetGroupTreeMemberRes>(e);
    EXPECT_EQ(second.gpid, QStringLiteral("101"));
    ASSERT_EQ(second.members.keys(), QStringList{QStringLiteral("bob")});
    EXPECT_EQ(second.members.first().nick, QStringLiteral("小波"));

    struGetGroupTreeMember members;
    members.account = QStringLiteral("alice");
    members.groupid = QStringLiteral("100");
    members.grouprelationid = QStringLiteral("r100");
    ASSERT_EQ(GetGroupTreeMemberInfo(1000, members), 0);
    ASSERT_TRUE(sink.Take(kMsgPortalGetGroupTreeMember, &e));
    EXPECT_TRUE(e.result);
    EXPECT_EQ(Decode<struGetGroupTreeMemberRes>(e).members.value(QStringLiteral("alice")).affiliation,
              QStringLiteral("OWNER"));

    struSendGroupTreeNotice notice;
    notice.account = QStringLiteral("alice");
    CTreeGroupID id;
    id.groupid = QStringLiteral("100");
    id.grouprelationid = QStringLiteral("r100");
    notice.groupids << id;
    id.groupid = QStringLiteral("101");
    id.grouprelationid = QStringLiteral("r101");
    notice.groupids << id;
    notice.notice = QStringLiteral("明天开会");
    ASSERT_EQ(SendNoticeToGroups(1000, notice), 0);
    ASSERT_TRUE(sink.Take(kMsgPortalSendNoticeToGroups, &e));
    EXPECT_TRUE(e.result);
    ASSERT_EQ(portal.Notices().size(), 1);
    EXPECT_EQ(portal.Notices()[0].groupids, (QStringList{QStringLiteral("100"), QStringLiteral("101")}));
    EXPECT_EQ(portal.Notices()[0].notice, QStringLiteral("明天开会"));

    // An unknown group is the server's refusal: its code stays, its text becomes the worker's.
    join.groupid = QStringLiteral("999");
    ASSERT_EQ(JoinToGroup(1000, join), 0);
    ASSERT_TRUE(sink.Take(kMsgPortalJoinToGroup, &e));
    EXPECT_FALSE(e.result);
    const struJoinGroupTreeRes refused = Decode<struJoinGroupTreeRes>(e);
    EXPECT_EQ(refused.retcode, QString::fromLatin1(PortalServer::kNoSuchGroup));
    EXPECT_EQ(refused.retdesc, QString::fromUtf8(kRequestFailed));
}

TEST_F(PortalWorkerTest, ReturnCodeRules)
{
    Start();
    struct Kind
    {
        qint32 msgId;
        const char* servlet;
        const char* root;
        const char* codeName;
        bool textZeroOnly;  // success only for the exact text "0"
    };
    const Kind kinds[] = {
        {kMsgPortalInviteUser, "inviteUserServlet", "result", "retCode", true},
        {kMsgPortalModifyPwd, "modifyPasswordServlet", "root", "retCode", true},
        {kMsgPortalGetBindIdentity, "getMSISDNVerifyCodeServlet", "result", "retCode", true},
        {kMsgPortalBindUser, "bindMobileServlet", "result", "retCode", false},
        {kMsgPortalCancelBind, "unBindServlet", "result", "retCode", false},
        {kMsgPortalQueryRNSMSSection, "queryRNSMSSectionsServlet", "result", "retCode", false},
        {kMsgPortalGetOwnerRootGroup, "getOwnerRootGroupServlet", "result", "retcode", false},
        {kMsgPortalGetRelationalGroupInfo, "getRelationalGroupInfoServlet", "result", "retcode", false},
        {kMsgPortalJoinToGroup, "joinToGroupServlet", "result", "retcode", false},
        {kMsgPortalSendNoticeToGroups, "noticeToGroupsServlet", "result", "retcode", false},
        {kMsgPortalGetGroupAllTree, "getGroupTreeServlet", "result", "retcode", false},
        {kMsgPortalGetGroupTreeMember, "getGroupMemberInfoServlet", "result", "retcode", false},
        {kMsgPortalGetGroupTreeMemberByPage, "getGroupMemberInfoByPageServlet", "result", "retcode", false},
    };
    struct Code
    {
        const char* text;  // null: no code element at all
        bool successForZeroText;
        bool successForReadsAsZero;
    };
    // A missing or empty code, or one without digits, is a failure for every request.
    const Code codes[] = {{"0", true, true},          {"00", false, true}, {" -0x", false, true},
                          {nullptr, false, false},    {"", false, false},  {"abc", false, false},
                          {"209003004", false, false}};
    auto post = [](qint32 msgId) {
        switch (msgId) {
            case kMsgPortalInviteUser:
                return Regist_InviteUser(1, Request_Invite_User());
            case kMsgPortalModifyPwd:
                return Modify_UserPwd(1, Modify_User_Pwd());
            case kMsgPortalGetBindIdentity:
                return GetBindIdentity(1, struGetBindIdentity());
            case kMsgPortalBindUser:
                return BindUser(1, struBindInfo());
            case kMsgPortalCancelBind:
                return CancelBind(1, struCancelBind());
            case kMsgPortalQueryRNSMSSection:
                return QueryRNSMSSection(1, struQueryRNSMSSection());
            case kMsgPortalGetOwnerRootGroup:
                return GetOwerRootGroup(1, struGetGroupRootTree());
            case kMsgPortalGetRelationalGroupInfo:
                return GetRelationalGroupInfo(1, struGetTreeItemInfo());
            case kMsgPortalJoinToGroup:
                return JoinToGroup(1, struJoinGroupTreeInvite());
            case kMsgPortalSendNoticeToGroups:
                return SendNoticeToGroups(1, struSendGroupTreeNotice());
            case kMsgPortalGetGroupAllTree:
                return GetGroupAllTree(1, struGetAllGroupTree());
            case kMsgPortalGetGroupTreeMember:
                return GetGroupTreeMemberInfo(1, struGetGroupTreeMember());
            default:
                return GetGroupTreeMemberInfoByPage(1, struGetGroupTreeMemberByPage());
        }
    };
    for (const Code& code : codes) {
        for (const Kind& kind : kinds) {
            QByteArray doc = QByteArray("<") + kind.root + ">";
            if (code.text)
                doc += QByteArray("<") + kind.codeName + ">" + code.text + "</" + kind.codeName + ">";
            doc += "<retDesc>server text</retDesc><retdesc>server text</retdesc></" + QByteArray(kind.root) +
                   ">";
            portal.Script(QString::fromLatin1(kind.servlet), XmlAnswer(doc));
        }
        for (const Kind& kind : kinds) {
            const std::string what =
                std::string(kind.servlet) + " code " + (code.text ? code.text : "(none)");
            // An empty request serialises too (null texts) and is handed over.
            ASSERT_EQ(post(kind.msgId), 0) << what;
            SeenEvent e;
            ASSERT_TRUE(sink.Take(kind.msgId, &e)) << what;
            const bool expected = kind.textZeroOnly ? code.successForZeroText : code.successForReadsAsZero;
            EXPECT_EQ(e.result, expected) << what;
            EXPECT_EQ(e.seqId, kPortalResultSeqId) << what;
            if (!expected && kind.msgId == kMsgPortalJoinToGroup) {
                EXPECT_EQ(Decode<struJoinGroupTreeRes>(e).retdesc, QString::fromUtf8(kRequestFailed)) << what;
            }
            if (!expected && kind.msgId == kMsgPortalCancelBind) {
                EXPECT_EQ(Decode<struReturn>(e).retDesc, QString::fromUtf8(kRequestFailed)) << what;
            }
        }
    }
}

TEST_F(PortalWorkerTest, VerificationCodeOfANumberBoundElsewhere)
{
    Start();
    const std::pair<const char*, const char*> cases[] = {
        {"0", "该手机号码已绑定其它Mirel帐号。"}, {"1", "系统忙，请稍后重试。"}, {"2", kRequestFailed}};
    portal.Script(QStringLiteral("getMSISDNVerifyCodeServlet"),
                  XmlAnswer("<result><retCode>209002600</retCode><retDesc>x</retDesc></result>"));
    for (const auto& c : cases) {
        struGetBindIdentity code;
        code.MSISDN = QStringLiteral("13800000002");
        code.operType = QString::fromLatin1(c.first);
        ASSERT_EQ(GetBindIdentity(1000, code), 0);
        SeenEvent e;
        ASSERT_TRUE(sink.Take(kMsgPortalGetBindIdentity, &e));
        EXPECT_FALSE(e.result) << c.first;
        const struReturn answer = Decode<struReturn>(e);
        EXPECT_EQ(answer.retCode, QStringLiteral("209002600"));
        EXPECT_EQ(answer.retDesc, QString::fromUtf8(c.second)) << c.first;
    }
    // Unbinding a mobile number (operType 0 or 2) reports no mail address.
    for (const char* type : {"0", "2"}) {
        struCancelBind cancel;
        cancel.account = QStringLiteral("alice");
        cancel.operType = QString::fromLatin1(type);
        ASSERT_EQ(CancelBind(1000, cancel), 0);
        SeenEvent e;
        ASSERT_TRUE(sink.Take(kMsgPortalCancelBind, &e));
        EXPECT_FALSE(Decode<struReturn>(e).isEmail) << type;
        EXPECT_EQ(Decode<struReturn>(e).target, QString::fromLatin1(type));
    }
}

TEST_F(PortalWorkerTest, FailuresOfTheExchange)
{
    Start();
    HttpPeerAnswer error;
    error.status = 500;
    error.body = "<result><retCode>0</retCode></result>";
    portal.Script(QStringLiteral("inviteUserServlet"), error);
    Request_Invite_User invite;
    invite.account = QStringLiteral("alice");
    invite.destUser = QStringLiteral("13900000009");
    ASSERT_EQ(Regist_InviteUser(1000, invite), 0);
    SeenEvent e;
    ASSERT_TRUE(sink.Take(kMsgPortalInviteUser, &e));
    EXPECT_FALSE(e.result);
    const Res_Invite_User failed = Decode<Res_Invite_User>(e);
    EXPECT_EQ(failed.retDesc, QString::fromUtf8(kRequestFailed));
    EXPECT_EQ(failed.request.destUser, invite.destUser);  // the copy is made whatever the outcome

    // Credentials the server does not know: 401.
    KovAuthMgr::GetInstance().SetAuthInfo(QStringLiteral("8000000001"), QStringLiteral("alice"),
                                          QStringLiteral("stale-token"), 30);
    struGetAllGroupTree all;
    ASSERT_EQ(GetGroupAllTree(1000, all), 0);
    ASSERT_TRUE(sink.Take(kMsgPortalGetGroupAllTree, &e));
    EXPECT_FALSE(e.result);
    EXPECT_EQ(Decode<struGetAllGroupTreeRes>(e).retdesc, QString::fromUtf8(kRequestFailed));

    // An answer nested too deep to hold its code where it belongs, or one whose code is an entity
    // (entities are never expanded), is refused like any answer without a success code.
    QByteArray deep = "<result>";
    for (int i = 0; i < 100000; ++i)
        deep += "<result>";
    portal.Script(QStringLiteral("getGroupTreeServlet"), XmlAnswer(deep + "<retcode>0</retcode>"));
    KovAuthMgr::GetInstance().SetAuthInfo(QStringLiteral("8000000001"), QStringLiteral("alice"),
                                          QStringLiteral("alice-token"), 30);
    ASSERT_EQ(GetGroupAllTree(1000, all), 0);
    ASSERT_TRUE(sink.Take(kMsgPortalGetGroupAllTree, &e));
    EXPECT_FALSE(e.result);
    EXPECT_TRUE(Decode<struGetAllGroupTreeRes>(e).retcode.isEmpty());
    portal.Script(QStringLiteral("joinToGroupServlet"),
                  XmlAnswer("<!DOCTYPE result [<!ENTITY z \"0\">]><result><retcode>&z;</retcode></result>"));
    ASSERT_EQ(JoinToGroup(1000, struJoinGroupTreeInvite()), 0);
    ASSERT_TRUE(sink.Take(kMsgPortalJoinToGroup, &e));
    EXPECT_FALSE(e.result);

    // A base address the transport cannot open is a network failure.
    Portal_Uninit();
    Portal_Init(QStringLiteral("no-scheme/"));
    ASSERT_EQ(JoinToGroup(1000, struJoinGroupTreeInvite()), 0);
    ASSERT_TRUE(sink.Take(kMsgPortalJoinToGroup, &e));
    EXPECT_FALSE(e.result);
    EXPECT_EQ(Decode<struJoinGroupTreeRes>(e).retdesc, QString::fromUtf8(kNetworkFailed));
}

TEST_F(PortalWorkerTest, ATokenRefreshChangesTheNextRequestsAuthorization)
{
    Start();
    SeenEvent e;
    testing::internal::CaptureStdout();
    ASSERT_EQ(GetGroupAllTree(1000, struGetAllGroupTree()), 0);
    ASSERT_TRUE(sink.Take(kMsgPortalGetGroupAllTree, &e));
    KovAuthMgr::GetInstance().SetAuthInfo(QStringLiteral("8000000001"), QStringLiteral("alice"),
                                          QStringLiteral("fresh-token"), 30);
    ASSERT_EQ(GetGroupAllTree(1001, struGetAllGroupTree()), 0);
    ASSERT_TRUE(sink.Take(kMsgPortalGetGroupAllTree, &e));
    EXPECT_TRUE(e.result);
    // Each request's dispatch line is on standard output, in the order they were handled.
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string line = "PortalWorker::OnMessage, MsgID = " + std::to_string(kMsgPortalGetGroupAllTree);
    EXPECT_NE(out.find(line + ", SeqId = 1000\n" + line + ", SeqId = 1001\n"), std::string::npos) << out;
    const auto sent = On("getGroupTreeServlet");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].headers.value("authorization"), BasicOf("alice:alice-token"));
    EXPECT_EQ(sent[1].headers.value("authorization"), BasicOf("alice:fresh-token"));
}

TEST_F(PortalWorkerTest, SetUpKeepsTheFirstAddressAndRefusesWithoutAWorker)
{
    // Before Portal_Init nothing is taken.
    EXPECT_EQ(Portal_Uninit(), 0);
    EXPECT_EQ(QueryRNSMSSection(7, struQueryRNSMSSection()), -1);
    EXPECT_EQ(PortalWorkerInterface::GetWorker(), nullptr);

    EXPECT_EQ(Portal_Init(http.BaseUrl() + QStringLiteral("/")), 0);
    PortalWorker* first = PortalWorkerInterface::GetWorker();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsAttached());
    EXPECT_EQ(Portal_Init(QStringLiteral("https://elsewhere.invalid/")), 0);
    EXPECT_EQ(PortalWorkerInterface::GetWorker(), first);
    EXPECT_EQ(first->GetBaseUrl(), http.BaseUrl() + QStringLiteral("/"));
    EXPECT_EQ(first->GetAuthorization(), QString::fromLatin1(BasicOf("alice:alice-token")));

    // An id the worker does not know is dropped without an event; the next request is served.
    const QByteArray body = "x";
    EXPECT_TRUE(Portal::PostRequestToWorker(0xA0FF, 5, body.constData(), body.size()));
    EXPECT_FALSE(Portal::PostRequestToWorker(kMsgPortalJoinToGroup, 5, nullptr, 0));
    ASSERT_EQ(JoinToGroup(1000, struJoinGroupTreeInvite()), 0);
    SeenEvent e;
    ASSERT_TRUE(sink.Take(kMsgPortalJoinToGroup, &e));
    EXPECT_TRUE(sink.events.isEmpty());
    EXPECT_EQ(On("joinToGroupServlet").size(), 1u);
    EXPECT_EQ(http.Requests().size(), 1u);

    EXPECT_EQ(Portal_Uninit(), 0);
    EXPECT_EQ(PortalWorkerInterface::GetWorker(), nullptr);
    EXPECT_EQ(JoinToGroup(1000, struJoinGroupTreeInvite()), -1);
}

TEST_F(PortalWorkerTest, AFullQueueRefusesTheRequest)
{
    Start();
    HttpPeerAnswer held;
    held.body = "<result><retCode>0</retCode></result>";
    held.hold = true;
    portal.Script(QStringLiteral("inviteUserServlet"), held);
    Request_Invite_User invite;
    invite.account = QStringLiteral("alice");
    ASSERT_EQ(Regist_InviteUser(1000, invite), 0);
    ASSERT_TRUE(mireltest::WaitFor([&] { return http.HeldCount() == 1; }, 20000));
    // The worker is busy with the first request; the queue takes exactly its capacity more.
    int taken = 0;
    while (taken <= PortalWorker::kCapacity && Regist_InviteUser(1000, invite) == 0)
        ++taken;
    EXPECT_EQ(taken, PortalWorker::kCapacity);
    EXPECT_EQ(Regist_InviteUser(1000, invite), -1);
    EXPECT_GE(PortalWorkerInterface::GetWorker()->GetDropCount(), 2);
}
