// The message service end to end: the main program's codecs write the commands and read the
// notifications; the commands go through the host to chatlink's services in this process (on the
// kit's fake clock), to the operator's XMPP server and on to a second chatlink in a process of its
// own, and back, over TLS as the operator's server speaks it. Sending with its three results
// (acknowledged by the addressee or by the server, error, time-out), receiving messages and receipts,
// the stanzas nobody takes, the type list, messages kept for an account that was away, and the
// secretary contact's answers.
#include "client/api/MessageData.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/engine/SaslTokenMechanism.h"
#include "components/chatlink/message/Message.h"
#include "components/chatlink/message/MessageEntry.h"
#include "operator/common/LocalCertificate.h"
#include "operator/xmpp/SecretaryModule.h"
#include "operator/xmpp/XmlNode.h"
#include "operator/xmpp/XmppServer.h"
#include "platform/talkbase/SslAdapter.h"
#include "tests/common/TestSupport.h"
#include "tests/components/chatlink/remote/LocalChatlink.h"
#include "tests/components/chatlink/remote/RemoteChatlink.h"
#include "tests/platform/talkbase/FakeClock.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using mirelpeers::XmppReceived;
using mireltest::ChildText;
using mireltest::LocalNote;
using mireltest::RemoteNote;

namespace {

// All four accounts live on mirel.test, the name the suite's certificate is made for and the
// domain the server uses when it acknowledges a message itself.
const char kAlice[] = "alice@mirel.test";
const char kBob[] = "bob@mirel.test";
const char kCarol[] = "carol@mirel.test";  // an account whose messages the server swallows
const char kDave[] = "dave@mirel.test";    // an account whose messages the server acknowledges itself
// Goes into every register document built in these tests, as the extra elements after the port.
const char kTls[] = "<use-tls>1</use-tls>";

// The request passes through the main program's own coder, so a change in that codec shows up in
// the tests that send with it.
std::string Encode312(const MessageSendMsgRequest& request)
{
    CXML document;
    request.coder(&document);
    return document.GetDoc();
}

// Gives a plain request that a test may still alter before Send, such as its type or
// m_strEarlierId. The sender is the bare address, without the /pc resource of the login.
MessageSendMsgRequest ChatTo(const char* to, const QString& body, const QString& report = QString())
{
    MessageSendMsgRequest r;
    r.m_strFrom = QString::fromLatin1(kAlice);
    r.m_strTo = QString::fromLatin1(to);
    r.m_strType = QStringLiteral("chat");
    r.m_strBody = body;
    r.m_strReport = report;
    return r;
}

// Each test has its own clock, server and first chatlink, brought up in SetUp. The second process
// starts in LoginRemote, so tests with one party do without it.
class MessagePeerTest : public ::testing::Test
{
protected:
    // One certificate for the suite: the server's, and its CA trusted by the chatlinks of both
    // processes.
    static void SetUpTestSuite()
    {
        // On the heap and kept for the whole suite, because QTemporaryDir deletes its directory
        // when it is destroyed and every server start needs the certificate files in it.
        s_dir = new QTemporaryDir;
        s_cert = new mirelpeers::LocalCertificate;
        // Make runs only if the directory could be created. The outcome is kept in a flag and
        // asserted in SetUp, so each test reports the missing certificate itself.
        s_certMade = s_dir->isValid() && s_cert->Make(s_dir->path(), {"mirel.test"});
    }
    static void TearDownTestSuite()
    {
        // The certificate object goes before the directory its files were made in.
        delete s_cert;
        delete s_dir;
    }

    // The CA file and the fake clock are set before the local chatlink starts, so its services
    // never run on the real clock or without the CA. The server comes up before any login, since
    // the register documents need its port.
    void SetUp() override
    {
        ASSERT_TRUE(s_certMade) << "openssl could not make the test certificate";
        talk_base::SSLAdapter::SetDefaultCAFile(s_cert->CaFile().toStdString());
        talk_base::SetClockForTesting(&clock);
        mirelpeers::XmppServerOptions options;
        options.certFile = s_cert->CertFile();
        options.keyFile = s_cert->KeyFile();
        options.starttls = QStringLiteral("required");
        ASSERT_TRUE(server.Start(options));
        server.AddAccount({kAlice, "", "token-alice"});
        server.AddAccount({kBob, "", "token-bob"});
        server.AddAccount({kCarol, "", "token-carol"});
        server.AddAccount({kDave, "", "token-dave"});
        // The hook sees elements before the server handles them: true means the element is taken
        // and goes no further, false leaves it to the server. Messages to carol vanish this way.
        // Those to dave vanish too, but are first answered on the sender's link with an
        // acknowledgement from mirel.test that repeats the message's id.
        server.SetHook([](mirelpeers::XmppLink* link, const mirelpeers::XmlNode& element) {
            // Everything but messages must pass, or logins and iq stanzas would stop working.
            if (element.LocalName() != QLatin1String("message"))
                return false;
            const QString to = element.Attr(QStringLiteral("to"));
            if (to.startsWith(QLatin1String(kDave)))
                link->Send("<a xmlns=\"urn:xmpp:sm:2\" id=\"" + element.Attr(QStringLiteral("id")).toUtf8() +
                           "\" from=\"mirel.test\" to=\"alice@mirel.test/pc\"/>");
            return to.startsWith(QLatin1String(kCarol)) || to.startsWith(QLatin1String(kDave));
        });
        ASSERT_TRUE(local.Start());
    }
    // Googletest runs this even when an assertion in SetUp failed, and remote was not started in
    // most tests, so the Stop calls also meet objects that are not running.
    void TearDown() override
    {
        local.Stop();
        remote.Stop();
        server.Stop();
        // The clock is a member of the fixture. The global pointer to it is cleared once the
        // services have stopped and before the fixture is destroyed, or it would dangle into the
        // next test.
        talk_base::SetClockForTesting(nullptr);
        talk_base::SSLAdapter::SetDefaultCAFile(std::string());
    }

    // Logs alice in with resource pc and waits for the outcome. The text in extra follows kTls in
    // the register document, as with <ack>0</ack> in the test without a time-out. A failed ASSERT
    // leaves this helper, not the test that called it.
    void LoginLocal(const std::string& extra = std::string())
    {
        ASSERT_EQ(local.Command(CHATLINK::kRegisterId, 101,
                                mireltest::RegisterDocument("alice@mirel.test/pc", "token-alice",
                                                            server.Port(), kTls + extra)),
                  0);
        LocalNote note;
        ASSERT_TRUE(local.Next(CHATLINK::kRegisterId, 4096, &note));
        // 4096 also reports a login that failed, as the last test shows, so its arrival alone
        // proves nothing and the code has to be 0.
        ASSERT_EQ(ChildText(note.document, "error-code"), "0") << note.document;
    }
    void LogoutLocal()
    {
        // Command 102 takes an empty document. Waiting for 4097 makes sure the session is over
        // before a test logs in again or counts alice as away.
        ASSERT_EQ(local.Command(CHATLINK::kRegisterId, 102, std::string()), 0);
        ASSERT_TRUE(local.Next(CHATLINK::kRegisterId, 4097, nullptr));
    }
    void LoginRemote()
    {
        // The second chatlink is another process, which the default CA file set in SetUp does not
        // reach, so it is given its own before it starts.
        remote.SetCaFile(s_cert->CaFile());
        ASSERT_TRUE(remote.Start()) << remote.Errors().toStdString();
        ASSERT_EQ(remote.Command(
                      "reg", 101,
                      mireltest::RegisterDocument("bob@mirel.test/pc", "token-bob", server.Port(), kTls)),
                  0);
        RemoteNote note;
        ASSERT_TRUE(remote.Next("reg", 4096, &note));
        ASSERT_EQ(ChildText(note.document, "error-code"), "0") << note.document;
    }
    // Command 312 from the codec; the message id of the answer (empty when refused).
    std::string Send(const MessageSendMsgRequest& request)
    {
        std::string answer;
        EXPECT_EQ(local.Command(CHATLINK::kMessageId, 312, Encode312(request), &answer), 0);
        const std::string id = ChildText(answer, "id");
        // The expected text is built from the id just read, which pins the whole answer: ret 0,
        // one id and nothing else. A refusal such as <im><ret>1104</ret></im> fails here.
        EXPECT_EQ(answer, "<im><ret>0</ret><id>" + id + "</id></im>");
        return id;
    }
    // The stanza alice's link sent with that id, as the server received it.
    std::string Sent(const std::string& id)
    {
        // Waits up to 20 s, because Send returns when the command is answered, which may be before
        // the stanza has reached the server. Matching the account as well as the id keeps out
        // stanzas from bob that carry the same id.
        XmppReceived r;
        EXPECT_TRUE(server.Expect(
            [&](const XmppReceived& x) { return x.account == kAlice && x.Attr("id").toStdString() == id; },
            20000, &r))
            << id;
        return r.xml.toStdString();
    }
    // The next notification of alice's message service with that id.
    bool LocalMessageNote(int id, LocalNote* out, const std::function<void()>& onWait = nullptr,
                          int timeoutMs = 20000)
    {
        // Matches the sending service as well as the number, since chatlink's own notifications
        // come through the same queue. The onWait callback runs while waiting, and tests use it to
        // move the fake clock forward.
        return local.Next([&](const LocalNote& n) { return n.sender == CHATLINK::kMessageId && n.id == id; },
                          out, timeoutMs, onWait);
    }
    // What the message service does not take arrives here: 4100 carries the stanza itself, 4099
    // the fields of an error message.
    bool LocalChatlinkNote(int id, LocalNote* out) { return local.Next(CHATLINK::kChatlinkId, id, out); }
    void Inject(const std::string& stanza)
    {
        // Puts the stanza on alice's stream as it stands, whatever its from says, so a test can
        // speak for any sender. Alice has to be logged in.
        ASSERT_TRUE(server.Inject(kAlice, QByteArray::fromStdString(stanza)));
    }

    // Members are destroyed in reverse order, so the clock outlives the server and both chatlinks.
    talk_base::FakeClock clock;
    mirelpeers::XmppServer server;
    mireltest::LocalChatlink local;
    mireltest::RemoteChatlink remote;

    // Static because googletest builds a new fixture object for each test, while the certificate
    // is made once.
    static inline QTemporaryDir* s_dir = nullptr;
    static inline mirelpeers::LocalCertificate* s_cert = nullptr;
    static inline bool s_certMade = false;
};

TEST_F(MessagePeerTest, CommandsBeforeLogin)
{
    std::string answer;
    // Two results are apart here: Command returns 0 because the service took the command, while
    // the answer says 1104 because there is no login. The malformed 321 further down gives 1002 in
    // both places.
    EXPECT_EQ(local.Command(CHATLINK::kMessageId, 312, Encode312(ChatTo(kBob, "x")), &answer), 0);
    EXPECT_EQ(answer, "<im><ret>1104</ret></im>");
    EXPECT_EQ(local.Command(CHATLINK::kMessageId, 313, "<x/>", &answer), 0);
    EXPECT_EQ(answer, "<im><ret>1104</ret></im>");
    // The receive configuration works before login, and its list lasts through sessions.
    EXPECT_EQ(local.Command(CHATLINK::kMessageId, 321,
                            "<im><receive><type-list>chat , im-em</type-list></receive></im>", &answer),
              0);
    EXPECT_EQ(answer, "<im><ret>0</ret></im>");
    // The blanks around the comma are trimmed: "chat , im-em" gives the two entries chat and
    // im-em.
    EXPECT_EQ(MESSAGE::MessageCore()->TypeList(), (std::vector<std::string>{"chat", "im-em"}));
    EXPECT_EQ(local.Command(CHATLINK::kMessageId, 321, "<im><receive/></im>", &answer), 1002);
    EXPECT_EQ(answer, "<im><ret>1002</ret></im>");
    // An empty document gets a code of its own, 1001, apart from the 1002 for a document without a
    // type list.
    EXPECT_EQ(local.Command(CHATLINK::kMessageId, 321, std::string(), &answer), 1001);
    // Two logins with a logout between them show that neither the start nor the end of a session
    // resets the list.
    LoginLocal();
    LogoutLocal();
    LoginLocal();
    EXPECT_EQ(MESSAGE::MessageCore()->TypeList(), (std::vector<std::string>{"chat", "im-em"}));
    // im-sys is not in the list of chat and im-em, so the message comes out as an unclaimed
    // stanza, 4100, and not as 4106.
    Inject("<message type=\"im-sys\" from=\"sys@mirel.test\" id=\"s1\"><body>b</body></message>");
    LocalNote note;
    ASSERT_TRUE(LocalChatlinkNote(4100, &note));
    EXPECT_NE(note.document.find("im-sys"), std::string::npos);
    // After login an id without handler has no entry.
    EXPECT_EQ(local.Command(CHATLINK::kMessageId, 314, "<im><to>b</to><id>1</id></im>", &answer), -1);
}

TEST_F(MessagePeerTest, MessageReceiptAndResultsBetweenTwoChatlinks)
{
    LoginLocal();
    LoginRemote();
    // Two scripts, an accent and the characters XML must escape: the body has to come out of the
    // second codec exactly as it went into the first.
    const QString body = QStringLiteral("你好, bob <&> é");
    const std::string id = Send(ChatTo(kBob, body, "delivery"));
    ASSERT_FALSE(id.empty());
    // A second message without a report request. It shows that ids differ, and its result must not
    // be mistaken for the first one's below.
    EXPECT_NE(Send(ChatTo(kBob, "second")), id);

    const std::string stanza = Sent(id);
    // rfind with position 0 tests for a prefix. Head and tail of the stanza are compared and the
    // body between them is left out, since its escaping is judged by what arrives at bob.
    EXPECT_EQ(stanza.rfind("<message type=\"chat\" from=\"alice@mirel.test\" to=\"bob@mirel.test\" id=\"" +
                               id + "\" ack=\"true\">",
                           0),
              0u)
        << stanza << " " << id;
    const std::string tail = "<request xmlns=\"urn:xmpp:receipts\" type=\"delivery\"/></message>";
    EXPECT_EQ(stanza.compare(stanza.size() - tail.size(), tail.size(), tail), 0) << stanza;

    // Acknowledged by the server, with its time of receipt.
    LocalNote result;
    ASSERT_TRUE(LocalMessageNote(4111, &result));
    CXML resultDoc(result.document.c_str());
    MessageSendMessageResponse response;
    ASSERT_TRUE(response.parser(&resultDoc));
    EXPECT_EQ(response.m_strId.toStdString(), id);
    // The result names the addressee, whereas a message to dave, acknowledged from the server's
    // domain, has mirel.test here.
    EXPECT_EQ(response.m_strFrom, kBob);
    EXPECT_EQ(response.m_strErrorCode, "0");
    EXPECT_NE(mireltest::Flat(result.document).find("<utc xmlns=\"urn:xmpp:time\">"), std::string::npos)
        << result.document;

    // At the second chatlink, the message as the codec wrote it.
    RemoteNote incoming;
    ASSERT_TRUE(remote.Next("msg", 4106, &incoming));
    CXML incomingDoc(incoming.document.c_str());
    MessageRecvdMessage message;
    ASSERT_TRUE(message.parser(&incomingDoc));
    EXPECT_EQ(message.m_strBody, body);
    EXPECT_EQ(message.m_strMsgId.toStdString(), id);
    EXPECT_EQ(message.m_strFrom, kAlice);
    EXPECT_EQ(message.m_strType, "chat");
    EXPECT_EQ(message.m_strReport, "delivery");
    EXPECT_EQ(ChildText(incoming.document, "to"), kBob);

    // Its read receipt comes back as 4107; the receipt itself has no send result.
    MessageSendReadReport receipt;
    receipt.m_strFrom = QString::fromLatin1(kBob);
    receipt.m_strId = QString::fromStdString(id);
    receipt.m_strTo = QString::fromLatin1(kAlice);
    receipt.m_strReport = QStringLiteral("read");
    CXML receiptDoc;
    receipt.coder(&receiptDoc);
    std::string answer;
    ASSERT_EQ(remote.Command("msg", 313, receiptDoc.GetDoc(), &answer), 0);
    EXPECT_EQ(mireltest::Flat(answer), "<im><ret>0</ret></im>");
    LocalNote report;
    ASSERT_TRUE(LocalMessageNote(4107, &report));
    CXML reportDoc(report.document.c_str());
    MessageRecvReadReport read;
    ASSERT_TRUE(read.parser(&reportDoc));
    EXPECT_EQ(read.m_strId.toStdString(), id);
    EXPECT_EQ(read.m_strReport, "read");
    EXPECT_EQ(read.m_strFrom, kBob);
    XmppReceived sentReceipt;
    // Find is enough, without waiting: alice's 4107 has arrived, so the receipt has already passed
    // through the server.
    ASSERT_TRUE(server.Find(
        [](const XmppReceived& r) { return r.account == kBob && r.Attr("type") == "normal"; }, &sentReceipt));
    EXPECT_NE(sentReceipt.xml.indexOf("<read xmlns=\"urn:xmpp:receipts\" id=\"" +
                                      QByteArray::fromStdString(id) + "\"/>"),
              -1)
        << sentReceipt.xml.toStdString();
    // The receipt stanza has an id of its own. The id of the message it is about stands in the
    // read element.
    EXPECT_NE(sentReceipt.Attr("id").toStdString(), id);
    // Pump gives a late notification the chance to arrive, and the time-out of 0 then looks at
    // what is there. A 4111 would mean that the receipt was tracked like a message.
    remote.Pump(200);
    EXPECT_FALSE(remote.Next("msg", 4111, nullptr, 0)) << "the first message's result only";
}

TEST_F(MessagePeerTest, IncomingMessagesReceiptsAndUnknownStanzas)
{
    LoginLocal();
    LocalNote note;
    // The request has no type attribute, and the program is still told "delivery", which is the
    // default.
    Inject(
        "<message type=\"chat\" from=\"bob@mirel.test/pc\" to=\"alice@mirel.test/pc\" id=\"m1\">"
        "<body>hi</body><request xmlns=\"urn:xmpp:receipts\"/></message>");
    ASSERT_TRUE(LocalMessageNote(4106, &note));
    EXPECT_EQ(ChildText(note.document, "from"), "bob@mirel.test/pc");
    EXPECT_EQ(ChildText(note.document, "id"), "m1");
    EXPECT_EQ(ChildText(note.document, "report"), "delivery");
    EXPECT_NE(mireltest::Flat(note.document).find("<body>hi</body>"), std::string::npos);

    // Asking for a receipt without an id: not a message for the program.
    Inject(
        "<message type=\"chat\" from=\"bob@mirel.test/pc\"><body>noid</body>"
        "<request xmlns=\"urn:xmpp:receipts\"/></message>");
    ASSERT_TRUE(LocalChatlinkNote(4100, &note));
    EXPECT_NE(note.document.find("noid"), std::string::npos);
    EXPECT_EQ(ChildText(note.document, "from"), "bob@mirel.test/pc");

    // A type outside the list.
    Inject("<message type=\"headline\" from=\"news@mirel.test\" id=\"h1\"><body>n</body></message>");
    ASSERT_TRUE(LocalChatlinkNote(4100, &note));
    EXPECT_NE(note.document.find("headline"), std::string::npos);

    // The id in the notification is that of the read element, m1, not the stanza's r1. The report
    // is the element's name, and the delay element is handed on with its namespace and stamp.
    Inject(
        "<message type=\"normal\" from=\"bob@mirel.test/pc\" id=\"r1\"><read xmlns=\"urn:xmpp:receipts\" "
        "id=\"m1\"/>"
        "<delay xmlns=\"urn:xmpp:delay\" stamp=\"2026-12-17T08:00:00Z\"/></message>");
    ASSERT_TRUE(LocalMessageNote(4107, &note));
    EXPECT_EQ(mireltest::Flat(note.document),
              "<im><from>bob@mirel.test/pc</from><id>m1</id><report>read</report>"
              "<delay xmlns=\"urn:xmpp:delay\" stamp=\"2026-12-17T08:00:00Z\"/></im>");
    // A normal message without a receipt element still gives 4107, with id and report empty. The
    // stanza's own id r2 does not fill the gap.
    Inject("<message type=\"normal\" from=\"bob@mirel.test/pc\" id=\"r2\"/>");
    ASSERT_TRUE(LocalMessageNote(4107, &note));
    EXPECT_EQ(mireltest::Flat(note.document), "<im><from>bob@mirel.test/pc</from><id/><report/></im>");
    // A message without a type is of type normal: its receipt is one like the others.
    Inject(
        "<message from=\"bob@mirel.test/pc\" id=\"r3\"><received xmlns=\"urn:xmpp:receipts\" "
        "id=\"m1\"/></message>");
    ASSERT_TRUE(LocalMessageNote(4107, &note));
    EXPECT_EQ(mireltest::Flat(note.document),
              "<im><from>bob@mirel.test/pc</from><id>m1</id><report>received</report></im>");

    // Error messages that no sent message waits for.
    Inject(
        "<message type=\"error\" from=\"bob@mirel.test\" to=\"alice@mirel.test/pc\" id=\"zz\">"
        "<error code=\"503\"><text>t</text><service-unavailable/></error></message>");
    ASSERT_TRUE(LocalChatlinkNote(4099, &note));
    EXPECT_EQ(ChildText(note.document, "error-code"), "503");
    // The reason is the name of the condition element. The text element before it, "t", is passed
    // over.
    EXPECT_EQ(ChildText(note.document, "error-reason"), "service-unavailable");
    EXPECT_EQ(ChildText(note.document, "to"), "alice@mirel.test/pc");
    Inject("<message type=\"error\" id=\"zy\"/>");
    ASSERT_TRUE(LocalChatlinkNote(4099, &note));
    // ChildText gives "<missing>" for an element that is not there, so this tells an absent
    // error-code from an empty one.
    EXPECT_EQ(ChildText(note.document, "error-code"), "<missing>");
    EXPECT_EQ(ChildText(note.document, "from"), "<missing>");

    // An iq get nobody takes: 4100, and the engine answers it with an error.
    Inject("<iq type=\"get\" from=\"bob@mirel.test/pc\" id=\"q1\"><query xmlns=\"urn:test:nobody\"/></iq>");
    ASSERT_TRUE(LocalChatlinkNote(4100, &note));
    EXPECT_NE(note.document.find("urn:test:nobody"), std::string::npos);
    EXPECT_TRUE(server.Expect(
        [](const XmppReceived& r) {
            return r.account == kAlice && r.name == "iq" && r.Attr("type") == "error";
        },
        20000));

    // With the list narrowed to chat, a system message is no longer a message.
    Inject("<message type=\"im-sys\" from=\"sys@mirel.test\" id=\"s1\"><body>s</body></message>");
    ASSERT_TRUE(LocalMessageNote(4106, &note));
    ASSERT_EQ(
        local.Command(CHATLINK::kMessageId, 321, "<im><receive><type-list>chat</type-list></receive></im>"),
        0);
    Inject("<message type=\"im-sys\" from=\"sys@mirel.test\" id=\"s2\"><body>s2</body></message>");
    ASSERT_TRUE(LocalChatlinkNote(4100, &note));
    EXPECT_NE(note.document.find("s2"), std::string::npos);
    // The 4100 for s2 has been read by now, so this checks that s2 was not reported as a message
    // as well.
    EXPECT_FALSE(local.Pending([](const LocalNote& n) { return n.id == 4106; }));
}

TEST_F(MessagePeerTest, ErrorAnswerAndTimeOutOnlyFromTheAddresseeOrTheServer)
{
    LoginLocal();
    LocalNote note;
    // An addressee the server does not know: its error answer.
    const std::string refused = Send(ChatTo("nobody@mirel.test", "x"));
    // The refusal comes as the same 4111 as a success, with the addressee in from and the server's
    // code and condition in place of 0.
    ASSERT_TRUE(LocalMessageNote(4111, &note));
    EXPECT_EQ(mireltest::Flat(note.document), "<im><from>nobody@mirel.test</from><id>" + refused +
                                                  "</id><error-code>404</error-code>"
                                                  "<error-reason>item-not-found</error-reason></im>");

    // A message the server swallows: a third party cannot acknowledge it or fail it.
    const std::string id = Send(ChatTo(kCarol, "lost"));
    // Called for its wait alone: the forged answers below must meet a message that is already out
    // and waiting for its acknowledgement.
    Sent(id);
    Inject("<a xmlns=\"urn:xmpp:sm:2\" id=\"" + id + "\" from=\"mallory@mirel.test\"/>");
    Inject("<message type=\"error\" from=\"mallory@mirel.test\" id=\"" + id +
           "\"><error code=\"500\"/></message>");
    // The foreign acknowledgement ends up as an unclaimed stanza and the foreign error as 4099.
    // Both have been read before the check that no 4111 is pending, so that check does not look
    // too early.
    ASSERT_TRUE(LocalChatlinkNote(4100, &note));
    EXPECT_NE(note.document.find("mallory"), std::string::npos);
    ASSERT_TRUE(LocalChatlinkNote(4099, &note));
    EXPECT_NE(note.document.find("mallory"), std::string::npos);
    EXPECT_FALSE(local.Pending([](const LocalNote& n) { return n.id == 4111; }));

    // Its acknowledgement time-out (15 s by default) on the kit's clock.
    ASSERT_TRUE(LocalMessageNote(4111, &note, [this] { clock.AdvanceTimeMs(500); }));
    EXPECT_EQ(mireltest::Flat(note.document),
              "<im><from>carol@mirel.test</from><id>" + id + "</id><error-code>1003</error-code></im>");

    // Sent again under its first id: the stanza goes under it, and the server's acknowledgement
    // of it is the message's.
    MessageSendMsgRequest again = ChatTo(kCarol, "lost");
    again.m_strEarlierId = QString::fromStdString(id);
    ASSERT_EQ(Send(again), id);
    // The first stanza is still in the server's record, so the resend makes two under the same id.
    // The acknowledgement must not be injected before the second is there: the first attempt has
    // timed out, and nothing else would be waiting for it.
    EXPECT_TRUE(mireltest::WaitFor(
        [&] {
            int sent = 0;
            for (const XmppReceived& r : server.Received())
                sent += r.account == kAlice && r.Attr("id").toStdString() == id ? 1 : 0;
            return sent == 2;
        },
        20000))
        << [&] {
               // Evaluated only when the check fails: it lists all the server received.
               std::string all;
               for (const XmppReceived& r : server.Received())
                   all += r.account.toStdString() + " " + r.xml.toStdString() + "\n";
               return all;
           }();
    Inject("<a xmlns=\"urn:xmpp:sm:2\" id=\"" + id + "\" from=\"mirel.test\"/>");
    ASSERT_TRUE(LocalMessageNote(4111, &note));
    EXPECT_EQ(mireltest::Flat(note.document),
              "<im><from>mirel.test</from><id>" + id + "</id><error-code>0</error-code></im>");
}

TEST_F(MessagePeerTest, AnAcknowledgementFromTheServersDomainCounts)
{
    // The stream binds no JID of its own; the server is still known by the login's domain.
    LoginLocal();
    const std::string id = Send(ChatTo(kDave, "to the server"));
    LocalNote note;
    ASSERT_TRUE(LocalMessageNote(4111, &note));
    EXPECT_EQ(mireltest::Flat(note.document),
              "<im><from>mirel.test</from><id>" + id + "</id><error-code>0</error-code></im>");
    // The acknowledgement was used up by the message and did not turn up a second time as an
    // unclaimed stanza.
    EXPECT_FALSE(local.Pending([](const LocalNote& n) { return n.id == 4100; }));
}

TEST_F(MessagePeerTest, TheSecretaryAcknowledgesAndAnswers)
{
    LoginLocal();
    // Only the help text is replaced. The first case expects the default reply, the second the
    // text set here, so the two answers cannot be confused.
    mirelpeers::SecretaryOptions texts;
    texts.help = QStringLiteral("帮助");
    server.AddModule(std::make_shared<mirelpeers::SecretaryModule>(texts));
    const struct
    {
        const char* to;  // the program writes the secretary's id alone for its help request
        const char* type;
        const char* report;
        QString answer;
    } cases[] = {
        {"10000@mirel.test", "chat", "all", texts.reply},
        {"10000", "im-usage", "", texts.help},
    };
    for (const auto& c : cases) {
        MessageSendMsgRequest request = ChatTo(c.to, QStringLiteral("你好"), QString::fromLatin1(c.report));
        request.m_strType = QString::fromLatin1(c.type);
        const std::string id = Send(request);
        LocalNote note;
        ASSERT_TRUE(LocalMessageNote(4111, &note)) << c.type;
        EXPECT_EQ(ChildText(note.document, "from"), c.to);
        EXPECT_EQ(ChildText(note.document, "id"), id);
        EXPECT_EQ(ChildText(note.document, "error-code"), "0");
        // Only the first case asks for a report, with "all", and gets a receipt of kind "received"
        // besides the result.
        if (*c.report) {
            ASSERT_TRUE(LocalMessageNote(4107, &note));
            EXPECT_EQ(ChildText(note.document, "id"), id);
            EXPECT_EQ(ChildText(note.document, "report"), "received");
        }
        ASSERT_TRUE(LocalMessageNote(4106, &note)) << c.type;
        CXML doc(note.document.c_str());
        MessageRecvdMessage answer;
        ASSERT_TRUE(answer.parser(&doc));
        EXPECT_EQ(answer.m_strFrom, "10000@mirel.test");
        EXPECT_EQ(answer.m_strType, "chat");
        EXPECT_EQ(answer.m_strBody, c.answer);
    }
    // Nothing the secretary sent was left over as an unclaimed stanza or a stray error.
    EXPECT_FALSE(local.Pending([](const LocalNote& n) { return n.id == 4100 || n.id == 4099; }));
}

TEST_F(MessagePeerTest, WithoutAckTimeOutNoAckAttributeAndNoTimeOut)
{
    LoginLocal("<ack>0</ack>");
    const std::string id = Send(ChatTo(kCarol, "quiet"));
    // Without a time-out the stanza does not ask for an acknowledgement, so the ack="true" seen in
    // the other tests is absent.
    EXPECT_EQ(Sent(id).find("ack="), std::string::npos);
    LocalNote note;
    int steps = 0;
    // The first 100 rounds move the clock by 1 s each, up to 100 s and far beyond the default 15
    // s. After that it stands still while the wait runs out.
    EXPECT_FALSE(LocalMessageNote(
        4111, &note, [&] { clock.AdvanceTimeMs(steps++ < 100 ? 1000 : 0); }, 3000));
}

TEST_F(MessagePeerTest, CompletesTheMessageElement)
{
    LoginLocal();
    // The program may hand over a whole message element instead of a bare body. This one has an id
    // to be replaced, children without their namespaces, and one child with a namespace of its
    // own.
    const std::string document =
        "<im><to>bob@mirel.test</to><from>alice@mirel.test/pc</from><message type=\"chat\" id=\"old\">"
        "<body>b</body><html><body>x</body></html><addresses><address type=\"to\" "
        "jid=\"c@mirel.test\"/></addresses>"
        "<fwd xmlns=\"urn:own\"/></message></im>";
    std::string answer;
    ASSERT_EQ(local.Command(CHATLINK::kMessageId, 312, document, &answer), 0);
    const std::string id = ChildText(answer, "id");
    const std::string stanza = Sent(id);
    // The id "old" gives way to the new one in the same place, and from, to and ack follow it.
    // html, its inner body and addresses get their standard namespaces. The plain body and fwd
    // stay as they were.
    EXPECT_EQ(stanza,
              "<message type=\"chat\" id=\"" + id +
                  "\" from=\"alice@mirel.test/pc\" to=\"bob@mirel.test\" ack=\"true\"><body>b</body>"
                  "<html xmlns=\"http://jabber.org/protocol/xhtml-im\"><body "
                  "xmlns=\"http://www.w3.org/1999/xhtml\">x</body>"
                  "</html><addresses xmlns=\"http://jabber.org/protocol/address\"><address type=\"to\" "
                  "jid=\"c@mirel.test\"/></addresses><fwd xmlns=\"urn:own\"/></message>");
}

TEST_F(MessagePeerTest, MessagesKeptForAnAccountThatWasAway)
{
    LoginLocal();
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i) {
        ids.push_back(Send(ChatTo(kBob, QStringLiteral("kept %1").arg(i))));
        LocalNote note;
        // The result is 0 although bob is away: it says that the message was accepted, not that he
        // has read it. Taking each result in turn also leaves none behind for the next round.
        ASSERT_TRUE(LocalMessageNote(4111, &note));
        EXPECT_EQ(ChildText(note.document, "error-code"), "0");
    }
    EXPECT_EQ(server.OfflineCount(kBob), 3);
    // Alice leaves before bob logs in, so that his receipt further down finds her away.
    LogoutLocal();

    LoginRemote();
    for (int i = 0; i < 3; ++i) {
        RemoteNote incoming;
        ASSERT_TRUE(remote.Next("msg", 4106, &incoming));
        CXML doc(incoming.document.c_str());
        MessageRecvdMessage message;
        ASSERT_TRUE(message.parser(&doc));
        // Kept messages arrive in the order they were sent, under their first ids, and each bears
        // the stamp of its delay.
        EXPECT_EQ(message.m_strMsgId.toStdString(), ids[i]);
        EXPECT_EQ(message.m_strBody, QStringLiteral("kept %1").arg(i));
        EXPECT_FALSE(message.m_strDelayStamp.isEmpty());
    }
    // A receipt for the away sender waits for her too, with its delay.
    MessageSendReadReport receipt;
    receipt.m_strId = QString::fromStdString(ids[0]);
    receipt.m_strTo = QString::fromLatin1(kAlice);
    receipt.m_strReport = QStringLiteral("received");
    CXML receiptDoc;
    receipt.coder(&receiptDoc);
    ASSERT_EQ(remote.Command("msg", 313, receiptDoc.GetDoc()), 0);
    // The server must have the receipt before alice logs in. Otherwise it could reach her
    // directly, without the delay element that is checked at the end.
    ASSERT_TRUE(server.Expect(
        [](const XmppReceived& r) { return r.account == kBob && r.Attr("type") == "normal"; }, 20000));
    LoginLocal();
    LocalNote report;
    ASSERT_TRUE(LocalMessageNote(4107, &report));
    EXPECT_EQ(ChildText(report.document, "id"), ids[0]);
    EXPECT_EQ(ChildText(report.document, "report"), "received");
    EXPECT_NE(report.document.find("urn:xmpp:delay"), std::string::npos);
}

}  // namespace

namespace {

// A relay on loopback between a client and the XMPP server: what the client sends goes on to the
// server and is kept, as anyone on the path would see it.
class WireTap
{
public:
    explicit WireTap(int serverPort) : m_serverPort(serverPort) {}
    ~WireTap()
    {
        // The order matters: the flag ends the loops, and shutdown wakes a thread blocked in
        // accept. A thread still joinable when destroyed would end the process, hence the join.
        // After a failed Start there is no thread to wait for.
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        if (m_thread.joinable())
            m_thread.join();
    }
    bool Start()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0 in the zeroed address, so the system picks a free one, and getsockname
        // reads it back for Port.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        m_port = ntohs(address.sin_port);
        // The thread starts last, when the listener and the port are set and no longer change.
        m_thread = std::thread([this] { Run(); });
        return true;
    }
    int Port() const { return m_port; }
    std::string Seen()
    {
        // The relay thread may be appending at this moment, so the caller gets a copy made under
        // the lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

private:
    void Run()
    {
        // Serves one connection at a time, and the next waits in the listen queue until Relay
        // returns. A failing accept, as after the destructor's shutdown, ends the thread.
        while (!m_stop) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(m_serverPort));
            if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
                Relay(client, server);
            ::close(server);
            ::close(client);
        }
    }
    void Relay(int client, int server)
    {
        char buffer[16384];
        while (!m_stop) {
            // The 100 ms limit lets a quiet connection notice m_stop. When it runs out, revents is
            // 0 for both sockets and the loop goes round again.
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(fds, 2, 100) < 0)
                return;
            for (int i = 0; i < 2; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                // Zero means that this side has closed, a negative value an error. Either one ends
                // the relay in both directions, and Run closes both sockets.
                const ssize_t n = ::recv(fds[i].fd, buffer, sizeof(buffer), 0);
                if (n <= 0)
                    return;
                // Client data is recorded before it is sent on, so whatever the server has
                // received is already in m_seen. The server's replies are not kept. The lock
                // covers the append alone, not the send, which may block.
                if (i == 0) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_seen.append(buffer, static_cast<size_t>(n));
                }
                // A short send ends the relay, as the rest of the block would be lost from the
                // stream. MSG_NOSIGNAL turns a closed peer into an error return instead of a
                // signal that would kill the test process.
                if (::send(i == 0 ? server : client, buffer, static_cast<size_t>(n), MSG_NOSIGNAL) != n)
                    return;
            }
        }
    }

    int m_serverPort;
    int m_listener = -1;
    int m_port = 0;
    // Atomic because the destructor sets it on the test's thread while Run and Relay read it on
    // theirs.
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::string m_seen;
    std::thread m_thread;
};

}  // namespace

// With TLS on (the client's default) the stream is encrypted before the token goes out, even
// against a server that only offers TLS; the CA comes with the register document. A server that
// offers no TLS gets no login at all, so the token never crosses the path in clear.
TEST_F(MessagePeerTest, WithTlsOnTheTokenAndMessageBodiesNeverCrossThePathInClear)
{
    // Takes back the default from SetUp, so the login below can succeed only with the CA file
    // named in the register document.
    talk_base::SSLAdapter::SetDefaultCAFile(std::string());
    const std::string tls = std::string(kTls) + "<ca-file>" + s_cert->CaFile().toStdString() + "</ca-file>";
    // The mechanism's own form of the token. It is searched for too, since looking for the bare
    // token alone could miss it in that form.
    const std::string credential = buzz::SaslTokenMechanism::MakeCredential("pc", kAlice, "token-alice");
    const std::string body = "a body nobody on the path may read 4242";
    // Replaces the server SetUp started with one that differs in its starttls option, and adds the
    // accounts again. The port is read anew afterwards, when the tap is built on it.
    auto restart = [&](const QString& starttls) {
        server.Stop();
        mirelpeers::XmppServerOptions options;
        options.certFile = s_cert->CertFile();
        options.keyFile = s_cert->KeyFile();
        options.starttls = starttls;
        ASSERT_TRUE(server.Start(options));
        server.AddAccount({kAlice, "", "token-alice"});
        server.AddAccount({kBob, "", "token-bob"});
    };
    restart(QStringLiteral("supported"));
    {
        // The tap lives in this block alone. The logout at its end still passes through it, and it
        // is gone before the server restarts.
        WireTap tap(server.Port());
        ASSERT_TRUE(tap.Start());
        // LoginLocal cannot be used, as it goes straight to the server's port. The client has to
        // be pointed at the tap's.
        ASSERT_EQ(
            local.Command(CHATLINK::kRegisterId, 101,
                          mireltest::RegisterDocument("alice@mirel.test/pc", "token-alice", tap.Port(), tls)),
            0);
        LocalNote note;
        ASSERT_TRUE(local.Next(CHATLINK::kRegisterId, 4096, &note));
        ASSERT_EQ(ChildText(note.document, "error-code"), "0") << note.document;
        const std::string id = Send(ChatTo(kBob, QString::fromStdString(body)));
        // Shows that the body did arrive and waits until it has, so its absence from the tap's
        // record means encryption and not a message still on its way.
        EXPECT_NE(Sent(id).find(body), std::string::npos) << "the server reads it after TLS";
        const std::string seen = tap.Seen();
        // The opening of the stream has to be readable in the record. Without this check, a tap
        // that recorded nothing would pass the search below.
        EXPECT_NE(seen.find("starttls"), std::string::npos) << seen.substr(0, 400);
        for (const std::string& secret : {std::string("token-alice"), credential, body})
            EXPECT_EQ(seen.find(secret), std::string::npos) << secret;
        LogoutLocal();
    }
    restart(QString());
    {
        WireTap tap(server.Port());
        ASSERT_TRUE(tap.Start());
        ASSERT_EQ(
            local.Command(CHATLINK::kRegisterId, 101,
                          mireltest::RegisterDocument("alice@mirel.test/pc", "token-alice", tap.Port(), tls)),
            0);
        LocalNote note;
        ASSERT_TRUE(local.Next(CHATLINK::kRegisterId, 4096, &note));
        // The login ends with a notification, not with silence, and its code is not 0.
        EXPECT_NE(ChildText(note.document, "error-code"), "0") << note.document;
        const std::string seen = tap.Seen();
        // The client did connect and open its stream through the tap, so the missing token is not
        // due to a connection that never came about. No message was sent here, so the body is not
        // looked for.
        EXPECT_NE(seen.find("<stream"), std::string::npos) << "the stream was begun";
        for (const std::string& secret : {std::string("token-alice"), credential})
            EXPECT_EQ(seen.find(secret), std::string::npos) << secret;
    }
}
