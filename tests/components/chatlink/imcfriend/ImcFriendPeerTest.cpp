// The friend service logged in to the operator's XMPP server with its connector: what the
// commands answer, the queries of add, remove and confirm as sent with their outcomes (result,
// error answer, time-out), and the roster pushes: each kind's notification, the answer every
// push gets (also a notice without its kind), and the senders whose pushes are refused.
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/core/ServiceSupport.h"
#include "components/chatlink/imcfriend/IMCFriendEntry.h"
#include "operator/xmpp/ConnectorModule.h"
#include "operator/xmpp/XmlNode.h"
#include "tests/components/chatlink/ServicePeerFixture.h"

#include <memory>

using mirelpeers::XmppReceived;
using servicetest::Child;
using servicetest::ChildNames;
using servicetest::Note;

namespace {

// The bare address, without a resource, is both the account under which the server files what
// alice sends and the account that pushes are injected for.
const char* const kAlice = "alice@mirel.test";
const char* const kConnector = "imc.mirel.test";

// Commands go in through Friend, the stanza each one causes is picked up with NextRequest, and its
// outcome arrives as a notification taken with NextNote. Pushes run the other way: Push injects
// the stanza and AnswerTo fetches the reply. Login is left to the tests, so the state before it
// can be checked as well.
class ImcFriendPeerTest : public servicetest::ServicePeerFixture
{
protected:
    void InitializeServices() override { IMCFRIEND_XSCInitialize(nullptr); }
    void UninitializeServices() override { IMCFRIEND_XSCUninitialize(nullptr); }
    std::vector<std::pair<const char*, int>> Subscriptions() override
    {
        std::vector<std::pair<const char*, int>> s;
        // The upper bound is inclusive, which makes nine ids. The tests of this file expect each
        // of them at least once, from 4096 for a list push to 4104 for a status push.
        for (int id = 4096; id <= 4104; ++id)
            s.push_back({CHATLINK::kImcFriendId, id});
        return s;
    }

    void SetUp() override
    {
        // The base is set up first because the connector module is added to its server.
        servicetest::ServicePeerFixture::SetUp();
        server.AddModule(std::make_shared<mirelpeers::ConnectorModule>());
        // The connector is neither the server's own name nor alice's address, so this entry is
        // what qualifies it as a sender of pushes. imc.evil.test is not listed and gets refused.
        CHATLINK::SetTrustedServiceJids({kConnector});
    }
    void TearDown() override
    {
        // The list is held outside the fixture object, so it is emptied here; otherwise the entry
        // would still apply to later tests in the same process.
        CHATLINK::SetTrustedServiceJids({});
        servicetest::ServicePeerFixture::TearDown();
    }

    // Puts the fields under the imcfriend root and returns the command's own code. The answer
    // document is handed back only if the caller passes a string for it. Tests that need an empty
    // document or another root call Command directly.
    int Friend(int id, const std::string& fields, std::string* answer = nullptr)
    {
        return Command(IMCFRIEND_XSCCmdCallBack, id, "<imcfriend>" + fields + "</imcfriend>", answer);
    }

    // The next request alice sent to the connector.
    XmppReceived NextRequest()
    {
        XmppReceived r;
        // The predicate counts matches from zero in each call and accepts only the one after those
        // already taken: with m_requests at 1, the second iq to the connector is returned. Answers
        // to pushes are iqs to the connector too and would be counted, so this suits tests that
        // only send commands.
        const int wanted = m_requests + 1;
        int seen = 0;
        EXPECT_TRUE(ExpectFromAlice(
            [&](const XmppReceived& x) {
                // The increment stands last so that only an iq to exactly the connector's address
                // counts. One to imc.mirel.test/busy does not move the count.
                return x.name == "iq" && x.Attr("to") == kConnector && ++seen == wanted;
            },
            &r));
        m_requests = wanted;
        return r;
    }

    // The id must be new within the test, because AnswerTo finds the reply by nothing else.
    bool Push(const QByteArray& query, const QString& id, const QString& from = kConnector)
    {
        return mirelpeers::ConnectorModule::Push(server, from, kAlice, query, id);
    }
    // alice's answer to the push with that id.
    XmppReceived AnswerTo(const QString& id)
    {
        // An XMPP reply repeats the id of its request, so the id alone pairs the two. The type is
        // left to the caller, since a refused push is answered too, with an error.
        XmppReceived r;
        EXPECT_TRUE(
            ExpectFromAlice([&](const XmppReceived& x) { return x.name == "iq" && x.Attr("id") == id; }, &r))
            << id.toStdString();
        return r;
    }

    // Requests that NextRequest has already handed out. It starts at 0 for each test because gtest
    // builds a new fixture object every time.
    int m_requests = 0;
};

// The refused commands come first and one good command last. A request wrongly sent for a refused
// one would therefore already be in the server's record when it is counted at the end.
TEST_F(ImcFriendPeerTest, CommandsAnswerAtOnceAndRejectedOnesSendNothing)
{
    std::string answer;
    // Before login the call itself returns 0 and only the answer document carries 1104. In the
    // refusals after login the return value and the document agree.
    EXPECT_EQ(Friend(801, "<to>imc.mirel.test</to>", &answer), 0);
    EXPECT_EQ(answer, "<imcfriend><ret>1104</ret></imcfriend>");
    Login();
    EXPECT_EQ(Command(IMCFRIEND_XSCCmdCallBack, 801, "", &answer), 1001);
    EXPECT_EQ(answer, "<imcfriend><ret>1001</ret></imcfriend>");
    // The three cases lack something the command needs: no to, an empty to, and a 803 without the
    // query that says what is confirmed. For 803 an empty query element is enough, as the time-out
    // test shows.
    const struct
    {
        int id;
        const char* fields;
    } refused[] = {
        {801, "<from>alice@mirel.test</from>"},
        {802, "<to></to>"},
        {803, "<to>imc.mirel.test</to><app-extend>x</app-extend>"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(Friend(c.id, c.fields, &answer), 1002) << c.fields;
        EXPECT_EQ(answer, "<imcfriend><ret>1002</ret></imcfriend>") << c.fields;
    }
    // A valid to under a root other than imcfriend is not found, so the result is the same as for
    // a missing one.
    EXPECT_EQ(Command(IMCFRIEND_XSCCmdCallBack, 801, "<group><to>imc.mirel.test</to></group>", &answer),
              1002);
    // An id outside the three commands gives -1 and no document. The string still held the
    // previous answer, so the empty result shows that it was reset.
    EXPECT_EQ(Friend(804, "<to>imc.mirel.test</to>", &answer), -1);
    EXPECT_EQ(answer, "");

    EXPECT_EQ(Friend(801, "<to>imc.mirel.test</to>", &answer), 0);
    EXPECT_EQ(answer, "<imcfriend><ret>0</ret></imcfriend>");
    // Waiting for the request and its notification puts the count after the good command's full
    // round trip. Counting right after the command could miss a stanza still on its way.
    NextRequest();
    Note note;
    ASSERT_TRUE(NextNote(&note));
    EXPECT_EQ(note.id, 4097);
    int requests = 0;
    // Counts stanzas of every kind to the connector, not just iqs as NextRequest does.
    for (const XmppReceived& r : server.Received())
        requests += r.account == kAlice && r.Attr("to") == kConnector;
    EXPECT_EQ(requests, 1);
}

// Add and remove share one query and differ by the operation-kind put after the caller's items:
// subscribe for 801, unsubscribe for 802. A confirm sends the items alone. The cases run on one
// login, so NextRequest and NextNote must each be called once per case to stay in step.
TEST_F(ImcFriendPeerTest, QueriesAsSentAndTheirOutcomes)
{
    Login();
    // The query is the exact text expected on the wire, so the order of children and attributes is
    // fixed as well. For the item Li the item comes first and operation-kind after it.
    const struct
    {
        int id;
        const char* fields;
        const char* query;
        int note;
    } cases[] = {
        {801, "", "<query xmlns=\"rcs:roster:action\"><operation-kind>subscribe</operation-kind></query>",
         4097},
        {801,
         "<query><item jid=\"li@qq.imc.mirel.test\" name=\"Li\"/></query><app-extend>card-7</app-extend>",
         "<query xmlns=\"rcs:roster:action\"><item jid=\"li@qq.imc.mirel.test\" name=\"Li\"/>"
         "<operation-kind>subscribe</operation-kind></query>",
         4097},
        {802, "<query><item jid=\"li@qq.imc.mirel.test\"/></query>",
         "<query xmlns=\"rcs:roster:action\"><item jid=\"li@qq.imc.mirel.test\"/>"
         "<operation-kind>unsubscribe</operation-kind></query>",
         4102},
        {803, "<query><item jid=\"wang@msn.imc.mirel.test\" answer=\"yes\"/></query>",
         "<query xmlns=\"rcs:roster:action\"><item jid=\"wang@msn.imc.mirel.test\" answer=\"yes\"/></query>",
         4101},
        // A caller's own namespace gives way to the request's: one declaration, the service's.
        {803, "<query xmlns=\"urn:other\"><item jid=\"x@qq.imc.mirel.test\"/></query>",
         "<query xmlns=\"rcs:roster:action\"><item jid=\"x@qq.imc.mirel.test\"/></query>", 4101},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(
            Friend(c.id, std::string("<to>imc.mirel.test</to><from>alice@mirel.test/pc</from>") + c.fields),
            0)
            << c.fields;
        const XmppReceived r = NextRequest();
        EXPECT_EQ(r.Attr("type"), "set");
        // Only the query is compared, since the iq around it has attributes of its own, such as
        // the id.
        EXPECT_TRUE(r.xml.contains(c.query)) << r.xml.constData();
        Note note;
        ASSERT_TRUE(NextNote(&note)) << c.fields;
        EXPECT_EQ(note.id, c.note);
        EXPECT_EQ(Child(note.document, "imcfriend", "from"), kConnector);
        EXPECT_EQ(Child(note.document, "imcfriend", "error-code"), "0");
        // The app-extend is the caller's own text. It has no place in the expected query and comes
        // back as the last child of the notification, so card-7 lets the program match the outcome
        // to its command.
        const bool extend = std::string(c.fields).find("app-extend") != std::string::npos;
        EXPECT_EQ(ChildNames(note.document),
                  extend ? (std::vector<std::string>{"from", "error-code", "app-extend"})
                         : (std::vector<std::string>{"from", "error-code"}));
        if (extend) {
            EXPECT_EQ(Child(note.document, "imcfriend", "app-extend"), "card-7");
        }
    }
}

// Three resources of the connector's address give three outcomes: busy answers with a code and a
// condition, odd with neither, and mute not at all.
TEST_F(ImcFriendPeerTest, ErrorAnswersAndTimeOut)
{
    Login();
    // Requests to the connector's "busy" resource are refused; to "mute" never answered.
    server.SetHook([](mirelpeers::XmppLink* link, const mirelpeers::XmlNode& e) {
        // False leaves the stanza to the server's usual handling, true marks it as dealt with.
        if (e.name != "iq" || link->Account() != kAlice)
            return false;
        if (e.Attr("to") == "imc.mirel.test/busy") {
            // The reply must carry the request's id and come from the address that was asked,
            // because that is how an XMPP client assigns it to the waiting request.
            link->Send("<iq type=\"error\" id=\"" + e.Attr("id").toUtf8() +
                       "\" from=\"imc.mirel.test/busy\"><error code=\"404\" type=\"cancel\"><item-not-found "
                       "xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/><text "
                       "xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\">no such friend</text></error></iq>");
            return true;
        }
        if (e.Attr("to") == "imc.mirel.test/odd") {
            // The error has no code attribute and holds nothing but a text, so both fallbacks
            // show: code 100 and the reason "unknown reason".
            link->Send("<iq type=\"error\" id=\"" + e.Attr("id").toUtf8() +
                       "\" from=\"imc.mirel.test/odd\"><error type=\"cancel\"><text "
                       "xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\">?</text></error></iq>");
            return true;
        }
        // For mute the hook claims the stanza without sending anything, which leaves the request
        // open until its time-out.
        return e.Attr("to") == "imc.mirel.test/mute";
    });
    Note note;
    // The 0 says only that the request was accepted for sending. The connector's refusal arrives
    // later, in the notification.
    ASSERT_EQ(Friend(802, "<to>imc.mirel.test/busy</to><app-extend>e1</app-extend>"), 0);
    ASSERT_TRUE(NextNote(&note));
    EXPECT_EQ(note.id, 4102);
    EXPECT_EQ(ChildNames(note.document),
              (std::vector<std::string>{"from", "error-code", "error-reason", "app-extend"}));
    EXPECT_EQ(Child(note.document, "imcfriend", "from"), "imc.mirel.test/busy");
    EXPECT_EQ(Child(note.document, "imcfriend", "error-code"), "404");
    // The reason is the name of the condition element. The readable text "no such friend" is not
    // passed on.
    EXPECT_EQ(Child(note.document, "imcfriend", "error-reason"), "item-not-found");

    ASSERT_EQ(Friend(801, "<to>imc.mirel.test/odd</to>"), 0);
    ASSERT_TRUE(NextNote(&note));
    EXPECT_EQ(Child(note.document, "imcfriend", "error-code"), "100");
    EXPECT_EQ(Child(note.document, "imcfriend", "error-reason"), "unknown reason");

    ASSERT_EQ(Friend(803, "<to>imc.mirel.test/mute</to><query/>"), 0);
    // The clock is moved only after the server has the stanza, so the time-out is measured on a
    // request that has really left.
    ASSERT_TRUE(
        server.Expect([](const XmppReceived& r) { return r.Attr("to") == "imc.mirel.test/mute"; }, 20000));
    // The time-out is 15,000 ms: at 14,999 nothing may have come, and the one millisecond after it
    // brings the notification.
    clock.AdvanceTimeMs(14999);
    RunDueTasks();
    EXPECT_EQ(Untaken(), 0u);
    clock.AdvanceTimeMs(1);
    RunDueTasks();
    ASSERT_TRUE(NextNote(&note));
    EXPECT_EQ(note.id, 4101);
    EXPECT_EQ(Child(note.document, "imcfriend", "from"), "imc.mirel.test/mute");
    // This code is the service's own, as nobody answered. It comes without an error-reason, unlike
    // the error answers above, and from still names the address that was asked.
    EXPECT_EQ(Child(note.document, "imcfriend", "error-code"), "1003");
    EXPECT_EQ(ChildNames(note.document), (std::vector<std::string>{"from", "error-code"}));
}

// The namespace of the query chooses the notification: list gives 4096 and status 4104, while for
// noti the noti-kind decides between 4098, 4099, 4100 and 4103. List, status and subscribe hand
// the query on, the other three kinds only the sender.
TEST_F(ImcFriendPeerTest, RosterPushesAreNotifiedAndAnswered)
{
    Login();
    // In a failure, a missing text leaves error-reason out, while an empty text element gives an
    // empty error-reason. This is why reason is nullptr in one case and an empty string in the
    // other.
    const struct
    {
        const char* query;
        int note;  // 0: none
        std::vector<std::string> children;
        const char* reason;  // error-reason, when there is one
    } cases[] = {
        {"<query xmlns=\"rcs:roster:list\"><item jid=\"li@qq.imc.mirel.test\"/></query>",
         4096,
         {"from", "query"},
         nullptr},
        {"<query xmlns=\"rcs:roster:list\" kind=\"contactlist-failure\"><text>qq is down</text></query>",
         4096,
         {"from", "error-code", "error-reason"},
         "qq is down"},
        {"<query xmlns=\"rcs:roster:list\" kind=\"contactlist-failure\"/>",
         4096,
         {"from", "error-code"},
         nullptr},
        {"<query xmlns=\"rcs:roster:list\" kind=\"contactlist-failure\"><text/></query>",
         4096,
         {"from", "error-code", "error-reason"},
         ""},
        {"<query xmlns=\"rcs:roster:status\"><item jid=\"li@qq.imc.mirel.test\" status=\"both\"/></query>",
         4104,
         {"from", "query"},
         nullptr},
        {"<query xmlns=\"rcs:roster:noti\"><noti-kind>subscribe</noti-kind><item "
         "jid=\"li@qq.imc.mirel.test\"/>"
         "</query>",
         4098,
         {"from", "query"},
         nullptr},
        {"<query xmlns=\"rcs:roster:noti\"><noti-kind>subscribed</noti-kind></query>",
         4099,
         {"from"},
         nullptr},
        {"<query xmlns=\"rcs:roster:noti\"><noti-kind>unsubscribed</noti-kind></query>",
         4100,
         {"from"},
         nullptr},
        {"<query xmlns=\"rcs:roster:noti\"><noti-kind>unsubscribe</noti-kind></query>",
         4103,
         {"from"},
         nullptr},
        {"<query xmlns=\"rcs:roster:noti\"><noti-kind>poke</noti-kind></query>", 0, {}, nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString id = QStringLiteral("push-%1").arg(++n);
        ASSERT_TRUE(Push(c.query, id));
        const XmppReceived answer = AnswerTo(id);
        EXPECT_EQ(answer.Attr("type"), "result") << c.query;
        EXPECT_EQ(answer.Attr("to"), kConnector) << c.query;
        // A kind nobody knows, such as poke, still gets a result, so the sender is not left
        // waiting; it just causes no notification.
        if (!c.note) {
            EXPECT_EQ(Untaken(), 0u) << c.query;
            continue;
        }
        Note note;
        ASSERT_TRUE(NextNote(&note)) << c.query;
        EXPECT_EQ(note.id, c.note) << c.query;
        EXPECT_EQ(ChildNames(note.document), c.children) << note.document;
        EXPECT_EQ(Child(note.document, "imcfriend", "from"), kConnector);
        // A list that came through has two children, from and query. Three children mean a failure
        // with its text, which has the code 2101 whatever the text says.
        if (c.note == 4096 && c.children.size() > 2) {
            EXPECT_EQ(Child(note.document, "imcfriend", "error-code"), "2101");
        }
        if (c.reason) {
            EXPECT_EQ(Child(note.document, "imcfriend", "error-reason"), c.reason);
        }
        // The query is passed on unchanged, with its namespace, so the pushed text must be found
        // in the document as it was. The list of children cannot be empty here, because the case
        // without a notification has already left the loop body.
        if (c.children.back() == "query") {
            EXPECT_NE(note.document.find(c.query), std::string::npos) << note.document;
        }
    }
}

TEST_F(ImcFriendPeerTest, NoticeWithoutItsKindIsStillAnswered)
{
    // An unknown kind gets a result, but a missing one gets a bad-request error. Neither reaches
    // the program.
    Login();
    ASSERT_TRUE(
        Push("<query xmlns=\"rcs:roster:noti\"><item jid=\"li@qq.imc.mirel.test\"/></query>", "bare-1"));
    const XmppReceived answer = AnswerTo("bare-1");
    EXPECT_EQ(answer.Attr("type"), "error");
    EXPECT_TRUE(answer.xml.contains("bad-request")) << answer.xml.constData();
    EXPECT_EQ(Untaken(), 0u);
}

TEST_F(ImcFriendPeerTest, PushesOnlyFromTheServerTheOwnAccountOrTheConnector)
{
    Login();
    // Every sender pushes the same valid notice, so a different outcome can only come from the
    // address.
    const QByteArray added = "<query xmlns=\"rcs:roster:noti\"><noti-kind>subscribed</noti-kind></query>";
    const struct
    {
        const char* from;
        bool taken;
    } senders[] = {
        {"mallory@mirel.test", false}, {"imc.evil.test", false},   {"mallory@mirel.test/imc", false},
        {"mirel.test", true},          {"alice@mirel.test", true}, {"alice@mirel.test/phone", true},
        {"imc.mirel.test", true},
    };
    int n = 0;
    for (const auto& s : senders) {
        const QString id = QStringLiteral("from-%1").arg(++n);
        ASSERT_TRUE(Push(added, id, s.from));
        const XmppReceived answer = AnswerTo(id);
        EXPECT_EQ(answer.Attr("type"), s.taken ? "result" : "error") << s.from << answer.xml.constData();
        if (!s.taken) {
            EXPECT_EQ(Untaken(), 0u) << s.from;
            continue;
        }
        Note note;
        ASSERT_TRUE(NextNote(&note)) << s.from;
        EXPECT_EQ(note.id, 4099);
        // The sender is handed on as it came, including a resource.
        EXPECT_EQ(Child(note.document, "imcfriend", "from"), s.from);
    }
    // A push without sender is the server's own.
    ASSERT_TRUE(server.Inject(kAlice, "<iq type=\"set\" id=\"nofrom\">" + added + "</iq>"));
    AnswerTo("nofrom");
    Note note;
    ASSERT_TRUE(NextNote(&note));
    // The program sees an empty from; neither the server's name nor the account is filled in.
    EXPECT_EQ(Child(note.document, "imcfriend", "from"), "");
    // Answers of type result or error are no pushes.
    ASSERT_TRUE(
        server.Inject(kAlice, "<iq type=\"result\" id=\"r1\" from=\"imc.mirel.test\">" + added + "</iq>"));
    // This push serves as a marker. Stanzas of one connection are handled in order, so once its
    // answer and its notification are in, the stanza r1 has been passed over, and anything it had
    // caused would show up in the two checks below.
    ASSERT_TRUE(Push(added, "after"));
    AnswerTo("after");
    ASSERT_TRUE(NextNote(&note));
    EXPECT_EQ(Untaken(), 0u);
    EXPECT_FALSE(
        server.Find([](const XmppReceived& r) { return r.account == kAlice && r.Attr("id") == "r1"; }));
}

}  // namespace
