// The stream engine without a network: byte-exact stream header, the login walk with STARTTLS and
// TOKEN, every login refusal and stream failure with its error pair, stanza dispatch by level with
// the feature-not-implemented answer, output batching and the incoming stanza size limit.
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/SaslTokenMechanism.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmppAuth.h"
#include "components/chatlink/engine/XmppEngineImpl.h"
#include "components/chatlink/engine/XmppLoginTask.h"
#include "platform/talkbase/Base64.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace buzz;

namespace {

const char kHeader[] =
    "<?xml version='1.0'?><stream:stream to=\"mirel.test\" version=\"1.0\" "
    "xmlns:stream=\"http://etherx.jabber.org/streams\" xmlns=\"jabber:client:simplified\">\r\n";

std::string ServerHeader(const std::string& starttls, const std::string& version = "1.0",
                         const std::string& ns = NS_CLIENT, bool id = true)
{
    std::string h = "<?xml version='1.0'?><stream:stream xmlns='" + ns +
                    "' xmlns:stream='http://etherx.jabber.org/streams' version='" + version + "'";
    if (id)
        h += " id='s1'";
    if (!starttls.empty())
        h += " starttls='" + starttls + "'";
    return h + ">";
}

const char kProceed[] = "<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>";
const char kSuccess[] = "<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl' heartbeat='120'/>";

class Handlers : public XmppOutputHandler, public XmppSessionHandler
{
public:
    void WriteOutput(const char* bytes, size_t len) override { writes.emplace_back(bytes, len); }
    void WriteSensitiveOutput(const char* bytes, size_t len) override { secret.append(bytes, len); }
    void StartTls(const std::string& domain) override { tlsDomain = domain; }
    void CloseConnection() override { ++closes; }
    void OnStateChange(int state, int error, int subcode) override
    {
        states.emplace_back(state, error, subcode);
    }

    std::string Output() const
    {
        std::string all;
        for (const std::string& w : writes)
            all += w;
        return all;
    }

    std::vector<std::string> writes;
    std::string secret;
    std::string tlsDomain;
    int closes = 0;
    std::vector<std::tuple<int, int, int>> states;
};

class Engine : public ::testing::Test
{
protected:
    void Make(bool useTls, const std::string& credential = "Y3JlZA==")
    {
        engine.reset(new XmppEngineImpl(0));
        engine->SetOutputHandler(&h);
        engine->SetSessionHandler(&h);
        engine->SetUser(Jid("", "mirel.test", ""));
        engine->SetUseTls(useTls);
        XmppAuth* auth = new XmppAuth;
        auth->set_token_credential(credential);
        engine->SetSaslHandler(auth);
    }
    void Feed(const std::string& text) { engine->HandleInput(text.data(), text.size()); }
    std::tuple<int, int, int> Last() const { return h.states.back(); }
    // Opens a stream without TLS.
    void Open()
    {
        Make(false);
        engine->Connect();
        Feed(ServerHeader(""));
        Feed(kSuccess);
        ASSERT_EQ(engine->GetState(), XmppEngine::STATE_OPEN);
        h.writes.clear();
    }

    Handlers h;
    std::unique_ptr<XmppEngineImpl> engine;
};

using State = std::tuple<int, int, int>;

TEST_F(Engine, LoginWalkWithTlsAndToken)
{
    XmppAuth::UpdateSessionId("sess-7");
    const std::string credential = SaslTokenMechanism::MakeCredential("pc", "alice@mirel.test", "tok");
    EXPECT_EQ(talk_base::Base64::Decode(credential, talk_base::Base64::DO_STRICT), "pc:alice@mirel.test:tok");
    Make(true, credential);

    engine->Connect();
    EXPECT_EQ(h.Output(), kHeader);
    EXPECT_EQ(h.states, (std::vector<State>{{2, 0, 0}}));

    h.writes.clear();
    Feed(ServerHeader("supported"));
    EXPECT_EQ(h.Output(), "<starttls xmlns=\"urn:ietf:params:xml:ns:xmpp-tls\"/>");

    h.writes.clear();
    Feed(kProceed);
    EXPECT_EQ(h.tlsDomain, "mirel.test");
    EXPECT_EQ(h.Output(), kHeader);  // the second header, written after StartTls
    EXPECT_TRUE(engine->encrypted());

    h.writes.clear();
    Feed(ServerHeader(""));  // over TLS the server offers nothing more
    EXPECT_EQ(h.Output(), "");
    EXPECT_EQ(h.secret,
              "<auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\" mechanism=\"TOKEN\" sessionID=\"sess-7\">" +
                  credential + "</auth>");

    std::vector<std::string> answers;
    struct Listener : sigslot::has_slots
    {
        std::vector<std::string>* out;
        void On(const XmlElement* e) { out->push_back(e->Attr(QN_HEARTBEAT)); }
    } listener;
    listener.out = &answers;
    engine->SignalSaslAnswer.connect(&listener, &Listener::On);
    Feed(kSuccess);
    EXPECT_EQ(answers, std::vector<std::string>{"120"});
    EXPECT_EQ(engine->GetState(), XmppEngine::STATE_OPEN);
    EXPECT_EQ(Last(), State(3, 0, 0));
    EXPECT_EQ(engine->login_task(), nullptr);
    // The credential went out only through the sensitive path.
    EXPECT_EQ(h.Output().find(credential), std::string::npos);
}

TEST_F(Engine, EmptySessionIdOmitsTheAttribute)
{
    // The process-wide session id keeps the last non-empty value: tested with a fresh one here.
    Make(false);
    std::unique_ptr<SaslMechanism> m(new SaslTokenMechanism("", "Y3JlZA=="));
    std::unique_ptr<XmlElement> auth(m->StartSaslAuth());
    EXPECT_EQ(auth->Str(),
              "<auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\" mechanism=\"TOKEN\">Y3JlZA==</auth>");
    XmppAuth::UpdateSessionId("first");
    XmppAuth::UpdateSessionId("");
    EXPECT_EQ(XmppAuth::SessionId(), "first");
}

TEST_F(Engine, LoginRefusalsGiveTheirErrors)
{
    struct Case
    {
        const char* what;
        bool useTls;
        std::vector<std::string> input;
        int error;
    } cases[] = {
        {"version 1.1", false, {ServerHeader("", "1.1")}, XmppEngine::ERROR_VERSION},
        {"no id", false, {ServerHeader("", "1.0", NS_CLIENT, false)}, XmppEngine::ERROR_VERSION},
        {"standard namespace", false, {ServerHeader("", "1.0", "jabber:client")}, XmppEngine::ERROR_VERSION},
        {"required, TLS not wanted", false, {ServerHeader("required")}, XmppEngine::ERROR_TLS},
        {"TLS wanted, no offer", true, {ServerHeader("")}, XmppEngine::ERROR_TLS},
        {"TLS wanted, other offer", true, {ServerHeader("maybe")}, XmppEngine::ERROR_TLS},
        {"starttls refused",
         true,
         {ServerHeader("supported"), "<failure xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>"},
         XmppEngine::ERROR_TLS},
        {"SASL failure",
         false,
         {ServerHeader(""),
          "<failure xmlns='urn:ietf:params:xml:ns:xmpp-sasl' code='401'><not-authorized/></failure>"},
         XmppEngine::ERROR_UNAUTHORIZED},
        {"SASL challenge",
         false,
         {ServerHeader(""), "<challenge xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>"},
         XmppEngine::ERROR_UNAUTHORIZED},
        {"answer outside SASL", false, {ServerHeader(""), "<iq type='get' id='1'/>"}, XmppEngine::ERROR_AUTH},
        {"stream error",
         false,
         {ServerHeader(""),
          "<stream:error><conflict xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error>"},
         XmppEngine::ERROR_STREAM},
        {"stream end", false, {ServerHeader(""), "</stream:stream>"}, XmppEngine::ERROR_DOCUMENT_CLOSED},
        {"malformed", false, {ServerHeader(""), "<a></b>"}, XmppEngine::ERROR_XML},
        {"doctype", false, {"<!DOCTYPE x>"}, XmppEngine::ERROR_XML},
    };
    for (const Case& c : cases) {
        h = Handlers();
        Make(c.useTls);
        engine->Connect();
        for (const std::string& in : c.input)
            Feed(in);
        EXPECT_EQ(engine->GetState(), XmppEngine::STATE_CLOSED) << c.what;
        ASSERT_FALSE(h.states.empty()) << c.what;
        EXPECT_EQ(Last(), State(5, c.error, 0)) << c.what;
        EXPECT_EQ(h.closes, 1) << c.what;
        if (c.error == XmppEngine::ERROR_TLS) {
            EXPECT_TRUE(h.secret.empty()) << c.what << ": no credential on a connection without TLS";
        }
    }
}

TEST_F(Engine, NoTokenMechanismAndConnectionEnds)
{
    Make(false);
    engine->SetSaslHandler(nullptr);
    engine->Connect();
    Feed(ServerHeader(""));
    EXPECT_EQ(Last(), State(5, XmppEngine::ERROR_AUTH, 0));

    h = Handlers();
    Open();
    EXPECT_EQ(engine->ConnectionClosed(10060), 0);
    EXPECT_EQ(Last(), State(5, 10, 10060));
    const size_t reports = h.states.size();
    engine->ConnectionClosed(0);
    EXPECT_EQ(h.states.size(), reports);
    XmlElement late(QN_MESSAGE);
    EXPECT_EQ(engine->SendStanza(&late), XMPP_RETURN_BADSTATE);

    h = Handlers();
    Open();
    engine->ConnectionClosed(0);
    EXPECT_EQ(Last(), State(5, 8, 0));
}

TEST_F(Engine, LoginTimeout)
{
    Make(false);
    engine->Connect();
    ASSERT_NE(engine->login_task(), nullptr);
    EXPECT_EQ(engine->login_task()->timeout_seconds(), 20);
    talk_base::Message msg;
    msg.message_id = XmppLoginTask::MSG_LOGIN_TIMEOUT;
    engine->login_task()->OnMessage(&msg);
    EXPECT_EQ(Last(), State(5, XmppEngine::ERROR_NETWORK_TIMEOUT, 0));
    EXPECT_EQ(XmppEngineImpl(35).login_task()->timeout_seconds(), 35);
}

TEST_F(Engine, SettersOnlyBeforeConnect)
{
    Make(false);
    engine->Connect();
    EXPECT_EQ(engine->SetUseTls(true), XMPP_RETURN_BADSTATE);
    EXPECT_EQ(engine->SetUser(Jid("x@y.z")), XMPP_RETURN_BADSTATE);
}

TEST_F(Engine, DisconnectOpenAndOpening)
{
    Open();
    engine->Disconnect();
    EXPECT_EQ(h.Output(), "</stream:stream>");
    EXPECT_EQ(h.states[h.states.size() - 2], State(4, 0, 0));
    EXPECT_EQ(Last(), State(5, 0, 0));

    h = Handlers();
    Make(false);
    engine->Connect();
    h.writes.clear();
    h.states.clear();
    engine->Disconnect();
    EXPECT_EQ(h.Output(), "");
    EXPECT_EQ(h.states, (std::vector<State>{{5, 0, 0}}));
}

class Recorder : public XmppStanzaHandler
{
public:
    Recorder(bool take, XmppEngine* engine = nullptr, int sends = 0)
        : m_take(take), m_engine(engine), m_sends(sends)
    {
    }
    bool HandleStanza(const XmlElement* stanza) override
    {
        seen.push_back(stanza->Attr(QN_ID));
        for (int i = 0; i < m_sends; ++i) {
            XmlElement m(QN_MESSAGE);
            m.AddAttr(QN_ID, "out" + std::to_string(i));
            m_engine->SendStanza(&m);
        }
        return m_take;
    }
    std::vector<std::string> seen;

private:
    bool m_take;
    XmppEngine* m_engine;
    int m_sends;
};

TEST_F(Engine, DispatchByLevel)
{
    Open();
    Recorder peek(true), single(true), type(false), bypass(false);
    engine->AddStanzaHandler(&peek, XmppEngine::HL_PEEK);
    engine->AddStanzaHandler(&type, XmppEngine::HL_TYPE);
    engine->AddStanzaHandler(&bypass, XmppEngine::HL_BYPASS);
    Feed("<message id='m1'/>");
    EXPECT_EQ(peek.seen, std::vector<std::string>{"m1"});
    EXPECT_EQ(type.seen, std::vector<std::string>{"m1"});
    EXPECT_EQ(bypass.seen, std::vector<std::string>{"m1"});
    EXPECT_EQ(h.Output(), "");  // an unhandled message is dropped silently

    engine->AddStanzaHandler(&single, XmppEngine::HL_SINGLE);
    Feed("<message id='m2'/>");
    EXPECT_EQ(single.seen, std::vector<std::string>{"m2"});
    EXPECT_EQ(type.seen.size(), 1u);
    EXPECT_EQ(bypass.seen.size(), 1u);
    EXPECT_EQ(peek.seen.size(), 2u);
    EXPECT_EQ(engine->RemoveStanzaHandler(&single), 0);
    EXPECT_EQ(engine->RemoveStanzaHandler(&single), 1);
}

TEST_F(Engine, HandlersKeyedToAnIdKeepTheirPlaceInTheOffer)
{
    Open();
    // In registration order: a keyed taker, a general looker, a keyed taker of another id, and a
    // general taker.
    Recorder keyedFirst(true), looker(false), keyedLater(true), takesAll(true);
    engine->AddStanzaHandler(&keyedFirst, XmppEngine::HL_SINGLE);
    engine->AddStanzaHandler(&looker, XmppEngine::HL_SINGLE);
    engine->AddStanzaHandler(&keyedLater, XmppEngine::HL_SINGLE);
    engine->AddStanzaHandler(&takesAll, XmppEngine::HL_SINGLE);
    engine->KeyStanzaHandler(&keyedFirst, "a1");
    engine->KeyStanzaHandler(&keyedLater, "b1");
    Feed("<message id='a1'/><message id='b1'/><message id='c1'/>");
    EXPECT_EQ(keyedFirst.seen, std::vector<std::string>{"a1"});
    EXPECT_EQ(looker.seen, (std::vector<std::string>{"b1", "c1"}));
    EXPECT_EQ(keyedLater.seen, std::vector<std::string>{"b1"});
    EXPECT_EQ(takesAll.seen, std::vector<std::string>{"c1"});
    // Removed, a keyed handler is offered nothing more.
    EXPECT_EQ(engine->RemoveStanzaHandler(&keyedFirst), 0);
    Feed("<message id='a1'/>");
    EXPECT_EQ(keyedFirst.seen.size(), 1u);
    EXPECT_EQ(takesAll.seen, (std::vector<std::string>{"c1", "a1"}));
}

TEST_F(Engine, UnhandledGetIsAnsweredFeatureNotImplemented)
{
    Open();
    Feed(
        "<iq type='get' id='q7' from='bob@mirel.test/pc' to='alice@mirel.test'>"
        "<query xmlns='urn:x'>t</query></iq>");
    EXPECT_EQ(h.Output(),
              "<iq type=\"error\" id=\"q7\" to=\"bob@mirel.test/pc\"><query xmlns=\"urn:x\">t</query>"
              "<error code=\"501\" type=\"cancel\">"
              "<feature-not-implemented xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/></error></iq>");
    h.writes.clear();
    Feed("<iq type='result' id='r1'/><iq type='error' id='r2'/><presence id='p'/>");
    EXPECT_EQ(h.Output(), "");
}

TEST_F(Engine, AnErrorAnswerCopiesOnlyASmallRequest)
{
    Open();
    // A request of 100 KB (in one text or in many elements) is answered by its id alone.
    std::string many;
    for (int i = 0; i < 5000; ++i)
        many += "<item jid='x" + std::to_string(i) + "@mirel.test'/>";
    for (const std::string& content :
         {"<query xmlns='rcs:roster:list'>" + std::string(100000, 'x') + "</query>",
          "<query xmlns='rcs:roster:list'>" + many + "</query>"}) {
        h.writes.clear();
        Feed("<iq type='set' id='big' from='bob@mirel.test/pc'>" + content + "</iq>");
        EXPECT_EQ(h.Output(),
                  "<iq type=\"error\" id=\"big\" to=\"bob@mirel.test/pc\"><error code=\"501\" "
                  "type=\"cancel\"><feature-not-implemented xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/>"
                  "</error></iq>");
    }
}

TEST_F(Engine, OutputOfHandlersIsBatched)
{
    Open();
    Recorder sender(true, engine.get(), 2);
    engine->AddStanzaHandler(&sender, XmppEngine::HL_SINGLE);
    Feed("<message id='in'/>");
    ASSERT_EQ(h.writes.size(), 1u);
    EXPECT_EQ(h.writes[0], "<message id=\"out0\"/><message id=\"out1\"/>");
}

TEST_F(Engine, NextIdAndStanzaErrorsTable)
{
    Make(false);
    const std::string prefix = engine->id_prefix();
    ASSERT_EQ(prefix.size(), 6u);
    EXPECT_EQ(engine->NextId(), prefix + "0");
    EXPECT_EQ(engine->NextId(), prefix + "1");
    EXPECT_NE(XmppEngineImpl().id_prefix(), prefix);

    Open();
    XmlElement original(QN_MESSAGE);
    original.AddAttr(QN_FROM, "b@mirel.test");
    original.AddAttr(QN_TYPE, "chat");
    engine->SendStanzaError(&original, XmppEngine::SE_SERVICE_UNAVAILABLE, "later");
    engine->SendStanzaError(&original, 99, "");
    EXPECT_EQ(h.Output(),
              "<message type=\"error\" to=\"b@mirel.test\"><error code=\"503\" type=\"cancel\">"
              "<service-unavailable xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/></error>"
              "<text xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\">later</text></message>"
              "<message type=\"error\" to=\"b@mirel.test\"/>");
}

TEST_F(Engine, StreamErrorIsKept)
{
    Open();
    Feed("<stream:error><conflict xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error>");
    ASSERT_NE(engine->GetStreamError(), nullptr);
    EXPECT_EQ(engine->GetStreamError()->FirstElement()->Name().LocalPart(), "conflict");
    EXPECT_EQ(Last(), State(5, 2, 0));
}

TEST_F(Engine, OversizedStanzaEndsTheStream)
{
    Make(false);
    engine->SetStanzaLimits(1000, 16);
    engine->Connect();
    Feed(ServerHeader(""));
    Feed(kSuccess);
    ASSERT_EQ(engine->GetState(), XmppEngine::STATE_OPEN);
    Feed("<message><body>" + std::string(600, 'x'));
    EXPECT_EQ(engine->GetState(), XmppEngine::STATE_OPEN);  // still within the limit
    Feed(std::string(600, 'x'));
    EXPECT_EQ(Last(), State(5, XmppEngine::ERROR_XML, 0));

    // An open tag that never closes counts too, and so does nesting.
    h = Handlers();
    Make(false);
    engine->SetStanzaLimits(1000, 16);
    engine->Connect();
    Feed(ServerHeader(""));
    Feed(kSuccess);
    Feed("<message a='" + std::string(70000, 'y'));
    EXPECT_EQ(Last(), State(5, XmppEngine::ERROR_XML, 0));

    h = Handlers();
    Make(false);
    engine->SetStanzaLimits(0, 16);
    engine->Connect();
    Feed(ServerHeader(""));
    Feed(kSuccess);
    std::string deep;
    for (int i = 0; i < 20; ++i)
        deep += "<a>";
    Feed(deep);
    EXPECT_EQ(Last(), State(5, XmppEngine::ERROR_XML, 0));
}

TEST_F(Engine, StanzasBeforeLoginAreNotSent)
{
    Make(false);
    engine->Connect();
    h.writes.clear();
    XmlElement m(QN_MESSAGE);
    EXPECT_EQ(engine->SendStanza(&m), XMPP_RETURN_OK);
    EXPECT_EQ(h.Output(), "");
}

}  // namespace
