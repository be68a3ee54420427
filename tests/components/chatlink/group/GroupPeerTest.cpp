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
#include "platform/compframe/XSFrame.h"
#include "tests/peers/xmpp/XmlNode.h"
#include "tests/peers/xmpp/XmppServer.h"
#include "tests/platform/talkbase/FakeClock.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

const char kAlice[] = "alice@mirel.test/pc";
const char kGroup[] = "g1@group.mirel.test";

std::string Flat(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }), text.end());
    return text;
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

struct Note
{
    int id;
    std::string document;
};

// Notifications from whatever thread sends them.
class NoteBox
{
public:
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
        if (!m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return m_notes.size() > m_taken; }))
            return false;
        *out = m_notes[m_taken++];
        return true;
    }
    bool Waiting(int timeoutMs)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return m_notes.size() > m_taken; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Note> m_notes;
    size_t m_taken = 0;
};

NoteBox g_groupNotes;
NoteBox g_registerNotes;

int CollectGroupNote(const char*, int id, CXML* document)
{
    g_groupNotes.Add(id, document);
    return 0;
}

int CollectRegisterNote(const char*, int id, CXML* document)
{
    g_registerNotes.Add(id, document);
    return 0;
}

const int kGroupNotifications[] = {443,  4096, 4097, 4100, 4101, 4105, 4106, 4107, 4110, 4111, 4112,
                                   4115, 4116, 4117, 4118, 4120, 4121, 4122, 4123, 4125, 4126, 4127,
                                   4131, 4135, 4136, 4137, 4139, 4140, 4141, 4142, 4143};

class GroupPeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        talk_base::SetClockForTesting(&clock);
        ASSERT_EQ(XSInitializeFrame(), 0);
        for (int id : kGroupNotifications)
            XSSubNotify(CHATLINK::kGroupId, id, &CollectGroupNote);
        XSSubNotify(CHATLINK::kRegisterId, 4096, &CollectRegisterNote);
        ASSERT_TRUE(server.Start(mirelpeers::XmppServerOptions()));
        server.AddAccount({"alice@mirel.test", "", "token-alice"});
        server.AddAccount({"bob@mirel.test", "", "token-bob"});
        server.SetHook([this](mirelpeers::XmppLink* link, const mirelpeers::XmlNode& node) {
            std::lock_guard<std::mutex> guard(m_scriptLock);
            if (!m_scripted || !node.Attr(QStringLiteral("to")).endsWith(QLatin1String("group.mirel.test")))
                return false;
            if (!m_answer.empty())
                link->Send(QByteArray::fromStdString(Replace(m_answer, "$ID", node.Attr("id").toStdString())));
            return true;
        });
        zorv = new CHATLINK::CRcsZorvClient;
        CHATLINK::SetZorvClient(zorv);
        REGISTER_XSCInitialize(nullptr);
        GROUP_XSCInitialize(nullptr);
        ASSERT_TRUE(zorv->Init());
    }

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

    void Login()
    {
        const std::string doc = "<reg><jid>alice@mirel.test/pc</jid><server-ip>127.0.0.1</server-ip><server-port>" +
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
        m_scripted = true;
        m_answer = answer;
    }

    // The stanza the server received for the group domain, its id replaced by $ID.
    std::string SentStanza(std::string* id = nullptr)
    {
        mirelpeers::XmppReceived received;
        const bool got = server.Expect(
            [](const mirelpeers::XmppReceived& r) {
                return r.name != QLatin1String("a") && r.Attr("to").endsWith(QLatin1String("group.mirel.test"));
            },
            20000, &received);
        if (!got)
            return "<nothing>";
        const std::string stanzaId = received.Attr("id").toStdString();
        if (id)
            *id = stanzaId;
        return Replace(received.xml.toStdString(), "id=\"" + stanzaId + "\"", "id=\"$ID\"");
    }

    // Moves the kit's clock a second at a time until a notification arrives (or 30 s passed).
    bool AdvanceUntilNote(Note* note)
    {
        for (int second = 0; second < 30; ++second) {
            if (g_groupNotes.Waiting(30))
                return g_groupNotes.Next(note);
            clock.AdvanceTimeMs(1000);
        }
        return false;
    }

    talk_base::FakeClock clock;
    mirelpeers::XmppServer server;
    CHATLINK::CRcsZorvClient* zorv = nullptr;
    std::mutex m_scriptLock;
    bool m_scripted = false;
    std::string m_answer;
};

// One command: its document, the stanza the server must receive, the scripted answer, the
// notification it must give.
struct CommandCase
{
    int id;
    const char* document;
    const char* stanza;
    const char* answer;
    int notification;
    const char* notice;
};

const char kNsUser[] = "http://jabber.org/protocol/group#user";
#define USER "http://jabber.org/protocol/group#user"
#define ITEMS "http://jabber.org/protocol/group#items"
#define OWNER "http://jabber.org/protocol/group#owner"
#define STANZAS "urn:ietf:params:xml:ns:xmpp-stanzas"
#define FROM_ALICE "from=\"alice@mirel.test/pc\""
#define RESULT(payload) \
    "<iq type=\"result\" id=\"$ID\" from=\"g1@group.mirel.test\" to=\"alice@mirel.test/pc\">" payload "</iq>"
#define HEAD_OK "<group><from>g1@group.mirel.test</from><to>alice@mirel.test/pc</to><error-code>0</error-code>"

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
     "<presence " FROM_ALICE " to=\"group.mirel.test\" id=\"$ID\"><x xmlns=\"http://jabber.org/protocol/group\"><apply "
     "grouptype=\"fixed\" fixtype=\"open\"><groupname>Team</groupname><groupsort>2</groupsort></apply><invite><item "
     "to=\"bob@mirel.test\"/></invite></x></presence>",
     "<presence type=\"gp-create-cnfm\" id=\"$ID\" from=\"g1@group.mirel.test\" to=\"alice@mirel.test/pc\"><x "
     "xmlns=\"" USER "\"><item affiliation=\"owner\" jid=\"alice@mirel.test\"/></x></presence>",
     4097,
     "<group><from>g1@group.mirel.test</from><to>alice@mirel.test/pc</to><app-extend><k>1</k></app-extend>"
     "<error-code>0</error-code><x xmlns=\"" USER "\"><item affiliation=\"owner\" jid=\"alice@mirel.test\"/></x></group>"},
    {405,
     "<group><to>g1@group.mirel.test</to><invite><item to=\"bob@mirel.test\"><groupnick>B</groupnick></item>"
     "<reason>join us</reason></invite></group>",
     "<message " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><x xmlns=\"" USER "\"><invite><item "
     "to=\"bob@mirel.test\"><groupnick>B</groupnick></item><reason>join us</reason></invite></x></message>",
     "<message type=\"error\" id=\"$ID\" from=\"g1@group.mirel.test\" to=\"alice@mirel.test/pc\"><error code=\"403\" "
     "type=\"auth\"><forbidden xmlns=\"" STANZAS "\"/><text xmlns=\"" STANZAS "\">no</text></error></message>",
     4140, "<group><from>g1@group.mirel.test</from><to>alice@mirel.test/pc</to><error-code>403</error-code>"
           "<error-reason>forbidden</error-reason></group>"},
    {406, "<group><to>g1@group.mirel.test</to><apply pcpolicy=\"1\"><groupnick>B</groupnick></apply></group>",
     "<message " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><x xmlns=\"" USER "\"><apply "
     "pcpolicy=\"1\"><groupnick>B</groupnick></apply></x></message>",
     "<message type=\"error\" id=\"$ID\" from=\"g1@group.mirel.test\"><error code=\"404\" type=\"cancel\">"
     "<item-not-found xmlns=\"" STANZAS "\"/></error></message>",
     4141, "<group><from>g1@group.mirel.test</from><to/><error-code>404</error-code>"
           "<error-reason>item-not-found</error-reason></group>"},
    {407, "<group><to>g1@group.mirel.test</to><decline to=\"carol@mirel.test\"><reason>no</reason></decline></group>",
     "<message " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><x xmlns=\"" USER "\"><decline "
     "to=\"carol@mirel.test\"><reason>no</reason></decline></x></message>",
     "<message type=\"error\" id=\"$ID\" from=\"g1@group.mirel.test\" to=\"alice@mirel.test/pc\"><error "
     "type=\"cancel\"><gone xmlns=\"" STANZAS "\"/></error></message>",
     4142, "<group><from>g1@group.mirel.test</from><to>alice@mirel.test/pc</to><error-code>100</error-code>"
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
     4143, "<group><from>g1@group.mirel.test</from><to>alice@mirel.test/pc</to><error-code>100</error-code>"
           "<error-reason>unknown reason</error-reason></group>"},
    {412, "<group><to>g1@group.mirel.test</to><query><item affiliation=\"member\" jid=\"bob@mirel.test\"/></query></group>",
     "<iq type=\"set\" " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><query "
     "xmlns=\"http://jabber.org/protocol/group#admin\"><item affiliation=\"member\" jid=\"bob@mirel.test\"/></query></iq>",
     RESULT(""), 4107, HEAD_OK "</group>"},
    {413, "<group><from>alice@mirel.test/pc</from><to>g1@group.mirel.test</to></group>",
     "<presence type=\"unavailable\" " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"/>",
     "<presence type=\"result\" id=\"$ID\" from=\"g1@group.mirel.test\" to=\"alice@mirel.test/pc\"/>", 4137,
     HEAD_OK "</group>"},
    {414,
     "<group><to>g1@group.mirel.test</to><query><item memberjid=\"bob@mirel.test\" affiliation=\"none\"/>"
     "<reason>r</reason></query></group>",
     "<iq type=\"set\" " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><query "
     "xmlns=\"http://jabber.org/protocol/group#admin\"><item memberjid=\"bob@mirel.test\" affiliation=\"none\"/>"
     "<reason>r</reason></query></iq>",
     RESULT(""), 4111,
     HEAD_OK "<query><item memberjid=\"bob@mirel.test\" affiliation=\"none\"/><reason>r</reason></query></group>"},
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
     "\" type=\"search\"><item cndtype=\"groupname\" cndvalue=\"Te\" pageid=\"1\" pagesize=\"5\"/></query></iq>",
     RESULT("<query xmlns=\"" ITEMS "\" type=\"search\"/>"), 4118,
     "<group><from>g1@group.mirel.test</from><to>alice@mirel.test/pc</to><app-extend>x</app-extend>"
     "<error-code>0</error-code><query xmlns=\"" ITEMS "\" type=\"search\"/></group>"},
    {423, "<group><to>g1@group.mirel.test</to><query><item pageid=\"1\" pagesize=\"5\"/></query></group>",
     "<iq type=\"get\" " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><query xmlns=\"" ITEMS
     "\" type=\"member\"><item pageid=\"1\" pagesize=\"5\"/></query></iq>",
     RESULT("<query xmlns=\"" ITEMS "\" type=\"member\"><item jid=\"alice@mirel.test\"/></query>"), 4120,
     HEAD_OK "<query xmlns=\"" ITEMS "\" type=\"member\"><item jid=\"alice@mirel.test\"/></query></group>"},
    {424,
     "<group><to>g1@group.mirel.test</to><query><item affiliation=\"admin\" jid=\"bob@mirel.test\"/></query></group>",
     "<iq type=\"set\" " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><query xmlns=\"" OWNER
     "\"><item affiliation=\"admin\" jid=\"bob@mirel.test\"/></query></iq>",
     "<iq type=\"error\" id=\"$ID\" from=\"g1@group.mirel.test\" to=\"alice@mirel.test/pc\"><error code=\"403\" "
     "type=\"auth\"><forbidden xmlns=\"" STANZAS "\"/></error></iq>",
     4121,
     "<group><from>g1@group.mirel.test</from><to>alice@mirel.test/pc</to><error-code>403</error-code>"
     "<error-reason>forbidden</error-reason><query><item affiliation=\"admin\" jid=\"bob@mirel.test\"/></query></group>"},
    {425, "<group><to>g1@group.mirel.test</to></group>",
     "<iq type=\"get\" " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><query xmlns=\"" OWNER "\"/></iq>",
     RESULT("<query xmlns=\"" OWNER "\"><x xmlns=\"jabber:x:data\" type=\"form\"/></query>"), 4122,
     HEAD_OK "<query xmlns=\"" OWNER "\"><x xmlns=\"jabber:x:data\" type=\"form\"/></query></group>"},
    {426,
     "<group><to>g1@group.mirel.test</to><query><x><field var=\"group#groupconfig_groupname\"><value>New</value>"
     "</field></x></query></group>",
     "<iq type=\"set\" " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><query xmlns=\"" OWNER
     "\"><x xmlns=\"jabber:x:data\" type=\"submit\"><field var=\"group#groupconfig_groupname\"><value>New</value>"
     "</field></x></query></iq>",
     RESULT(""), 4123,
     HEAD_OK "<query xmlns=\"" OWNER "\"><x xmlns=\"jabber:x:data\" type=\"submit\"><field "
     "var=\"group#groupconfig_groupname\"><value>New</value></field></x></query></group>"},
    {430, "<group><to>g1@group.mirel.test</to><groupnick>N</groupnick><memberjid>bob@mirel.test</memberjid></group>",
     "<presence " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><groupnick>N</groupnick><memberjid>"
     "bob@mirel.test</memberjid></presence>",
     "<presence type=\"result\" id=\"$ID\" from=\"g1@group.mirel.test\" to=\"alice@mirel.test/pc\"><x xmlns=\"" USER
     "\"><item jid=\"bob@mirel.test\" nick=\"N\"/></x></presence>",
     4125, HEAD_OK "<x xmlns=\"" USER "\"><item jid=\"bob@mirel.test\" nick=\"N\"/></x></group>"},
    {431, "<group><to>g1@group.mirel.test</to><query><item logo=\"l\"><describe>d</describe></item></query></group>",
     "<iq type=\"set\" " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><query xmlns=\"" USER
     "\"><item logo=\"l\"><describe>d</describe></item></query></iq>",
     RESULT("<query xmlns=\"" ITEMS "\"><item logo=\"l\"/></query>"), 4126,
     HEAD_OK "<query xmlns=\"" ITEMS "\"><item logo=\"l\"/></query></group>"},
    {432, "<group><to>g1@group.mirel.test</to><query><item memberjid=\"bob@mirel.test\"/></query></group>",
     "<iq type=\"get\" " FROM_ALICE " to=\"g1@group.mirel.test\" id=\"$ID\"><query xmlns=\"" ITEMS
     "\" type=\"presence\"><item memberjid=\"bob@mirel.test\"/></query></iq>",
     RESULT("<query xmlns=\"" ITEMS "\" type=\"presence\"><item memberjid=\"bob@mirel.test\" status=\"online\"/></query>"),
     4127,
     HEAD_OK "<query xmlns=\"" ITEMS "\" type=\"presence\"><item memberjid=\"bob@mirel.test\" status=\"online\"/></query>"
             "</group>"},
    {433,
     "<group><to>g1@group.mirel.test</to><app-extend>tag</app-extend><message type=\"im-gp-public\"><body>hello</body>"
     "<html><body>hello</body></html></message></group>",
     "<message type=\"im-gp-public\" id=\"$ID\" to=\"g1@group.mirel.test\" ack=\"true\"><body>hello</body><html "
     "xmlns=\"http://jabber.org/protocol/xhtml-im\"><body xmlns=\"http://www.w3.org/1999/xhtml\">hello</body></html>"
     "</message>",
     "<a xmlns=\"urn:xmpp:sm:2\" id=\"$ID\" from=\"g1@group.mirel.test\"><utc xmlns=\"urn:xmpp:time\">"
     "2026-12-17T08:00:00Z</utc></a>",
     443,
     "<group><from>g1@group.mirel.test</from><id>$ID</id><error-code>0</error-code><app-extend>tag</app-extend><utc "
     "xmlns=\"urn:xmpp:time\">2026-12-17T08:00:00Z</utc></group>"},
};

}  // namespace

TEST_F(GroupPeerTest, EveryCommandAnswers1104BeforeLogin)
{
    for (const CommandCase& c : kCommands) {
        std::string answer;
        EXPECT_EQ(Command(c.id, c.document, &answer), 0);
        EXPECT_EQ(answer, "<group><ret>1104</ret></group>") << c.id;
    }
}

TEST_F(GroupPeerTest, EveryCommandSendsItsStanzaAndReportsTheAnswer)
{
    Login();
    for (const CommandCase& c : kCommands) {
        SCOPED_TRACE(c.id);
        server.ClearReceived();
        Script(c.answer);
        std::string answer;
        ASSERT_EQ(Command(c.id, c.document, &answer), 0);
        std::string id;
        EXPECT_EQ(SentStanza(&id), c.stanza);
        if (c.id == 433)
            EXPECT_EQ(answer, "<group><ret>0</ret><id>" + id + "</id></group>");
        else
            EXPECT_EQ(answer, "<group><ret>0</ret></group>");
        Note note;
        ASSERT_TRUE(g_groupNotes.Next(&note));
        EXPECT_EQ(note.id, c.notification);
        EXPECT_EQ(note.document, Replace(c.notice, "$ID", id));
    }
}
