// The register service without a server: the register and network-check documents, the
// acknowledgement of incoming stanzas, and the network monitor driven by an interface source of
// the test and, where the machine allows it, by the real interfaces of a network namespace.
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/register/AckTask.h"
#include "components/chatlink/register/NetworkMonitor.h"
#include "components/chatlink/register/NetworkSource.h"
#include "components/chatlink/register/RegisterConfig.h"
#include "tests/platform/talkbase/FakeClock.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace REGISTER;

namespace {

// A document's text without the line breaks the writer puts between elements.
std::string Flat(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
               text.end());
    return text;
}

// ---- documents ----

std::string Reg(const std::string& children)
{
    // The writer of the documents below only has to name the children; a row without a reg root
    // builds its text by hand.
    return "<reg>" + children + "</reg>";
}

// Base for the documents below, enough for code 0 without any other child.
// OptionalFieldsAndTheirDefaults checks the jid and port 5222 given here, so a change must be made
// there too.
const std::string kRequired =
    "<jid>alice@mirel.test/pc</jid><server-ip>127.0.0.1</server-ip><server-port>5222</server-port>"
    "<auth-token>t0k</auth-token><client-type>pc</client-type>";

struct ParseCase
{
    const char* name;
    std::string document;  // empty: no document at all
    int code;
};

TEST(RegisterConfigTest, ResultCodesOfTheRegisterDocument)
{
    // 1001 stands for a null document; 1002 for one without the reg root, with a required child
    // missing or empty, or with a proxy element that has no type or an empty one. The order of the
    // children does not matter, and a proxy with a type is accepted without host or port.
    const ParseCase cases[] = {
        {"no document", "", 1001},
        {"no reg", "<xmpp>" + kRequired + "</xmpp>", 1002},
        {"complete without proxy", Reg(kRequired), 0},
        {"children in another order",
         Reg("<client-type>pc</client-type><auth-token>t</auth-token>"
             "<server-port>1</server-port><server-ip>h</server-ip><jid>a@b/c</jid>"),
         0},
        {"empty jid",
         Reg("<jid/><server-ip>h</server-ip><server-port>1</server-port><auth-token>t</auth-token>"
             "<client-type>pc</client-type>"),
         1002},
        {"no auth-token",
         Reg("<jid>a@b/c</jid><server-ip>h</server-ip><server-port>1</server-port>"
             "<client-type>pc</client-type>"),
         1002},
        {"proxy without type", Reg(kRequired + "<proxy><host>p</host><port>8080</port></proxy>"), 1002},
        {"proxy with an empty type", Reg(kRequired + "<proxy><type/></proxy>"), 1002},
        {"proxy with type", Reg(kRequired + "<proxy><type>socks</type></proxy>"), 0},
    };
    for (const ParseCase& c : cases) {
        CXMLRegisterConfig config;
        CXML input(c.document.c_str());
        CXML output;
        // The empty row passes a null pointer, so it tests the missing argument and not an empty
        // CXML.
        EXPECT_EQ(config.Parse(c.document.empty() ? nullptr : &input), c.code) << c.name;
        // Result is called after failed parses as well: the config keeps its code, so a 1002 from
        // Parse comes back as the ret child of the answer.
        config.Result(&output);
        EXPECT_EQ(Flat(output.GetDoc()), "<reg><ret>" + std::to_string(c.code) + "</ret></reg>") << c.name;
    }
}

TEST(RegisterConfigTest, OptionalFieldsAndTheirDefaults)
{
    struct Case
    {
        const char* extra;
        int tls, limit, timeout, ack;
        bool httpProxy;
        int https = 0;
    };
    // The columns after the extra text are tls, heartbeat limit, login timeout, ack timeout and
    // proxy flag; the first row holds the defaults. A number is read from the front of the text: 3
    // followed by pings gives 3 and x3 gives 0, while an empty element keeps the default 10.
    // Timeouts of 0 and -5 fall back to 20. Case is ignored for use-tls but not for the proxy
    // type, so HTTP leaves the flag false.
    const Case cases[] = {
        {"", 0, 10, 20, -1, false},
        {"<use-tls>TrUe</use-tls>", 1, 10, 20, -1, false},
        {"<use-tls>1</use-tls>", 1, 10, 20, -1, false},
        {"<use-tls>yes</use-tls>", 0, 10, 20, -1, false},
        {"<max-heartbeat-count>x3</max-heartbeat-count>", 0, 0, 20, -1, false},
        {"<max-heartbeat-count></max-heartbeat-count>", 0, 10, 20, -1, false},
        {"<max-heartbeat-count> 3 pings</max-heartbeat-count>", 0, 3, 20, -1, false},
        {"<timeout>0</timeout>", 0, 10, 20, -1, false},
        {"<timeout>-5</timeout>", 0, 10, 20, -1, false},
        {"<timeout>7</timeout><ack>2</ack>", 0, 10, 7, 2, false},
        {"<ack></ack>", 0, 10, 20, -1, false},
        {"<proxy><type>http</type><host>px</host><port>3128</port></proxy>", 0, 10, 20, -1, true},
        {"<proxy><type>HTTP</type></proxy>", 0, 10, 20, -1, false},
        {"<server-https>1</server-https><proxy><type>http</type></proxy>", 0, 10, 20, -1, true, 1},
    };
    for (const Case& c : cases) {
        CXMLRegisterConfig config;
        CXML input(Reg(kRequired + c.extra).c_str());
        ASSERT_EQ(config.Parse(&input), 0) << c.extra;
        EXPECT_EQ(config.m_useTls, c.tls) << c.extra;
        EXPECT_EQ(config.m_heartbeatLimit, c.limit) << c.extra;
        EXPECT_EQ(config.m_loginTimeout, c.timeout) << c.extra;
        EXPECT_EQ(config.m_ackTimeout, c.ack) << c.extra;
        EXPECT_EQ(config.m_httpProxy, c.httpProxy) << c.extra;
        EXPECT_EQ(config.m_serverHttps, c.https) << c.extra;
    }
    CXMLRegisterConfig config;
    CXML input(Reg(kRequired + "<proxy><type>http</type><host>px</host><port>3128</port><user>u</user>"
                               "<pwd>secret</pwd></proxy><session-id>s1</session-id>")
                   .c_str());
    ASSERT_EQ(config.Parse(&input), 0);
    EXPECT_EQ(config.m_jid, "alice@mirel.test/pc");
    EXPECT_EQ(config.m_serverPort, 5222);
    EXPECT_EQ(config.m_proxyHost, "px");
    EXPECT_EQ(config.m_proxyPort, 3128);
    EXPECT_EQ(config.m_proxyUser, "u");
    EXPECT_EQ(config.m_proxyPassword, "secret");
    EXPECT_EQ(config.m_sessionId, "s1");
}

TEST(RegisterConfigTest, NetworkCheckDocument)
{
    // Unlike the register document, one without a reg root is accepted here, with an empty check
    // and interval 1. Inside reg, net-check must be exactly start or stop: Start with a capital
    // gives 1002. An interval of -2 becomes 1.
    const struct
    {
        std::string document;
        int code;
        const char* check;
        int interval;
    } cases[] = {
        {"", 1001, "", 1},
        {"<other/>", 0, "", 1},
        {Reg("<net-check>start</net-check><interval>3</interval>"), 0, "start", 3},
        {Reg("<net-check>stop</net-check>"), 0, "stop", 1},
        {Reg("<net-check>start</net-check><interval>-2</interval>"), 0, "start", 1},
        {Reg("<net-check>Start</net-check>"), 1002, "Start", 1},
        {Reg("<net-check></net-check>"), 1002, "", 1},
        {Reg("<interval>3</interval>"), 1002, "", 1},
    };
    for (const auto& c : cases) {
        CXMLNetStateParam param;
        CXML input(c.document.c_str());
        EXPECT_EQ(param.Parse(c.document.empty() ? nullptr : &input), c.code) << c.document;
        if (c.code == 0) {
            EXPECT_EQ(param.m_check, c.check) << c.document;
            EXPECT_EQ(param.m_interval, c.interval) << c.document;
        }
    }
}

// ---- acknowledgements ----

TEST(AckTaskTest, WhatIsAcknowledgedAndHow)
{
    // A message in the simplified namespace is acknowledged without asking for it, an iq when its
    // ack attribute is true, a presence not at all. The ack swaps the addresses: from a@d/r
    // becomes to a@d/r. A missing id still yields an empty id attribute, but a missing address is
    // left out.
    const struct
    {
        const char* stanza;
        const char* ack;  // null: none
    } cases[] = {
        {"<message xmlns=\"jabber:client:simplified\" id=\"m1\" from=\"a@d/r\" to=\"b@d/r\" type=\"chat\">"
         "<body>hi</body></message>",
         "<a xmlns=\"urn:xmpp:sm:2\" id=\"m1\" to=\"a@d/r\" from=\"b@d/r\"/>"},
        {"<message xmlns=\"jabber:client:simplified\" from=\"a@d\"/>",
         "<a xmlns=\"urn:xmpp:sm:2\" id=\"\" to=\"a@d\"/>"},
        {"<presence xmlns=\"jabber:client:simplified\" id=\"p1\" from=\"a@d\"/>", nullptr},
        {"<iq xmlns=\"jabber:client:simplified\" id=\"i1\" type=\"set\" ack=\"true\" to=\"b@d\"/>",
         "<a xmlns=\"urn:xmpp:sm:2\" id=\"i1\" from=\"b@d\"/>"},
        {"<iq xmlns=\"jabber:client:simplified\" id=\"i2\" type=\"set\" ack=\"false\"/>", nullptr},
        {"<message xmlns=\"jabber:client\" id=\"m2\"/>", nullptr},
    };
    for (const auto& c : cases) {
        std::unique_ptr<buzz::XmlElement> stanza(buzz::XmlElement::ForStr(c.stanza));
        ASSERT_TRUE(stanza) << c.stanza;
        std::unique_ptr<buzz::XmlElement> ack(CAckTask::MakeAck(stanza.get()));
        if (!c.ack) {
            EXPECT_FALSE(ack) << c.stanza;
            continue;
        }
        ASSERT_TRUE(ack) << c.stanza;
        EXPECT_EQ(ack->Str(), c.ack);
    }
    EXPECT_EQ(CAckTask::MakeAck(nullptr), nullptr);
}

// ---- network monitor ----

class FakeNetworkSource : public INetworkSource
{
public:
    // Called on the monitor's thread while the test changes the flag, hence the atomic.
    bool IsNetworkAlive() override { return alive.load(); }
    bool AdapterAddresses(std::vector<std::string>* out) override
    {
        std::lock_guard<std::mutex> guard(lock);
        *out = addresses;
        // The list is filled in even when the call reports failure, so a test can offer the right
        // address in an unreadable list.
        return readable;
    }
    void SetAddresses(std::vector<std::string> list, bool canRead = true)
    {
        // List and flag change under one lock, so a check never sees the new list with the old
        // flag. Omitting canRead makes the list readable again.
        std::lock_guard<std::mutex> guard(lock);
        addresses = std::move(list);
        readable = canRead;
    }

    std::atomic<bool> alive{true};
    std::mutex lock;
    std::vector<std::string> addresses;
    bool readable = true;
};

// What the monitor reported, from its thread.
class Findings : public sigslot::has_slots
{
public:
    void On(unsigned finding)
    {
        std::lock_guard<std::mutex> guard(lock);
        seen.push_back(finding);
    }
    std::vector<unsigned> Take()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<unsigned> out;
        // The swap empties the store, so each finding is returned once and the next Take shows
        // only what came later.
        out.swap(seen);
        return out;
    }

private:
    std::mutex lock;
    std::vector<unsigned> seen;
};

// Waits (bounded, real time) until the monitor has served `count` queries and checks.
bool WaitForChecks(const CNetworkMonitor& monitor, int count)
{
    // A deadline on the fake clock would never pass, as that clock moves only when Step advances
    // it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (monitor.Checks() < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

class MonitorFixture
{
public:
    explicit MonitorFixture(INetworkSource* source) : monitor(source)
    {
        // The fake clock is in place before Start can run, and it is declared before the monitor
        // so that it outlives it.
        talk_base::SetClockForTesting(&clock);
        monitor.SignalNetworkState.connect(&findings, &Findings::On);
    }
    ~MonitorFixture()
    {
        // Stopped first, while the fake clock and the findings it reports to still exist.
        monitor.Stop();
        talk_base::SetClockForTesting(nullptr);
    }
    void Start(int interval)
    {
        // Read before Start: a check finished between the two lines would otherwise be missed and
        // the wait would time out. The assertion leaves only this method, so the calling test goes
        // on after a failure.
        const int before = monitor.Checks();
        monitor.Start(interval);
        ASSERT_TRUE(WaitForChecks(monitor, before + 1));
    }
    // One second of the monitor's clock: one check.
    std::vector<unsigned> Step()
    {
        const int before = monitor.Checks();
        clock.AdvanceTimeMs(CNetworkMonitor::kCheckMs);
        // Take follows at once, so the monitor must count a check only after reporting its
        // findings.
        EXPECT_TRUE(WaitForChecks(monitor, before + 1));
        return findings.Take();
    }

    talk_base::FakeClock clock;
    CNetworkMonitor monitor;
    Findings findings;
};

using Reports = std::vector<unsigned>;

TEST(NetworkMonitorTest, OutageAndRecoveryAfterTheInterval)
{
    FakeNetworkSource* source = new FakeNetworkSource;
    MonitorFixture f(source);
    f.Start(3);
    // The first check reports at once, without waiting for the interval. In these tests 1 means
    // network available, 2 network lost and 3 local address gone.
    EXPECT_EQ(f.findings.Take(), Reports({1}));
    EXPECT_EQ(f.Step(), Reports());
    source->alive = false;
    EXPECT_EQ(f.Step(), Reports({2}));
    // The second failed check in a row matters: it sets the count back, so the recovery below
    // takes three good checks.
    EXPECT_EQ(f.Step(), Reports());
    source->alive = true;
    EXPECT_EQ(f.Step(), Reports());
    EXPECT_EQ(f.Step(), Reports());
    EXPECT_EQ(f.Step(), Reports({1}));
    // A single failed check once the count has reached the interval: 2, then 1 at the next check.
    source->alive = false;
    EXPECT_EQ(f.Step(), Reports({2}));
    source->alive = true;
    EXPECT_EQ(f.Step(), Reports({1}));
    // A failed check in the outage starts the count again.
    source->alive = false;
    EXPECT_EQ(f.Step(), Reports({2}));
    EXPECT_EQ(f.Step(), Reports());
    source->alive = true;
    EXPECT_EQ(f.Step(), Reports());
    EXPECT_EQ(f.Step(), Reports());
    EXPECT_EQ(f.Step(), Reports({1}));
}

TEST(NetworkMonitorTest, LocalAddressGoneIsReportedOnce)
{
    FakeNetworkSource* source = new FakeNetworkSource;
    source->SetAddresses({"192.168.1.2", "10.0.0.5"});
    MonitorFixture f(source);
    f.Start(1);
    EXPECT_EQ(f.findings.Take(), Reports({1}));
    f.monitor.SetLocalIP("10.0.0.5");
    f.monitor.Reset();
    EXPECT_EQ(f.Step(), Reports());
    source->SetAddresses({"192.168.1.2"});
    EXPECT_EQ(f.Step(), Reports({3}));
    EXPECT_EQ(f.Step(), Reports());
    source->alive = false;
    EXPECT_EQ(f.Step(), Reports({2}));
    // An adapter list that cannot be read counts as the address gone.
    source->alive = true;
    // The address is still missing here, yet only the recovery is reported, since its loss was
    // already announced.
    EXPECT_EQ(f.Step(), Reports({1}));
    source->SetAddresses({"10.0.0.5"}, false);
    f.monitor.Reset();
    EXPECT_EQ(f.Step(), Reports({3}));
}

TEST(NetworkMonitorTest, SecondStartReportsAgainAndStopStartsOver)
{
    FakeNetworkSource* source = new FakeNetworkSource;
    MonitorFixture f(source);
    f.Start(2);
    EXPECT_EQ(f.findings.Take(), Reports({1}));
    // The outage makes the current finding 2, so what the second Start repeats differs from the
    // first report.
    source->alive = false;
    EXPECT_EQ(f.Step(), Reports({2}));
    f.Start(5);  // only the current finding again; the interval stays
    EXPECT_EQ(f.findings.Take(), Reports({2}));
    EXPECT_EQ(f.monitor.Interval(), 2);
    f.monitor.Stop();
    EXPECT_EQ(f.monitor.State(), CNetworkMonitor::STATE_IDLE);
    EXPECT_FALSE(f.monitor.Started());
    source->alive = true;
    f.Start(1);
    EXPECT_EQ(f.findings.Take(), Reports({1}));
    EXPECT_EQ(f.monitor.State(), CNetworkMonitor::STATE_AVAILABLE);
}

// ---- the real interfaces, in a network namespace of the test's own ----

// Runs a program with its arguments (no shell) in the calling thread's network namespace.
int RunProgram(const std::vector<std::string>& argv)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execvp(args[0], args.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stream buffers copied
        // from the test process; 127 reaches the caller as an ordinary nonzero result.
        _exit(127);
    }
    int status = 0;
    // The pid test comes first, because waitpid with -1 would wait for any child.
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Puts the calling thread into a new network namespace and back at the end.
class PrivateNetwork
{
public:
    PrivateNetwork()
    {
        // Opened before unshare, as this descriptor is the way back. O_CLOEXEC keeps it out of the
        // programs run later.
        m_original = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        if (m_original < 0) {
            m_reason = std::string("cannot open the current network namespace: ") + std::strerror(errno);
            return;
        }
        // Moves only the calling thread; threads it creates afterwards start in the new namespace,
        // so the monitor has to be started after this point.
        if (unshare(CLONE_NEWNET) != 0) {
            m_reason = std::string("network namespaces are not allowed here: ") + std::strerror(errno);
            return;
        }
        // Set before ip runs, so the destructor goes back even when that fails.
        m_inside = true;
        if (RunProgram({"ip", "link", "set", "lo", "up"}) != 0)
            m_reason = "the ip program (iproute2) cannot configure the namespace";
    }
    ~PrivateNetwork()
    {
        // Acts on the calling thread, so the object must be destroyed on the thread that built it.
        if (m_inside)
            setns(m_original, CLONE_NEWNET);
        if (m_original >= 0)
            close(m_original);
    }
    bool Usable() const { return m_reason.empty(); }
    const std::string& Reason() const { return m_reason; }

private:
    int m_original = -1;
    bool m_inside = false;
    std::string m_reason;
};

TEST(NetworkMonitorNamespaceTest, LinkDownUpAndAddressRemoved)
{
    // Declared before the fixture, so the monitor stops before this thread returns to the original
    // namespace.
    PrivateNetwork net;
    if (!net.Usable())
        GTEST_SKIP() << net.Reason();
    // Each end of a veth pair has a carrier only while both ends are up, which is why mirel1 is
    // set up as well.
    ASSERT_EQ(RunProgram({"ip", "link", "add", "mirel0", "type", "veth", "peer", "name", "mirel1"}), 0);
    ASSERT_EQ(RunProgram({"ip", "addr", "add", "10.0.0.5/24", "dev", "mirel0"}), 0);
    ASSERT_EQ(RunProgram({"ip", "addr", "add", "10.0.1.1/24", "dev", "mirel0"}), 0);
    ASSERT_EQ(RunProgram({"ip", "link", "set", "mirel1", "up"}), 0);
    ASSERT_EQ(RunProgram({"ip", "link", "set", "mirel0", "up"}), 0);
    CSystemNetworkSource probe;
    // The link state may settle only after ip has returned. Waiting matters because a Step makes
    // one check, which must already find the new state.
    const auto carrier = [&probe](bool wanted) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (probe.IsNetworkAlive() != wanted) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    };
    ASSERT_TRUE(carrier(true));

    MonitorFixture f(nullptr);  // the system's interfaces, as the monitor's thread sees them
    f.Start(2);
    EXPECT_EQ(f.findings.Take(), Reports({1}));

    ASSERT_EQ(RunProgram({"ip", "link", "set", "mirel0", "down"}), 0);
    ASSERT_TRUE(carrier(false));
    EXPECT_EQ(f.Step(), Reports({2}));

    ASSERT_EQ(RunProgram({"ip", "link", "set", "mirel0", "up"}), 0);
    ASSERT_TRUE(carrier(true));
    // Only the check made by Start came before the outage, so the count had not reached 2 and
    // recovery takes two good checks.
    EXPECT_EQ(f.Step(), Reports());
    EXPECT_EQ(f.Step(), Reports({1}));

    f.monitor.SetLocalIP("10.0.0.5");
    f.monitor.Reset();
    EXPECT_EQ(f.Step(), Reports());
    ASSERT_EQ(RunProgram({"ip", "addr", "del", "10.0.0.5/24", "dev", "mirel0"}), 0);
    EXPECT_EQ(f.Step(), Reports({3}));
    EXPECT_EQ(f.Step(), Reports());
}

}  // namespace
