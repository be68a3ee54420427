// The feed-and-settings client end to end: the API and the requester queue on the worker, the
// worker talks to the operator's feed-and-settings server (on the upload server's listener) or to
// scripted answers, and its results reach the event bus or the object that asked.
#include "client/api/FeedDataStream.h"
#include "client/core/ELumObject.h"
#include "client/core/KovAuthMgr.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/MsgHeader.h"
#include "client/core/RcsLogHolder.h"
#include "client/core/log/LogOne.h"
#include "client/logic/Transfer/ReBrokenTransfer.h"
#include "client/services/OSE/KovOSEEvent.h"
#include "client/services/OSE/OSEApi.h"
#include "client/services/OSE/OSEByteForm.h"
#include "client/services/OSE/OSEHttpConnection.h"
#include "client/services/OSE/OSERequester.h"
#include "client/services/OSE/OSEWorker.h"
#include "client/services/OSE/OSEWorkerInterface.h"
#include "client/services/common/ServiceConnection.h"
#include "operator/auth/HttpPeerServer.h"
#include "operator/ose/OseServer.h"
#include "operator/upload/UploadServer.h"
#include "tests/client/core/ConfigFixture.h"
#include "tests/common/TestSupport.h"
#include "tests/peers/ProxyPeer.h"
#include "xml/CXML.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

#include <atomic>

using mirelpeers::HttpPeerAnswer;
using mirelpeers::HttpPeerRequest;
using mirelpeers::HttpPeerServer;
using mirelpeers::OseServer;
using mirelpeers::UploadServer;

namespace {

// Plain copies of what a bus event carries, because Qt deletes a posted event once it has been
// handled.
struct SeenEvent
{
    qint32 msgId;
    qint32 seqId;
    QByteArray body;
    bool result;
};

// Keeps the bus events of the worker until a test takes them. Tests wait with Take for one id at a
// time; whatever else came in the meantime stays in the list for a later Take.
class EventSink : public QObject
{
public:
    EventSink() { KovEventMgr::GetInstance()->Attach(this); }
    ~EventSink() override { KovEventMgr::GetInstance()->Detach(this); }

    // Waits for the next event of the id and takes it.
    bool Take(qint32 msgId, SeenEvent* out, int timeoutMs = 20000)
    {
        int at = -1;
        const bool found = mireltest::WaitFor(
            [&] {
                // Oldest first, so several events of one id are taken in the order they came.
                for (int i = 0; i < events.size(); ++i)
                    if (events[i].msgId == msgId) {
                        at = i;
                        return true;
                    }
                return false;
            },
            timeoutMs);
        // On a timeout at is still -1 and *out stays as it was, which is why callers assert on the
        // result before they read the event.
        if (found)
            *out = events.takeAt(at);
        return found;
    }

    QList<SeenEvent> events;

protected:
    void customEvent(QEvent* event) override
    {
        if (const auto* e = dynamic_cast<const KovBaseEvent*>(event)) {
            // The mask drops the low byte: 0x900E gives 0x9000 and is kept, 0xA00E gives 0xA000
            // and is ignored. An event outside the two ranges is therefore never seen by Take,
            // however long it waits.
            if ((e->GetMsgId() & 0xFF00) == 0x9000 || (e->GetMsgId() & 0xFF00) == 0xB000)
                events.append(SeenEvent{e->GetMsgId(), e->GetSeqId(), e->GetBody(), e->GetResult()});
        }
    }
};

// Rebuilds a record from the event's bytes. The caller has to name the type that belongs to the
// message id; nothing here compares the two.
template <typename T>
T Decode(const SeenEvent& e)
{
    return OSE::RecordOf<T>(e.body);
}

// An asker of the sync-upload-task query that counts what it is handed.
class Asker : public eLum::ELumObject
{
public:
    int CustomEvent(QEvent* event) override
    {
        if (const auto* e = dynamic_cast<const eLum::KovOSEEvent*>(event)) {
            answers.append(e->GetBody());
            return 2;
        }
        return 1;
    }
    QList<QByteArray> answers;
};

// The client and the operator's server in one process. The upload server listens and hands the
// paths OseServer accepts over to ose, together with the user id. The client side is left stopped:
// a test calls StartAgainst itself, so it can first set up a proxy, a log or a scripted server.
class OSEWorkerTest : public ConfigFixture
{
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        ASSERT_TRUE(ose.Open(nullptr));
        UploadServer::DocumentRoute route;
        route.accepts = &OseServer::Handles;
        route.answer = [this](const mirelpeers::UploadPeerRequest& request, const QString& userId,
                              int* status, QByteArray* body) {
            ose.Answer(userId, request.path, request.body, status, body);
        };
        upload.AddDocumentRoute(route);
        ASSERT_TRUE(upload.Start(tmp.path() + "/uploads"));
        // The name and token must pass the check given to upload below, or its answers would turn
        // into refusals.
        KovAuthMgr::GetInstance().SetAuthInfo(QStringLiteral("sys1"), QStringLiteral("alice"), token, 30);
    }

    // The client stops first, while the server it may be talking to still runs. The responder, the
    // proxy reader and the account are shared by the whole process, so they are put back here or
    // the next test would inherit them.
    void TearDown() override
    {
        OSE_Uninit();
        eLum::OSEServer::GetInstance().Stop();
        ServiceConnection::SetProxySettingReader(nullptr);
        KovAuthMgr::GetInstance().SetAuthInfo(QString(), QString(), QString(), 0);
        upload.Stop();
        ConfigFixture::TearDown();
    }

    // The base arrives without a closing slash, and the worker's address has to end in one.
    void StartAgainst(const QString& base) { OSE_Init(base + QStringLiteral("/")); }

    QString token = QStringLiteral("tok-1");
    OseServer ose;
    // Two tokens pass, because one test switches between them while its requests are under way.
    UploadServer upload{[this](const QString& user, const QString& given) {
        return user == QLatin1String("alice") &&
               (given == QLatin1String("tok-1") || given == QLatin1String("tok-2"));
    }};
    // Built with the fixture, so it is attached before SetUp runs and misses no event of a worker
    // started later.
    EventSink sink;
};

// Each step waits for its event before the next is sent, which fixes the order of the server's
// request list: rule set, rule query, policy set, policy query, settings set, settings query, at
// indexes 0 to 5. The checks at the end rely on it.
TEST_F(OSEWorkerTest, SettingsGoToTheServerAndComeBack)
{
    StartAgainst(upload.BaseUrl());
    ShortMessageDND add;
    add.operation = 1;
    add.beginTime = QStringLiteral("0000-00-00 22:00");
    add.endTime = QStringLiteral("0000-00-00 06:00");
    add.userName = QStringLiteral("sys1");
    // 0 says only that the request was queued. How it went arrives later in the event.
    ASSERT_EQ(OSE_SetShortMessageDND(1000, add), 0);
    SeenEvent e;
    ASSERT_TRUE(sink.Take(kMsgOseSetShortMessageDnd, &e));
    EXPECT_TRUE(e.result);
    // The event carries the caller's number plus one: 1000 went in, 1001 comes back.
    EXPECT_EQ(e.seqId, 1001);
    const auto set = Decode<Msg_CAB2APP_ShortMessageDNDRst>(e);
    EXPECT_EQ(set.request.beginTime, add.beginTime);
    EXPECT_FALSE(set.ruleId.isEmpty());

    ShortMessageDND query;
    query.operation = 3;
    ASSERT_EQ(OSE_QueryFilterRule(1000, query), 0);
    ASSERT_TRUE(sink.Take(kMsgOseQueryFilterRule, &e));
    const auto rule = Decode<Msg_SMSDND_FilterRule>(e);
    // Begin and end are joined with one hyphen, and each already has two in its date, so the text
    // cannot be split at the first hyphen.
    EXPECT_EQ(rule.timeSlots, QStringLiteral("0000-00-00 22:00-0000-00-00 06:00"));
    EXPECT_EQ(rule.status, QStringLiteral("enabled"));
    EXPECT_EQ(rule.ruleId, set.ruleId);

    MODIFY_MSG_POLICY policy;
    policy.policy = 3;
    ASSERT_EQ(OSE_Set_OffLineMsg_Property(1000, policy), 0);
    ASSERT_TRUE(sink.Take(kMsgOseSetOffLineMsgPolicy, &e));
    EXPECT_TRUE(e.result);
    ASSERT_EQ(OSE_Query_OffLineMsg_Property(1000, QUERY_MSG_POLICY()), 0);
    ASSERT_TRUE(sink.Take(kMsgOseQueryOffLineMsgPolicy, &e));
    EXPECT_TRUE(e.result);
    EXPECT_EQ(Decode<QUERY_MSG_POLICY_RES>(e).policy, 3);

    OSE_CommonConfig config;
    config.account = QStringLiteral("alice");
    // 0 is a real value here and is sent; unset is -1, as autoConfirm shows in the answer read
    // back below.
    config.acceptStrangerIM = 0;
    ASSERT_EQ(OSE_SetCommonConfig(1000, config), 0);
    ASSERT_TRUE(sink.Take(kMsgOseSetCommonConfig, &e));
    // The common settings come as the text of a delivery document and not as a byte-form record,
    // so they are searched and parsed instead of decoded.
    EXPECT_TRUE(e.body.contains("<OSERequest>\r\n<?xml")) << e.body.constData();
    EXPECT_TRUE(e.body.contains("resultCode=\"0\"")) << e.body.constData();
    ASSERT_EQ(OSE_QueryCommonConfig(1000, QStringLiteral("alice")), 0);
    ASSERT_TRUE(sink.Take(kMsgOseQueryCommonConfig, &e));
    CXML delivery(e.body.constData());
    ASSERT_TRUE(delivery.FindByPath("/OSERespones/result"));
    OSE_QueryCommonConfigResult answer;
    ASSERT_TRUE(answer.parser(delivery.GetSubDoc().c_str()));
    EXPECT_EQ(answer.resultCode, 0);
    EXPECT_EQ(answer.config.acceptStrangerIM, 0);
    EXPECT_EQ(answer.config.autoConfirm, -1);

    // Every request was one POST with the user's Basic credentials and the headers of its kind.
    const auto requests = upload.Requests();
    ASSERT_EQ(requests.size(), 6u);
    const QByteArray basic = "Basic " + QByteArray("alice:tok-1").toBase64();
    for (const auto& r : requests) {
        EXPECT_EQ(r.method, QByteArray("POST"));
        EXPECT_EQ(r.headers.value("authorization"), basic);
        EXPECT_EQ(r.headers.value("user-agent"), QByteArray("Mozilla/5.0"));
    }
    EXPECT_EQ(requests[0].path, QByteArray("/lumeriaApp/openIntf/IRichMsgMgt/notifyModUserServiceInfo"));
    EXPECT_EQ(requests[0].headers.value("soapaction"),
              QByteArray("UMA.SCC_UMA_USER_MNG#notifyModUserServiceInfo"));
    EXPECT_EQ(requests[0].headers.value("content-type"), QByteArray("text/xml;UTF-8"));
    EXPECT_EQ(requests[3].headers.value("soapaction"),
              QByteArray("\"UMA.SCC_UMA_USER_MNG#queryUserServiceInfo\""));
    EXPECT_EQ(requests[4].path, QByteArray("/lumeriaApp/openIntf/IXMPPMgt/setComCnfg"));
    EXPECT_EQ(requests[4].headers.value("content-type"), QByteArray("text/xml; charset=UTF-8"));
}

// The requester is given no receiver in these calls, so the answers come over the event bus. One
// list is followed through the server: bob is added, read back and removed.
TEST_F(OSEWorkerTest, BlackListChangesAndReadsThroughTheRequester)
{
    StartAgainst(upload.BaseUrl());
    eLum::ReqSetBlackdata add;
    add.userID = QStringLiteral("sys1");
    add.flag = true;
    BlackListItem bob;
    bob.name = QStringLiteral("bob");
    add.blackList.append(bob);
    ASSERT_EQ(eLum::OSERequester::ReqSetBlackList(7, nullptr, add), eLum::OSERequester::kQueued);
    SeenEvent e;
    ASSERT_TRUE(sink.Take(kMsgOseSetBlackList, &e));
    EXPECT_TRUE(e.result);
    const auto changed = Decode<eLum::RespSetBlackdata>(e);
    EXPECT_TRUE(changed.flag);
    EXPECT_EQ(changed.oprType, 1);
    ASSERT_EQ(changed.entries.size(), 1);
    EXPECT_EQ(changed.entries[0].name, QStringLiteral("bob"));
    // The server files the list under the login name of the credentials, not under the userID in
    // the request, which is sys1.
    EXPECT_EQ(ose.BlackList(QStringLiteral("alice")), QStringList{QStringLiteral("bob")});

    ASSERT_EQ(eLum::OSERequester::ReqestGetBlackList(8, nullptr, eLum::ReqGetBlackList()),
              eLum::OSERequester::kQueued);
    ASSERT_TRUE(sink.Take(kMsgOseGetBlackList, &e));
    EXPECT_TRUE(e.result);
    const auto list = Decode<eLum::RespGetBlackList>(e);
    ASSERT_EQ(list.blackList.size(), 1);
    EXPECT_EQ(list.blackList[0].name, QStringLiteral("bob"));

    // The same record with its one entry is sent again; only the operation changes from the
    // default 1, add, to 3, removal.
    add.oprType = 3;
    ASSERT_EQ(eLum::OSERequester::ReqSetBlackList(9, nullptr, add), eLum::OSERequester::kQueued);
    ASSERT_TRUE(sink.Take(kMsgOseSetBlackList, &e));
    EXPECT_TRUE(e.result);
    EXPECT_TRUE(ose.BlackList(QStringLiteral("alice")).isEmpty());
}

// The feed requests and the feed receive switch against the operator's server: each result under
// its own id (both feed pages under 0x900E) with the request it answers, texts outside the
// national code page kept, and the headers of each kind.
TEST_F(OSEWorkerTest, FeedRequestsGoToTheServerAndComeBack)
{
    StartAgainst(upload.BaseUrl());
    SeenEvent e;
    FeedPublishFeedInfo publish;
    publish.m_strSndUsr = QStringLiteral("alice");
    // The moon lies outside the basic plane: two UTF-16 units and four UTF-8 bytes, so a
    // conversion that takes units one by one would spoil it.
    publish.m_strText = QStringLiteral("晚安 \U0001F319");
    // The ampersand has to be escaped on the way out and restored on the way back for the later
    // comparison to hold.
    publish.m_strImage = QStringLiteral("http://files/get?fileid=a1.png&t=2");
    ASSERT_EQ(OSE_PublishFeed(1000, publish), 0);
    ASSERT_TRUE(sink.Take(FEED_PUBLISH_RES, &e));
    EXPECT_TRUE(e.result);
    EXPECT_EQ(e.seqId, 1001);
    const auto published = Decode<FeedPublishFeedResponse>(e);
    EXPECT_EQ(published.m_strResultCode, QStringLiteral("0"));
    EXPECT_EQ(published.m_request.m_strText, publish.m_strText);
    const QString id = published.m_strFeedId;
    ASSERT_FALSE(id.isEmpty());

    FeedGetSendFeed sent;
    sent.m_strAccount = QStringLiteral("alice");
    ASSERT_EQ(OSE_GetSendFeed(1000, sent), 0);
    ASSERT_TRUE(sink.Take(FEED_GET_SEND_FEED_RES, &e));
    // Both pages come as the same record type under the same id, so the sent page is taken before
    // the next one is requested; otherwise the two could not be told apart.
    auto page = Decode<FeedGetRecvFeedResponse>(e);
    ASSERT_EQ(page.m_list.size(), 1);
    EXPECT_EQ(page.m_list[0].m_strText, publish.m_strText);
    EXPECT_EQ(page.m_list[0].m_strImage, publish.m_strImage);
    FeedGetFeed one;
    one.m_strAccount = QStringLiteral("alice");
    // The same id at both ends asks for a page of exactly one feed.
    one.m_strStartId = id;
    one.m_strEndId = id;
    ASSERT_EQ(OSE_GetFeed(1000, one), 0);
    ASSERT_TRUE(sink.Take(FEED_GET_RECV_FEED_RES, &e));
    page = Decode<FeedGetRecvFeedResponse>(e);
    ASSERT_EQ(page.m_list.size(), 1);
    EXPECT_EQ(page.m_list[0].m_strFeedId, id);

    FeedSendFeedComment comment;
    comment.m_strAccount = QStringLiteral("alice");
    comment.m_strFeedId = id;
    comment.m_strText = QStringLiteral("\U0001F600");
    ASSERT_EQ(OSE_SendFeedCommment(1000, comment), 0);
    ASSERT_TRUE(sink.Take(FEED_SEND_COMMENT_RES, &e));
    const auto commented = Decode<FeedSendFeedCommentResponse>(e);
    EXPECT_FALSE(commented.m_strCmntId.isEmpty());
    EXPECT_EQ(commented.m_request.m_strFeedId, id);
    FeedGetFeedComment comments;
    comments.m_strFeedId = id;
    ASSERT_EQ(OSE_GetFeedCommment(1000, comments), 0);
    ASSERT_TRUE(sink.Take(FEED_GET_COMMENT_RES, &e));
    const auto list = Decode<FeedGetFeedCommentRspon>(e);
    ASSERT_EQ(list.m_list.size(), 1);
    EXPECT_EQ(list.m_list[0].m_strText, comment.m_strText);
    EXPECT_EQ(list.m_list[0].m_strObjUsr, QStringLiteral("alice"));
    EXPECT_EQ(list.m_request.m_strFeedId, id);

    FeedSetRecvConfig reject;
    reject.m_strAccount = QStringLiteral("alice");
    reject.m_strRejectFlag = QStringLiteral("1");
    ASSERT_EQ(OSE_SetFeedConfig(1000, reject), 0);
    ASSERT_TRUE(sink.Take(FEED_SET_RECV_CONFIG_RES, &e));
    EXPECT_EQ(Decode<FeedSetRecvConfigResponse>(e).m_strResultCode, QStringLiteral("0"));
    FeedQueryRecvConfig query;
    query.m_strAccount = QStringLiteral("alice");
    ASSERT_EQ(OSE_QueryFeedConfig(1000, query), 0);
    ASSERT_TRUE(sink.Take(FEED_QUERY_RECV_CONFIG_RES, &e));
    const auto config = Decode<FeedQueryRecvConfigRes>(e);
    EXPECT_EQ(config.m_strResultCode + config.m_strRejectFlag, QStringLiteral("01"));
    EXPECT_EQ(config.m_request.m_strAccount, QStringLiteral("alice"));

    FeedDelSendFeed del;
    del.m_strAccount = QStringLiteral("alice");
    del.m_strFeedList = id;
    ASSERT_EQ(OSE_GetDelSendFeed(1000, del), 0);
    ASSERT_TRUE(sink.Take(FEED_DEL_SEND_FEED_RES, &e));
    EXPECT_EQ(Decode<FeedDelSendFeedResponse>(e).m_strResultCode, QStringLiteral("0"));

    const auto requests = upload.Requests();
    ASSERT_EQ(requests.size(), 8u);
    for (const auto& r : requests) {
        // The two switch requests go to a path group of their own with an XML content type and no
        // user agent; a header that is absent reads as an empty value. The other six belong to the
        // feed group. The switch was set in the sixth step, hence requests[5] below.
        const bool config = r.path.startsWith("/lumeriaApp/openIntf/IXMPPMgt/");
        EXPECT_EQ(r.path.startsWith("/lumeriaApp/devapp/ICommRec"), !config) << r.path.constData();
        EXPECT_EQ(r.headers.value("user-agent"), config ? QByteArray() : QByteArray("Mozilla/5.0"));
        EXPECT_EQ(r.headers.value("content-type"),
                  config ? QByteArray("application/xml; charset=UTF-8") : QByteArray("text/xml;UTF-8"));
        EXPECT_EQ(r.headers.value("authorization"), "Basic " + QByteArray("alice:tok-1").toBase64());
    }
    EXPECT_EQ(requests[5].path, QByteArray("/lumeriaApp/openIntf/IXMPPMgt/setConfig"));
}

// A failed feed exchange is a result false that still names its request: a deletion that did
// not happen tells which feed it was about.
TEST_F(OSEWorkerTest, FailedFeedRequestsNameTheirRequest)
{
    HttpPeerServer scripted;
    ASSERT_TRUE(scripted.Start([](const HttpPeerRequest&) {
        HttpPeerAnswer a;
        // The body reads as success, yet with status 500 it must not count, so the result code
        // stays empty below.
        a.status = 500;
        a.body = "<result resultCode=\"0\"/>";
        return a;
    }));
    StartAgainst(scripted.BaseUrl());
    SeenEvent e;
    FeedDelSendFeed del;
    del.m_strAccount = QStringLiteral("alice");
    del.m_strFeedList = QStringLiteral("42");
    ASSERT_EQ(OSE_GetDelSendFeed(1000, del), 0);
    ASSERT_TRUE(sink.Take(FEED_DEL_SEND_FEED_RES, &e));
    EXPECT_FALSE(e.result);
    const auto refused = Decode<FeedDelSendFeedResponse>(e);
    EXPECT_EQ(refused.m_request.m_strFeedList, QStringLiteral("42"));
    EXPECT_TRUE(refused.m_strResultCode.isEmpty());
    FeedDelCommentById delComment;
    delComment.m_strCmntId = QStringLiteral("7");
    ASSERT_EQ(OSE_DelCommentByID(1000, delComment), 0);
    ASSERT_TRUE(sink.Take(FEED_DEL_COMMENT_RES, &e));
    EXPECT_FALSE(e.result);
    EXPECT_EQ(Decode<FeedDelCommentByIdResponse>(e).m_request.m_strCmntId, QStringLiteral("7"));
    ASSERT_EQ(OSE_GetFeed(1000, FeedGetFeed()), 0);
    ASSERT_TRUE(sink.Take(FEED_GET_RECV_FEED_RES, &e));
    EXPECT_FALSE(e.result);
    EXPECT_TRUE(Decode<FeedGetRecvFeedResponse>(e).m_list.isEmpty());
}

// Failed exchanges: the waiting caller always hears back, and nothing of a broken answer reads as
// the server's word.
TEST_F(OSEWorkerTest, FailuresAreReportedAsFailures)
{
    HttpPeerServer scripted;
    struct Script
    {
        int status;
        const char* body;
    };
    // Answers by request path, filled before the worker starts so that nothing reads the map while
    // it changes. A path that is not listed gets 404 with an empty body, which the common settings
    // query below runs into.
    QMap<QByteArray, Script> scripts;
    ASSERT_TRUE(scripted.Start([&](const HttpPeerRequest& r) {
        HttpPeerAnswer a;
        const Script s = scripts.value(r.path, Script{404, ""});
        a.status = s.status;
        a.body = s.body;
        return a;
    }));
    scripts["/lumeriaApp/openIntf/IRichMsgMgt/notifyModUserServiceInfo"] = {
        500, "<result><retCode>0</retCode></result>"};
    scripts["/lumeriaApp/openIntf/IRichMsgMgt/queryUserServiceInfo"] = {200, "not xml"};
    scripts["/lumeriaApp/openIntf/ISubExt/getBlackList"] = {500, ""};
    scripts["/lumeriaApp/openIntf/ISubExt/setBlackList"] = {200, "<result><retCode>1</retCode></result>"};
    StartAgainst(scripted.BaseUrl());

    SeenEvent e;
    ShortMessageDND dnd;
    dnd.operation = 1;
    ASSERT_EQ(OSE_SetShortMessageDND(1000, dnd), 0);
    ASSERT_TRUE(sink.Take(kMsgOseSetShortMessageDnd, &e));
    EXPECT_FALSE(e.result);
    // A failed rule or policy request has no body at all, so there is no record to decode, unlike
    // the black list failures below.
    EXPECT_TRUE(e.body.isEmpty());
    EXPECT_EQ(e.seqId, 1001);
    // A 200 answer that is no document is no policy.
    ASSERT_EQ(OSE_Query_OffLineMsg_Property(1000, QUERY_MSG_POLICY()), 0);
    ASSERT_TRUE(sink.Take(kMsgOseQueryOffLineMsgPolicy, &e));
    EXPECT_FALSE(e.result);
    EXPECT_TRUE(e.body.isEmpty());
    ASSERT_EQ(OSE_QueryCommonConfig(1000, QStringLiteral("alice")), 0);
    ASSERT_TRUE(sink.Take(kMsgOseQueryCommonConfig, &e));
    // True even though the server said 404: for the common settings the outcome has to be read
    // from the resultCode in the document.
    EXPECT_TRUE(e.result);
    EXPECT_TRUE(e.body.contains("<OSERespones>\r\n<result resultCode=\"404\">\r\n</OSERespones>"))
        << e.body.constData();

    ASSERT_EQ(eLum::OSERequester::ReqestGetBlackList(1, nullptr, eLum::ReqGetBlackList()),
              eLum::OSERequester::kQueued);
    ASSERT_TRUE(sink.Take(kMsgOseGetBlackList, &e));
    EXPECT_FALSE(e.result);
    EXPECT_FALSE(e.body.isEmpty());
    EXPECT_TRUE(Decode<eLum::RespGetBlackList>(e).blackList.isEmpty());
    // A refused change names the requested users so that the caller can undo its local change.
    eLum::ReqSetBlackdata add;
    BlackListItem bob;
    bob.name = QStringLiteral("bob");
    add.blackList.append(bob);
    ASSERT_EQ(eLum::OSERequester::ReqSetBlackList(2, nullptr, add), eLum::OSERequester::kQueued);
    ASSERT_TRUE(sink.Take(kMsgOseSetBlackList, &e));
    EXPECT_FALSE(e.result);
    const auto refused = Decode<eLum::RespSetBlackdata>(e);
    ASSERT_EQ(refused.entries.size(), 1);
    EXPECT_EQ(refused.entries[0].name, QStringLiteral("bob"));
    EXPECT_EQ(refused.retCode, QStringLiteral("1"));
}

// Answers cut short on the wire (the connection ends before the announced length) are failures,
// whatever the bytes that came read as: no policy, no black list, no success code.
TEST_F(OSEWorkerTest, AnswersCutShortAreFailures)
{
    HttpPeerServer cut;
    ASSERT_TRUE(cut.Start([](const HttpPeerRequest& r) {
        HttpPeerAnswer a;
        // Each body puts its success code before the point where it breaks off, so a reader that
        // went by the bytes received would report success.
        QByteArray body;
        if (r.path.endsWith("getBlackList"))
            body = "<result><retCode>0</retCode><blackList><ns2:BlackList><name>x</name>";
        else if (r.path.endsWith("queryComCnfg"))
            body = "<result resultCode=\"0\"><setting><name>autoConfirm</name><value>1";
        else
            body = "<result><retCode>0</retCode><retInfo>&lt;services&gt;&lt;serviceItem&gt;&lt;property";
        // 4000 bytes are announced and far fewer follow, which is how the client can tell that the
        // answer is incomplete.
        a.raw = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 4000\r\n\r\n" + body;
        return a;
    }));
    StartAgainst(cut.BaseUrl());
    SeenEvent e;
    ASSERT_EQ(OSE_Query_OffLineMsg_Property(1000, QUERY_MSG_POLICY()), 0);
    ASSERT_TRUE(sink.Take(kMsgOseQueryOffLineMsgPolicy, &e));
    EXPECT_FALSE(e.result);
    EXPECT_TRUE(e.body.isEmpty());
    ShortMessageDND query;
    query.operation = 3;
    ASSERT_EQ(OSE_QueryFilterRule(1000, query), 0);
    ASSERT_TRUE(sink.Take(kMsgOseQueryFilterRule, &e));
    EXPECT_FALSE(e.result);
    EXPECT_TRUE(e.body.isEmpty());
    ASSERT_EQ(eLum::OSERequester::ReqestGetBlackList(1, nullptr, eLum::ReqGetBlackList()),
              eLum::OSERequester::kQueued);
    ASSERT_TRUE(sink.Take(kMsgOseGetBlackList, &e));
    EXPECT_FALSE(e.result);
    EXPECT_TRUE(Decode<eLum::RespGetBlackList>(e).blackList.isEmpty());
    ASSERT_EQ(OSE_QueryCommonConfig(1000, QStringLiteral("alice")), 0);
    ASSERT_TRUE(sink.Take(kMsgOseQueryCommonConfig, &e));
    CXML delivery(e.body.constData());
    ASSERT_TRUE(delivery.FindByPath("/OSERespones/result")) << e.body.constData();
    OSE_QueryCommonConfigResult answer;
    ASSERT_TRUE(answer.parser(delivery.GetSubDoc().c_str()));
    // Any code but 0 will do. The value 1 for autoConfirm was among the bytes received and must
    // still not show up.
    EXPECT_NE(answer.resultCode, 0) << e.body.constData();
    EXPECT_EQ(answer.config.autoConfirm, -1);
}

// Without a worker the two ways in refuse differently: the API returns -1, the requester
// kNoWorker.
TEST_F(OSEWorkerTest, RequestsNeedAWorkerAndTheFirstAddressStays)
{
    EXPECT_EQ(OSE_SetShortMessageDND(1000, ShortMessageDND()), -1);
    EXPECT_EQ(eLum::OSERequester::ReqestGetBlackList(1, nullptr, eLum::ReqGetBlackList()),
              eLum::OSERequester::kNoWorker);
    StartAgainst(upload.BaseUrl());
    // A second start while a worker exists changes nothing; the address check below must find the
    // first one.
    OSE_Init(QStringLiteral("http://127.0.0.1:1/"));
    ASSERT_NE(OSEWorkerInterface::GetWorker(), nullptr);
    EXPECT_EQ(OSEWorkerInterface::GetWorker()->GetBaseUrl(), upload.BaseUrl() + QStringLiteral("/"));
    // Stopping the API does not end the worker: a query made afterwards is still accepted and gets
    // its event. Only its arrival is checked, since this server was given no rule.
    EXPECT_EQ(OSE_StopApi(), 0);
    EXPECT_EQ(OSE_QueryFilterRule(1000, ShortMessageDND()), 0);
    SeenEvent e;
    EXPECT_TRUE(sink.Take(kMsgOseQueryFilterRule, &e));
}

// While the worker waits on a held answer its queue fills: the request past its capacity is refused
// with -1 and its log lines, counted by the queue, and nothing of it is sent later.
TEST_F(OSEWorkerTest, AFullQueueRefusesTheRequest)
{
    HttpPeerServer held;
    ASSERT_TRUE(held.Start([](const HttpPeerRequest&) {
        HttpPeerAnswer a;
        a.hold = true;
        return a;
    }));
    const std::string path = (tmp.path() + "/queue.log").toStdString();
    // The log handle is shared by the whole process, so the old log is kept to be put back before
    // the test ends.
    LogOne* saved = *RcsMessageLogHandle();
    LogOne* log = CreateLog(path.c_str());
    log->SetLevel(3);
    *RcsMessageLogHandle() = log;
    StartAgainst(held.BaseUrl());
    ShortMessageDND query;
    query.operation = 3;
    ASSERT_EQ(OSE_QueryFilterRule(1000, query), 0);
    // Once the server holds an answer, the worker has taken the first request off the queue and is
    // waiting. Without this step that request could still fill a place, and the last turn of the
    // loop below would be refused.
    ASSERT_TRUE(mireltest::WaitFor([&] { return held.HeldCount() == 1; }, 20000));
    OSEWorker* worker = OSEWorkerInterface::GetWorker();
    ASSERT_NE(worker, nullptr);
    for (int i = 0; i < worker->GetCapacity(); ++i)
        ASSERT_EQ(OSE_QueryFilterRule(1000, query), 0) << i;
    EXPECT_EQ(OSE_QueryFilterRule(1000, query), -1);
    EXPECT_EQ(worker->GetDropCount(), 1);
    // Stopping drops what is still queued; the held exchange ends with the stop.
    OSE_Uninit();
    // Released only after the stop; before it, the worker would go on and send the queued
    // requests.
    held.ReleaseHeld();
    *RcsMessageLogHandle() = saved;
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // 36891 is 0x901B. The refusal is logged with the caller's own number 1000, not the raised one
    // that events carry.
    EXPECT_TRUE(text.contains("PostRequestToWorker failed : msgid=36891, seqid=1000"))
        << text.right(2000).constData();
    EXPECT_TRUE(text.contains("OSE_QueryFilterRule failed")) << text.right(2000).constData();
    EXPECT_LT(held.Requests().size(), 10u);
}

// The sync-upload-task answer reaches its asker only through the started responder, once, and
// never an asker that withdrew.
TEST_F(OSEWorkerTest, SyncUploadAnswerReachesOnlyALiveAsker)
{
    StartAgainst(upload.BaseUrl());
    eLum::OSEServer::GetInstance().Start();
    // A second start must not double the delivery; the wait below looks for exactly one answer.
    eLum::OSEServer::GetInstance().Start();
    Asker asker;
    ASSERT_EQ(eLum::OSERequester::QuerySyncUploadTaskInfo(5, &asker, eLum::SyncUploadTaskQueryXml("alice")),
              eLum::OSERequester::kQueued);
    ASSERT_TRUE(mireltest::WaitFor([&] { return asker.answers.size() == 1; }, 20000));
    EXPECT_TRUE(asker.answers[0].contains("resultCode=\"0\"")) << asker.answers[0].constData();
    EXPECT_EQ(upload.Requests().back().body,
              QByteArray("<syncUploadTaskInfo>\r\n<account>alice</account>\r\n</syncUploadTaskInfo>\r\n"));

    // Withdrawn before its answer: the answer is posted but handed to nobody.
    auto* gone = new Asker;
    const int before = upload.Requests().size();
    ASSERT_EQ(eLum::OSERequester::QuerySyncUploadTaskInfo(6, gone, QStringLiteral("x")),
              eLum::OSERequester::kQueued);
    // Withdrawing has to come before the delete, so that the responder no longer knows the object
    // when the answer arrives.
    eLum::OSERequester::WithdrawReceiver(gone);
    delete gone;
    // Requests are handled in turn, so once this asker has its answer, the withdrawn one's has
    // already been dealt with.
    Asker later;
    ASSERT_EQ(eLum::OSERequester::QuerySyncUploadTaskInfo(7, &later, QStringLiteral("x")),
              eLum::OSERequester::kQueued);
    ASSERT_TRUE(mireltest::WaitFor([&] { return later.answers.size() == 1; }, 20000));
    // Withdrawing takes back the receiver and not the request: both still reached the server.
    EXPECT_EQ(upload.Requests().size(), static_cast<size_t>(before + 2));

    // While stopped nobody is handed anything.
    eLum::OSEServer::GetInstance().Stop();
    eLum::OSEServer::GetInstance().Stop();
    Asker unheard;
    ASSERT_EQ(eLum::OSERequester::QuerySyncUploadTaskInfo(8, &unheard, QStringLiteral("x")),
              eLum::OSERequester::kQueued);
    // With no delivery to wait for, the request's arrival at the server is the sign; the rounds of
    // event processing then give a wrongly delivered answer time to show.
    ASSERT_TRUE(mireltest::WaitFor(
        [&] { return upload.Requests().size() == static_cast<size_t>(before + 3); }, 20000));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(unheard.answers.isEmpty());
    // The asker lives on the stack and was never answered, so it has to be withdrawn before it
    // goes.
    eLum::OSERequester::WithdrawReceiver(&unheard);
}

// An asker that withdrew and went, and a new one made at the very same address before the first
// answer came: the new one gets its own answer, never the one meant for the object before it.
TEST_F(OSEWorkerTest, AnAnswerNeverReachesALaterObjectAtTheSameAddress)
{
    // Numbers the requests as they arrive, so each answer tells which question it belongs to.
    // Atomic, because the server's callback counts while the test reads it.
    std::atomic<int> asked{0};
    HttpPeerServer numbered;
    ASSERT_TRUE(numbered.Start([&](const HttpPeerRequest&) {
        HttpPeerAnswer a;
        a.body = "<result resultCode=\"" + QByteArray::number(++asked) + "\"/>";
        return a;
    }));
    StartAgainst(numbered.BaseUrl());
    eLum::OSEServer::GetInstance().Start();
    // Raw storage for the askers, so that each new one lies at exactly the address of the one
    // before. Placement new brings no automatic destruction, which is why the destructors are
    // called by hand.
    alignas(Asker) unsigned char slot[sizeof(Asker)];
    auto* first = new (slot) Asker;
    ASSERT_EQ(eLum::OSERequester::QuerySyncUploadTaskInfo(1, first, QStringLiteral("x")),
              eLum::OSERequester::kQueued);
    eLum::OSERequester::WithdrawReceiver(first);
    first->~Asker();
    auto* second = new (slot) Asker;
    ASSERT_EQ(eLum::OSERequester::QuerySyncUploadTaskInfo(2, second, QStringLiteral("x")),
              eLum::OSERequester::kQueued);
    ASSERT_TRUE(mireltest::WaitFor([&] { return second->answers.size() == 1; }, 20000));
    // Further rounds, so that a second delivery to the same object would show before the count is
    // checked again.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(second->answers.size(), 1);
    EXPECT_TRUE(second->answers[0].contains("resultCode=\"2\"")) << second->answers[0].constData();
    second->~Asker();

    // Answers that came while the responder did not hand them over are counted off too: a later
    // object at the address gets its own.
    eLum::OSEServer::GetInstance().Stop();
    auto* unheard = new (slot) Asker;
    ASSERT_EQ(eLum::OSERequester::QuerySyncUploadTaskInfo(3, unheard, QStringLiteral("x")),
              eLum::OSERequester::kQueued);
    // Waits on the server's count, since the stopped responder hands over nothing that could be
    // waited for.
    ASSERT_TRUE(mireltest::WaitFor([&] { return asked.load() == 3; }, 20000));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(unheard->answers.isEmpty());
    eLum::OSERequester::WithdrawReceiver(unheard);
    unheard->~Asker();
    eLum::OSEServer::GetInstance().Start();
    auto* last = new (slot) Asker;
    ASSERT_EQ(eLum::OSERequester::QuerySyncUploadTaskInfo(4, last, QStringLiteral("x")),
              eLum::OSERequester::kQueued);
    ASSERT_TRUE(mireltest::WaitFor([&] { return last->answers.size() == 1; }, 20000));
    // Answer 3, missed while stopped, is not made up for after the restart: the fourth question
    // gets answer 4.
    EXPECT_TRUE(last->answers[0].contains("resultCode=\"4\"")) << last->answers[0].constData();
    eLum::OSERequester::WithdrawReceiver(last);
    last->~Asker();
}

// A broken upload's transfer asks through the program's sender and reads the answer the worker
// addresses to it; the operator's upload server knows no such task, so the transfer says so.
TEST_F(OSEWorkerTest, ABrokenTransferAsksThroughTheRequester)
{
    StartAgainst(upload.BaseUrl());
    eLum::OSEServer::GetInstance().Start();
    // The sender is a process-wide setting, so it is cleared again at the end, after the block has
    // destroyed the transfer that may use it.
    SetSyncUploadTaskQuerySender(&eLum::OSERequester::QuerySyncUploadTaskInfo);
    {
        eLum::ReBrokenTransfer transfer(QStringLiteral("bob"), QStringLiteral("msg-1"),
                                        QStringLiteral("task-9"), QStringLiteral("/tmp/none"));
        transfer.SetAccount(QStringLiteral("alice"));
        ASSERT_TRUE(transfer.Start());
        SeenEvent e;
        ASSERT_TRUE(sink.Take(eLum::ReBrokenTransfer::kNoTask, &e));
        EXPECT_FALSE(transfer.QueryPending());
        EXPECT_EQ(upload.Requests().back().path, QByteArray(UploadServer::kTaskInfoPath));
    }
    SetSyncUploadTaskQuerySender(nullptr);
}

// The stored proxy rule as each connection takes it: the record of type 1 only when it can be
// read, type 4 the system's settings, anything else direct; the default content type.
TEST(OSEHttpConnection, TakesTheStoredProxyRule)
{
    struct Case
    {
        qint32 type;
        bool readable;
        // 0 is direct, 1 the stored record, 2 the system's settings. Type 1 with an unreadable
        // record falls back to 0; type 4 gives 2 without a readable record.
        int mode;
    } cases[] = {{1, true, 1}, {1, false, 0}, {4, false, 2}, {0, true, 0}};
    // Static, so that the reader, which captures nothing, can name it.
    static TransportProxySetting s_setting;
    for (const Case& c : cases) {
        s_setting = TransportProxySetting();
        s_setting.proxyType = c.type;
        s_setting.recordReadable = c.readable;
        s_setting.server = QStringLiteral("127.0.0.1");
        s_setting.port = 3128;
        ServiceConnection::SetProxySettingReader([] { return s_setting; });
        OSEHttpConnection connection("Mozilla/5.0");
        EXPECT_EQ(connection.Connection()->Proxy().mode, c.mode) << c.type << c.readable;
    }
    // This is a plain test without the fixture's TearDown, so it clears the reader itself.
    ServiceConnection::SetProxySettingReader(nullptr);
}

// tinyproxy with basic authentication: one 407, then exactly one resend with the credentials.
TEST_F(OSEWorkerTest, ThroughARealProxyWithBasicAuthentication)
{
    mirelpeers::ProxyPeer proxy;
    ASSERT_TRUE(proxy.Start(QStringLiteral("proxyuser"), QStringLiteral("proxypass")));
    static TransportProxySetting s_setting;
    s_setting = TransportProxySetting();
    s_setting.proxyType = 1;
    s_setting.recordReadable = true;
    s_setting.server = QStringLiteral("127.0.0.1");
    s_setting.port = proxy.Port();
    s_setting.user = QStringLiteral("proxyuser");
    s_setting.password = QStringLiteral("proxypass");
    ServiceConnection::SetProxySettingReader([] { return s_setting; });
    StartAgainst(upload.BaseUrl());
    ASSERT_EQ(eLum::OSERequester::ReqestGetBlackList(1, nullptr, eLum::ReqGetBlackList()),
              eLum::OSERequester::kQueued);
    SeenEvent e;
    ASSERT_TRUE(sink.Take(kMsgOseGetBlackList, &e));
    EXPECT_TRUE(e.result);
    // The attempt the proxy answered with 407 did not get as far as the server, which sees one
    // request.
    EXPECT_EQ(upload.Requests().size(), 1u);
    // The log may trail behind the answer, so the test first waits for two entries and then asks
    // for exactly two; a third would mean another resend.
    EXPECT_TRUE(mireltest::WaitFor(
        [&] { return proxy.Log().count(QStringLiteral("Request (file descriptor")) >= 2; }, 10000));
    EXPECT_EQ(proxy.Log().count(QStringLiteral("Request (file descriptor")), 2) << proxy.Log().toStdString();
}

// The token changes on the GUI thread while the worker sends; each request carries one whole,
// current value, and no log line holds the credentials.
TEST_F(OSEWorkerTest, CredentialsChangeSafelyAndNeverReachTheLog)
{
    const std::string path = (tmp.path() + "/message.log").toStdString();
    LogOne* saved = *RcsMessageLogHandle();
    LogOne* log = CreateLog(path.c_str());
    log->SetLevel(3);
    *RcsMessageLogHandle() = log;
    StartAgainst(upload.BaseUrl());
    const int kRequests = 20;
    for (int i = 0; i < kRequests; ++i) {
        ASSERT_EQ(eLum::OSERequester::ReqestGetBlackList(i, nullptr, eLum::ReqGetBlackList()),
                  eLum::OSERequester::kQueued);
        // The token flips after each queued request, the second on even turns and the first on odd
        // ones, while the worker may be sending an earlier one. The server accepts either, so a
        // mixture of the two would come back as a failure.
        KovAuthMgr::GetInstance().SetAuthInfo(QStringLiteral("sys1"), QStringLiteral("alice"),
                                              i % 2 ? QStringLiteral("tok-1") : QStringLiteral("tok-2"), 30);
    }
    SeenEvent e;
    for (int i = 0; i < kRequests; ++i) {
        ASSERT_TRUE(sink.Take(kMsgOseGetBlackList, &e));
        EXPECT_TRUE(e.result);
    }
    // The worker is stopped before the log is swapped back, so its lines are all in this file and
    // it does not write while the handle changes.
    OSE_Uninit();
    *RcsMessageLogHandle() = saved;
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Shows that the exchanges were logged; without it, the absence of the credentials would prove
    // nothing.
    EXPECT_TRUE(text.contains("getBlackList")) << text.constData();
    for (const QByteArray& secret :
         {QByteArray("tok-1"), QByteArray("tok-2"), QByteArray("alice:tok-1").toBase64(),
          QByteArray("alice:tok-2").toBase64(), QByteArray("Basic ")}) {
        EXPECT_FALSE(text.contains(secret)) << secret.constData();
    }
}

}  // namespace
