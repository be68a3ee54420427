// The VoIP signalling service logged in to the operator's XMPP server: what the commands answer,
// the call request as sent (call type, media address) with its outcomes (result, error answer,
// the wait on the kit's fake clock), the answers to an incoming request, the incoming request and
// the call notice as notified, and a second login that starts the receivers once.
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/voip/VoIPEntry.h"
#include "operator/xmpp/VoipModule.h"
#include "operator/xmpp/XmlNode.h"
#include "tests/components/chatlink/ServicePeerFixture.h"

#include <memory>

using mirelpeers::XmppReceived;
using servicetest::Child;
using servicetest::ChildNames;
using servicetest::Note;

namespace {

// The bare address, as the server names the account of a stream; stanzas may add the resource
// "/pc" to it.
const char* const kAlice = "alice@mirel.test";

// Runs the VoIP service alone on the base fixture. Command 902 sends a call request and 903
// answers an incoming one; 4096 reports the outcome of a request, 4097 an incoming request and
// 4098 a call notice. A session id is the same string as the id of its stanza, which is how the
// helpers tie a command to what the server saw.
class VoipPeerTest : public servicetest::ServicePeerFixture
{
protected:
    void InitializeServices() override { VOIP_XSCInitialize(nullptr); }
    void UninitializeServices() override { VOIP_XSCUninitialize(nullptr); }
    std::vector<std::pair<const char*, int>> Subscriptions() override
    {
        return {{CHATLINK::kVoipId, 4096}, {CHATLINK::kVoipId, 4097}, {CHATLINK::kVoipId, 4098}};
    }

    void SetUp() override
    {
        servicetest::ServicePeerFixture::SetUp();
        // Added before the test body logs in, so the server handles call stanzas from the first
        // one on.
        server.AddModule(std::make_shared<mirelpeers::VoipModule>());
    }

    // Sends a call request; its session id.
    std::string Call(const std::string& fields)
    {
        // Uses EXPECT because ASSERT cannot be used in a function that returns a value; a test
        // that needs the id checks it itself.
        std::string answer;
        EXPECT_EQ(Command(VOIP_XSCCmdCallBack, 902, "<voip>" + fields + "</voip>", &answer), 0);
        EXPECT_EQ(Child(answer, "voip", "ret"), "0") << answer;
        return Child(answer, "voip", "session-id");
    }

    // The request with that id as the server took it from alice.
    XmppReceived Sent(const std::string& id)
    {
        XmppReceived r;
        EXPECT_TRUE(ExpectFromAlice(
            [&](const XmppReceived& x) { return x.name == "iq" && x.Attr("id").toStdString() == id; }, &r))
            << id;
        return r;
    }

    // Takes alice's requests to bob's resource pc away from the server (bob never answers).
    void SilentBob()
    {
        // Returning true keeps the stanza from the server's own handling, so no answer goes back.
        // The match is on the full address only: a call to the bare address is still handled by
        // the server.
        server.SetHook([](mirelpeers::XmppLink* link, const mirelpeers::XmlNode& e) {
            return link->Account() == kAlice && e.name == "iq" && e.Attr("to") == "bob@mirel.test/pc";
        });
    }
};

TEST_F(VoipPeerTest, CommandsAnswerAtOnceAndRejectedOnesSendNothing)
{
    std::string answer;
    // Before the login the command itself still returns 0; the refusal is only in the answer's
    // ret.
    EXPECT_EQ(Command(VOIP_XSCCmdCallBack, 902, "<voip><to>bob@mirel.test</to></voip>", &answer), 0);
    EXPECT_EQ(answer, "<voip><ret>1104</ret></voip>");
    Login();
    // 1001 stands for an empty document and 1002 for one that lacks or misstates a field. 902
    // returns 0 in both cases and puts the code in the answer, while 903 also returns the code.
    // The last 903 row has an error-type but no error-code, and that is not enough. An unknown
    // command such as 904 returns -1 with no answer at all.
    const struct
    {
        int id;
        const char* document;
        int rc;
        const char* answer;
    } cases[] = {
        {902, "", 0, "<voip><ret>1001</ret></voip>"},
        {902, "<call><to>bob@mirel.test</to></call>", 0, "<voip><ret>1002</ret></voip>"},
        {902, "<voip><to></to></voip>", 0, "<voip><ret>1002</ret></voip>"},
        {902, "<voip><to>bob@mirel.test</to><calltype>voip-audio</calltype></voip>", 0,
         "<voip><ret>1002</ret></voip>"},
        {903, "", 1001, "<voip><ret>1001</ret></voip>"},
        {903, "<voip><to>bob@mirel.test</to><session-id>s1</session-id></voip>", 1002,
         "<voip><ret>1002</ret></voip>"},
        {903, "<voip><to>bob@mirel.test</to><session-id>s1</session-id><type>busy</type></voip>", 1002,
         "<voip><ret>1002</ret></voip>"},
        {903,
         "<voip><to>bob@mirel.test</to><session-id>s1</session-id><type>error</type><error-type>cancel</"
         "error-type>"
         "</voip>",
         1002, "<voip><ret>1002</ret></voip>"},
        {904, "<voip/>", -1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Command(VOIP_XSCCmdCallBack, c.id, c.document, &answer), c.rc) << c.document;
        EXPECT_EQ(answer, c.answer) << c.document;
    }
    SilentBob();
    // A good request goes last as a marker: stanzas of one stream arrive in order, so once the
    // server has this one, anything the refused commands had sent would be there too and the count
    // below is conclusive.
    const std::string id = Call("<to>bob@mirel.test/pc</to>");
    ASSERT_FALSE(id.empty());
    Sent(id);
    // Only the accepted request reached the server.
    int requests = 0;
    for (const XmppReceived& r : server.Received())
        requests += r.account == kAlice && r.name == "iq" && r.Attr("type") == "set";
    EXPECT_EQ(requests, 1);
}

TEST_F(VoipPeerTest, CallRequestCarriesCallTypeAndMediaAddress)
{
    Login();
    SilentBob();
    // Without a calltype the request says voip-voice. The second row spells the field "call-type",
    // which is not read, so its voip-video has no effect. An empty addr gives no attribute instead
    // of an empty one.
    const struct
    {
        const char* fields;
        const char* child;
    } cases[] = {
        {"", "<voip xmlns=\"rcs:imp:voip\" calltype=\"voip-voice\"/>"},
        {"<call-type>voip-video</call-type>", "<voip xmlns=\"rcs:imp:voip\" calltype=\"voip-voice\"/>"},
        {"<calltype>voip-video</calltype><addr></addr>",
         "<voip xmlns=\"rcs:imp:voip\" calltype=\"voip-video\"/>"},
        {"<calltype>voip-voice</calltype><addr>10.0.0.1:7078</addr>",
         "<voip xmlns=\"rcs:imp:voip\" calltype=\"voip-voice\" addr=\"10.0.0.1:7078\"/>"},
    };
    std::vector<std::string> ids;
    for (const auto& c : cases) {
        const std::string id = Call(std::string("<to>bob@mirel.test/pc</to>") + c.fields);
        ASSERT_FALSE(id.empty()) << c.fields;
        ids.push_back(id);
        const XmppReceived r = Sent(id);
        EXPECT_EQ(r.Attr("type"), "set") << c.fields;
        EXPECT_EQ(r.Attr("to"), "bob@mirel.test/pc") << c.fields;
        // Compares the written text, so the order of the attributes counts too, and the closing
        // "/>" right after calltype proves that no addr followed.
        EXPECT_TRUE(r.xml.contains(c.child)) << r.xml.constData();
    }
    // std::unique drops only equal neighbours, hence the sort. It returns the old end exactly when
    // there was no duplicate.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());  // each request its own session id
}

TEST_F(VoipPeerTest, OutcomeOfACallRequest)
{
    Login();
    // bob answers on his resource "pc"; bob's bare address is not logged in.
    server.SetHook([](mirelpeers::XmppLink* link, const mirelpeers::XmlNode& e) {
        // Everything but the call to bob's full address falls through to the server, which gives
        // the second half of the test its refusal.
        if (link->Account() != kAlice || e.name != "iq" || e.Attr("to") != "bob@mirel.test/pc")
            return false;
        // The answer must repeat the request's id, as that is what links a result to the waiting
        // call.
        link->Send("<iq type=\"result\" id=\"" + e.Attr("id").toUtf8() +
                   "\" from=\"bob@mirel.test/pc\" to=\"alice@mirel.test/pc\"/>");
        return true;
    });
    std::string id = Call("<to>bob@mirel.test/pc</to><from>alice@mirel.test/pc</from>");
    Note note;
    ASSERT_TRUE(NextNote(&note));
    EXPECT_EQ(note.id, 4096);
    // The list is compared whole: a success has error-code 0 and no error-reason child.
    EXPECT_EQ(ChildNames(note.document), (std::vector<std::string>{"from", "session-id", "error-code"}));
    EXPECT_EQ(Child(note.document, "voip", "from"), "bob@mirel.test/pc");
    EXPECT_EQ(Child(note.document, "voip", "session-id"), id);
    EXPECT_EQ(Child(note.document, "voip", "error-code"), "0");

    id = Call("<to>bob@mirel.test</to>");
    ASSERT_TRUE(NextNote(&note));
    EXPECT_EQ(note.id, 4096);
    // On a refusal, too, from names the address that was called, here the bare one.
    EXPECT_EQ(Child(note.document, "voip", "from"), "bob@mirel.test");
    EXPECT_EQ(Child(note.document, "voip", "session-id"), id);
    // The server refuses a call to an account that is not logged in as unavailable.
    EXPECT_EQ(Child(note.document, "voip", "error-code"), "404");
    EXPECT_EQ(Child(note.document, "voip", "error-reason"), "recipient-unavailable");
    // The callee finds the call notice at its next login.
    EXPECT_EQ(server.OfflineCount("bob@mirel.test"), 1);
}

TEST_F(VoipPeerTest, UnansweredRequestTimesOutAfterItsWait)
{
    Login();
    SilentBob();
    // An absent time-out and one of 0 both mean the default of 15 seconds; only a positive value
    // replaces it.
    const struct
    {
        const char* timeout;
        int seconds;
    } cases[] = {{"", 15}, {"<time-out>0</time-out>", 15}, {"<time-out>30</time-out>", 30}};
    for (const auto& c : cases) {
        const std::string id = Call(std::string("<to>bob@mirel.test/pc</to>") + c.timeout);
        // Waits until the server has the request, so the clock is not moved before the call went
        // out.
        Sent(id);
        // Stops one millisecond short, at 14999 for the default: nothing may be reported yet. The
        // single millisecond added below then makes the wait due, which pins the limit exactly.
        clock.AdvanceTimeMs(c.seconds * 1000 - 1);
        RunDueTasks();
        EXPECT_EQ(Untaken(), 0u) << c.timeout;
        clock.AdvanceTimeMs(1);
        RunDueTasks();
        Note note;
        ASSERT_TRUE(NextNote(&note)) << c.timeout;
        EXPECT_EQ(note.id, 4096);
        EXPECT_EQ(Child(note.document, "voip", "from"), "bob@mirel.test/pc");
        EXPECT_EQ(Child(note.document, "voip", "session-id"), id);
        // 1003 is the service's own code for no answer. No stanza came, so there is no reason to
        // pass on, unlike the 404 of a refusal by the server.
        EXPECT_EQ(Child(note.document, "voip", "error-code"), "1003");
        EXPECT_EQ(Child(note.document, "voip", "error-reason"), "<missing>");
    }
}

TEST_F(VoipPeerTest, AnswersToAnIncomingRequest)
{
    Login();
    // The session-id becomes the id of the answer sent. For an error, type and code become
    // attributes and the error-reason becomes the name of a child element; without a reason, as
    // for 486, the error element stays empty.
    const struct
    {
        const char* fields;
        const char* type;
        const char* child;
    } cases[] = {
        {"<type>result</type><session-id>in-1</session-id>", "result", "<voip xmlns=\"rcs:imp:voip\"/>"},
        {"<type>error</type><session-id>in-2</session-id><error-type>cancel</error-type><error-code>404</"
         "error-code>"
         "<error-reason>item-not-found</error-reason>",
         "error",
         "<error type=\"cancel\" code=\"404\"><item-not-found xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/>"
         "</error>"},
        {"<type>error</type><session-id>in-3</session-id><error-type>wait</error-type><error-code>486</"
         "error-code>",
         "error", "<error type=\"wait\" code=\"486\"/>"},
    };
    for (const auto& c : cases) {
        std::string answer;
        ASSERT_EQ(
            Command(VOIP_XSCCmdCallBack, 903,
                    std::string("<voip><to>bob@mirel.test/pc</to><from>me</from>") + c.fields + "</voip>",
                    &answer),
            0);
        EXPECT_EQ(answer, "<voip><ret>0</ret></voip>");
        // Reads the session-id back out of the row, with a root put around the fields to make them
        // a document. The calls depend on each other: GetChildData gives the text of the child
        // found last.
        CXML fields((std::string("<f>") + c.fields + "</f>").c_str());
        fields.ResetPos();
        fields.FindElem("f");
        fields.FindChildElem("session-id");
        const XmppReceived r = Sent(fields.GetChildData());
        EXPECT_EQ(r.Attr("type"), c.type);
        EXPECT_EQ(r.Attr("to"), "bob@mirel.test/pc");
        EXPECT_TRUE(r.xml.contains(c.child)) << r.xml.constData();
        // The from field of the command must not reach the stanza. The search covers the whole
        // text, so a new row may not bring in words that contain "me", such as "timeout".
        EXPECT_FALSE(r.xml.contains("me")) << r.xml.constData();
    }
    EXPECT_EQ(Untaken(), 0u);  // no notification reports an answer
}

TEST_F(VoipPeerTest, IncomingRequestsAndCallNotices)
{
    Login();
    // A request with every field: its id comes back as session-id, and addr appears because the
    // stanza has one.
    ASSERT_TRUE(server.Inject(kAlice,
                              "<iq type=\"set\" id=\"call-1\" from=\"bob@mirel.test/pc\" "
                              "to=\"alice@mirel.test/pc\"><voip xmlns=\"rcs:imp:voip\" "
                              "calltype=\"voip-video\" addr=\"10.0.0.2:4000\"/></iq>"));
    Note note;
    ASSERT_TRUE(NextNote(&note));
    EXPECT_EQ(note.id, 4097);
    EXPECT_EQ(ChildNames(note.document),
              (std::vector<std::string>{"from", "session-id", "calltype", "addr"}));
    EXPECT_EQ(Child(note.document, "voip", "from"), "bob@mirel.test/pc");
    EXPECT_EQ(Child(note.document, "voip", "session-id"), "call-1");
    EXPECT_EQ(Child(note.document, "voip", "calltype"), "voip-video");
    EXPECT_EQ(Child(note.document, "voip", "addr"), "10.0.0.2:4000");

    // A get is notified like a set. The missing calltype is reported as voip-voice, but a missing
    // addr is left out of the document.
    ASSERT_TRUE(server.Inject(kAlice,
                              "<iq type=\"get\" id=\"call-2\" from=\"bob@mirel.test/pc\">"
                              "<voip xmlns=\"rcs:imp:voip\"/></iq>"));
    ASSERT_TRUE(NextNote(&note));
    EXPECT_EQ(note.id, 4097);
    EXPECT_EQ(ChildNames(note.document), (std::vector<std::string>{"from", "session-id", "calltype"}));
    EXPECT_EQ(Child(note.document, "voip", "calltype"), "voip-voice");

    // A notice is a message and not an iq, so it has a notification id of its own. Its delay
    // element is passed on whole.
    ASSERT_TRUE(server.Inject(kAlice,
                              "<message type=\"im-voip-notify\" id=\"n-1\" from=\"bob@mirel.test\">"
                              "<delay xmlns=\"urn:xmpp:delay\" stamp=\"2026-12-17T08:00:00Z\"/></message>"));
    ASSERT_TRUE(NextNote(&note));
    EXPECT_EQ(note.id, 4098);
    EXPECT_EQ(ChildNames(note.document), (std::vector<std::string>{"from", "session-id", "delay"}));
    EXPECT_EQ(Child(note.document, "voip", "session-id"), "n-1");
    // The delay has only attributes and no text, so it is looked up in the raw document.
    EXPECT_NE(note.document.find("<delay xmlns=\"urn:xmpp:delay\" stamp=\"2026-12-17T08:00:00Z\"/>"),
              std::string::npos)
        << note.document;

    ASSERT_TRUE(
        server.Inject(kAlice, "<message type=\"im-voip-notify\" id=\"n-2\" from=\"bob@mirel.test\"/>"));
    ASSERT_TRUE(NextNote(&note));
    EXPECT_EQ(note.id, 4098);
    EXPECT_EQ(ChildNames(note.document), (std::vector<std::string>{"from", "session-id"}));

    // Incoming requests are left for 903: the service sent no answer of its own.
    SilentBob();
    // Again a marker: an answer the service had sent to call-1 or call-2 would have reached the
    // server before this request, so not finding one means that none was sent.
    Sent(Call("<to>bob@mirel.test/pc</to>"));
    EXPECT_FALSE(server.Find([](const XmppReceived& r) {
        return r.account == kAlice && (r.Attr("id") == "call-1" || r.Attr("id") == "call-2");
    }));
}

TEST_F(VoipPeerTest, ASecondLoginStartsTheReceiversOnce)
{
    Login();
    Logout();
    std::string answer;
    // After the logout the command is refused with 1104, as before a first login.
    EXPECT_EQ(Command(VOIP_XSCCmdCallBack, 902, "<voip><to>bob@mirel.test</to></voip>", &answer), 0);
    EXPECT_EQ(answer, "<voip><ret>1104</ret></voip>");
    Login();
    // Were the receivers started again by the second login, this one request would be notified
    // twice; the second note would then show in the Untaken check at the end.
    ASSERT_TRUE(server.Inject(kAlice,
                              "<iq type=\"set\" id=\"call-9\" from=\"bob@mirel.test/pc\">"
                              "<voip xmlns=\"rcs:imp:voip\"/></iq>"));
    Note note;
    ASSERT_TRUE(NextNote(&note));
    EXPECT_EQ(note.id, 4097);
    // A call request answered after the note proves the stream went on; no second note came.
    SilentBob();
    Sent(Call("<to>bob@mirel.test/pc</to>"));
    Sync();
    EXPECT_EQ(Untaken(), 0u);
}

}  // namespace
