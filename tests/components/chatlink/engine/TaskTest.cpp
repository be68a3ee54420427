// The task bases over an open engine: response matching by id, type and sender, results and
// error answers, time-outs on the runner's clock, the receiving task's order, the iq builders and
// tasks that start after the stream closed.
#include "components/chatlink/engine/CommonIqTask.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/IqTask.h"
#include "components/chatlink/engine/PresenceTask.h"
#include "components/chatlink/engine/ReceiveTask.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmppAuth.h"
#include "components/chatlink/engine/XmppEngineImpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace buzz;

namespace {

class Runner : public talk_base::TaskRunner
{
public:
    void WakeTasks() override { woken = true; }
    int64_t CurrentTime() override { return now; }
    int64_t now = 1000;
    bool woken = false;
};

// A client over an engine whose stream is open; what it writes is collected.
class FakeClient : public XmppTaskParentInterface,
                   public XmppClientInterface,
                   public XmppOutputHandler,
                   public XmppSessionHandler
{
public:
    explicit FakeClient(Runner* runner) : XmppTaskParentInterface(runner)
    {
        engine.SetOutputHandler(this);
        engine.SetSessionHandler(this);
        engine.SetUser(Jid("", "mirel.test", ""));
        engine.SetUseTls(false);
        XmppAuth* auth = new XmppAuth;
        engine.SetSaslHandler(auth);
        engine.Connect();
        Feed(
            "<stream:stream xmlns='jabber:client:simplified' xmlns:stream='http://etherx.jabber.org/streams' "
            "version='1.0' id='x'><success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
        out.clear();
    }
    void Feed(const std::string& text) { engine.HandleInput(text.data(), text.size()); }

    int GetState() const override { return const_cast<XmppEngineImpl&>(engine).GetState(); }
    const Jid& jid() const override { return own; }
    std::string NextId() override { return engine.NextId(); }
    int SendStanza(const XmlElement* stanza) override { return engine.SendStanza(stanza); }
    int SendStanzaError(const XmlElement* o, int c, const std::string& t) override
    {
        return engine.SendStanzaError(o, c, t);
    }
    void AddXmppTask(XmppStanzaHandler* h, int level) override { engine.AddStanzaHandler(h, level); }
    void RemoveXmppTask(XmppStanzaHandler* h) override { engine.RemoveStanzaHandler(h); }
    XmppClientInterface* GetClient() override { return this; }
    int ProcessStart() override { return STATE_RESPONSE; }
    int ProcessResponse() override { return STATE_BLOCKED; }

    void WriteOutput(const char* b, size_t n) override { out.append(b, n); }
    void WriteSensitiveOutput(const char*, size_t) override {}
    void StartTls(const std::string&) override {}
    void CloseConnection() override {}
    void OnStateChange(int, int, int) override {}

    XmppEngineImpl engine;
    Jid own;
    std::string out;
};

struct Outcome
{
    std::vector<std::string> results;  // "kind:id" or "result:id" / "error:<code or null>"
};

class Ping : public IqTask
{
public:
    Ping(XmppTaskParentInterface* parent, const Jid& to, Outcome* o)
        : IqTask(parent, STR_GET, to, new XmlElement(QN_PING, true)), m_o(o)
    {
        SignalError.connect(this, &Ping::OnError);
    }
    void HandleResult(const XmlElement* stanza) override
    {
        m_o->results.push_back("result:" + stanza->Attr(QN_ID));
    }
    void OnError(IqTask*, const XmlElement* error)
    {
        m_o->results.push_back(error ? "error:" + error->Attr(QN_CODE) : std::string("error:null"));
    }

private:
    Outcome* m_o;
};

class Common : public CommonIqTask
{
public:
    Common(XmppTaskParentInterface* parent, const Jid& to, Outcome* o)
        : CommonIqTask(parent, STR_SET, to, new XmlElement(QName("urn:x", "q"), true)), m_o(o)
    {
    }
    void HandleResult(int kind, const XmlElement* stanza) override
    {
        m_o->results.push_back(std::to_string(kind) + ":" +
                               (stanza ? stanza->Attr(QN_ID) : std::string("-")));
    }

private:
    Outcome* m_o;
};

class Pres : public PresenceTask
{
public:
    Pres(XmppTaskParentInterface* parent, XmlElement* child, const std::string& mode, Outcome* o)
        : PresenceTask(parent, "subscribe", Jid("bob@mirel.test"), child, mode), m_o(o)
    {
        SignalError.connect(this, &Pres::OnError);
    }
    void HandleResult(const XmlElement* stanza) override
    {
        m_o->results.push_back("presence:" + stanza->Attr(QN_TYPE));
    }
    void OnError(PresenceTask*, const XmlElement*) { m_o->results.push_back("timeout"); }

private:
    Outcome* m_o;
};

class Receiver : public ReceiveTask
{
public:
    Receiver(XmppTaskParentInterface* parent, Outcome* o) : ReceiveTask(parent), m_o(o) {}
    bool WantsStanza(const XmlElement* stanza) override { return stanza->Name() == QN_MESSAGE; }
    void ReceiveStanza(const XmlElement* stanza) override
    {
        m_o->results.push_back("got:" + stanza->Attr(QN_ID));
    }

private:
    Outcome* m_o;
};

class Tasks : public ::testing::Test
{
protected:
    Tasks() : client(new FakeClient(&runner))
    {
        client->Start();
        runner.RunTasks();
    }
    template <class T>
    T* StartTask(T* task)
    {
        task->Start();
        runner.RunTasks();
        return task;
    }
    void Feed(const std::string& text)
    {
        client->Feed(text);
        runner.RunTasks();
    }
    void Advance(int seconds)
    {
        runner.now += seconds * 1000;
        runner.PollTasks();
        runner.RunTasks();
    }

    Runner runner;
    FakeClient* client;  // owned by the runner
    Outcome o;
};

TEST_F(Tasks, IqTaskMatchesIdTypeAndSender)
{
    Ping* ping = StartTask(new Ping(client, Jid("bob@mirel.test/pc"), &o));
    const std::string id = ping->task_id();
    EXPECT_EQ(client->out, "<iq type=\"get\" to=\"bob@mirel.test/pc\" id=\"" + id +
                               "\"><ping xmlns=\"urn:xmpp:ping\"/></iq>");
    Feed("<iq type='result' id='" + id + "' from='eve@mirel.test/pc'/>");  // other sender
    Feed("<iq type='get' id='" + id + "' from='bob@mirel.test/pc'/>");     // a request, not an answer
    EXPECT_TRUE(o.results.empty());
    Feed("<iq type='result' id='" + id + "' from='bob@mirel.test/pc'/>");
    EXPECT_EQ(o.results, std::vector<std::string>{"result:" + id});
}

TEST_F(Tasks, ServerAnswersAndErrors)
{
    Ping* a = StartTask(new Ping(client, JID_EMPTY, &o));
    Feed("<iq type='error' id='" + a->task_id() + "'/>");  // from the server, no error child
    Ping* b = StartTask(new Ping(client, JID_EMPTY, &o));
    Feed("<iq type='error' id='" + b->task_id() + "'><error code='503' type='cancel'/></iq>");
    EXPECT_EQ(o.results, (std::vector<std::string>{"error:null", "error:503"}));
}

TEST_F(Tasks, TimeoutsFifteenSecondsAfterSending)
{
    StartTask(new Ping(client, JID_EMPTY, &o));
    StartTask(new Common(client, Jid("bob@mirel.test"), &o));
    Advance(14);
    EXPECT_TRUE(o.results.empty());
    Advance(1);
    EXPECT_EQ(o.results, (std::vector<std::string>{"error:null", "3:-"}));
}

TEST_F(Tasks, CommonIqKinds)
{
    const std::string id = StartTask(new Common(client, Jid("bob@mirel.test"), &o))->task_id();
    Feed("<iq type='error' id='" + id + "' from='bob@mirel.test'/>");  // the task ends and goes
    EXPECT_EQ(o.results, std::vector<std::string>{"1:" + id});

    client->engine.Disconnect();
    StartTask(new Common(client, Jid("bob@mirel.test"), &o));
    EXPECT_EQ(o.results.back(), "2:-");
}

TEST_F(Tasks, PresenceModesAndReceiverOrder)
{
    XmlElement* sub = new XmlElement(QName("urn:x", "extra"), true);
    Pres* p = StartTask(new Pres(client, sub, "sub", &o));
    EXPECT_EQ(client->out, "<presence type=\"subscribe\" to=\"bob@mirel.test\" id=\"" + p->task_id() +
                               "\"><extra xmlns=\"urn:x\"/></presence>");
    client->out.clear();
    XmlElement* root = new XmlElement(QName("", "presence"));
    root->AddAttr(QN_TYPE, "old");
    root->AddElement(new XmlElement(QName("", "status")));
    Pres* r = StartTask(new Pres(client, root, "root", &o));
    EXPECT_EQ(client->out, "<presence type=\"subscribe\" to=\"bob@mirel.test\" id=\"" + r->task_id() +
                               "\"><status/></presence>");
    Feed("<presence type='result' id='" + p->task_id() + "' from='bob@mirel.test'/>");
    EXPECT_EQ(o.results, std::vector<std::string>{"presence:result"});

    o.results.clear();
    StartTask(new Receiver(client, &o));
    Feed("<message id='1'/><iq type='result' id='zz'/><message id='2'/>");
    EXPECT_EQ(o.results, (std::vector<std::string>{"got:1", "got:2"}));
}

TEST(TaskHelpers, IqBuilders)
{
    std::unique_ptr<XmlElement> bare(XmppTask::MakeIq("get", JID_EMPTY, JID_EMPTY, ""));
    EXPECT_EQ(bare->Str(), "<iq type=\"get\"/>");
    std::unique_ptr<XmlElement> full(XmppTask::MakeIq("set", Jid("a@b.c"), Jid("d@e.f/g"), "7"));
    EXPECT_EQ(full->Str(), "<iq type=\"set\" from=\"a@b.c\" to=\"d@e.f/g\" id=\"7\"/>");
    XmlElement query(QN_IQ);
    query.AddAttr(QN_ID, "q");
    std::unique_ptr<XmlElement> result(XmppTask::MakeIqResult(&query));
    EXPECT_EQ(result->Str(), "<iq type=\"result\" id=\"q\"/>");
}

}  // namespace
