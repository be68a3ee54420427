// The external-IM profile service logged in to the operator's XMPP server with its connector:
// each command's namespace and iq type, the answer's query in the notification, the update's
// notification ending with the query as sent whatever the outcome, and the refused commands.
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/externalim/IMCProfileEntry.h"
#include "tests/components/chatlink/externalim/ExternalImFixture.h"

using mirelpeers::XmppReceived;
using servicetest::Child;
using servicetest::ChildNames;
using servicetest::Note;

namespace {

// Sends the three profile commands to the connector and compares the request on the wire and the
// note that follows. The caller writes a query without a namespace and the service adds the one
// that belongs to the command, so the expected texts hold the full form. Answers come from the
// connector module or, for the error and time-out cases, from the scripted resources, where the
// fixture's clock is moved by hand.
class ImcProfilePeerTest : public servicetest::ExternalImFixture
{
protected:
    void InitializeServices() override { IMCPROFILE_XSCInitialize(nullptr); }
    void UninitializeServices() override { IMCPROFILE_XSCUninitialize(nullptr); }
    std::vector<std::pair<const char*, int>> Subscriptions() override
    {
        return {{CHATLINK::kImcProfileId, 4096},
                {CHATLINK::kImcProfileId, 4097},
                {CHATLINK::kImcProfileId, 4098}};
    }

    // Returns the immediate code; the outcome of an accepted command arrives as a note.
    int Profile(int id, const std::string& fields, std::string* answer = nullptr)
    {
        return Command(IMCPROFILE_XSCCmdCallBack, id, "<imcprofile>" + fields + "</imcprofile>", answer);
    }
};

TEST_F(ImcProfilePeerTest, NamespacesAndNotifications)
{
    Login();
    const struct
    {
        int id;
        const char* type;
        const char* query;
        int note;
    } cases[] = {
        {601, "get", "<query xmlns=\"rcs:vcard:name\"><im>qq</im></query>", 4096},
        {602, "get", "<query xmlns=\"rcs:vcard:list\"><item jid=\"li@qq.imc.mirel.test\"/></query>", 4097},
        {603, "set", "<query xmlns=\"rcs:vcard:update\"><nick>Ali</nick><sign>hi</sign></query>", 4098},
    };
    for (const auto& c : cases) {
        // Cuts from " xmlns" up to the first closing bracket, so <query
        // xmlns="rcs:vcard:name"><im> becomes <query><im>. The full form must then reappear in the
        // request.
        std::string query = c.query;
        query.replace(query.find(" xmlns"), query.find('>') - query.find(" xmlns"),
                      "");  // as the caller writes it
        std::string answer;
        ASSERT_EQ(Profile(c.id, "<to>imc.mirel.test</to>" + query, &answer), 0);
        EXPECT_EQ(answer, "<imcprofile><ret>0</ret></imcprofile>");
        const XmppReceived r = NextRequest();
        EXPECT_EQ(r.Attr("type"), c.type);
        EXPECT_TRUE(r.xml.contains(c.query)) << r.xml.constData();
        Note note;
        ASSERT_TRUE(NextNote(&note));
        EXPECT_EQ(note.id, c.note);
        // An update has two queries: the one from the answer, then the one that was sent.
        std::vector<std::string> names = {"from", "error-code", "query"};
        if (c.id == 603)
            names.push_back("query");
        EXPECT_EQ(ChildNames(note.document), names) << note.document;
        EXPECT_EQ(Child(note.document, "imcprofile", "from"), kConnector);
        EXPECT_NE(servicetest::Flat(note.document).find(c.query), std::string::npos) << note.document;
    }
}

TEST_F(ImcProfilePeerTest, UpdateRepeatsItsQueryWhateverTheOutcome)
{
    Login();
    ScriptedConnectorResources();
    const std::string query = "<query><nick>Ali</nick></query>";
    // The closing root tag is part of the searched text, which makes the query the last child.
    const std::string sent = "<query xmlns=\"rcs:vcard:update\"><nick>Ali</nick></query></imcprofile>";
    ASSERT_EQ(Profile(603, "<to>imc.mirel.test/busy</to><app-extend>u1</app-extend>" + query), 0);
    Note note;
    ASSERT_TRUE(NextNote(&note));
    EXPECT_EQ(ChildNames(note.document),
              (std::vector<std::string>{"from", "error-code", "error-reason", "app-extend", "query"}));
    EXPECT_EQ(Child(note.document, "imcprofile", "error-code"), "404");
    EXPECT_NE(servicetest::Flat(note.document).find(sent), std::string::npos) << note.document;

    ASSERT_EQ(Profile(603, "<to>imc.mirel.test/mute</to>" + query), 0);
    // Two calls, because the request to "busy" was not taken above: the first takes that one, the
    // second waits for the one to "mute". The clock may move only after it has gone out.
    NextRequest();
    NextRequest();
    // Nothing may come at 14999 ms; the note is due at 15000.
    ExpectTimeOutAfter(15);
    ASSERT_TRUE(NextNote(&note));
    EXPECT_EQ(note.id, 4098);
    EXPECT_EQ(Child(note.document, "imcprofile", "error-code"), "1003");
    // With no answer to take a sender from, the note still names the address the command was sent
    // to.
    EXPECT_EQ(Child(note.document, "imcprofile", "from"), "imc.mirel.test/mute");
    EXPECT_NE(servicetest::Flat(note.document).find(sent), std::string::npos) << note.document;

    // A read command that times out has no query to show, neither an answer's nor its own, unlike
    // the update.
    ASSERT_EQ(Profile(602, "<to>imc.mirel.test/mute</to><query/>"), 0);
    NextRequest();
    ExpectTimeOutAfter(15);
    ASSERT_TRUE(NextNote(&note));
    EXPECT_EQ(note.id, 4097);
    EXPECT_EQ(ChildNames(note.document), (std::vector<std::string>{"from", "error-code"}));
}

TEST_F(ImcProfilePeerTest, CommandsWithoutQueryOrAddressAreRefused)
{
    Login();
    // An empty address counts as a missing one.
    for (const char* fields : {"<to>imc.mirel.test</to>", "<query/>", "<to></to><query/>"}) {
        std::string answer;
        EXPECT_EQ(Profile(601, fields, &answer), 1002) << fields;
        EXPECT_EQ(answer, "<imcprofile><ret>1002</ret></imcprofile>");
    }
    // The fields are complete but stand under another root element, so they are not found and the
    // code is the one for missing fields.
    EXPECT_EQ(Command(IMCPROFILE_XSCCmdCallBack, 603, "<imcavatar><to>x</to><query/></imcavatar>"), 1002);
    EXPECT_EQ(Command(IMCPROFILE_XSCCmdCallBack, 602, ""), 1001);
    // An id the service does not know gives -1 even with complete fields.
    EXPECT_EQ(Profile(604, "<to>imc.mirel.test</to><query/>"), -1);
    EXPECT_EQ(RequestsSoFar(), 0);
}

}  // namespace
