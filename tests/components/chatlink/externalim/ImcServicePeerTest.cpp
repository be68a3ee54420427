// The external-IM connector service logged in to the operator's XMPP server with its connector:
// what the commands answer, each command's query and iq type as sent with its notification, the
// ability answer's pictures saved as files (names made safe, links not followed, the folder gone
// or the items missing), the waits and error answers, and the multi-end and registration pushes.
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/externalim/IMCServiceEntry.h"
#include "tests/components/chatlink/externalim/ExternalImFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <unistd.h>

using mirelpeers::XmppReceived;
using servicetest::Child;
using servicetest::ChildNames;
using servicetest::Note;

namespace {

// Gives the base fixture this service's initialise and uninitialise entry points and its
// notification ids. The tests then share one path: Service() or Command() sends a command and
// checks what comes back at once, NextRequest() takes the stanza the server received, and
// NextNote() takes the notification that follows the connector's answer, a time-out or a push.
class ImcServicePeerTest : public servicetest::ExternalImFixture
{
protected:
    void InitializeServices() override { IMCSERVICE_XSCInitialize(nullptr); }
    void UninitializeServices() override { IMCSERVICE_XSCUninitialize(nullptr); }
    // Two groups of ids. 4096 to 4104 report the outcomes of commands 501 to 509 in the same
    // order, so 501 gives 4096 and 509 gives 4104; 4116 to 4121 and 4126 belong to the connector's
    // pushes. An id that a new test waits for has to be listed here as well.
    std::vector<std::pair<const char*, int>> Subscriptions() override
    {
        std::vector<std::pair<const char*, int>> s;
        for (int id :
             {4096, 4097, 4098, 4099, 4100, 4101, 4102, 4103, 4104, 4116, 4117, 4118, 4119, 4120, 4121, 4126})
            s.push_back({CHATLINK::kImcServiceId, id});
        return s;
    }

    // Wraps the fields in the root element, so that a case holds just the children. The return
    // value is the command's return code; the answer document is a separate result and is wanted
    // in some tests only. A test that needs another root, or no document at all, calls Command()
    // itself.
    int Service(int id, const std::string& fields, std::string* answer = nullptr)
    {
        return Command(IMCSERVICE_XSCCmdCallBack, id, "<imcservice>" + fields + "</imcservice>", answer);
    }
    std::string Folder() const { return dir.Path().toStdString(); }
};

// The return code and the ret element are checked apart because they do not always agree: before
// the login the code is 0 while ret holds 1104. For a command rejected after the login both hold
// the same number.
TEST_F(ImcServicePeerTest, CommandsAnswerAtOnceAndRejectedOnesSendNothing)
{
    std::string answer;
    // Has to run before Login(): the document itself is good, so the missing session is the one
    // reason for 1104.
    EXPECT_EQ(Service(502, "<to>imc.mirel.test</to>", &answer), 0);
    EXPECT_EQ(answer, "<imcservice><ret>1104</ret></imcservice>");
    Login();
    const std::string folder = "<avatar-path>" + Folder() + "</avatar-path>";
    // Each row lacks one thing. 503 and 505 have no query, 508 has no to, and the first 501 has no
    // avatar-path, which gives 1002. The second 501 names a path, but the folder does not exist,
    // so it gets 2112 instead.
    const struct
    {
        int id;
        const char* fields;
        int rc;
    } cases[] = {
        {503, "<to>imc.mirel.test</to>", 1002},
        {505, "<to>imc.mirel.test</to><time-out>5</time-out>", 1002},
        {508, "<query/>", 1002},
        {501, "<to>imc.mirel.test</to>", 1002},
        {501, "<to>imc.mirel.test</to><avatar-path>/nonexistent/avatars</avatar-path>", 2112},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Service(c.id, c.fields, &answer), c.rc) << c.fields;
        EXPECT_EQ(answer, "<imcservice><ret>" + std::to_string(c.rc) + "</ret></imcservice>") << c.fields;
    }
    // An empty document gives 1001, while a readable one with a foreign root gives 1002. Both go
    // through Command(), since Service() would add the right root.
    EXPECT_EQ(Command(IMCSERVICE_XSCCmdCallBack, 509, "", &answer), 1001);
    EXPECT_EQ(
        Command(IMCSERVICE_XSCCmdCallBack, 509, "<imcprofile><to>imc.mirel.test</to></imcprofile>", &answer),
        1002);
    // An unknown command differs from a rejected one: it returns -1 and leaves the answer empty,
    // without a ret element.
    EXPECT_EQ(Service(510, "<to>imc.mirel.test</to>", &answer), -1);
    EXPECT_EQ(answer, "");
    // 502 and 509 take a query without sending it.
    EXPECT_EQ(Service(502, "<to>imc.mirel.test</to><query><x/></query>", &answer), 0);
    EXPECT_EQ(answer, "<imcservice><ret>0</ret></imcservice>");
    NextRequest();
    Note note;
    ASSERT_TRUE(NextNote(&note));
    // Counted after the accepted 502 has been answered, so a stanza from an earlier command would
    // have reached the server before it. The count of 1 covers the 502 sent before the login too.
    EXPECT_EQ(RequestsSoFar(), 1);

    // After its uninitialise the service has no thread: -1 and no answer.
    IMCSERVICE_XSCUninitialize(nullptr);
    EXPECT_EQ(Service(502, "<to>imc.mirel.test</to>", &answer), -1);
    EXPECT_EQ(answer, "");
}

TEST_F(ImcServicePeerTest, QueriesAsSentAndTheirNotifications)
{
    Login();
    const std::string folder = "<avatar-path>" + Folder() + "</avatar-path>";
    // The type and query columns are what the server must receive. They show how the query is
    // made: 502 and 509 send a fixed one and drop the given children; 505 takes its namespace from
    // the child, username giving rcs:register:username and code giving rcs:register:oauth, but
    // keeps an xmlns the document brings; 506 appends remove, even when there is no query at all.
    const struct
    {
        int id;
        std::string fields;
        const char* type;
        const char* query;
        int note;
    } cases[] = {
        {502, "<query><item/></query>", "get", "<query xmlns=\"rcs:register\"/>", 4097},
        {503, "<query><item jid=\"qq.imc.mirel.test\"/></query>", "get",
         "<query xmlns=\"rcs:register\"><item jid=\"qq.imc.mirel.test\"/></query>", 4098},
        {504, "<query><im>qq</im></query>", "get",
         "<query xmlns=\"rcs:external-im-ability\"><im>qq</im></query>", 4099},
        {505, "<query><username>li</username><token>t-1</token></query>", "set",
         "<query xmlns=\"rcs:register:username\"><username>li</username><token>t-1</token></query>", 4100},
        {505, "<query><code>c-9</code></query>", "set",
         "<query xmlns=\"rcs:register:oauth\"><code>c-9</code></query>", 4100},
        {505, "<query xmlns=\"rcs:register:custom\"><username>li</username></query>", "set",
         "<query xmlns=\"rcs:register:custom\"><username>li</username></query>", 4100},
        {506, "", "set", "<query xmlns=\"rcs:register\"><remove/></query>", 4101},
        {506, "<query><item jid=\"qq.imc.mirel.test\"/></query>", "set",
         "<query xmlns=\"rcs:register\"><item jid=\"qq.imc.mirel.test\"/><remove/></query>", 4101},
        {507, "<query><item jid=\"qq.imc.mirel.test\"/></query>", "set",
         "<query xmlns=\"rcs:disc\"><item jid=\"qq.imc.mirel.test\"/></query>", 4102},
        {508, "<query><sound>off</sound></query>", "set",
         "<query xmlns=\"rcs:prefer\"><sound>off</sound></query>", 4103},
        {509, "<query><x/></query>", "get", "<query xmlns=\"rcs:security-ability\"/>", 4104},
    };
    for (const auto& c : cases) {
        // The app-extend value is built from the command id, for example x-502, so its return in
        // the notification ties that notification to this row and not to an earlier one.
        ASSERT_EQ(Service(c.id, "<to>imc.mirel.test</to><app-extend>x-" + std::to_string(c.id) +
                                    "</app-extend>" + c.fields),
                  0)
            << c.fields;
        const XmppReceived r = NextRequest();
        EXPECT_EQ(r.Attr("type"), c.type) << c.fields;
        // Looks for the query as a part of the stanza, since the rest holds values such as the id
        // that are made at run time.
        EXPECT_TRUE(r.xml.contains(c.query)) << r.xml.constData();
        Note note;
        ASSERT_TRUE(NextNote(&note)) << c.fields;
        EXPECT_EQ(note.id, c.note) << c.fields;
        EXPECT_EQ(Child(note.document, "imcservice", "from"), kConnector);
        EXPECT_EQ(Child(note.document, "imcservice", "error-code"), "0");
        EXPECT_EQ(Child(note.document, "imcservice", "app-extend"), "x-" + std::to_string(c.id));
        // The connector echoes the query; the deleted binding also repeats the query as sent.
        std::vector<std::string> names = {"from", "error-code", "app-extend", "query"};
        // For 507 the exact list of children is therefore from, error-code, app-extend, query,
        // query.
        if (c.id == 507)
            names.push_back("query");
        EXPECT_EQ(ChildNames(note.document), names) << note.document;
        EXPECT_NE(servicetest::Flat(note.document).find(c.query), std::string::npos) << note.document;
    }
}

TEST_F(ImcServicePeerTest, AbilityPicturesAreSavedUnderSafeNames)
{
    Login();
    // The first picture holds a byte outside ASCII and line breaks, so an equal file shows that
    // the bytes were stored unchanged.
    connector->SetAbilities({{"qq/im:1@imc", "image/png", QByteArray("\x89PNG\r\n\x1a\n-qq", 11)},
                             {"msn.imc.mirel.test", "image/gif", QByteArray("GIF89a")}});
    ASSERT_EQ(Service(501, "<to>imc.mirel.test</to><avatar-path>" + Folder() + "</avatar-path>"), 0);
    Note note;
    ASSERT_TRUE(NextNote(&note));
    EXPECT_EQ(note.id, 4096);
    EXPECT_EQ(Child(note.document, "imcservice", "error-code"), "0");
    const QString first = dir.Path() + "/qq_im_1@imc.png";
    const QString second = dir.Path() + "/msn.imc.mirel.test.gif";
    EXPECT_EQ(ReadFile(first), QByteArray("\x89PNG\r\n\x1a\n-qq", 11));
    EXPECT_EQ(ReadFile(second), QByteArray("GIF89a"));
    // One file for each picture and nothing else left behind in the folder.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files).size(), 2);
    // Each picture's text is now its file's path.
    EXPECT_NE(servicetest::Flat(note.document)
                  .find("<avatar type=\"image/png\">" + first.toStdString() + "</avatar>"),
              std::string::npos)
        << note.document;
    EXPECT_NE(servicetest::Flat(note.document)
                  .find("<avatar type=\"image/gif\">" + second.toStdString() + "</avatar>"),
              std::string::npos)
        << note.document;
}

// Pictures that cannot be stored do not fail the command itself: it still returns 0, and the
// trouble shows up as the error-code of the notification.
TEST_F(ImcServicePeerTest, AbilityPicturesThatCannotBeSaved)
{
    Login();
    // The link's target, which does not exist yet. Writing through the link would create it, and
    // the check after the loop would find it.
    const QString outside = dir.Path() + "/outside";
    ASSERT_TRUE(QDir(dir.Path()).mkpath("avatars"));
    const std::string avatars = (dir.Path() + "/avatars").toStdString();
    // The link carries the very name that the jid "link" with type image/png leads to, so the last
    // row meets it.
    ASSERT_EQ(symlink(outside.toUtf8().constData(), (avatars + "/link.png").c_str()), 0);
    // A picture is given as jid, type and bytes. An answer with no item at all counts as a failure
    // too and gives the same 2113 as an item that cannot be stored.
    const struct
    {
        QList<mirelpeers::ConnectorPicture> abilities;
        const char* why;
    } cases[] = {
        {{}, "no item at all"},
        {{{".", "abcdef", "x"}}, "a name that is the parent folder"},
        {{{"", "image/png", "x"}}, "an item without jid"},
        {{{"link", "image/png", "x"}}, "a link in the folder"},
    };
    for (const auto& c : cases) {
        connector->SetAbilities(c.abilities);
        ASSERT_EQ(Service(501, "<to>imc.mirel.test</to><avatar-path>" + avatars + "</avatar-path>"), 0);
        NextRequest();
        Note note;
        ASSERT_TRUE(NextNote(&note)) << c.why;
        EXPECT_EQ(Child(note.document, "imcservice", "error-code"), "2113") << c.why;
        // The unsaved picture stays in the notification as its base64 text: the byte x appears as
        // eA==. The first row has no picture, so there is nothing to index.
        if (!c.abilities.isEmpty()) {
            EXPECT_NE(servicetest::Flat(note.document).find(c.abilities[0].bytes.toBase64().toStdString()),
                      std::string::npos)
                << note.document;
        }
    }
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists(dir.Path() + "/abcdef"));

    // The folder goes away before the answer comes: 2113 gives way to 2112, pictures unsaved.
    connector->SetAbilities({{"qq.imc.mirel.test", "image/png", "png"}});
    // Claims only Alice's iq to the slow resource. It stays unanswered, and the test itself can
    // choose the moment of the answer.
    server.SetHook([](mirelpeers::XmppLink* link, const mirelpeers::XmlNode& e) {
        return e.name == "iq" && link->Account() == kAlice && e.Attr("to") == "imc.mirel.test/slow";
    });
    ASSERT_EQ(Service(501, "<to>imc.mirel.test/slow</to><avatar-path>" + avatars + "</avatar-path>"), 0);
    // The order matters. The folder must exist while the command is checked, or 501 would be
    // rejected at once with 2112. The received request shows that this check is past, and then the
    // folder is removed before the answer is injected.
    const XmppReceived request = NextRequest();
    ASSERT_TRUE(QDir(QString::fromStdString(avatars)).removeRecursively());
    // Uses the id of the received request, by which the service finds the waiting command. The
    // text cG5n is base64 for the three letters png.
    ASSERT_TRUE(
        server.Inject(kAlice, "<iq type=\"result\" id=\"" + request.Attr("id").toUtf8() +
                                  "\" from=\"imc.mirel.test/slow\"><query xmlns=\"rcs:disc\"><item "
                                  "jid=\"qq.imc.mirel.test\"><avatar type=\"image/png\">cG5n</avatar></item>"
                                  "</query></iq>"));
    Note note;
    ASSERT_TRUE(NextNote(&note));
    EXPECT_EQ(Child(note.document, "imcservice", "error-code"), "2112");
    EXPECT_NE(servicetest::Flat(note.document).find("<avatar type=\"image/png\">cG5n</avatar>"),
              std::string::npos)
        << note.document;
}

// The resource in the address selects how the connector behaves: busy answers with a full error,
// odd with one that yields no usable reason, and mute does not answer.
TEST_F(ImcServicePeerTest, WaitsAndErrorAnswers)
{
    Login();
    ScriptedConnectorResources();
    Note note;
    ASSERT_EQ(Service(503, "<to>imc.mirel.test/busy</to><query/>"), 0);
    NextRequest();
    ASSERT_TRUE(NextNote(&note));
    // The exact list of children: an error answer brings a reason and no query, and app-extend is
    // absent because the command gave none.
    EXPECT_EQ(ChildNames(note.document), (std::vector<std::string>{"from", "error-code", "error-reason"}));
    EXPECT_EQ(Child(note.document, "imcservice", "from"), "imc.mirel.test/busy");
    EXPECT_EQ(Child(note.document, "imcservice", "error-code"), "404");
    EXPECT_EQ(Child(note.document, "imcservice", "error-reason"), "item-not-found");
    ASSERT_EQ(Service(504, "<to>imc.mirel.test/odd</to><query/>"), 0);
    NextRequest();
    ASSERT_TRUE(NextNote(&note));
    // The fallback pair, in contrast to 404 and item-not-found, which were taken from the answer
    // before.
    EXPECT_EQ(Child(note.document, "imcservice", "error-code"), "100");
    EXPECT_EQ(Child(note.document, "imcservice", "error-reason"), "unknown reason");

    // The time-out element counts in seconds; without it the service waits 15 seconds.
    const struct
    {
        const char* timeout;
        int seconds;
    } waits[] = {{"<time-out>5</time-out>", 5}, {"", 15}};
    for (const auto& w : waits) {
        ASSERT_EQ(Service(502, std::string("<to>imc.mirel.test/mute</to>") + w.timeout), 0);
        NextRequest();
        // Comes after NextRequest(), so that the request is already out when its waiting time is
        // measured.
        ExpectTimeOutAfter(w.seconds);
        ASSERT_TRUE(NextNote(&note)) << w.timeout;
        EXPECT_EQ(note.id, 4097);
        EXPECT_EQ(Child(note.document, "imcservice", "from"), "imc.mirel.test/mute");
        EXPECT_EQ(Child(note.document, "imcservice", "error-code"), "1003");
    }
}

// A push is an iq from the connector, so two things must follow: a result sent back under the
// push's id, and a notification for the program.
TEST_F(ImcServicePeerTest, MultiEndAndRegistrationPushes)
{
    Login();
    // The namespace of the query selects the notification. The last row is the one without a
    // multi-end namespace: a register query counts through its remove child.
    const struct
    {
        const char* query;
        int note;
    } cases[] = {
        {"<query xmlns=\"rcs:multi-end:noti:login\"><client>phone</client></query>", 4116},
        {"<query xmlns=\"rcs:multi-end:noti:logout\"><client>phone</client></query>", 4117},
        {"<query xmlns=\"rcs:multi-end:noti:msg\"><id>m1</id></query>", 4118},
        {"<query xmlns=\"rcs:multi-end:noti:ps\"><show>away</show></query>", 4119},
        {"<query xmlns=\"rcs:multi-end:noti:avatar\"><version>3</version></query>", 4120},
        {"<query xmlns=\"rcs:multi-end:noti:roster\"><item jid=\"bob@mirel.test\"/></query>", 4121},
        {"<query xmlns=\"rcs:register\"><remove/></query>", 4126},
    };
    // Runs on through both loops, giving me-1 to me-7 and then other-8 and other-9, so that
    // AnswerTo() cannot find the answer to an earlier push.
    int n = 0;
    for (const auto& c : cases) {
        const QString id = QStringLiteral("me-%1").arg(++n);
        ASSERT_TRUE(Push(c.query, id));
        const XmppReceived answer = AnswerTo(id);
        EXPECT_EQ(answer.Attr("type"), "result");
        EXPECT_EQ(answer.Attr("to"), kConnector);
        Note note;
        ASSERT_TRUE(NextNote(&note)) << c.query;
        EXPECT_EQ(note.id, c.note);
        // A push reports no outcome, hence no error-code among the children.
        EXPECT_EQ(ChildNames(note.document), (std::vector<std::string>{"from", "query"}));
        EXPECT_EQ(Child(note.document, "imcservice", "from"), kConnector);
        EXPECT_NE(servicetest::Flat(note.document).find(c.query), std::string::npos) << note.document;
    }
    // A register query without "remove", and a push from a stranger, are no pushes of this service.
    for (const auto& other :
         {std::make_pair("<query xmlns=\"rcs:register\"/>", kConnector),
          std::make_pair("<query xmlns=\"rcs:register\"><remove/></query>", "mallory@mirel.test")}) {
        const QString id = QStringLiteral("other-%1").arg(++n);
        ASSERT_TRUE(Push(other.first, id, other.second));
        EXPECT_EQ(AnswerTo(id).Attr("type"), "error");
        // Looked at after the error answer has arrived, when the push has been dealt with; a
        // notification made from it would be lying there untaken.
        EXPECT_EQ(Untaken(), 0u);
    }
}

// The same session with the stanza log's notifications collected as well.
class ImcServiceStanzaLogTest : public ImcServicePeerTest
{
protected:
    // Extends the parent's list instead of replacing it, since the test needs the answer to 505
    // too. The number 4097 now comes from two senders: the stanza log, and this service as the
    // outcome of 502. The id alone no longer identifies a notification, so the sender has to be
    // compared as well.
    std::vector<std::pair<const char*, int>> Subscriptions() override
    {
        std::vector<std::pair<const char*, int>> s = ImcServicePeerTest::Subscriptions();
        s.push_back({CHATLINK::kChatlinkId, 4097});
        return s;
    }
};

// Both halves belong together: the connector must get the real password, while the logged copy of
// the same stanza must show three asterisks in its place.
TEST_F(ImcServiceStanzaLogTest, LoginSecretsReachTheConnectorButNotTheStanzaLog)
{
    Login();
    ASSERT_EQ(Service(505,
                      "<to>imc.mirel.test</to><query><username>li</username><password>s3cret-pw</password>"
                      "</query>"),
              0);
    EXPECT_TRUE(NextRequest().xml.contains("<password>s3cret-pw</password>"));
    // Without this flag the test would pass when no matching stanza was logged, because the checks
    // inside the loop would not run at all.
    bool logged = false;
    // Reads on until the outcome of 505 arrives, which comes after the request was logged. Logged
    // stanzas of other kinds are passed over, and a wait that ends without a notification ends the
    // loop too.
    for (Note note; NextNote(&note);) {
        if (note.sender == CHATLINK::kChatlinkId &&
            note.document.find("rcs:register:username") != std::string::npos) {
            logged = true;
            EXPECT_EQ(note.document.find("s3cret-pw"), std::string::npos) << note.document;
            EXPECT_NE(note.document.find("<password>***</password>"), std::string::npos) << note.document;
        }
        if (note.id == 4100 && note.sender == CHATLINK::kImcServiceId)
            break;
    }
    EXPECT_TRUE(logged);
}

}  // namespace
