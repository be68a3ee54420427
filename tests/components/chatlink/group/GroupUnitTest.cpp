// The group service's command side without a server: the documents each command accepts or
// rejects, what each handler returns with and without an XMPP thread, and the records that reach
// the XMPP thread while no session is open (freed there); requests that the client refuses to send.
#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/XmppThread.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmppClient.h"
#include "components/chatlink/group/GroupService.h"
#include "components/chatlink/group/GroupTasks.h"
#include "platform/talkbase/MessageQueue.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace VELK_GROUP;

namespace {

std::string Flat(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
               text.end());
    return text;
}

// A valid document of each command.
struct Valid
{
    int id;
    const char* body;  // children besides "to"
};
const Valid kValid[] = {
    {401, ""},
    {402, "<apply grouptype=\"fixed\" fixtype=\"open\"><groupname>G</groupname></apply>"},
    {405, "<invite><item to=\"bob@mirel.test\"/></invite>"},
    {406, "<apply/>"},
    {407, "<decline to=\"alice@mirel.test\"/>"},
    {410, "<apply/>"},
    {411, "<decline to=\"bob@mirel.test\"/>"},
    {412, "<query><item affiliation=\"member\" jid=\"bob@mirel.test\"/></query>"},
    {413, ""},
    {414, "<query><item memberjid=\"bob@mirel.test\" affiliation=\"none\"/></query>"},
    {420, "<query/>"},
    {421, "<query><item affiliation=\"all\"/></query>"},
    {422, "<query><item cndtype=\"groupname\" cndvalue=\"G\" pageid=\"1\" pagesize=\"5\"/></query>"},
    {423, "<query><item pageid=\"1\" pagesize=\"5\"/></query>"},
    {424, "<query><item affiliation=\"admin\" jid=\"bob@mirel.test\"/></query>"},
    {425, ""},
    {426, "<query><x><field var=\"FORM_TYPE\"><value>v</value></field></x></query>"},
    {430, "<groupnick>Nick</groupnick>"},
    {431, "<query><item logo=\"l\"/></query>"},
    {432, "<query><item memberjid=\"bob@mirel.test\"/></query>"},
    {433, "<message type=\"im-gp-public\"><body>hi</body></message>"},
};

std::string Doc(const Valid& v)
{
    return std::string("<group><to>g1@group.mirel.test</to>") + v.body + "</group>";
}

struct Outcome
{
    int rc;
    std::string answer;
};

Outcome Execute(CGroupService& service, int id, const char* document)
{
    CXML input(document ? document : "");
    CXML output;
    const int rc = service.Process().DispatchCommand(id, document ? &input : nullptr, &output);
    return {rc, Flat(output.GetDoc())};
}

bool ReturnsParseCode(int id)
{
    return id == 424 || id == 425 || id == 426 || id == 433;
}

}  // namespace

// Without an XMPP thread nothing is posted: some commands refuse at once (-1, nothing written),
// 413 and 424 after parsing, the others answer as usual.
TEST(GroupCommands, WithoutXmppThread)
{
    CGroupService service;
    for (const Valid& v : kValid) {
        SCOPED_TRACE(v.id);
        const Outcome o = Execute(service, v.id, Doc(v).c_str());
        const bool refusedFirst = v.id == 401 || v.id == 402 || v.id == 412 || v.id == 425 || v.id == 426 ||
                                  v.id == 430 || v.id == 433;
        if (refusedFirst) {
            EXPECT_EQ(o.rc, -1);
            EXPECT_EQ(o.answer, "");
        } else if (v.id == 413 || v.id == 424) {
            EXPECT_EQ(o.rc, -1);
            EXPECT_EQ(o.answer, "<group><ret>0</ret></group>");
        } else {
            EXPECT_EQ(o.rc, 0);
            EXPECT_EQ(o.answer, "<group><ret>0</ret></group>");
        }
    }
    EXPECT_EQ(Execute(service, 999, "<group/>").rc, -1);
}

class GroupCommandsOnThread : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(zorv.Init());
        service.Initialize(&zorv, nullptr);
    }
    void TearDown() override
    {
        // Records posted without a session are dropped and freed on the XMPP thread, between two of
        // its messages: a function handed over by Invoke runs ahead of the posted records, so
        // without this one of them could still be handled while the service is destroyed.
        zorv.Thread()->Invoke([this] { talk_base::MessageQueueManager::Clear(&service.Process()); });
        service.Uninitialize(nullptr);
    }

    CHATLINK::CRcsZorvClient zorv;
    CGroupService service;
};

TEST_F(GroupCommandsOnThread, AcceptedDocumentsAnswerZero)
{
    for (const Valid& v : kValid) {
        SCOPED_TRACE(v.id);
        const Outcome o = Execute(service, v.id, Doc(v).c_str());
        EXPECT_EQ(o.rc, 0);
        // Without a session there is no stanza id to give the group message.
        EXPECT_EQ(o.answer, v.id == 433 ? "<group><ret>0</ret><id/></group>" : "<group><ret>0</ret></group>");
    }
}

// Rejected documents: 1002 in "ret"; the call returns the code only for 424, 425, 426 and 433.
TEST_F(GroupCommandsOnThread, RejectedDocuments)
{
    for (const Valid& v : kValid) {
        SCOPED_TRACE(v.id);
        const int expected = ReturnsParseCode(v.id) ? 1002 : 0;
        const std::string body = v.body;
        const std::vector<std::string> rejected = {
            std::string("<grp><to>g1@group.mirel.test</to>") + body + "</grp>",  // not "group"
            std::string("<group>") + body + "</group>",                          // no "to"
            std::string("<group><to></to>") + body + "</group>",                 // empty "to"
        };
        for (const std::string& doc : rejected) {
            const Outcome o = Execute(service, v.id, doc.c_str());
            EXPECT_EQ(o.rc, expected) << doc;
            EXPECT_EQ(o.answer, "<group><ret>1002</ret></group>") << doc;
        }
        // Without the command's own element (where it has one).
        if (!body.empty()) {
            const Outcome o = Execute(service, v.id, "<group><to>g1@group.mirel.test</to><other/></group>");
            EXPECT_EQ(o.rc, expected);
            EXPECT_EQ(o.answer, "<group><ret>1002</ret></group>");
        }
        // No input document: 1001, except 413 and 424, which refuse without an answer.
        const Outcome none = Execute(service, v.id, nullptr);
        if (v.id == 413 || v.id == 424) {
            EXPECT_EQ(none.rc, -1);
            EXPECT_EQ(none.answer, "");
        } else {
            EXPECT_EQ(none.rc, ReturnsParseCode(v.id) ? 1001 : 0);
            EXPECT_EQ(none.answer, "<group><ret>1001</ret></group>");
        }
    }
}

TEST_F(GroupCommandsOnThread, CommandSpecificRules)
{
    struct Case
    {
        int id;
        const char* doc;
        int ret;
    };
    const Case cases[] = {
        // "from" is optional; the first of two "to" counts; children in any order.
        {420, "<group><query/><to>g1@group.mirel.test</to></group>", 0},
        {420, "<group><from/><to>g1@group.mirel.test</to><to/><query/></group>", 0},
        // 402: "invite" optional, but it must parse when present.
        {402, "<group><to>group.mirel.test</to><apply/></group>", 0},
        {402, "<group><to>group.mirel.test</to><apply/><invite><p:item/></invite></group>", 1002},
        {402, "<group><to>group.mirel.test</to><invite/></group>", 1002},
        // 430: the nick must have text; "memberjid" is optional.
        {430, "<group><to>g1@group.mirel.test</to><groupnick></groupnick></group>", 1002},
        {430,
         "<group><to>g1@group.mirel.test</to><groupnick>N</groupnick><memberjid>b@mirel.test</memberjid></"
         "group>",
         0},
        // An element that does not parse on its own is refused.
        {422, "<group><to>g1@group.mirel.test</to><query><q:item/></query></group>", 1002},
        {433, "<group><to>g1@group.mirel.test</to><message><e:x/></message></group>", 1002},
    };
    for (const Case& c : cases) {
        const Outcome o = Execute(service, c.id, c.doc);
        EXPECT_EQ(o.answer.find("<ret>" + std::to_string(c.ret) + "</ret>") != std::string::npos, true)
            << c.doc << " -> " << o.answer;
    }
}

// The gate: before the session is open every command answers 1104 and returns 0.
TEST_F(GroupCommandsOnThread, GateBeforeLogin)
{
    for (const Valid& v : kValid) {
        CXML input(Doc(v).c_str());
        CXML output;
        EXPECT_EQ(service.Command(v.id, &input, &output), 0);
        EXPECT_EQ(Flat(output.GetDoc()), "<group><ret>1104</ret></group>");
    }
}

namespace {

class Runner : public talk_base::TaskRunner
{
public:
    void WakeTasks() override {}
};

template <typename Record>
std::unique_ptr<Record> RecordTo()
{
    std::unique_ptr<Record> record(new Record);
    record->m_strTo = "g1@group.mirel.test";
    record->m_strAppExtend = "<app-extend>a</app-extend>";
    return record;
}

}  // namespace

// A client that cannot send (no stream): every request reports 1004, the quit, the administrator
// grant and the group message included, so that the main program does not wait for them.
TEST(GroupRequests, RefusedSendsAreReported)
{
    std::vector<std::pair<int, std::string>> notes;
    CGroupNotify notify(
        [&notes](int id, CXML* document) { notes.emplace_back(id, Flat(document->GetDoc())); });
    Runner runner;
    buzz::XmppClient* client = new buzz::XmppClient(&runner);
    client->settings().jid = buzz::Jid("alice@mirel.test/pc");

    auto search = RecordTo<CGroupSearchParam>();
    search->m_pQueryElement.reset(buzz::XmlElement::ForStr("<query/>"));
    auto* searchTask = new CGroupSearchTask(client, std::move(search));
    searchTask->SignalResult.connect(&notify, &CGroupNotify::OnGroupSearch);

    auto grant = RecordTo<CGrantAdminPrivilegeParam>();
    grant->m_pQueryElement.reset(buzz::XmlElement::ForStr("<query><item affiliation=\"admin\"/></query>"));
    grant->m_strQuery = grant->m_pQueryElement->Str();
    auto* grantTask = new CGroupGrantAdminPrivilegeTask(client, std::move(grant));
    grantTask->SignalResult.connect(&notify, &CGroupNotify::OnGroupSetAffiliation);

    auto* quitTask = new CGroupQuitTask(client, RecordTo<CGroupQuitParam>());
    quitTask->SignalResult.connect(&notify, &CGroupNotify::OnMemberQuit);

    auto apply = RecordTo<CGroupApplyParam>();
    apply->m_pApplyElement.reset(buzz::XmlElement::ForStr("<apply/>"));
    auto* applyTask = new CGroupApplyTask(client, std::move(apply));
    applyTask->SignalResult.connect(&notify, &CGroupNotify::OnApply);

    auto invite = RecordTo<CGroupInviteParam>();
    invite->m_pXmlElem.reset(buzz::XmlElement::ForStr("<invite/>"));
    auto* inviteTask = new CGroupInvite(client, std::move(invite));
    inviteTask->SignalResult.connect(&notify, &CGroupNotify::OnInviteError);

    auto message = RecordTo<CGroupSendMessageParam>();
    message->m_strAppExtend = "t";
    message->m_strMsgId = "m7";
    message->m_pMessageElement.reset(buzz::XmlElement::ForStr("<message type=\"im-gp-public\"/>"));
    auto* messageTask = new CGroupSendMessageTask(client, std::move(message));
    messageTask->SignalSendFailed.connect(&notify, &CGroupNotify::OnMsgSendFailed);

    for (talk_base::Task* task :
         std::vector<talk_base::Task*>{searchTask, grantTask, quitTask, applyTask, inviteTask, messageTask})
        task->Start();
    runner.RunTasks();

    const std::string head = "<group><from>g1@group.mirel.test</from><app-extend>a</app-extend>";
    const std::vector<std::pair<int, std::string>> expected = {
        {4118, head + "<error-code>1004</error-code></group>"},
        {4121, head + "<error-code>1004</error-code><query><item affiliation=\"admin\"/></query></group>"},
        {4137, head + "<error-code>1004</error-code></group>"},
        {4139, head + "<error-code>1004</error-code></group>"},
        {4140, head + "<error-code>1004</error-code></group>"},
        {443,
         "<group><from>g1@group.mirel.test</from><id>m7</id><error-code>1004</error-code><app-extend>t</"
         "app-extend>"
         "</group>"},
    };
    EXPECT_EQ(notes, expected);
    client->Abort();  // the runner deletes it with its tasks
    runner.RunTasks();
}
