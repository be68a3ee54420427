// The address-book worker end to end: the API queues, the worker talks to the operator's
// address-book server (and to scripted answers for the error paths), and posts its answers to the
// bus, plain or addressed to a receiver.
#include "client/services/CAB/CABWorker.h"

#include "client/core/ELumObject.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/MsgHeader.h"
#include "client/services/CAB/CABMessageIds.h"
#include "client/services/CAB/CABResults.h"
#include "client/services/CAB/CABWorkerInterface.h"
#include "operator/common/LocalCertificate.h"
#include "platform/httpkit/CurlSupport.h"
#include "tests/client/services/CAB/CabPeerFixture.h"
#include "tests/client/services/CAB/CabTestUtil.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

using cabtest::kAliceSysId;
using cabtest::kBobSysId;
using mirelpeers::HttpPeerAnswer;
using mirelpeers::HttpPeerRequest;

namespace {

// Runs the worker against a local HTTP server and checks both ends of each exchange: the request
// the server received, through Saw or server.Requests, and the event posted back, through sink.
// Tests send with the CAB_ functions, with raw headers from Item, or straight into a worker of
// their own. The sequence number ties an answer to its request, so calls within a test use
// different ones; face requests take none and are answered under 1001. SetScript puts prepared
// server answers in place for the error paths.
class CABWorkerTest : public cabtest::CabPeerFixture
{
protected:
    // The worker starts last, so that everything the base fixture sets up is in place before it
    // can take an item.
    void SetUp() override
    {
        CabPeerFixture::SetUp();
        ASSERT_EQ(CAB_Init(), 0);
    }
    // The request the server saw with the target.
    bool Saw(const QByteArray& method, const QByteArray& target, HttpPeerRequest* out = nullptr) const
    {
        // The first match wins, so a target requested twice yields the earlier request. On a miss
        // the output is left as the caller had it.
        for (const HttpPeerRequest& r : server.Requests())
            if (r.method == method && r.target == target) {
                if (out)
                    *out = r;
                return true;
            }
        return false;
    }
};

// One item with a raw header, for ids that have no API function.
QByteArray Item(qint32 msgId, qint32 seqId, const QByteArray& body)
{
    // bodyLength is taken from the body itself, so the two always agree here; a test that wants a
    // broken item cuts the finished bytes instead.
    MsgHeader header;
    header.msgId = static_cast<quint32>(msgId);
    header.seqId = static_cast<quint32>(seqId);
    header.bodyLength = static_cast<quint32>(body.size());
    char* bytes = nullptr;
    int length = 0;
    MsgHeaderToByteStream(header, &bytes, &length);
    // QByteArray copies the bytes, so the array handed out by MsgHeaderToByteStream can be freed
    // right after. The caller owns that array.
    QByteArray item(bytes, length);
    delete[] bytes;
    return item + body;
}

// Rows are sent in table order with numbers from 101, and the checks after the loop rely on that:
// 104 is the lookup by ids, 105 the search, 111 the list creation and 115 the system apps. A row
// put in before these shifts the numbers. The order also matters to the server, because list "1"
// must be created before the later row deletes it.
TEST_F(CABWorkerTest, EveryRequestTakesItsMethodPathAndQueryAndIsAnswered)
{
    CABRequestGetContactList friends;
    // Left at its defaults, this record puts only WithBLK in the query. The next one sets T and
    // LV, and both then appear in front of it.
    CABRequestGetContactList friendsSince;
    friendsSince.T = QStringLiteral("5");
    friendsSince.LV = QStringLiteral("2");
    CABRequestFriendDetail detail;
    detail.UserID = QStringLiteral("bob");
    detail.T = QStringLiteral("7");
    CABRequestGetInfoByUserID byIds;
    byIds.AccountIDs << QStringLiteral("bob");
    byIds.Context = RequestContext{23, 4};
    CABRequestSearchUser search;
    search.Count = 20;
    search.Filters.append(SearchFilter{11, QStringLiteral("bob"), 1});
    // Count is not set here and must vanish from the query, while StartIndex and RstMode are sent
    // with their default of 1.
    CABRequestSearchUser searchNoCount;
    searchNoCount.Filters.append(SearchFilter{11, QStringLiteral("carol"), 1});
    CABReqAddrBook book;
    book.PageStartIndex = 3;
    book.RstMode = 1;
    CABGetAppInfo mine;
    mine.devtype = QStringLiteral("1");
    CABGetAppInfo system;
    system.V = QStringLiteral("7");
    system.Type = 2;
    system.devtype = QStringLiteral("1");
    CreateContactList create;
    create.Name = QStringLiteral("同事");
    create.FriendIDs << kBobSysId;
    DeleteContactList remove;
    remove.ContactListID = QStringLiteral("1");
    remove.DelMode = 1;
    // With no SrcListID the path ends at "me", without the destination list, and the answer is
    // expected to be a failure. The encoding test below shows the form with both lists.
    Move2ContactList moveNoSource;
    moveNoSource.DestListID = QStringLiteral("1");
    moveNoSource.FriendIDs << kBobSysId;
    CABAppIDs apps;
    apps.AppIDs << QStringLiteral("101");

    struct Case
    {
        // The lambdas capture the records by reference, which works because all of them live until
        // the end of the test. The argument is the sequence number.
        std::function<int(int)> send;
        QByteArray method;
        QByteArray target;
        bool result;
    } cases[] = {
        {[&](int s) { return CAB_GetContactLists(s, friends); }, "GET",
         "/v1/profiles/all/friends/v2?WithBLK=1111", true},
        {[&](int s) { return CAB_GetContactLists(s, friendsSince); }, "GET",
         "/v1/profiles/all/friends/v2?T=5&LV=2&WithBLK=1111", true},
        {[&](int s) { return CAB_GetFriendDetails(s, detail); }, "GET", "/v1/profiles/bob?T=7", true},
        {[&](int s) { return CAB_GetFriendInfoByUserID(s, byIds); }, "POST", "/v1/profiles/get/multi", true},
        {[&](int s) { return CAB_SearchUsers(s, search); }, "POST",
         "/v1/profiles/all?Count=20&StartIndex=1&RstMode=1", true},
        {[&](int s) { return CAB_SearchUsers(s, searchNoCount); }, "POST",
         "/v1/profiles/all?StartIndex=1&RstMode=1", true},
        {[&](int s) { return CAB_RequestAddrBook(s, book); }, "POST",
         "/v1/contacts/me/get/all?PageStartIndex=3&RstMode=1", true},
        {[&](int s) { return CAB_RequestAddrBookUserID(s, CABReqAddrBookUserID()); }, "GET",
         "/v1/contacts/user/me/get/all", true},
        {[&](int s) { return CAB_RequestSuggest(s, CABRequestSuggest()); }, "POST",
         "/v1/profiles/all/suggest/v2", true},
        {[&](int s) { return CAB_GetSelfInfo(s, CABRequestGetSelfInfo()); }, "GET", "/v1/profiles/me", true},
        {[&](int s) { return CAB_CreateContactList(s, create); }, "POST", "/v1/contactlists/me", true},
        {[&](int s) { return CAB_Movo2ContactList(s, moveNoSource); }, "PUT", "/v1/contactlists/me", false},
        {[&](int s) { return CAB_DeleteContactList(s, remove); }, "POST",
         "/v1/contactlists/me/del/multi?DelMode=1", true},
        {[&](int s) { return CAB_GetMyAppInfo(s, mine); }, "GET", "/v1/apps/me/get/all?devtype=1", true},
        {[&](int s) { return CAB_GetSysAppInfo(s, system); }, "GET",
         "/v1/apps/sys/get/all?V=7&Type=2&devtype=1", true},
        {[&](int s) { return CAB_AddApp(s, apps); }, "POST", "/v1/apps/me", true},
        {[&](int s) { return CAB_DeleteApp(s, apps); }, "POST", "/v1/apps/me/del/multi", true},
        {[&](int s) { return CAB_GetFriendRemarkInfo(s, CABReqGetFriendRemarkInfo()); }, "POST",
         "/v1/friendmemos/get/multi", true},
    };
    int seq = 100;
    for (const Case& c : cases) {
        ++seq;
        ASSERT_EQ(c.send(seq), 0) << c.target.constData();
        // Waiting for each answer before the next send keeps the server's state in table order.
        // These two checks stop the test, since without an answer there is nothing to compare; the
        // ones after them let the remaining rows run.
        ASSERT_TRUE(sink.WaitForSeq(seq)) << c.target.constData();
        HttpPeerRequest seen;
        EXPECT_TRUE(Saw(c.method, c.target, &seen)) << c.target.constData();
        EXPECT_EQ(sink.Get(seq).result, c.result) << c.target.constData() << " " << seen.body.constData();
        // 1000 is the event type of an answer posted without a receiver; the form addressed to a
        // receiver has 1001.
        EXPECT_EQ(sink.Get(seq).type, 1000);
    }
    // Every request: the user agent, the JSON type and the user's Basic authorization; a GET
    // carries its record's JSON text too.
    const QByteArray auth = "Basic " + QByteArray("8000000001:alice-token").toBase64();
    for (const HttpPeerRequest& r : server.Requests()) {
        EXPECT_EQ(r.headers.value("user-agent"), "im");
        EXPECT_EQ(r.headers.value("content-type"), "application/json; charset=UTF-8");
        EXPECT_EQ(r.headers.value("authorization"), auth);
    }
    HttpPeerRequest list;
    ASSERT_TRUE(Saw("GET", "/v1/profiles/all/friends/v2?WithBLK=1111", &list));
    EXPECT_EQ(list.body, CABRequestGetContactList().coder().toUtf8());
    EXPECT_FALSE(list.body.isEmpty());
    for (qint32 s = 101; s <= seq; ++s)
        EXPECT_GE(sink.Get(s).msgId, 0x2001);
    // The copies into the results.
    const auto byIdsResult = FromBytes<struFriendDetiailInfoSet>(sink.Get(104).body);
    // The request's context has to reach the result unchanged, so that the caller can tell what
    // the answer belongs to.
    EXPECT_EQ(byIdsResult.Context, (RequestContext{23, 4}));
    ASSERT_EQ(byIdsResult.ProfileList.size(), 1);
    EXPECT_EQ(byIdsResult.ProfileList[0].Account, QStringLiteral("bob"));
    const auto found = FromBytes<Msg_CAB2APP_SearchUsers>(sink.Get(105).body);
    EXPECT_EQ(found.Status, QStringLiteral("200"));
    ASSERT_EQ(found.Filters.size(), 1);
    EXPECT_EQ(found.Filters[0].Value, QStringLiteral("bob"));
    ASSERT_EQ(found.ProfileList.size(), 1);
    EXPECT_EQ(found.ProfileList[0].ID, QString::fromLatin1(kBobSysId));
    const auto created = FromBytes<Msg_CAB2APP_CreateContaceListRst>(sink.Get(111).body);
    EXPECT_EQ(created.Request.Name, QStringLiteral("同事"));
    // The server numbered the new list "1", which is the id the deleting row was given beforehand.
    EXPECT_EQ(created.ContactListID, QStringLiteral("1"));
    EXPECT_EQ(cab.ContactListNames(kAliceSysId), QStringList({QStringLiteral("我的好友")}))
        << "the later delete removed the new list again";
    const auto systemApps = FromBytes<Msg_CAB2APP_AppInfo>(sink.Get(115).body);
    EXPECT_EQ(systemApps.Type, 2);
    EXPECT_EQ(systemApps.AppInfos.size(), 1);
}

// A value must not be able to end its own part of the address. "5&WithBLK=0" goes out as
// 5%26WithBLK%3D0, so the server still sees one T and a single WithBLK with the value 1111.
TEST_F(CABWorkerTest, QueryValuesAndPathSegmentsAreEncoded)
{
    CABRequestGetContactList friends;
    friends.T = QStringLiteral("5&WithBLK=0");
    CABRequestFriendDetail detail;
    // Sent as it is, this id would climb out of the profiles path and start a query. Encoded, the
    // slash becomes %2F and the question mark %3F, and it stays one path segment.
    detail.UserID = QStringLiteral("../me?x=1");
    Move2ContactList move;
    move.DestListID = QStringLiteral("1/../2");
    move.SrcListID = QStringLiteral("0&DelMode=9");
    CABGetAppInfo apps;
    // A bare # would begin a fragment, which HTTP clients do not send, and the server would see
    // only devtype=1.
    apps.devtype = QStringLiteral("1#frag");
    ASSERT_EQ(CAB_GetContactLists(1, friends), 0);
    ASSERT_EQ(CAB_GetFriendDetails(2, detail), 0);
    ASSERT_EQ(CAB_Movo2ContactList(3, move), 0);
    ASSERT_EQ(CAB_GetMyAppInfo(4, apps), 0);
    // Waiting for the last number alone relies on the worker answering items in the order they
    // were queued.
    ASSERT_TRUE(sink.WaitForSeq(4));
    EXPECT_TRUE(Saw("GET", "/v1/profiles/all/friends/v2?T=5%26WithBLK%3D0&WithBLK=1111"));
    EXPECT_TRUE(Saw("GET", "/v1/profiles/..%2Fme%3Fx%3D1"));
    EXPECT_TRUE(Saw("PUT", "/v1/contactlists/me/1%2F..%2F2?SrcListID=0%26DelMode%3D9"));
    EXPECT_TRUE(Saw("GET", "/v1/apps/me/get/all?devtype=1%23frag"));
}

// The HTTP status does not decide success by itself. A 200 can be a refusal, a 400 with a result
// code counts as an answer when creating a list, and a 404 is success when deleting one.
TEST_F(CABWorkerTest, SuccessSetsAndErrorAnswers)
{
    SetScript([](const HttpPeerRequest& r, HttpPeerAnswer* a) {
        a->contentType = "application/json";
        const QByteArray marker = r.headers.value("x-case");
        if (r.path == "/v1/profiles/me" && r.method == "PUT") {
            // The two update requests differ only in a word in the display name, and the script
            // picks its answer by that word. Both get the same status, so only the result code
            // separates them.
            const bool refuse = r.body.contains("refuse");
            a->body = refuse ? R"({"Result":{"resultCode":"1x","resultDesc":"no"}})"
                             : R"({"Result":{"resultCode":"0"}})";
            return true;
        }
        if (r.path == "/v1/contactlists/me" && r.method == "POST") {
            // List creation gets both kinds of error: 400 with a code of the server's own, and 500
            // with no body at all.
            const bool coded = r.body.contains("coded");
            a->status = coded ? 400 : 500;
            a->body = coded ? R"({"Result":{"resultCode":"12","resultDesc":"exists"}})" : "";
            return true;
        }
        if (r.path == "/v1/contactlists/me/del/multi") {
            a->status = 404;
            return true;
        }
        if (r.path == "/v1/profiles/all/friends/v2") {
            a->status = 500;
            // The body is well-formed on purpose, so the failure expected for this request can
            // come only from the status.
            a->body = R"({"LMs":[]})";
            return true;
        }
        Q_UNUSED(marker);
        return false;
    });
    CABRequestUpdateSelfInfo accepted;
    accepted.Profile.DisplayName = QStringLiteral("ok");
    CABRequestUpdateSelfInfo refused;
    refused.Profile.DisplayName = QStringLiteral("refuse");
    CreateContactList coded;
    coded.Name = QStringLiteral("coded");
    CreateContactList bare;
    bare.Name = QStringLiteral("bare");
    ASSERT_EQ(CAB_UpdateSelfInfo(1, accepted), 0);
    ASSERT_EQ(CAB_UpdateSelfInfo(2, refused), 0);
    ASSERT_EQ(CAB_CreateContactList(3, coded), 0);
    ASSERT_EQ(CAB_CreateContactList(4, bare), 0);
    ASSERT_EQ(CAB_DeleteContactList(5, DeleteContactList()), 0);
    ASSERT_EQ(CAB_GetContactLists(6, CABRequestGetContactList()), 0);
    ASSERT_TRUE(sink.WaitForSeq(6));

    const auto updated = FromBytes<Msg_CAB2APP_UpdateSelfInfoRst>(sink.Get(1).body);
    EXPECT_TRUE(sink.Get(1).result);
    EXPECT_EQ(updated.Request.Profile.DisplayName, QStringLiteral("ok")) << "the request travels back";
    // A 200 whose result code starts with a non-zero number is a refusal: the empty answer.
    EXPECT_FALSE(sink.Get(2).result);
    EXPECT_TRUE(sink.Get(2).body.isEmpty());
    // Contact-list creation posts its record either way: the server's own code with true, the
    // status with false.
    const auto withCode = FromBytes<Msg_CAB2APP_CreateContaceListRst>(sink.Get(3).body);
    EXPECT_TRUE(sink.Get(3).result);
    // The server's text "12" arrives as the number 12 and takes precedence over the status 400.
    EXPECT_EQ(withCode.resultCode, 12);
    EXPECT_EQ(withCode.Request.Name, QStringLiteral("coded"));
    const auto withStatus = FromBytes<Msg_CAB2APP_CreateContaceListRst>(sink.Get(4).body);
    EXPECT_FALSE(sink.Get(4).result);
    EXPECT_EQ(withStatus.resultCode, 500);
    EXPECT_EQ(withStatus.Request.Name, QStringLiteral("bare"));
    // 404 counts as success for deleting a contact list; 500 with a body does not for the list.
    EXPECT_TRUE(sink.Get(5).result);
    EXPECT_FALSE(sink.Get(5).body.isEmpty());
    EXPECT_FALSE(sink.Get(6).result);
    EXPECT_TRUE(sink.Get(6).body.isEmpty());

    // A server that is gone: the network error stands in for the creation's code.
    server.Stop();
    ASSERT_EQ(CAB_CreateContactList(7, bare), 0);
    ASSERT_TRUE(sink.WaitForSeq(7));
    EXPECT_FALSE(sink.Get(7).result);
    // A network error is negative, so it cannot be confused with an HTTP status or with the
    // positive code seen above.
    EXPECT_LT(FromBytes<Msg_CAB2APP_CreateContaceListRst>(sink.Get(7).body).resultCode, 0);
}

// A receiver gets its answer as type 1001 only when the search succeeds. Without a receiver, or
// after a failure, the answer is the plain type 1000.
TEST_F(CABWorkerTest, ReceiverFormOnlyForSuccessfulDirectSearches)
{
    struct Receiver : eLum::ELumObject
    {
        // The override does nothing because the test only compares the object's address with the
        // one in the event. The object lives until the end of the test, longer than the answers
        // that name it.
        int CustomEvent(QEvent*) override { return 0; }
    } receiver;
    CABRequestSearchUser search;
    search.Filters.append(SearchFilter{11, QStringLiteral("bob"), 1});
    char* body = nullptr;
    int length = 0;
    ObjectToByteStream(search, &body, &length);
    // The bytes are copied before the array is freed, and every send below uses this one copy.
    const QByteArray bytes(body, length);
    delete[] body;
    auto send = [&](qint32 msgId, qint32 seq, eLum::ELumObject* target) {
        // Header and body are passed separately in this call, so only the 12 header bytes are cut
        // out. The body length inside them still describes the whole record.
        const QByteArray header = Item(msgId, seq, bytes).left(12);
        return CABWorkerInterface::Message(header.constData(), header.size(), target, bytes.constData(),
                                           bytes.size());
    };
    ASSERT_EQ(send(0x2004, 1, &receiver), 0);
    ASSERT_EQ(send(0x2004, 2, nullptr), 0);
    // Number 2 was sent last, so its arrival means that number 1 has been answered too.
    ASSERT_TRUE(sink.WaitForSeq(2));
    EXPECT_EQ(sink.Get(1).type, 1001);
    EXPECT_EQ(sink.Get(1).receiver, static_cast<eLum::ELumObject*>(&receiver));
    EXPECT_TRUE(sink.Get(1).result);
    EXPECT_EQ(sink.Get(2).type, 1000);

    SetScript([](const HttpPeerRequest&, HttpPeerAnswer* a) {
        a->status = 503;
        return true;
    });
    ASSERT_EQ(send(0x2004, 3, &receiver), 0);
    ASSERT_TRUE(sink.WaitForSeq(3));
    EXPECT_EQ(sink.Get(3).type, 1000) << "a receiver never hears of a failure";
    EXPECT_FALSE(sink.Get(3).result);
    EXPECT_TRUE(sink.Get(3).body.isEmpty());

    // Refused before anything is queued.
    const QByteArray header = Item(0x2004, 4, bytes).left(12);
    EXPECT_EQ(CABWorkerInterface::Message(header.constData(), header.size(), &receiver, bytes.constData(), 0),
              -1);
    // The four-argument form takes no receiver, so the nullptr here is the body.
    EXPECT_EQ(CABWorkerInterface::Message(header.constData(), header.size(), nullptr, 0), -1);
    EXPECT_EQ(CABWorkerInterface::Message(nullptr, 12, bytes.constData(), bytes.size()), -1);
}

// Items handled on a worker without a thread, so that "nothing happened" is certain.
TEST_F(CABWorkerTest, SilentItemsGetNoExchangeAndNoAnswer)
{
    // OnMessage is called directly, so all handling is finished when it returns and there is no
    // need to guess how long to wait for nothing. The fixture's own worker gets no items in this
    // test.
    CABWorker worker;
    auto handle = [&](const QByteArray& item) {
        MessageItem m;
        // The item needs a writable pointer, and data() on the copy detaches it from the caller's
        // bytes. The copy lives until OnMessage has returned.
        QByteArray copy = item;
        m.pData = copy.data();
        m.iLength = copy.size();
        return worker.OnMessage(&m);
    };
    char* body = nullptr;
    int length = 0;
    ObjectToByteStream(CABReqAddrBookUserID(), &body, &length);
    const QByteArray record(body, length);
    delete[] body;
    // Each id doubles as the sequence number, so an unexpected event would show which id caused
    // it. The record is the same for all of them, since its content should not matter for ids that
    // are dropped.
    for (qint32 id : {0x2005, 0x2010, 0x2012, 0x2013, 0x2000, 0x2019, 0x3001})
        handle(Item(id, id, record));
    handle(Item(0x2007, 1, record).left(8));  // header cut short
    Rcs::RcsClientApp::GetInstance()->MarkStopped();
    handle(Item(0x2007, 2, record));  // the application is not running
    // Running has to be set again before the last item, or that one would be silent too and prove
    // nothing.
    Rcs::RcsClientApp::GetInstance()->MarkRunning();
    // Posted events are delivered only when they are sent from here, so the empty sink means
    // something only after this.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(sink.events.isEmpty());

    // The same worker answers a running request (so the silence above is not a broken worker).
    EXPECT_EQ(handle(Item(0x2007, 3, record)), 0);
    EXPECT_TRUE(sink.WaitForSeq(3));

    // The authorization value, also with an empty token.
    EXPECT_EQ(worker.BuildAuth(), "Basic " + QByteArray("8000000001:alice-token").toBase64());
    // The same worker object must pick up the changed account data, so the value may not be kept
    // from the first call. With an empty token the colon remains, as Basic authorization needs it
    // between name and password.
    KovAuthMgr::GetInstance().SetAuthInfo(kAliceSysId, "alice", QString(), 30);
    EXPECT_EQ(worker.BuildAuth(), "Basic " + QByteArray("8000000001:").toBase64());
    EXPECT_EQ(worker.GetBaseUrl(), server.BaseUrl());
}

// The answer to a face request is XML, not a byte stream, and its event reports true even when no
// picture was stored. The real outcome is isSuccess inside the XML.
TEST_F(CABWorkerTest, OthersFaceIsStoredInTheAccountsFolderAndAnsweredWith1001)
{
    const QString folder = GetClientPath(kPathUserContactFace, QStringLiteral("alice"));
    // An empty folder would turn the file names below into relative paths. The folder also has to
    // end with a separator, because the names are appended directly.
    ASSERT_FALSE(folder.isEmpty());
    struct Case
    {
        QString faceUrl;
        QString facePath;
        bool success;
        // Separates the two kinds of failure: the unknown photo is asked for and not found, while
        // the other failing rows must be refused before any request goes out. Simply appended to
        // the server's address, a leading @ would make the real host a user name, and a leading
        // dot would lengthen the host name.
        bool reachesServer;
    } cases[] = {
        {QStringLiteral("/v1/photos/profiles?PhotoID=8000000002&DorvexUserID=8000000002"),
         folder + "8000000002.jpg", true, true},
        {QStringLiteral("/v1/photos/profiles?PhotoID=404"), folder + "404.jpg", false, true},
        // Addresses that would leave the configured server, and files outside the folder.
        {QStringLiteral("@evil.example/v1/photos/profiles"), folder + "x.jpg", false, false},
        {QStringLiteral("//evil.example/v1/photos/profiles"), folder + "x.jpg", false, false},
        {QStringLiteral(".evil.example/p"), folder + "x.jpg", false, false},
        {QStringLiteral("/v1/photos/profiles?PhotoID=8000000002"), folder + "../../x.jpg", false, false},
        {QStringLiteral("/v1/photos/profiles?PhotoID=8000000002"), home + "/x.jpg", false, false},
    };
    for (const Case& c : cases) {
        // Every row is answered under 1001, so an event left from the previous row would satisfy
        // the wait at once. The requests are cleared because their number is checked for each row.
        sink.events.clear();
        server.ClearRequests();
        CAB_GetFriendFace face;
        face.friendUserID = QStringLiteral("bob");
        face.faceUrl = c.faceUrl;
        face.facePath = c.facePath;
        face.faceType = 3;
        ASSERT_EQ(CAB_GetOthersFace(face), 0);
        ASSERT_TRUE(sink.WaitForSeq(1001)) << c.faceUrl.toStdString();
        const cabtest::SeenEvent e = sink.Get(1001);
        EXPECT_EQ(e.msgId, 0x2018);
        EXPECT_TRUE(e.result);
        CAB_GetFaceResult result;
        ASSERT_TRUE(result.FromXml(QString::fromUtf8(e.body)));
        EXPECT_EQ(result.isSuccess, c.success) << c.faceUrl.toStdString();
        EXPECT_EQ(result.friendUserID, QStringLiteral("bob"));
        EXPECT_EQ(result.faceType, 3);
        EXPECT_EQ(server.Requests().size(), c.reachesServer ? 1u : 0u) << c.faceUrl.toStdString();
        if (c.success) {
            // The suffix follows the picture's real format.
            EXPECT_EQ(result.facePath, folder + "8000000002.PNG");
            QFile file(result.facePath);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), mirelpeers::CabServer::PhotoBytes());
            const HttpPeerRequest r = server.Requests()[0];
            EXPECT_EQ(r.method, "GET");
            EXPECT_EQ(r.target, c.faceUrl.toUtf8());
            EXPECT_EQ(r.headers.value("content-encoding"), "gzip");
            EXPECT_TRUE(r.body.isEmpty());
        } else {
            EXPECT_TRUE(result.facePath.isEmpty());
        }
    }
    // Looks at the disk itself, since a failed result alone would not show that nothing was
    // written outside the folder.
    EXPECT_FALSE(QFile::exists(home + "/x.jpg"));
}

// A login with many friends asks for a face per friend: the worker's requests go over the TLS
// connection the first one opened (the server keeps it), not over a new connection per face.
TEST_F(CABWorkerTest, FacesOneAfterAnotherGoOverOneTlsConnection)
{
    // Declared before the server that uses the certificate files, so the folder is removed only
    // after the server is gone.
    QTemporaryDir certificateDir;
    mirelpeers::LocalCertificate certificates;
    ASSERT_TRUE(certificates.Make(certificateDir.path(), {QStringLiteral("localhost")}));
    mirelpeers::HttpPeerServer secure;
    // Without kept connections the server would close after each answer, and the count at the end
    // would say nothing about the worker.
    secure.SetKeepAlive(true);
    // The second server answers from the same cab object as the fixture's plain one, so the faces
    // and accounts are the same and only the transport differs.
    ASSERT_TRUE(secure.Start([this](const HttpPeerRequest& r) { return cab.Handle(r); },
                             certificates.CertFile(), certificates.KeyFile()));
    // The certificate was made just now, so its issuer must be known to the HTTP code before the
    // first connection. This is a default for the whole process and is cleared again further down.
    httpkit::SetDefaultCaFile(certificates.CaFile().toStdString());
    FillServerAddressMap({{QStringLiteral("cabgroupurl"), secure.BaseUrl() + "/"}});
    // The worker is restarted after the certificate and the new address are set, so the new one
    // handles its first request with both in place.
    ASSERT_EQ(CAB_Uninit(), 0);
    ASSERT_EQ(CAB_Init(), 0);
    const QString folder = GetClientPath(kPathUserContactFace, QStringLiteral("alice"));
    constexpr int kFaces = 30;
    for (int i = 0; i < kFaces; ++i) {
        CAB_GetFriendFace face;
        face.friendUserID = QStringLiteral("bob");
        face.faceUrl = QStringLiteral("/v1/photos/profiles?PhotoID=8000000002&DorvexUserID=8000000002");
        face.facePath = folder + QStringLiteral("face%1.jpg").arg(i);
        face.faceType = 3;
        ASSERT_EQ(CAB_GetOthersFace(face), 0);
    }
    // All thirty requests are queued at once and share the number 1001, so waiting for a number
    // would end at the first answer. The answers are counted by their message id instead.
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            int answered = 0;
            for (const cabtest::SeenEvent& e : sink.events)
                answered += e.msgId == 0x2018 ? 1 : 0;
            return answered == kFaces;
        },
        20000));
    int stored = 0;
    for (const cabtest::SeenEvent& e : sink.events) {
        CAB_GetFaceResult result;
        stored += result.FromXml(QString::fromUtf8(e.body)) && result.isSuccess ? 1 : 0;
    }
    httpkit::SetDefaultCaFile(std::string());
    EXPECT_EQ(stored, kFaces);
    EXPECT_EQ(secure.Requests().size(), static_cast<size_t>(kFaces));
    // Allows one reconnect along the way. A connection for each face would give thirty.
    EXPECT_LE(secure.ConnectionCount(), 2);
}

// The queue can be filled to an exact count only while the worker takes nothing out of it, so one
// request is held at the server to keep it busy.
TEST_F(CABWorkerTest, FullQueueRefusesAndStoppingEndsTheExchangeInProgress)
{
    SetScript([](const HttpPeerRequest& r, HttpPeerAnswer* a) {
        if (r.path != "/v1/contacts/user/me/get/all")
            return false;
        a->hold = true;
        return true;
    });
    ASSERT_EQ(CAB_RequestAddrBookUserID(1, CABReqAddrBookUserID()), 0);
    // The held request must have reached the server before the filling starts. Were it still in
    // the ring, it would occupy a place and the last of the expected sends would be refused.
    ASSERT_TRUE(mireltest::WaitFor([&] { return server.HeldCount() == 1; }, 20000));
    // The worker is inside the held exchange: its ring takes 50000 more and refuses the next.
    CABRequestSuggest suggest;
    for (int i = 0; i < CABWorker::kCapacity; ++i)
        ASSERT_EQ(CAB_RequestSuggest(i + 2, suggest), 0) << i;
    EXPECT_EQ(CAB_RequestSuggest(99999, suggest), -1);
    // Stopping does not wait for the held answer: the exchange is ended and the queue dropped.
    EXPECT_EQ(CAB_Uninit(), 0);
    EXPECT_EQ(CABWorkerInterface::GetWorker(), nullptr);
    // Released only after the stop has returned, which shows that stopping did not depend on this
    // answer.
    server.ReleaseHeld();
    EXPECT_EQ(CAB_RequestSuggest(100000, suggest), -1) << "no worker after the stop";
    // Stopping when nothing runs gives -1, whereas the second of the two starts below still gives
    // 0.
    EXPECT_EQ(CAB_Uninit(), -1);
    QCoreApplication::sendPostedEvents();
    EXPECT_LE(sink.events.size(), 1);  // at most the failed answer of the ended exchange
    // A second start works again.
    ASSERT_EQ(CAB_Init(), 0);
    ASSERT_EQ(CAB_Init(), 0);
    SetScript(nullptr);
    // Number 7 was also used by one of the dropped items. The check above allowed one event at
    // most, so this answer belongs to the new start and not to the old queue.
    ASSERT_EQ(CAB_RequestSuggest(7, suggest), 0);
    EXPECT_TRUE(sink.WaitForSeq(7));
}

}  // namespace
