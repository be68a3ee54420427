// The group service against the operator's XMPP server, logged in through the register service on
// chatlink's XMPP thread: every command's stanza as the server received it and the notification
// of a scripted answer; the group message's acknowledgement, error and time-out; the time-outs of
// the requests on the kit's fake clock; the pushes and who may send them; and two clients that
// share one group through the server's group protocol.
#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/core/XmppThread.h"
#include "components/chatlink/engine/SaslTokenMechanism.h"
#include "components/chatlink/engine/XmppAuth.h"
#include "components/chatlink/engine/XmppClientSettings.h"
#include "components/chatlink/engine/XmppSocket.h"
#include "components/chatlink/group/GroupService.h"
#include "components/chatlink/register/RegisterEntry.h"
#include "operator/xmpp/GroupProtocol.h"
#include "operator/xmpp/XmlNode.h"
#include "operator/xmpp/XmppServer.h"
#include "platform/compframe/XSFrame.h"
#include "tests/platform/talkbase/FakeClock.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const char kAlice[] = "alice@mirel.test/pc";
// The address the server's group protocol gives to the first group created. TwoClientsShareAGroup
// compares it with the real one, since the command documents spell it out.
const char kGroup[] = "g1@group.mirel.test";

// Removes line breaks, so that documents can be compared with one-line literals. Breaks inside
// element text go as well, which a new case with multi-line text would have to allow for.
std::string Flat(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
               text.end());
    return text;
}

// The search goes on behind the inserted text, so a replacement that itself contains the pattern
// is not replaced again and the loop ends. The pattern must not be empty, because an empty string
// is found at every position.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Holds the flattened text of the document, or an empty string when the notification came without
// one.
struct Note
{
    int id;
    std::string document;
};

// Notifications from whatever thread sends them.
class NoteBox
{
public:
    // Stores the text and not the pointer, so a test can read the notification later without
    // depending on how long the sender keeps its document.
    void Add(int id, CXML* document)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_notes.push_back({id, document ? Flat(document->GetDoc()) : std::string()});
        m_changed.notify_all();
    }
    // The next notification not taken yet (bounded real-time wait).
    bool Next(Note* out, int timeoutMs = 20000)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        // The condition is tested before waiting, so a notification that arrived earlier is found
        // at once, and a wake-up without a new one does not end the wait.
        if (!m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                [this] { return m_notes.size() > m_taken; }))
            return false;
        *out = m_notes[m_taken++];
        return true;
    }
    // The same wait, but it takes nothing: after true, the next call of Next() returns that same
    // notification without delay. False means the time passed with an empty box.
    bool Waiting(int timeoutMs)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                  [this] { return m_notes.size() > m_taken; });
    }

private:
    // Guards the list and the index together; Add() runs on the sender's thread while the test's
    // thread reads.
    std::mutex m_lock;
    std::condition_variable m_changed;
    // Keeps what was handed out too; entries before m_taken are done with.
    std::vector<Note> m_notes;
    // Index of the first notification not handed out. It equals the size of the list when nothing
    // is waiting.
    size_t m_taken = 0;
};

// Global because the callbacks are plain functions with no argument that could carry the fixture.
// The boxes outlive a single test, so a notification left untaken would be the first one the next
// test gets.
NoteBox g_groupNotes;
NoteBox g_registerNotes;

int CollectGroupNote(const char*, int id, CXML* document)
{
    g_groupNotes.Add(id, document);
    return 0;
}

// Has its own box because ids are unique only within a service: 4096 is the login's outcome here
// and the outcome of command 401 in the group service.
int CollectRegisterNote(const char*, int id, CXML* document)
{
    g_registerNotes.Add(id, document);
    return 0;
}

// SetUp() subscribes to each of these. An id used in kCommands or kPushes must be listed here too,
// or its notification would not reach g_groupNotes and the test would wait in vain.
const int kGroupNotifications[] = {443,  4096, 4097, 4100, 4101, 4105, 4106, 4107, 4110, 4111, 4112,
                                   4115, 4116, 4117, 4118, 4120, 4121, 4122, 4123, 4125, 4126, 4127,
                                   4131, 4135, 4136, 4137, 4139, 4140, 4141, 4142, 4143};

// Runs the register and group services against a server in the same process. A command enters
// through Command(), its stanza is picked up with SentStanza(), and its outcome arrives in
// g_groupNotes. What answers in between depends on Script(): once it was called, the hook answers
// stanzas to the group domain from the script; until then they go on to the server's
// GroupProtocol. Tests that need a session call Login() first.
class GroupPeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Put in place before the frame and the services start, so that no timer of theirs begins
        // on the real clock and then jumps to the fake one.
        talk_base::SetClockForTesting(&clock);
        ASSERT_EQ(XSInitializeFrame(), 0);
        // Subscribed before any service runs, so that no early notification is missed.
        for (int id : kGroupNotifications)
            XSSubNotify(CHATLINK::kGroupId, id, &CollectGroupNote);
        XSSubNotify(CHATLINK::kRegisterId, 4096, &CollectRegisterNote);
        ASSERT_TRUE(server.Start(mirelpeers::XmppServerOptions()));
        // Serves the group stanzas the hook lets through, which TwoClientsShareAGroup relies on.
        server.AddModule(std::make_shared<mirelpeers::GroupProtocol>());
        // The token has to be the one that Login() sends; bob's has to match the one in
        // SecondClient.
        server.AddAccount({"alice@mirel.test", "", "token-alice"});
        server.AddAccount({"bob@mirel.test", "", "token-bob"});
        server.SetHook([this](mirelpeers::XmppLink* link, const mirelpeers::XmlNode& node) {
            // Script() changes these members on the test's thread while the hook may be running on
            // another.
            std::lock_guard<std::mutex> guard(m_scriptLock);
            if (!m_scripted || !node.Attr(QStringLiteral("to")).endsWith(QLatin1String("group.mirel.test")))
                return false;
            // With an empty script the stanza is still claimed but nothing is sent, and that is
            // how the time-out cases leave a request unanswered.
            if (!m_answer.empty())
                link->Send(
                    QByteArray::fromStdString(Replace(m_answer, "$ID", node.Attr("id").toStdString())));
            return true;
        });
        // Owned by the fixture and deleted in TearDown(). It is made known before the two services
        // are initialised, and Init() runs once they are there.
        zorv = new CHATLINK::CRcsZorvClient;
        CHATLINK::SetZorvClient(zorv);
        REGISTER_XSCInitialize(nullptr);
        GROUP_XSCInitialize(nullptr);
        ASSERT_TRUE(zorv->Init());
    }

    // Undoes SetUp() backwards. The services end while the client still exists, the registered
    // pointer is cleared before the object is deleted, and the server stops after its client is
    // gone. The fake clock goes last, because threads that are still ending may read it.
    void TearDown() override
    {
        GROUP_XSCUninitialize(nullptr);
        REGISTER_XSCUninitialize(nullptr);
        CHATLINK::SetZorvClient(nullptr);
        delete zorv;
        XSUninitializeFrame();
        server.Stop();
        talk_base::SetClockForTesting(nullptr);
    }

    // Goes through the register service like the main program. The return code 0 only says that
    // the command was taken; the session exists once notification 4096 arrives with error-code 0.
    // The ack value of 5 seconds is what the group message's time-out depends on. A failed ASSERT
    // leaves this method alone, not the calling test, which then runs on without a session.
    void Login()
    {
        const std::string doc =
            "<reg><jid>alice@mirel.test/pc</jid><server-ip>127.0.0.1</server-ip><server-port>" +
            std::to_string(server.Port()) +
            "</server-port><auth-token>token-alice</auth-token><client-type>pc</client-type>"
            "<ack>5</ack></reg>";
        CXML input(doc.c_str());
        CXML output;
        ASSERT_EQ(REGISTER_XSCCmdCallBack(101, &input, &output), 0);
        Note note;
        ASSERT_TRUE(g_registerNotes.Next(&note));
        ASSERT_EQ(note.id, 4096);
        ASSERT_NE(note.document.find("<error-code>0</error-code>"), std::string::npos) << note.document;
    }

    // Covers the immediate part of a command: its return code and, when wanted, its flattened
    // answer. The stanza and the notification come later from other threads and are fetched
    // separately.
    int Command(int id, const std::string& document, std::string* answer = nullptr)
    {
        CXML input(document.c_str());
        CXML output;
        const int rc = GROUP_XSCCmdCallBack(id, &input, &output);
        if (answer)
            *answer = Flat(output.GetDoc());
        return rc;
    }

    // Answers every stanza to the group domain with `answer` ($ID: the stanza's id; empty: none).
    void Script(const std::string& answer)
    {
        std::lock_guard<std::mutex> guard(m_scriptLock);
        // Stays set for the rest of the test; there is no way back to GroupProtocol. Call Script()
        // before the command it is meant for, since the stanza can reach the server before
        // Command() returns.
        m_scripted = true;
        m_answer = answer;
    }

    // The stanza the server received for the group domain, its id replaced by $ID.
    std::string SentStanza(std::string* id = nullptr)
    {
        mirelpeers::XmppReceived received;
        // Leaves out elements named a, the acknowledgements: one with a matching address could
        // otherwise be taken for the command's stanza.
        const bool got = server.Expect(
            [](const mirelpeers::XmppReceived& r) {
                return r.name != QLatin1String("a") &&
                       r.Attr("to").endsWith(QLatin1String("group.mirel.test"));
            },
            20000, &received);
        // This text equals no expected stanza, so a missing one fails the comparison in the
        // caller, with the difference shown.
        if (!got)
            return "<nothing>";
        const std::string stanzaId = received.Attr("id").toStdString();
        if (id)
            *id = stanzaId;
        // Replaces the id together with its attribute name and quotes. With id 7, the part id="7"
        // becomes id="$ID", while a 7 elsewhere in the stanza stays.
        return Replace(received.xml.toStdString(), "id=\"" + stanzaId + "\"", "id=\"$ID\"");
    }

    // Moves the kit's clock a second at a time until a notification arrives (or 30 s passed).
    bool AdvanceUntilNote(Note* note)
    {
        // Looks at fake times 0 to 29 seconds; the step to 30 ends the loop. A time-out of 5
        // seconds is met after five steps. A longer wait than these would need more rounds.
        for (int second = 0; second < 30; ++second) {
            // The 30 ms are real time, in which the service's thread can act on the last step
            // before the clock moves again. When nothing comes, the whole loop costs about 0.9
            // seconds.
            if (g_groupNotes.Waiting(30))
                return g_groupNotes.Next(note);
            clock.AdvanceTimeMs(1000);
        }
        return false;
    }

    // Declared first and so destroyed last, after the server.
    talk_base::FakeClock clock;
    mirelpeers::XmppServer server;
    CHATLINK::CRcsZorvClient* zorv = nullptr;
    // Guards m_scripted and m_answer, which are read in the server's hook.
    std::mutex m_scriptLock;
    // While false, the hook claims nothing.
    bool m_scripted = false;
    std::string m_answer;
};

// One command: its document, the stanza the server must receive, the scripted answer, the
// notification it must give.
struct CommandCase
{
    int id;
    const char* document;
    // Compared as a whole, so the order of attributes and the namespaces count, not just the
    // content.
    const char* stanza;
    const char* answer;
    int notification;
    // May contain $ID, which is filled with the id of the stanza actually sent.
    const char* notice;
};

// Macros and not constants, so that the preprocessor's result is a row of adjacent literals that
// the compiler joins into the tables' strings.
#define USER "http://jabber.org/protocol/group#user"
#define ITEMS "http://jabber.org/protocol/group#items"
#define OWNER "http://jabber.org/protocol/group#owner"
#define STANZAS "urn:ietf:params:xml:ns:xmpp-stanzas"
#define FROM_ALICE "from=\"alice@mirel.test/pc\""
// A result iq from the group. The payload must be a string literal; an empty one gives an iq
// without children.
#define RESULT(payload)                                                                               \
    "<iq type=\"result\" id=\"$ID\" from=\"g1@group.mirel.test\" to=\"alice@mirel.test/pc\">" payload \
    "</"                                                                                              \
    "iq>"
// Leaves the group element open, so the row must close it. It fits rows without app-extend only:
// that element stands between to and error-code, which is why 402 and 422 write their head in
// full.
#define HEAD_OK \
    "<group><from>g1@group.mirel.test</from><to>alice@mirel.test/pc</to><error-code>0</error-code>"

// The answers vary on purpose. From and to of a notification are those of the answer: 402 asks
// group.mirel.test and reports the new group's address, and an answer without to (406) gives an
// empty to element. A missing or empty error code becomes 100. The reason is the name of the
// condition, such as gone, and "unknown reason" when there is none, even beside a text. After a
// bare result, 414 and 426 report the query of the request, while 412 and 420 report none.
const CommandCase kCommands[] = {
    {401, "<group><to>group.mirel.test</to></group>",
     "<iq type=\"get\" " FROM_ALICE " to=\"group.mirel.test\" id=\"$ID\"><query "
     "xmlns=\"http://jabber.org/protocol/disco#info\"/></iq>",
     "<iq type=\"result\" id=\"$ID\" from=\"group.mirel.test\" to=\"alice@mirel.test/pc\"><query "
     "xmlns=\"http://jabber.org/protocol/disco#info\"><identity category=\"conference\"/></query></iq>",
     4096,
     "<group><from>group.mirel.test</from><to>alice@mirel.test/pc</to><error-code>0</error-code><query "
     "xmlns=\"http://jabber.org/protocol/disco#info\"><identity category=\"conference\"/></query></group>"},
    {402,
     "<group><to>group.mirel.test</to><app-extend><k>1</k></app-extend><apply grouptype=\"fixed\" "
     "fixtype=\"open\"><groupname>Team</groupname><groupsort>2</groupsort></apply><invite><item "
     "to=\"bob@mirel.test\"/></invite></group>",
     "<presence " FROM_ALICE
     " to=\"group.mirel.test\" id=\"$ID\"><x xmlns=\"http://jabber.org/protocol/group\"><apply "
     "grouptype=\"fixed\" "
     "fixtype=\"open\"><groupname>Team</groupname><groupsort>2</groupsort></apply><invite><item "
     "to=\"bob@mirel.test\"/></invite></x></presence>",
     "<presence type=\"gp-create-cnfm\" id=\"$ID\" from=\"g1@group.mirel.test\" "
     "to=\"alice@mirel.test/pc\"><x "
     "xmlns=\"" USER "\"><item affiliation=\"owner\" jid=\"alice@mirel.test\"/></x></presence>",
     4097,
     "<group><from>g1@group.mirel.test</from><to>alice@mirel.test/pc</to><app-extend><k>1</k></app-extend>"
     "<error-code>0</error-code><x xmlns=\"" USER
     "\"><item affiliation=\"owner\" jid=\"alice@mirel.test\"/></x></group>"},
    {405,
     "<group><to>g1@group.mirel.test</to><invite><item to=\"bob@mirel.test\"><groupnick>B</groupnick></item>"
     "<reason>join us</reason></invite></group>",
     "<message " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><x xmlns=\"" USER "\"><invite><item "
     "to=\"bob@mirel.test\"><groupnick>B</groupnick></item><reason>join us</reason></invite></x></message>",
     "<message type=\"error\" id=\"$ID\" from=\"g1@group.mirel.test\" to=\"alice@mirel.test/pc\"><error "
     "code=\"403\" "
     "type=\"auth\"><forbidden xmlns=\"" STANZAS "\"/><text xmlns=\"" STANZAS
     "\">no</text></error></message>",
     4140,
     "<group><from>g1@group.mirel.test</from><to>alice@mirel.test/pc</to><error-code>403</error-code>"
     "<error-reason>forbidden</error-reason></group>"},
    {406, "<group><to>g1@group.mirel.test</to><apply pcpolicy=\"1\"><groupnick>B</groupnick></apply></group>",
     "<message " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><x xmlns=\"" USER "\"><apply "
     "pcpolicy=\"1\"><groupnick>B</groupnick></apply></x></message>",
     "<message type=\"error\" id=\"$ID\" from=\"g1@group.mirel.test\"><error code=\"404\" type=\"cancel\">"
     "<item-not-found xmlns=\"" STANZAS "\"/></error></message>",
     4141,
     "<group><from>g1@group.mirel.test</from><to/><error-code>404</error-code>"
     "<error-reason>item-not-found</error-reason></group>"},
    {407,
     "<group><to>g1@group.mirel.test</to><decline "
     "to=\"carol@mirel.test\"><reason>no</reason></decline></group>",
     "<message " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><x xmlns=\"" USER "\"><decline "
     "to=\"carol@mirel.test\"><reason>no</reason></decline></x></message>",
     "<message type=\"error\" id=\"$ID\" from=\"g1@group.mirel.test\" to=\"alice@mirel.test/pc\"><error "
     "type=\"cancel\"><gone xmlns=\"" STANZAS "\"/></error></message>",
     4142,
     "<group><from>g1@group.mirel.test</from><to>alice@mirel.test/pc</to><error-code>100</error-code>"
     "<error-reason>gone</error-reason></group>"},
    {410, "<group><to>g1@group.mirel.test</to><apply pcpolicy=\"0\"><describe>me</describe></apply></group>",
     "<presence " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><x xmlns=\"" USER "\"><apply "
     "pcpolicy=\"0\"><describe>me</describe></apply></x></presence>",
     "<presence type=\"result\" id=\"$ID\" from=\"g1@group.mirel.test\" to=\"alice@mirel.test/pc\"/>", 4139,
     HEAD_OK "</group>"},
    {411, "<group><to>g1@group.mirel.test</to><decline to=\"bob@mirel.test\"/></group>",
     "<message " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><x "
     "xmlns=\"http://jabber.org/protocol/group#admin\"><decline to=\"bob@mirel.test\"/></x></message>",
     "<message type=\"error\" id=\"$ID\" from=\"g1@group.mirel.test\" to=\"alice@mirel.test/pc\"><error "
     "code=\"\"><text xmlns=\"" STANZAS "\">t</text></error></message>",
     4143,
     "<group><from>g1@group.mirel.test</from><to>alice@mirel.test/pc</to><error-code>100</error-code>"
     "<error-reason>unknown reason</error-reason></group>"},
    {412,
     "<group><to>g1@group.mirel.test</to><query><item affiliation=\"member\" "
     "jid=\"bob@mirel.test\"/></query></group>",
     "<iq type=\"set\" " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><query "
     "xmlns=\"http://jabber.org/protocol/group#admin\"><item affiliation=\"member\" "
     "jid=\"bob@mirel.test\"/></query></iq>",
     RESULT(""), 4107, HEAD_OK "</group>"},
    {413, "<group><from>alice@mirel.test/pc</from><to>g1@group.mirel.test</to></group>",
     "<presence type=\"unavailable\" " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"/>",
     "<presence type=\"result\" id=\"$ID\" from=\"g1@group.mirel.test\" to=\"alice@mirel.test/pc\"/>", 4137,
     HEAD_OK "</group>"},
    {414,
     "<group><to>g1@group.mirel.test</to><query><item memberjid=\"bob@mirel.test\" affiliation=\"none\"/>"
     "<reason>r</reason></query></group>",
     "<iq type=\"set\" " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><query "
     "xmlns=\"http://jabber.org/protocol/group#admin\"><item memberjid=\"bob@mirel.test\" "
     "affiliation=\"none\"/>"
     "<reason>r</reason></query></iq>",
     RESULT(""), 4111,
     HEAD_OK
     "<query><item memberjid=\"bob@mirel.test\" affiliation=\"none\"/><reason>r</reason></query></group>"},
    {420, "<group><to>g1@group.mirel.test</to><query><reason>done</reason></query></group>",
     "<iq type=\"set\" " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><query xmlns=\"" OWNER
     "\"><reason>done</reason></query></iq>",
     RESULT(""), 4115, HEAD_OK "</group>"},
    {421, "<group><to>g1@group.mirel.test</to><query><item affiliation=\"all\"/></query></group>",
     "<iq type=\"get\" " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><query xmlns=\"" ITEMS
     "\" type=\"group\"><item affiliation=\"all\"/></query></iq>",
     RESULT("<query xmlns=\"" ITEMS "\" type=\"group\"><item jid=\"g1@group.mirel.test\"/></query>"), 4117,
     HEAD_OK "<query xmlns=\"" ITEMS "\" type=\"group\"><item jid=\"g1@group.mirel.test\"/></query></group>"},
    {422,
     "<group><to>g1@group.mirel.test</to><app-extend>x</app-extend><query><item cndtype=\"groupname\" "
     "cndvalue=\"Te\" pageid=\"1\" pagesize=\"5\"/></query></group>",
     "<iq type=\"get\" " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><query xmlns=\"" ITEMS
     "\" type=\"search\"><item cndtype=\"groupname\" cndvalue=\"Te\" pageid=\"1\" "
     "pagesize=\"5\"/></query></iq>",
     RESULT("<query xmlns=\"" ITEMS "\" type=\"search\"/>"), 4118,
     "<group><from>g1@group.mirel.test</from><to>alice@mirel.test/pc</to><app-extend>x</app-extend>"
     "<error-code>0</error-code><query xmlns=\"" ITEMS "\" type=\"search\"/></group>"},
    {423, "<group><to>g1@group.mirel.test</to><query><item pageid=\"1\" pagesize=\"5\"/></query></group>",
     "<iq type=\"get\" " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><query xmlns=\"" ITEMS
     "\" type=\"member\"><item pageid=\"1\" pagesize=\"5\"/></query></iq>",
     RESULT("<query xmlns=\"" ITEMS "\" type=\"member\"><item jid=\"alice@mirel.test\"/></query>"), 4120,
     HEAD_OK "<query xmlns=\"" ITEMS "\" type=\"member\"><item jid=\"alice@mirel.test\"/></query></group>"},
    {424,
     "<group><to>g1@group.mirel.test</to><query><item affiliation=\"admin\" "
     "jid=\"bob@mirel.test\"/></query></group>",
     "<iq type=\"set\" " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><query xmlns=\"" OWNER
     "\"><item affiliation=\"admin\" jid=\"bob@mirel.test\"/></query></iq>",
     "<iq type=\"error\" id=\"$ID\" from=\"g1@group.mirel.test\" to=\"alice@mirel.test/pc\"><error "
     "code=\"403\" "
     "type=\"auth\"><forbidden xmlns=\"" STANZAS "\"/></error></iq>",
     4121,
     "<group><from>g1@group.mirel.test</from><to>alice@mirel.test/pc</to><error-code>403</error-code>"
     "<error-reason>forbidden</error-reason><query><item affiliation=\"admin\" "
     "jid=\"bob@mirel.test\"/></query></group>"},
    {425, "<group><to>g1@group.mirel.test</to></group>",
     "<iq type=\"get\" " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><query xmlns=\"" OWNER
     "\"/></iq>",
     RESULT("<query xmlns=\"" OWNER "\"><x xmlns=\"jabber:x:data\" type=\"form\"/></query>"), 4122,
     HEAD_OK "<query xmlns=\"" OWNER "\"><x xmlns=\"jabber:x:data\" type=\"form\"/></query></group>"},
    {426,
     "<group><to>g1@group.mirel.test</to><query><x><field "
     "var=\"group#groupconfig_groupname\"><value>New</value>"
     "</field></x></query></group>",
     "<iq type=\"set\" " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><query xmlns=\"" OWNER
     "\"><x xmlns=\"jabber:x:data\" type=\"submit\"><field "
     "var=\"group#groupconfig_groupname\"><value>New</value>"
     "</field></x></query></iq>",
     RESULT(""), 4123,
     HEAD_OK "<query xmlns=\"" OWNER "\"><x xmlns=\"jabber:x:data\" type=\"submit\"><field "
             "var=\"group#groupconfig_groupname\"><value>New</value></field></x></query></group>"},
    {430,
     "<group><to>g1@group.mirel.test</to><groupnick>N</groupnick><memberjid>bob@mirel.test</memberjid></"
     "group>",
     "<presence " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><groupnick>N</groupnick><memberjid>"
     "bob@mirel.test</memberjid></presence>",
     "<presence type=\"result\" id=\"$ID\" from=\"g1@group.mirel.test\" to=\"alice@mirel.test/pc\"><x "
     "xmlns=\"" USER "\"><item jid=\"bob@mirel.test\" nick=\"N\"/></x></presence>",
     4125, HEAD_OK "<x xmlns=\"" USER "\"><item jid=\"bob@mirel.test\" nick=\"N\"/></x></group>"},
    {431,
     "<group><to>g1@group.mirel.test</to><query><item "
     "logo=\"l\"><describe>d</describe></item></query></group>",
     "<iq type=\"set\" " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><query xmlns=\"" USER
     "\"><item logo=\"l\"><describe>d</describe></item></query></iq>",
     RESULT("<query xmlns=\"" ITEMS "\"><item logo=\"l\"/></query>"), 4126,
     HEAD_OK "<query xmlns=\"" ITEMS "\"><item logo=\"l\"/></query></group>"},
    {432, "<group><to>g1@group.mirel.test</to><query><item memberjid=\"bob@mirel.test\"/></query></group>",
     "<iq type=\"get\" " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><query xmlns=\"" ITEMS
     "\" type=\"presence\"><item memberjid=\"bob@mirel.test\"/></query></iq>",
     RESULT("<query xmlns=\"" ITEMS
            "\" type=\"presence\"><item memberjid=\"bob@mirel.test\" status=\"online\"/></query>"),
     4127,
     HEAD_OK "<query xmlns=\"" ITEMS
             "\" type=\"presence\"><item memberjid=\"bob@mirel.test\" status=\"online\"/></query>"
             "</group>"},
    {433,
     "<group><to>g1@group.mirel.test</to><app-extend>tag</app-extend><message "
     "type=\"im-gp-public\"><body>hello</body>"
     "<html><body>hello</body></html></message></group>",
     "<message type=\"im-gp-public\" id=\"$ID\" to=\"g1@group.mirel.test\" "
     "ack=\"true\"><body>hello</body><html "
     "xmlns=\"http://jabber.org/protocol/xhtml-im\"><body "
     "xmlns=\"http://www.w3.org/1999/xhtml\">hello</body></html>"
     "</message>",
     "<a xmlns=\"urn:xmpp:sm:2\" id=\"$ID\" from=\"g1@group.mirel.test\"><utc xmlns=\"urn:xmpp:time\">"
     "2026-12-17T08:00:00Z</utc></a>",
     443,
     "<group><from>g1@group.mirel.test</from><id>$ID</id><error-code>0</error-code><app-extend>tag</"
     "app-extend><utc "
     "xmlns=\"urn:xmpp:time\">2026-12-17T08:00:00Z</utc></group>"},
};

}  // namespace

// No Login() here on purpose. The return code is 0 for each command and the refusal stands in ret
// alone. That holds for 433 as well, which gets no id because no message was made.
TEST_F(GroupPeerTest, EveryCommandAnswers1104BeforeLogin)
{
    for (const CommandCase& c : kCommands) {
        std::string answer;
        EXPECT_EQ(Command(c.id, c.document, &answer), 0);
        EXPECT_EQ(answer, "<group><ret>1104</ret></group>") << c.id;
    }
}

// The rows share one session and run one after the other, so each row must take its own
// notification before the next command is sent.
TEST_F(GroupPeerTest, EveryCommandSendsItsStanzaAndReportsTheAnswer)
{
    Login();
    for (const CommandCase& c : kCommands) {
        SCOPED_TRACE(c.id);
        // Drops the previous row's stanza, which SentStanza() could otherwise return for this
        // command.
        server.ClearReceived();
        // Set before the command goes out, so that the answer is ready whenever the stanza
        // arrives.
        Script(c.answer);
        std::string answer;
        ASSERT_EQ(Command(c.id, c.document, &answer), 0);
        std::string id;
        // Also yields the id, which is made at run time and needed below for the answer and for
        // $ID in the notification.
        EXPECT_EQ(SentStanza(&id), c.stanza);
        // The group message alone tells its id at once: notification 443 names the same id, and
        // the program can match the two when several messages are under way.
        if (c.id == 433)
            EXPECT_EQ(answer, "<group><ret>0</ret><id>" + id + "</id></group>");
        else
            EXPECT_EQ(answer, "<group><ret>0</ret></group>");
        Note note;
        // Ends the test when nothing comes. Going on would let later rows read a late notification
        // that belongs to this one.
        ASSERT_TRUE(g_groupNotes.Next(&note));
        EXPECT_EQ(note.id, c.notification);
        EXPECT_EQ(note.document, Replace(c.notice, "$ID", id));
    }
}

namespace {

// Like CommandCase but without the stanza, as these tests look at the outcome. The text in what
// tells rows apart where the command id repeats.
struct OutcomeCase
{
    const char* what;
    int id;
    const char* document;
    const char* answer;  // scripted; empty: none
    int notification;    // 0: none may come
    // Null when no notification may come, so it must not be compared in that case.
    const char* notice;
};

// Carries app-extend, so that each outcome also shows whether it is given back, even after a
// time-out, when no answer could have brought it.
const char kMessageDoc[] =
    "<group><to>g1@group.mirel.test</to><app-extend>tag</app-extend><message "
    "type=\"im-gp-public\"><body>hello</body></message></group>";

}  // namespace

// The group message: its id in the answer, then the error answer's forms and the time-out on
// the kit's clock (the login's acknowledgement wait is 5 seconds).
TEST_F(GroupPeerTest, GroupMessageErrorAndTimeOut)
{
    Login();
    // The forms differ in their reason. An error element without a condition gives 100 and
    // "unknown reason"; a message with no error element gives 100 and no error-reason at all. The
    // time-out gives 1003, also without a reason. The from element names the group in all four,
    // although in the last case nothing came from it.
    const OutcomeCase cases[] = {
        {"error with code", 433, kMessageDoc,
         "<message type=\"error\" id=\"$ID\" from=\"g1@group.mirel.test\"><error code=\"503\" "
         "type=\"cancel\"><service-unavailable xmlns=\"" STANZAS "\"/><text xmlns=\"" STANZAS
         "\">x</text></error></message>",
         443,
         "<group><from>g1@group.mirel.test</from><id>$ID</id><error-code>503</error-code>"
         "<error-reason>service-unavailable</error-reason><app-extend>tag</app-extend></group>"},
        {"error without code", 433, kMessageDoc,
         "<message type=\"error\" id=\"$ID\" from=\"g1@group.mirel.test\"><error type=\"cancel\"/></message>",
         443,
         "<group><from>g1@group.mirel.test</from><id>$ID</id><error-code>100</error-code>"
         "<error-reason>unknown reason</error-reason><app-extend>tag</app-extend></group>"},
        {"error without error element", 433, kMessageDoc,
         "<message type=\"error\" id=\"$ID\" from=\"g1@group.mirel.test\"/>", 443,
         "<group><from>g1@group.mirel.test</from><id>$ID</id><error-code>100</error-code><app-extend>tag</"
         "app-extend>"
         "</group>"},
        {"time-out", 433, kMessageDoc, "", 443,
         "<group><from>g1@group.mirel.test</from><id>$ID</id><error-code>1003</error-code><app-extend>tag</"
         "app-extend>"
         "</group>"},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.what);
        server.ClearReceived();
        Script(c.answer);
        std::string answer;
        ASSERT_EQ(Command(c.id, c.document, &answer), 0);
        std::string id;
        // Called for the id, but it also makes sure that the stanza has reached the server before
        // the clock is moved.
        SentStanza(&id);
        EXPECT_EQ(answer, "<group><ret>0</ret><id>" + id + "</id></group>");
        Note note;
        // The three scripted errors need no time to pass and are normally found in the first
        // rounds; the row without an answer needs the steps of the fake clock to get past the 5
        // seconds.
        ASSERT_TRUE(AdvanceUntilNote(&note));
        EXPECT_EQ(note.id, c.notification);
        EXPECT_EQ(note.document, Replace(c.notice, "$ID", id));
    }
    // A rejected message document has no id and sends nothing.
    std::string answer;
    // The message element is missing. Here the return code is 1002 too, unlike a command before
    // the login, which returns 0.
    EXPECT_EQ(Command(433, "<group><to>g1@group.mirel.test</to></group>", &answer), 1002);
    EXPECT_EQ(answer, "<group><ret>1002</ret></group>");
}

// A message the program sends again names the id of its first send: the stanza goes under it. An
// id the id source could not have made is not taken; the message gets a new one.
TEST_F(GroupPeerTest, AGroupMessageSentAgainKeepsItsId)
{
    Login();
    // Sends a message that names the given id and returns the id its stanza really went under. On
    // the way it checks that the answer names that same id, which has to hold whether the given
    // one was kept or not.
    const auto sentUnder = [&](const std::string& given) {
        server.ClearReceived();
        std::string answer;
        EXPECT_EQ(Command(433,
                          "<group><to>g1@group.mirel.test</to><id>" + given +
                              "</id><message type=\"im-gp-public\"><body>hello</body></message></group>",
                          &answer),
                  0);
        std::string id;
        SentStanza(&id);
        EXPECT_EQ(answer, "<group><ret>0</ret><id>" + id + "</id></group>") << given;
        return id;
    };
    // An id of letters, digits, plus and slash is kept as it is.
    EXPECT_EQ(sentUnder("Ab+/9z12"), "Ab+/9z12");
    // A blank, a quotation mark (escaped, so that the command document stays well formed) and a
    // length of 65 characters each make an id unusable.
    for (const std::string& bad : {std::string("a b"), std::string("x&quot;y"), std::string(65, 'a')}) {
        const std::string id = sentUnder(bad);
        // The message is not refused for its bad id: the stanza still goes out, under an id that
        // is neither empty nor the given one.
        EXPECT_FALSE(id.empty());
        EXPECT_NE(id, bad);
    }
}

// Unanswered requests: the iq family, create and nick report 1003, and so do apply, quit and the
// administrator grant (the main program would wait for them forever otherwise); the invitations
// and the refusal of an application, which the server answers only when they fail, end silently.
// Answers from anyone but the addressee or the server do not count.
TEST_F(GroupPeerTest, RequestsThatGoUnanswered)
{
    Login();
    // Has the right id but comes from someone else, so that the sender alone decides the case.
    const char* stranger = "<presence type=\"result\" id=\"$ID\" from=\"mallory@mirel.test\"/>";
    const OutcomeCase cases[] = {
        {"search", 422,
         "<group><to>g1@group.mirel.test</to><query><item cndtype=\"groupname\"/></query></group>", "", 4118,
         "<group><from>g1@group.mirel.test</from><error-code>1003</error-code></group>"},
        {"search answered by a stranger", 422,
         "<group><to>g1@group.mirel.test</to><query><item cndtype=\"groupname\"/></query></group>",
         "<iq type=\"result\" id=\"$ID\" from=\"mallory@mirel.test\"/>", 4118,
         "<group><from>g1@group.mirel.test</from><error-code>1003</error-code></group>"},
        {"create", 402, "<group><from>alice@mirel.test</from><to>group.mirel.test</to><apply/></group>", "",
         4097,
         "<group><from>group.mirel.test</from><to>alice@mirel.test</to><error-code>1003</error-code></"
         "group>"},
        {"create answered without its type", 402, "<group><to>group.mirel.test</to><apply/></group>",
         "<presence type=\"result\" id=\"$ID\" from=\"g1@group.mirel.test\"/>", 4097,
         "<group><from>group.mirel.test</from><error-code>1003</error-code></group>"},
        {"nick", 430, "<group><to>g1@group.mirel.test</to><groupnick>N</groupnick></group>", "", 4125,
         "<group><from>g1@group.mirel.test</from><error-code>1003</error-code></group>"},
        {"apply", 410, "<group><to>g1@group.mirel.test</to><apply/></group>", "", 4139,
         "<group><from>g1@group.mirel.test</from><error-code>1003</error-code></group>"},
        {"quit", 413, "<group><to>g1@group.mirel.test</to></group>", "", 4137,
         "<group><from>g1@group.mirel.test</from><error-code>1003</error-code></group>"},
        {"quit answered by a stranger", 413, "<group><to>g1@group.mirel.test</to></group>", stranger, 4137,
         "<group><from>g1@group.mirel.test</from><error-code>1003</error-code></group>"},
        {"grant", 424,
         "<group><to>g1@group.mirel.test</to><query><item affiliation=\"admin\" "
         "jid=\"bob@mirel.test\"/></query></group>",
         "", 4121,
         "<group><from>g1@group.mirel.test</from><error-code>1003</error-code><query><item "
         "affiliation=\"admin\" "
         "jid=\"bob@mirel.test\"/></query></group>"},
        {"invite", 405,
         "<group><to>g1@group.mirel.test</to><invite><item to=\"bob@mirel.test\"/></invite></group>", "", 0,
         nullptr},
        {"apply refusal", 411, "<group><to>g1@group.mirel.test</to><decline to=\"bob@mirel.test\"/></group>",
         "", 0, nullptr},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.what);
        server.ClearReceived();
        Script(c.answer);
        ASSERT_EQ(Command(c.id, c.document), 0);
        SentStanza();
        Note note;
        if (c.notification == 0) {
            // Silence can be shown only by letting time pass: 20 fake seconds, with 10 ms of real
            // time before each step for a notification to turn up.
            for (int second = 0; second < 20; ++second) {
                ASSERT_FALSE(g_groupNotes.Waiting(10));
                clock.AdvanceTimeMs(1000);
            }
            continue;
        }
        // The answers from a stranger or of the wrong type are ignored, so in those rows too the
        // notification comes from the clock and not from the server.
        ASSERT_TRUE(AdvanceUntilNote(&note));
        EXPECT_EQ(note.id, c.notification);
        // Compared as it stands, without filling in $ID, because these notifications name no id.
        EXPECT_EQ(note.document, c.notice);
    }
}

// A settings command whose query has no form sends nothing and notifies nothing.
TEST_F(GroupPeerTest, SettingsWithoutFormSendNothing)
{
    Login();
    // Would answer a stanza of 426 as well, so a form sent by mistake would also show up as a
    // notification.
    Script(RESULT(""));
    server.ClearReceived();
    std::string answer;
    // Accepted with ret 0 although nothing is sent: the query holds y and no x, so there is no
    // form to submit.
    EXPECT_EQ(Command(426, "<group><to>g1@group.mirel.test</to><query><y/></query></group>", &answer), 0);
    EXPECT_EQ(answer, "<group><ret>0</ret></group>");
    // Serves as a marker. It is sent after 426 over the same connection, so anything 426 had sent
    // would be at the server by the time this stanza is.
    ASSERT_EQ(Command(420, "<group><to>g1@group.mirel.test</to><query/></group>"), 0);
    EXPECT_NE(SentStanza().find("<iq type=\"set\""), std::string::npos);
    EXPECT_EQ(server.Received().size() >= 1, true);
    Note note;
    ASSERT_TRUE(g_groupNotes.Next(&note));
    // The first notification belongs to 420. One with 4123 would have come from the settings
    // command.
    EXPECT_EQ(note.id, 4115);
    // Searches everything received since ClearReceived() for the form's namespace, which a
    // settings stanza would contain.
    for (const mirelpeers::XmppReceived& r : server.Received())
        EXPECT_EQ(r.xml.indexOf("jabber:x:data"), -1) << r.xml.toStdString();
}

namespace {

// A stanza the server sends unasked, and what must become of it. The notice is null where the
// notification is 0.
struct PushCase
{
    const char* what;
    const char* stanza;  // pushed to alice
    int notification;    // 0: claimed or ignored, no notification
    const char* notice;
};

// The addresses of a push from the group itself to Alice's bare address. Rows that test another
// sender, or a member's address in the group, write theirs in full.
#define G "from=\"g1@group.mirel.test\" to=\"alice@mirel.test\""
// Opens the x element and leaves it open; a row has to add the closing tag.
#define XU "<x xmlns=\"" USER "\">"

const PushCase kPushes[] = {
    {"group message",
     "<message type=\"im-gp-public\" from=\"g1@group.mirel.test/bob@mirel.test\" "
     "id=\"m1\"><body>hi</body></message>",
     4131,
     "<group><from>g1@group.mirel.test/bob@mirel.test</from><id>m1</id><message "
     "xmlns=\"jabber:client:simplified\" "
     "type=\"im-gp-public\" from=\"g1@group.mirel.test/bob@mirel.test\" "
     "id=\"m1\"><body>hi</body></message></group>"},
    {"headline from the group service",
     "<message type=\"headline\" from=\"group.mirel.test\" id=\"h\"><y/></message>", 4131,
     "<group><from>group.mirel.test</from><id>h</id><message xmlns=\"jabber:client:simplified\" "
     "type=\"headline\" "
     "from=\"group.mirel.test\" id=\"h\"><y/></message></group>"},
    {"group message from outside the group domain",
     "<message type=\"im-gp-public\" from=\"mallory@mirel.test\" id=\"m2\"><body>x</body></message>", 0,
     nullptr},
    {"invitation",
     "<message type=\"gp-invite\" " G ">" XU
     "<invite from=\"bob@mirel.test\"><reason>r</reason></invite></x></message>",
     4100,
     "<group><from>g1@group.mirel.test</from><to>alice@mirel.test</to><invite xmlns=\"" USER
     "\" from=\"bob@mirel.test\"><reason>r</reason></invite></group>"},
    {"invitation from outside the group domain",
     "<message type=\"gp-invite\" from=\"g1@evil.test\" to=\"alice@mirel.test\">" XU
     "<invite/></x></message>",
     0, nullptr},
    {"invitation refused",
     "<message type=\"gp-reject-inv\" " G ">" XU
     "<decline action=\"invite\" from=\"bob@mirel.test\"/></x></message>",
     4101,
     "<group><from>g1@group.mirel.test</from><decline xmlns=\"" USER
     "\" action=\"invite\" from=\"bob@mirel.test\"/></group>"},
    {"invitation refusal on an application type",
     "<message type=\"gp-reject-apply\" " G ">" XU "<decline action=\"invite\"/></x></message>", 0, nullptr},
    {"refusal without action", "<message type=\"gp-reject-inv\" " G ">" XU "<decline/></x></message>", 0,
     nullptr},
    {"application", "<message type=\"gp-apply\" " G ">" XU "<apply from=\"bob@mirel.test\"/></x></message>",
     4105,
     "<group><from>g1@group.mirel.test</from><to>alice@mirel.test</to><apply xmlns=\"" USER
     "\" from=\"bob@mirel.test\"/></group>"},
    {"application refused",
     "<message type=\"gp-reject-apply\" " G ">" XU "<decline action=\"apply\"/></x></message>", 4106,
     "<group><from>g1@group.mirel.test</from><to>alice@mirel.test</to><decline xmlns=\"" USER
     "\" action=\"apply\"/></group>"},
    {"configuration",
     "<message type=\"gp-config-notify\" " G "><x xmlns=\"jabber:x:data\" type=\"result\"/></message>", 4136,
     "<group><from>g1@group.mirel.test</from><to>alice@mirel.test</to><x xmlns=\"jabber:x:data\" "
     "type=\"result\"/></group>"},
    {"configuration beside a group x",
     "<message type=\"gp-config-notify\" " G
     "><x xmlns=\"jabber:x:data\"/><x xmlns=\"http://jabber.org/protocol/group\"/></message>",
     0, nullptr},
    {"group x alone",
     "<message type=\"gp-invite\" " G
     "><x xmlns=\"http://jabber.org/protocol/group\"><invite/></x></message>",
     0, nullptr},
    {"join",
     "<presence type=\"gp-join-notify\" from=\"g1@group.mirel.test/bob\" to=\"alice@mirel.test\">" XU
     "<item affiliation=\"member\" jid=\"bob@mirel.test\"/></x></presence>",
     4135,
     "<group><from>g1@group.mirel.test/bob</from><to>alice@mirel.test</to><x xmlns=\"" USER
     "\"><item affiliation=\"member\" jid=\"bob@mirel.test\"/></x></group>"},
    {"nick change",
     "<presence type=\"gp-profile-notify\" from=\"g1@group.mirel.test/bob\" to=\"alice@mirel.test\">" XU
     "<item affiliation=\"member\" nick=\"B\"/><status code=\"303\"/></x></presence>",
     4135,
     "<group><from>g1@group.mirel.test</from><to>alice@mirel.test</to><x xmlns=\"" USER
     "\"><item affiliation=\"member\" nick=\"B\"/><status code=\"303\"/></x></group>"},
    {"profile without nick change",
     "<presence type=\"gp-profile-notify\" from=\"g1@group.mirel.test/bob\" to=\"alice@mirel.test\">" XU
     "<item affiliation=\"member\"/></x></presence>",
     4135,
     "<group><from>g1@group.mirel.test/bob</from><to>alice@mirel.test</to><x xmlns=\"" USER
     "\"><item affiliation=\"member\"/></x></group>"},
    {"quit",
     "<presence type=\"gp-quit-notify\" " G ">" XU
     "<item affiliation=\"none\" jid=\"bob@mirel.test\"/><status code=\"307\"/></x></presence>",
     4110, "<group><from>g1@group.mirel.test</from><to>alice@mirel.test</to><status code=\"307\"/></group>"},
    {"quit of a member still affiliated",
     "<presence type=\"gp-quit-notify\" " G ">" XU "<item affiliation=\"member\"/></x></presence>", 0,
     nullptr},
    {"removed",
     "<presence type=\"gp-removed\" " G ">" XU
     "<item affiliation=\"none\"><actor jid=\"bob@mirel.test\"/><reason>bye</reason></item></x></presence>",
     4112,
     "<group><from>g1@group.mirel.test</from><to>alice@mirel.test</to><item affiliation=\"none\"><actor "
     "jid=\"bob@mirel.test\"/><reason>bye</reason></item></group>"},
    {"removed without actor",
     "<presence type=\"gp-removed\" " G ">" XU "<item affiliation=\"none\"/></x></presence>", 0, nullptr},
    {"destroyed",
     "<presence type=\"gp-destroyed\" " G ">" XU
     "<item affiliation=\"none\"/><destroy><reason>gone</reason></destroy></x></presence>",
     4116,
     "<group><from>g1@group.mirel.test</from><to>alice@mirel.test</to><x xmlns=\"" USER
     "\"><item affiliation=\"none\"/><destroy><reason>gone</reason></destroy></x></group>"},
    {"destroyed without destroy",
     "<presence type=\"gp-destroyed\" " G ">" XU "<item affiliation=\"none\"/></x></presence>", 0, nullptr},
    {"destroyed from outside the group domain",
     "<presence type=\"gp-destroyed\" from=\"mallory@mirel.test\" to=\"alice@mirel.test\">" XU
     "<item affiliation=\"none\"/><destroy/></x></presence>",
     0, nullptr},
};

// A headline from the group service gives notification 4131, as the second row of kPushes shows;
// its id tells it from the pushes under test.
const char kMarker[] = "<message type=\"headline\" from=\"group.mirel.test\" id=\"marker\"/>";

}  // namespace

TEST_F(GroupPeerTest, PushesBecomeNotifications)
{
    Login();
    for (const PushCase& c : kPushes) {
        SCOPED_TRACE(c.what);
        // Sent by the server without a request from the client, so no command and no script take
        // part.
        ASSERT_TRUE(server.Inject("alice@mirel.test", c.stanza));
        // A push that gives nothing is followed by the marker, which must be the next notification.
        if (c.notification == 0) {
            ASSERT_TRUE(server.Inject("alice@mirel.test", kMarker));
        }
        Note note;
        // Takes exactly one notification in either case. The box is empty again when the next row
        // starts, so a surplus one would be noticed there.
        ASSERT_TRUE(g_groupNotes.Next(&note));
        if (c.notification == 0) {
            // Two checks, because 4131 alone could also be a group message that should have been
            // ignored.
            EXPECT_EQ(note.id, 4131);
            EXPECT_NE(note.document.find("<id>marker</id>"), std::string::npos) << note.document;
        } else {
            EXPECT_EQ(note.id, c.notification);
            EXPECT_EQ(note.document, c.notice);
        }
    }
}

namespace {

// A second user with a group service of its own, on its own XMPP thread, logged in directly.
class SecondClient
{
public:
    // The callback puts Bob's notifications into this object's own box. Sent through the frame's
    // subscriptions like Alice's, they would mix with hers in g_groupNotes, and a test could not
    // tell who was notified.
    explicit SecondClient(quint16 port)
        : m_service([this](int id, CXML* document) { notes.Add(id, document); })
    {
        // Runs first, since the service is given this client on the next line. The result is kept
        // for WaitOpen(), as a constructor cannot return it.
        m_ok = m_zorv.Init();
        m_service.Initialize(&m_zorv, nullptr);
        buzz::XmppClientSettings settings;
        settings.jid = buzz::Jid("bob@mirel.test/pc");
        settings.host = "mirel.test";
        settings.resource = "pc";
        settings.client_type = "pc";
        // The connection goes to the local test server, while host keeps the domain name that the
        // session is for.
        settings.server = talk_base::SocketAddress("127.0.0.1", port);
        // Must be the token that SetUp() stored for bob, here and in the credential below.
        settings.auth_token = "token-bob";
        settings.ack_timeout = 5;
        // The login is run by the client's own thread, which does the XMPP work, and not by the
        // test's. The settings are captured by copy, so the lambda does not refer to the
        // constructor's local variable.
        m_zorv.Thread()->Invoke([this, settings] {
            buzz::XmppAuth* auth = new buzz::XmppAuth;
            auth->set_token_credential(
                buzz::SaslTokenMechanism::MakeCredential("pc", "bob@mirel.test", "token-bob"));
            // The login object and the socket are handed over to Login(); this class does not
            // delete them.
            m_zorv.Login(settings, new buzz::XmppSocket(false), auth, 20);
        });
    }
    // The client object goes first (its thread ends with the tasks), then the service.
    ~SecondClient() { m_service.Uninitialize(nullptr); }

    // Bounded real-time wait for the login on the client's own thread.
    bool WaitOpen()
    {
        // Measured in real time, because the fake clock stands still here and a login that does
        // not complete could otherwise hold the test up forever.
        const auto start = std::chrono::steady_clock::now();
        while (m_zorv.Thread()->LastState() != 3) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20))
                return false;
            std::this_thread::yield();
        }
        // Reports a failed Init() too, even if the expected state was reached.
        return m_ok;
    }
    // Calls this object's service directly; the entry point GROUP_XSCCmdCallBack would reach the
    // one Alice uses.
    int Command(int id, const std::string& document, std::string* answer = nullptr)
    {
        CXML input(document.c_str());
        CXML output;
        const int rc = m_service.Command(id, &input, &output);
        if (answer)
            *answer = Flat(output.GetDoc());
        return rc;
    }

    // Declared before the service and the client, so it exists before the callback can be called
    // and is destroyed after both.
    NoteBox notes;

private:
    // The order of these two members matters. Members are destroyed in reverse order of
    // declaration, so m_zorv ends before m_service; swapping them would take the service away
    // while the client's thread may still use it.
    VELK_GROUP::CGroupService m_service;
    CHATLINK::CRcsZorvClient m_zorv;
    bool m_ok = false;
};

// The next notification of that id, skipping others.
bool NextOf(NoteBox& box, int id, Note* note)
{
    // Notifications passed over are gone for later calls, so a test must ask for ids in the order
    // in which they can arrive. The wait of 20 seconds starts anew after each one that is skipped.
    while (box.Next(note)) {
        if (note->id == id)
            return true;
    }
    return false;
}

// Returns the text between the first opening tag and the next closing tag. In <id>7</id> the tag
// starts at 0 and is 4 long, the closing tag is found at 5, and 5 - 0 - 4 leaves one character.
// The result is empty both for a missing tag and for an empty element, so a caller that needs a
// value has to check for it. A tag with attributes is not found by its plain form.
std::string Between(const std::string& text, const std::string& open, const std::string& close)
{
    const size_t start = text.find(open);
    if (start == std::string::npos)
        return std::string();
    const size_t end = text.find(close, start + open.size());
    return end == std::string::npos ? std::string()
                                    : text.substr(start + open.size(), end - start - open.size());
}

}  // namespace

// Alice creates a group and invites Bob, Bob accepts, and each one's group message reaches the
// other through the server's group protocol.
TEST_F(GroupPeerTest, TwoClientsShareAGroup)
{
    // Script() is not called in this test, so the hook claims nothing and GroupProtocol answers
    // both clients.
    Login();
    // A local object, so Bob's client has ended before TearDown() stops the server and takes the
    // fake clock away.
    SecondClient bob(server.Port());
    ASSERT_TRUE(bob.WaitOpen());

    ASSERT_EQ(
        Command(402,
                "<group><to>group.mirel.test</to><apply grouptype=\"fixed\" fixtype=\"close\"><groupname>"
                "Team</groupname><groupnick>Al</groupnick></apply></group>"),
        0);
    Note note;
    ASSERT_TRUE(NextOf(g_groupNotes, 4097, &note));
    EXPECT_NE(note.document.find("<error-code>0</error-code>"), std::string::npos) << note.document;
    // Taken from the confirmation, which comes from the new group and not from the addressed
    // service. The comparison is an ASSERT because the documents below contain this address
    // literally.
    const std::string group = Between(note.document, "<from>", "</from>");
    ASSERT_EQ(group, kGroup);

    ASSERT_EQ(Command(405,
                      "<group><to>g1@group.mirel.test</to><invite><item to=\"bob@mirel.test\"/><reason>come"
                      "</reason></invite></group>"),
              0);
    // Proof that the invitation worked has to come from Bob's side: the server answers the inviter
    // only when an invitation fails.
    ASSERT_TRUE(NextOf(bob.notes, 4100, &note));
    EXPECT_EQ(Between(note.document, "<from>", "</from>"), kGroup);
    // The inviter is named inside the invite element, since the from of the notification is the
    // group.
    EXPECT_NE(note.document.find("from=\"alice@mirel.test\""), std::string::npos) << note.document;

    // Accepting the invitation is an application of its own, sent to the group; the nick given
    // here is checked in the member list at the end.
    ASSERT_EQ(bob.Command(
                  406, "<group><to>g1@group.mirel.test</to><apply><groupnick>Bo</groupnick></apply></group>"),
              0);
    ASSERT_TRUE(NextOf(g_groupNotes, 4135, &note));
    EXPECT_NE(note.document.find("jid=\"bob@mirel.test\""), std::string::npos) << note.document;
    // Bob has to see the join as well before the messages start. By then the server counts him as
    // a member, and Alice's message will be passed on to him.
    ASSERT_TRUE(NextOf(bob.notes, 4135, &note));

    std::string answer;
    ASSERT_EQ(
        Command(433,
                "<group><to>g1@group.mirel.test</to><message type=\"im-gp-public\"><body>hello bob</body>"
                "</message></group>",
                &answer),
        0);
    // The id from the immediate answer. The acknowledgement must name the same one, which is how a
    // program finds the message it belongs to.
    const std::string aliceId = Between(answer, "<id>", "</id>");
    ASSERT_FALSE(aliceId.empty());
    // NextOf() skips whatever else Alice has received since the join, so unrelated notifications
    // do not disturb the check.
    ASSERT_TRUE(NextOf(g_groupNotes, 443, &note));
    EXPECT_EQ(Between(note.document, "<id>", "</id>"), aliceId);
    EXPECT_NE(note.document.find("<error-code>0</error-code>"), std::string::npos);
    ASSERT_TRUE(NextOf(bob.notes, 4131, &note));
    // The sender is shown as the group's address with alice behind the slash: the name from her
    // account and not her nick Al.
    EXPECT_EQ(Between(note.document, "<from>", "</from>"), "g1@group.mirel.test/alice");
    EXPECT_NE(note.document.find("<body>hello bob</body>"), std::string::npos) << note.document;

    ASSERT_EQ(bob.Command(433,
                          "<group><to>g1@group.mirel.test</to><message type=\"im-gp-public\"><body>hi alice"
                          "</body></message></group>",
                          &answer),
              0);
    ASSERT_TRUE(NextOf(bob.notes, 443, &note));
    EXPECT_NE(note.document.find("<error-code>0</error-code>"), std::string::npos);
    // The way back: Bob's own acknowledgement was taken from his box, while the message itself
    // must appear in Alice's.
    ASSERT_TRUE(NextOf(g_groupNotes, 4131, &note));
    EXPECT_EQ(Between(note.document, "<from>", "</from>"), "g1@group.mirel.test/bob");
    EXPECT_NE(note.document.find("<body>hi alice</body>"), std::string::npos) << note.document;

    // Both are members now, with their roles.
    ASSERT_EQ(
        Command(
            423,
            "<group><to>g1@group.mirel.test</to><query><item pageid=\"1\" pagesize=\"10\"/></query></group>"),
        0);
    ASSERT_TRUE(NextOf(g_groupNotes, 4120, &note));
    // Matches the whole item, so role, address and nick must belong together. Alice is owner
    // because she created the group, with the nick from the create command.
    EXPECT_NE(note.document.find("<item affiliation=\"owner\" jid=\"alice@mirel.test\" "
                                 "nick=\"Al\"><groupnick>Al</groupnick></item>"),
              std::string::npos)
        << note.document;
    // Bob is an ordinary member, with the nick from his acceptance.
    EXPECT_NE(note.document.find("<item affiliation=\"member\" jid=\"bob@mirel.test\" "
                                 "nick=\"Bo\"><groupnick>Bo</groupnick></item>"),
              std::string::npos)
        << note.document;
}
