// The register service against the operator's XMPP server, on chatlink's XMPP thread and behind the
// host's notification routing: login results (success, refusal, time-out at the socket), the end
// of a session (logout, conflict, the server closing the stream, heartbeat loss), the heartbeat's
// timing on the kit's fake clock, and the acknowledgements sent for incoming stanzas.
#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/core/XmppThread.h"
#include "components/chatlink/register/Register.h"
#include "components/chatlink/register/RegisterEntry.h"
#include "operator/xmpp/XmlNode.h"
#include "operator/xmpp/XmppServer.h"
#include "platform/compframe/XSFrame.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/talkbase/FakeClock.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using mirelpeers::XmppReceived;

namespace {

// A document's text without the line breaks the writer puts between elements.
std::string Flat(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
               text.end());
    return text;
}

// The document is kept as text, because the callback is handed only a pointer and the tests read
// the note later on another thread.
struct Note
{
    int id;
    std::string document;
};

// Notifications of the register service, from whatever thread sends them.
struct NoteBox
{
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Note> notes;
} g_notes;

// Runs on the sending thread, so it copies the document under the lock and wakes the waiting test.
// A notification without a document is kept with an empty text.
int CollectNote(const char*, int id, CXML* document)
{
    std::lock_guard<std::mutex> guard(g_notes.lock);
    g_notes.notes.push_back({id, document ? document->GetDoc() : std::string()});
    g_notes.changed.notify_all();
    return 0;
}

// The marker keeps an absent element apart from one that is present but empty, and HasChild relies
// on it. A document whose root is not reg counts as lacking the element.
std::string Child(const std::string& document, const char* name)
{
    CXML doc(document.c_str());
    doc.ResetPos();
    if (!doc.FindElem("reg") || !doc.FindChildElem(name))
        return "<missing>";
    return doc.GetChildData();
}

bool HasChild(const std::string& document, const char* name)
{
    return Child(document, name) != "<missing>";
}

// Bounded real-time wait for a condition that another thread makes true.
bool WaitUntil(const std::function<bool()>& done)
{
    return mireltest::WaitFor(done, 20000);
}

class RegisterPeerTest : public ::testing::Test
{
protected:
    // The server is given this interval in its options, and the tests calculate their clock steps
    // from it in milliseconds: 60 s makes 60000.
    static constexpr int kHeartbeatSeconds = 60;
    static constexpr int64_t kInterval = kHeartbeatSeconds * 1000;

    void SetUp() override
    {
        // Clock, frame and subscriptions come before the service, so that no thread starts on the
        // real clock and no early notification is missed.
        talk_base::SetClockForTesting(&clock);
        ASSERT_EQ(XSInitializeFrame(), 0);
        // 4096 is the result of a login and 4097 the end of a session. No test expects 4101, but
        // it is collected as well, so that an unexpected one would show up in the id checks or in
        // the count of untaken notes.
        for (int id : {4096, 4097, 4101})
            XSSubNotify(CHATLINK::kRegisterId, id, &CollectNote);
        {
            std::lock_guard<std::mutex> guard(g_notes.lock);
            // The list outlives the fixture, while m_taken starts again at 0 for every test.
            // Leftover notes would be taken for those of the new test.
            g_notes.notes.clear();
        }
        mirelpeers::XmppServerOptions options;
        options.heartbeat = kHeartbeatSeconds;
        ASSERT_TRUE(server.Start(options));
        server.AddAccount({"alice@mirel.test", "", "token-alice"});
        zorv = new CHATLINK::CRcsZorvClient;
        CHATLINK::SetZorvClient(zorv);
        REGISTER_XSCInitialize(nullptr);
        ASSERT_TRUE(zorv->Init());
    }

    void TearDown() override
    {
        // The service is shut down first, while its client still exists. The shared pointer is
        // cleared before the client is deleted, so that nobody can fetch a pointer to a destroyed
        // object. The clock goes back last, when client, frame and server have ended.
        REGISTER_XSCUninitialize(nullptr);
        CHATLINK::SetZorvClient(nullptr);
        delete zorv;
        XSUninitializeFrame();
        server.Stop();
        talk_base::SetClockForTesting(nullptr);
    }

    // Port 0 stands for the running server's port; a test that needs a dead end passes another.
    // The extra text is inserted as XML, unescaped, as the last children of reg.
    std::string Document(const std::string& extra, const std::string& token = "token-alice", int port = 0)
    {
        return "<reg><jid>alice@mirel.test/pc</jid><server-ip>127.0.0.1</server-ip><server-port>" +
               std::to_string(port ? port : server.Port()) + "</server-port><auth-token>" + token +
               "</auth-token><client-type>pc</client-type>" + extra + "</reg>";
    }

    // An empty string means a command without any document and is passed as a null pointer, so an
    // empty reg element has to be written out.
    int Command(int id, const std::string& document, std::string* answer = nullptr)
    {
        CXML input(document.c_str());
        CXML output;
        const int rc = REGISTER_XSCCmdCallBack(id, document.empty() ? nullptr : &input, &output);
        if (answer)
            *answer = Flat(output.GetDoc());
        return rc;
    }

    // The next notification after the ones already taken (bounded real-time wait).
    bool NextNote(Note* out, int timeoutMs = 20000)
    {
        // The condition is checked before the first wait, so a note that came earlier is returned
        // at once. Counting m_taken up hands the notes out in the order of their arrival. The wait
        // uses real time and is not affected by the fake clock.
        std::unique_lock<std::mutex> guard(g_notes.lock);
        const bool got = g_notes.changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                                  [this] { return g_notes.notes.size() > m_taken; });
        if (got)
            *out = g_notes.notes[m_taken++];
        return got;
    }
    size_t Untaken()
    {
        std::lock_guard<std::mutex> guard(g_notes.lock);
        return g_notes.notes.size() - m_taken;
    }

    // The answer only confirms that the command was accepted, and the login's result follows as a
    // notification. The note is returned without judging it, so each caller has to check its id or
    // error code.
    Note Login(const std::string& extra = std::string())
    {
        std::string answer;
        EXPECT_EQ(Command(101, Document(extra), &answer), 0);
        EXPECT_EQ(answer, "<reg><ret>0</ret></reg>");
        Note note{};
        EXPECT_TRUE(NextNote(&note));
        return note;
    }

    // Reads a value of the session core on the XMPP thread.
    template <typename F>
    int OnXmppThread(F read)
    {
        int value = 0;
        zorv->Thread()->Invoke([&] { value = read(*REGISTER::RegisterCore()); });
        return value;
    }
    bool WaitOnXmppThread(const std::function<bool(REGISTER::CRegister&)>& done)
    {
        // Each try is a separate call on the XMPP thread, so that thread is free to work between
        // two tries.
        return WaitUntil(
            [&] { return OnXmppThread([&](REGISTER::CRegister& r) { return done(r) ? 1 : 0; }) != 0; });
    }

    talk_base::FakeClock clock;
    mirelpeers::XmppServer server;
    CHATLINK::CRcsZorvClient* zorv = nullptr;
    size_t m_taken = 0;
};

TEST_F(RegisterPeerTest, CommandsAnswerAtOnce)
{
    std::string answer;
    // A refused login document still makes the command return 0, and the code stands only in the
    // answer. Command 106 below returns the code as well.
    EXPECT_EQ(Command(101, std::string(), &answer), 0);
    EXPECT_EQ(answer, "<reg><ret>1001</ret></reg>");
    EXPECT_EQ(Command(101, "<reg><jid>a@b/c</jid></reg>", &answer), 0);
    EXPECT_EQ(answer, "<reg><ret>1002</ret></reg>");
    EXPECT_EQ(Command(106, "<reg><net-check>Start</net-check></reg>", &answer), 1002);
    EXPECT_EQ(answer, "<reg><ret>1002</ret></reg>");
    // An unknown command number gives -1.
    EXPECT_EQ(Command(999, "<reg/>"), -1);
    Note note;
    // Logging out without a session is accepted at first. That there was nothing to end is told by
    // the notification, 4097 with 1104.
    EXPECT_EQ(Command(102, std::string(), &answer), 0);
    EXPECT_EQ(answer, "<reg><ret>0</ret></reg>");
    ASSERT_TRUE(NextNote(&note));  // nothing was sent for the rejected documents
    EXPECT_EQ(note.id, 4097);
    EXPECT_EQ(Child(note.document, "error-code"), "1104");
}

TEST_F(RegisterPeerTest, LoginThenLogoutTwice)
{
    Note note = Login();
    EXPECT_EQ(note.id, 4096);
    EXPECT_EQ(Child(note.document, "error-code"), "0");
    EXPECT_NE(Child(note.document, "time-stamp"), "");
    EXPECT_FALSE(Child(note.document, "session-id").empty());
    EXPECT_FALSE(HasChild(note.document, "server-error-reason"));
    EXPECT_EQ(server.OnlineAccounts(), QStringList({"alice@mirel.test"}));

    // A second register while logged in repeats the result.
    ASSERT_EQ(Command(101, Document("")), 0);
    Note again;
    ASSERT_TRUE(NextNote(&again));
    EXPECT_EQ(again.id, 4096);
    EXPECT_EQ(Child(again.document, "error-code"), "0");
    // The same session id shows that the second command repeated the result and did not open
    // another session.
    EXPECT_EQ(Child(again.document, "session-id"), Child(note.document, "session-id"));

    ASSERT_EQ(Command(102, std::string()), 0);
    ASSERT_TRUE(NextNote(&note));
    EXPECT_EQ(note.id, 4097);
    EXPECT_EQ(Child(note.document, "error-code"), "0");
    // The first logout ended the session, so this one meets the same state as a logout without any
    // login.
    ASSERT_EQ(Command(102, std::string()), 0);
    ASSERT_TRUE(NextNote(&note));
    EXPECT_EQ(note.id, 4097);
    EXPECT_EQ(Child(note.document, "error-code"), "1104");
}

TEST_F(RegisterPeerTest, RefusedLoginCarriesTheServersCodeAndReasonOnce)
{
    std::string answer;
    ASSERT_EQ(Command(101, Document("", "wrong-token"), &answer), 0);
    Note note;
    ASSERT_TRUE(NextNote(&note));
    EXPECT_EQ(note.id, 4096);
    // Three values stay separate: chatlink's own code 1101, the server's code 401, and the name of
    // the server's condition.
    EXPECT_EQ(Child(note.document, "error-code"), "1101");
    EXPECT_EQ(Child(note.document, "server-error-code"), "401");
    EXPECT_EQ(Child(note.document, "server-error-reason"), "not-authorized");
    EXPECT_FALSE(HasChild(note.document, "time-stamp"));

    // The next login succeeds, without the earlier refusal's texts.
    note = Login();
    EXPECT_EQ(Child(note.document, "error-code"), "0");
    EXPECT_FALSE(HasChild(note.document, "server-error-code"));
    EXPECT_FALSE(HasChild(note.document, "server-error-reason"));
}

TEST_F(RegisterPeerTest, EndsOfAnOpenSession)
{
    // The conflict text closes the stream as well, but the session must end with 1102 and not with
    // the 1012 of a plain close. A null reason means that the element has to be absent, not empty.
    const struct
    {
        const char* name;
        QByteArray raw;
        const char* code;
        const char* reason;
    } cases[] = {
        {"conflict",
         "<stream:error><conflict "
         "xmlns=\"urn:ietf:params:xml:ns:xmpp-streams\"/></stream:error></stream:stream>",
         "1102", "conflict"},
        {"server closes the stream", "</stream:stream>", "1012", nullptr},
    };
    // Both cases run in one fixture, so the service has to be ready for a login after each. A
    // second end notification from the first case would be taken for the result of the next login
    // and fail there.
    for (const auto& c : cases) {
        Note note = Login();
        ASSERT_EQ(Child(note.document, "error-code"), "0") << c.name;
        ASSERT_TRUE(server.Inject("alice@mirel.test", c.raw)) << c.name;
        ASSERT_TRUE(NextNote(&note)) << c.name;
        EXPECT_EQ(note.id, 4097) << c.name;
        EXPECT_EQ(Child(note.document, "error-code"), c.code) << c.name;
        if (c.reason) {
            EXPECT_EQ(Child(note.document, "server-error-reason"), c.reason) << c.name;
        } else {
            EXPECT_FALSE(HasChild(note.document, "server-error-reason")) << c.name;
        }
        // The pump of the ended session is gone before the next login.
        ASSERT_TRUE(
            WaitOnXmppThread([this](REGISTER::CRegister&) { return !zorv->Thread()->CurrentPump(); }));
    }
}

TEST_F(RegisterPeerTest, ConnectionAttemptTimingOutAtTheSocket)
{
    // A listener whose only queue place is taken: further connection attempts are never answered.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> fillers;
    // The sockets don't block, because a connection that finds the queue full would hold up the
    // test. They stay open until the end, since closing them could free the place in the queue.
    for (int i = 0; i < 2; ++i) {
        const int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        fillers.push_back(s);
    }
    ASSERT_EQ(Command(101, Document("<timeout>120</timeout>", "token-alice", ntohs(address.sin_port))), 0);
    Note note;
    bool got = false;
    // The clock moves a second at a time, with up to 50 ms of real time after each step for the
    // other threads to react. That is at most 60 s on the fake clock and about 3 s of waiting. The
    // loop only notices the note; m_taken does not change, and NextNote takes it afterwards.
    for (int second = 0; second < 60 && !got; ++second) {
        clock.AdvanceTimeMs(1000);
        std::unique_lock<std::mutex> guard(g_notes.lock);
        got = g_notes.changed.wait_for(guard, std::chrono::milliseconds(50),
                                       [this] { return g_notes.notes.size() > m_taken; });
    }
    // A component thread that a loaded machine kept waiting sees the advanced clock late: the
    // note is waited for on the clock as it stands.
    ASSERT_TRUE(NextNote(&note, 50000));
    // A connection that fails is reported as a login result, 4096, and not as the end of a
    // session, because none was open.
    EXPECT_EQ(note.id, 4096);
    EXPECT_EQ(Child(note.document, "error-code"), "1011");
    for (int s : fillers)
        close(s);
    close(listener);
}

TEST_F(RegisterPeerTest, LoginThroughAnHttpProxyThatCannotBeReachedFails)
{
    // A port with nothing behind it.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    const std::string proxy = "<proxy><type>http</type><host>127.0.0.1</host><port>" +
                              std::to_string(ntohs(address.sin_port)) + "</port></proxy>";
    ASSERT_EQ(Command(101, Document(proxy)), 0);
    Note note;
    bool got = false;
    // A refused connection may be reported without any time passing, so each round waits first and
    // moves the clock only if nothing came.
    for (int second = 0; second < 60 && !got; ++second) {
        std::unique_lock<std::mutex> guard(g_notes.lock);
        got = g_notes.changed.wait_for(guard, std::chrono::milliseconds(50),
                                       [this] { return g_notes.notes.size() > m_taken; });
        // The lock is released before the clock moves, so that CollectNote can store a note
        // meanwhile.
        guard.unlock();
        if (!got)
            clock.AdvanceTimeMs(1000);
    }
    // As above: a thread kept waiting by a loaded machine answers on the clock as it stands.
    ASSERT_TRUE(NextNote(&note, 50000));
    EXPECT_EQ(note.id, 4096);
    // Just a failure is required here, without fixing which code it has.
    EXPECT_NE(Child(note.document, "error-code"), "0");
    // The service takes the next login as usual.
    note = Login();
    EXPECT_EQ(Child(note.document, "error-code"), "0");
}

// Pings as the server saw them, on the kit's clock.
struct PingLog
{
    std::mutex lock;
    std::vector<int64_t> times;
    std::vector<int64_t> Times()
    {
        std::lock_guard<std::mutex> guard(lock);
        return times;
    }
};

// Any other stanza makes the hooks below return false, so login and logout still get the server's
// usual treatment.
bool IsPing(const mirelpeers::XmlNode& element)
{
    return element.LocalName() == QLatin1String("iq") && element.FirstChild(QStringLiteral("ping"));
}

TEST_F(RegisterPeerTest, UnansweredPingsEndTheSessionAtTheLimit)
{
    PingLog pings;
    server.SetHook([&pings](mirelpeers::XmppLink*, const mirelpeers::XmlNode& element) {
        if (!IsPing(element))
            return false;
        std::lock_guard<std::mutex> guard(pings.lock);
        pings.times.push_back(talk_base::TimeMs());
        return true;  // never answered
    });
    // The fake clock stands still during the login, so the session also begins at this time and
    // the sums below are exact.
    const int64_t start = talk_base::TimeMs();
    Note note = Login("<max-heartbeat-count>3</max-heartbeat-count>");
    ASSERT_EQ(Child(note.document, "error-code"), "0");
    const auto pingCount = [&pings] { return pings.Times().size(); };
    // Each round first lets the interval pass and then the 15 s in which a pong could come.
    // Waiting until the server has seen the ping keeps the clock from running ahead of the thread
    // that sends it, which would shift the recorded times.
    for (int missed = 1; missed <= 3; ++missed) {
        clock.AdvanceTimeMs(kInterval);
        ASSERT_TRUE(WaitUntil([&] { return pingCount() == static_cast<size_t>(missed); }));
        EXPECT_EQ(Untaken(), 0u);
        clock.AdvanceTimeMs(15000);
        // The third miss ends the session, so the counter is checked only after the first two; the
        // last one shows itself through the notification.
        if (missed < 3) {
            ASSERT_TRUE(
                WaitOnXmppThread([missed](REGISTER::CRegister& r) { return r.MissedPongs() == missed; }));
        }
    }
    ASSERT_TRUE(NextNote(&note));
    EXPECT_EQ(note.id, 4097);
    EXPECT_EQ(Child(note.document, "error-code"), "1103");
    // A new interval starts only when the unanswered ping has timed out. The pings come at 60000,
    // 135000 and 210000 ms, and the session ends 15000 ms after the last, at 225000.
    EXPECT_EQ(talk_base::TimeMs() - start, 3 * kInterval + 45000);
    EXPECT_EQ(pings.Times(), (std::vector<int64_t>{start + kInterval, start + 2 * kInterval + 15000,
                                                   start + 3 * kInterval + 30000}));
}

TEST_F(RegisterPeerTest, AnsweredPingsIncludingAnErrorKeepTheHeartbeatGoing)
{
    PingLog pings;
    server.SetHook([&pings](mirelpeers::XmppLink* link, const mirelpeers::XmlNode& element) {
        if (!IsPing(element))
            return false;
        size_t n;
        {
            std::lock_guard<std::mutex> guard(pings.lock);
            pings.times.push_back(talk_base::TimeMs());
            n = pings.times.size();
        }
        const QByteArray id = element.Attr(QStringLiteral("id")).toUtf8();
        // The second ping gets an error as its answer. It still proves that the server can be
        // reached, so it has to count as a pong.
        if (n == 2) {
            link->Send(
                "<iq type=\"error\" id=\"" + id +
                "\" from=\"mirel.test\"><error type=\"cancel\" code=\"501\">"
                "<feature-not-implemented xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/></error></iq>");
        } else {
            link->Send("<iq type=\"result\" id=\"" + id + "\" from=\"mirel.test\"/>");
        }
        return true;
    });
    const int64_t start = talk_base::TimeMs();
    // With a limit of 1 a single missed pong would end the session, so the error answer can't go
    // uncounted without the test noticing.
    Note note = Login("<max-heartbeat-count>1</max-heartbeat-count>");
    ASSERT_EQ(Child(note.document, "error-code"), "0");
    for (int n = 1; n <= 3; ++n) {
        clock.AdvanceTimeMs(kInterval);
        // The clock may move on only after the pong has been handled; otherwise the time for this
        // ping could run out although its answer is on the way.
        ASSERT_TRUE(WaitOnXmppThread([n](REGISTER::CRegister& r) { return r.Pongs() == n; })) << n;
        EXPECT_EQ(OnXmppThread([](REGISTER::CRegister& r) { return r.MissedPongs(); }), 0);
    }
    // Answered pings add no waiting time: they come at 60000, 120000 and 180000 ms, without the
    // 15000 that every unanswered one costs above.
    EXPECT_EQ(pings.Times(),
              (std::vector<int64_t>{start + kInterval, start + 2 * kInterval, start + 3 * kInterval}));
    EXPECT_EQ(Untaken(), 0u);  // no 1103, the session stays open
    EXPECT_EQ(server.OnlineAccounts(), QStringList({"alice@mirel.test"}));
}

TEST_F(RegisterPeerTest, IncomingStanzasAreAcknowledged)
{
    Note note = Login();
    ASSERT_EQ(Child(note.document, "error-code"), "0");
    // Four stanzas go in together and three are acknowledged: the iq, which asks for it with its
    // ack attribute, and both messages. The presence has an id and still gets no acknowledgement.
    ASSERT_TRUE(server.Inject(
        "alice@mirel.test",
        "<presence id=\"p1\" from=\"bob@mirel.test/pc\" to=\"alice@mirel.test/pc\"/>"
        "<iq type=\"set\" id=\"i1\" ack=\"true\" from=\"bob@mirel.test/pc\"/>"
        "<message id=\"m1\" type=\"chat\" from=\"bob@mirel.test/pc\" to=\"alice@mirel.test/pc\">"
        "<body>hi</body></message>"
        "<message type=\"chat\" from=\"bob@mirel.test/pc\"><body>no id</body></message>"));
    std::vector<XmppReceived> acks;
    // The condition collects the acknowledgements as it goes and is met at the third. They come in
    // the order of the stanzas, so index 0 belongs to the iq.
    ASSERT_TRUE(server.Expect(
        [&acks](const XmppReceived& r) {
            if (r.name == QLatin1String("a"))
                acks.push_back(r);
            return acks.size() == 3;
        },
        20000));
    EXPECT_EQ(acks[0].Attr("id"), "i1");
    EXPECT_EQ(acks[0].Attr("to"), "bob@mirel.test/pc");
    EXPECT_EQ(acks[1].Attr("id"), "m1");
    // The acknowledgement goes back to the sender, so the message's two addresses change places.
    EXPECT_EQ(acks[1].Attr("to"), "bob@mirel.test/pc");
    EXPECT_EQ(acks[1].Attr("from"), "alice@mirel.test/pc");
    // A message without an id is acknowledged too, and there is no id to give back.
    EXPECT_EQ(acks[2].Attr("id"), "");
    EXPECT_TRUE(acks[1].xml.startsWith("<a xmlns=\"urn:xmpp:sm:2\""));
    // The presence was sent first, so an acknowledgement for it would have arrived before the
    // three already seen.
    EXPECT_FALSE(server.Find(
        [](const XmppReceived& r) { return r.name == QLatin1String("a") && r.Attr("id") == "p1"; }));
}

}  // namespace
