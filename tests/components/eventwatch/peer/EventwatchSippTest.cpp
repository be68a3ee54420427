// libcallsig.so and libeventwatch.so in a test host against SIPp as notifier: callsig is configured
// for SIPp's address, command 2 is sent from a thread that pumps the platform core's events, and
// the notifications are read as the host delivers them (on callsig's SIP thread, synchronously).
#include "platform/compframe/XSFrame.h"
#include "tests/common/TestSupport.h"
#include "tests/components/callsig/LoopbackUdp.h"
#include "tests/components/eventwatch/KdThread.h"
#include "tests/peers/SippPeer.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using eventwatchtest::KdThread;
using mirelpeers::SippPeer;

namespace {

const char kCallsig[] = "{5A746ABD-5095-0108-3A18-E91E16290270}";
const char kEventwatch[] = "{6002B0AD-16A4-C798-93F7-186CBBA40C06}";
const int kNotifyIds[] = {4096, 4097, 4098, 4099, 4100, 4101, 4102, 4103, 4104, 4107};

std::string Flat(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
               text.end());
    return text;
}

struct Notification
{
    int id;
    std::string document;
    std::thread::id thread;
    std::chrono::steady_clock::time_point at;
};

std::mutex g_mutex;
std::vector<Notification> g_seen;
// Runs inside the delivery, on the delivering thread.
std::function<void(const Notification&)> g_during;

int Record(const char*, int id, CXML* document)
{
    Notification seen{id, Flat(document->GetDoc()), std::this_thread::get_id(),
                      std::chrono::steady_clock::now()};
    std::function<void(const Notification&)> during;
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        g_seen.push_back(seen);
        during = g_during;
    }
    if (during)
        during(seen);
    return 0;
}

std::vector<Notification> Seen()
{
    std::lock_guard<std::mutex> guard(g_mutex);
    return g_seen;
}

int Command(const char* component, int id, const std::string& document, std::string* answer = nullptr)
{
    CXML input(document.c_str());
    CXML output;
    const int rc = XSExecuteCommand(component, id, &input, &output);
    if (answer)
        *answer = Flat(output.GetDoc());
    return rc;
}

class EventwatchSippTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        {
            std::lock_guard<std::mutex> guard(g_mutex);
            g_seen.clear();
            g_during = nullptr;
        }
        ASSERT_EQ(XSInitializeFrame(), 0);
        char identifier[XS_IDENTIFIER_SIZE] = {0};
        ASSERT_EQ(XSCMLoad("callsig.dll", 0, identifier), 0);
    }
    void TearDown() override
    {
        {
            std::lock_guard<std::mutex> guard(g_mutex);
            g_during = nullptr;
        }
        XSUninitializeFrame();
    }

    // callsig for the notifier's address, then eventwatch, whose notifications are recorded.
    void Start(SippPeer& notifier)
    {
        std::string answer;
        ASSERT_EQ(Command(kCallsig, 1, "", &answer), 0) << answer;
        // A port free a moment ago (the stack moves on by 2 should it be taken meanwhile).
        uint16_t port = 0;
        {
            callsigtest::Udp free;
            port = free.port;
        }
        const std::string settings = "<system-settings><local-ip>127.0.0.1</local-ip><local-sip-port>" +
                                     std::to_string(port) +
                                     "</local-sip-port>"
                                     "<protocol>UDP</protocol><proxy-ip>127.0.0.1</proxy-ip><proxy-port>" +
                                     std::to_string(notifier.Port()) + "</proxy-port></system-settings>";
        ASSERT_EQ(Command(kCallsig, 2, settings, &answer), 0);
        ASSERT_EQ(answer, "<sipwire><ret>0</ret></sipwire>");
        char identifier[XS_IDENTIFIER_SIZE] = {0};
        ASSERT_EQ(XSCMLoad("eventwatch.dll", 0, identifier), 0);
        ASSERT_STREQ(identifier, kEventwatch);
        for (int id : kNotifyIds)
            ASSERT_EQ(XSSubNotify(kEventwatch, id, &Record), 0);
    }

    // Command 2 from the pumping thread; the subscription's id.
    int Subscribe(const std::string& extra)
    {
        int rc = -2;
        std::string answer;
        m_kd.Run([&] {
            rc = Command(
                kEventwatch, 2,
                "<sub><from>sip:alice@127.0.0.1</from><to>sip:bob@127.0.0.1</to><event>presence</event>"
                "<expires>4</expires><module>PRESENCE</module>" +
                    extra + "</sub>",
                &answer);
        });
        EXPECT_EQ(rc, 0);
        const size_t open = answer.find("<id>");
        return rc == 0 && open != std::string::npos ? std::stoi(answer.substr(open + 4)) : -1;
    }

    static size_t CountOf(int id, const std::string& part)
    {
        const std::vector<Notification> seen = Seen();
        return static_cast<size_t>(std::count_if(seen.begin(), seen.end(), [&](const Notification& n) {
            return n.id == id && n.document.find(part) != std::string::npos;
        }));
    }

    static std::vector<Notification> Of(int id)
    {
        std::vector<Notification> seen = Seen();
        seen.erase(
            std::remove_if(seen.begin(), seen.end(), [id](const Notification& n) { return n.id != id; }),
            seen.end());
        return seen;
    }

    static void ExpectPassed(SippPeer& sipp, int calls)
    {
        ASSERT_TRUE(sipp.WaitForExit(30000)) << sipp.Report().toStdString();
        EXPECT_EQ(sipp.ExitCode(), 0) << sipp.Report().toStdString();
        EXPECT_EQ(sipp.Statistic(QStringLiteral("SuccessfulCall(C)")), calls) << sipp.Report().toStdString();
    }

    static QString Scenario(const char* name)
    {
        return mireltest::SourcePath(QStringLiteral("tests/peers/sipp/%1.xml").arg(QLatin1String(name)));
    }

    KdThread m_kd;
};

}  // namespace

TEST_F(EventwatchSippTest, SubscriptionIsNotifiedRefreshedAndEnded)
{
    SippPeer notifier;
    ASSERT_TRUE(notifier.Start(Scenario("notifier_refresh"))) << notifier.Report().toStdString();
    ASSERT_NO_FATAL_FAILURE(Start(notifier));
    const int id = Subscribe("");
    ASSERT_EQ(id, 9999);

    // The 200 and the NOTIFY active with its PIDF body, in that order.
    ASSERT_TRUE(mireltest::WaitFor([] { return CountOf(4104, "<sub>") >= 1; }, 15000))
        << notifier.Report().toStdString();
    std::vector<Notification> results = Of(4102);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.front().document, "<sub><id>9999</id><state>SUB_SUCCESS</state><code>200</code></sub>");
    const Notification content = Of(4104).front();
    EXPECT_LT(results.front().at, content.at);
    EXPECT_NE(content.document.find("<basic>open</basic>"), std::string::npos) << content.document;
    EXPECT_NE(content.document.find("<content-type>application/pidf+xml</content-type>"), std::string::npos)
        << content.document;
    EXPECT_NE(content.document.find("<resource>sip:bob@127.0.0.1</resource>"), std::string::npos)
        << content.document;
    // Delivered on callsig's SIP thread, not on a thread of this test.
    EXPECT_NE(content.thread, std::this_thread::get_id());

    // The refresh goes out about half the 4 s later and is answered 200 again.
    ASSERT_TRUE(mireltest::WaitFor([] { return CountOf(4102, "SUB_SUCCESS") >= 2; }, 15000))
        << notifier.Report().toStdString();
    results = Of(4102);
    const auto gap =
        std::chrono::duration_cast<std::chrono::milliseconds>(results[1].at - results[0].at).count();
    EXPECT_GT(gap, 1000);
    EXPECT_LT(gap, 6000);
    std::string answer;
    EXPECT_EQ(Command(kEventwatch, 4, "<sub><id>9999</id></sub>", &answer), 0);
    EXPECT_EQ(answer, "<sub><state>3</state></sub>");

    // Unsubscribed: while SUB_STOP is delivered the subscription still exists (ended), and the
    // delivery is over before it is deleted.
    std::string during;
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        g_during = [&during](const Notification& n) {
            if (n.document.find("SUB_STOP") == std::string::npos)
                return;
            std::string state;
            Command(kEventwatch, 4, "<sub><id>9999</id></sub>", &state);
            std::lock_guard<std::mutex> guard(g_mutex);
            during = state;
        };
    }
    EXPECT_EQ(Command(kEventwatch, 3, "<sub><id>9999</id></sub>", &answer), 0);
    EXPECT_EQ(answer, "<sub><ret>0</ret></sub>");
    ASSERT_TRUE(mireltest::WaitFor(
        [&during] {
            std::lock_guard<std::mutex> guard(g_mutex);
            return !during.empty();
        },
        15000))
        << notifier.Report().toStdString();
    EXPECT_EQ(Of(4102).back().document, "<sub><id>9999</id><state>SUB_STOP</state><code>200</code></sub>");
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        EXPECT_EQ(during, "<sub><state>4</state></sub>");
    }
    EXPECT_EQ(Command(kEventwatch, 4, "<sub><id>9999</id></sub>", &answer), -1);
    ExpectPassed(notifier, 1);
    EXPECT_EQ(CountOf(4103, "<sub>"), 0u);
}

TEST_F(EventwatchSippTest, TooBriefIsRetriedDeactivatedIsResubscribedAndUnloadUnsubscribes)
{
    SippPeer notifier;
    ASSERT_TRUE(notifier.Start(Scenario("notifier_deactivate"), {}, 2)) << notifier.Report().toStdString();
    ASSERT_NO_FATAL_FAILURE(Start(notifier));
    ASSERT_EQ(Subscribe("<user-agent>Mirel-test</user-agent>"), 9999);

    // 423 and the retry with Min-Expires, 202, NOTIFY pending (nothing), NOTIFY active: success with
    // the 202's code, then the content.
    ASSERT_TRUE(mireltest::WaitFor([] { return CountOf(4104, "<sub>") >= 1; }, 15000))
        << notifier.Report().toStdString();
    // The notifier deactivates the subscription right after the content, so the new subscription's
    // 200 may be reported already; the first success is the 202's.
    std::vector<Notification> results = Of(4102);
    ASSERT_GE(results.size(), 1u);
    EXPECT_EQ(results.front().document, "<sub><id>9999</id><state>SUB_SUCCESS</state><code>202</code></sub>");
    EXPECT_NE(Of(4104).front().document.find("<basic>closed</basic>"), std::string::npos);

    // Deactivated: the same subscription subscribes anew at once (module, user agent and refresh
    // thread kept) and its 200 is reported under the same id.
    ASSERT_TRUE(mireltest::WaitFor([] { return CountOf(4102, "<code>200</code>") >= 1; }, 15000))
        << notifier.Report().toStdString();
    EXPECT_EQ(Of(4102).back().document, "<sub><id>9999</id><state>SUB_SUCCESS</state><code>200</code></sub>");
    std::string answer;
    EXPECT_EQ(Command(kEventwatch, 4, "<sub><id>9999</id></sub>", &answer), 0);
    EXPECT_EQ(answer, "<sub><state>3</state></sub>");

    // Unloading unsubscribes what is left; its answer is no longer reported.
    const size_t before = Seen().size();
    ASSERT_EQ(XSCMUnload(kEventwatch, 0), 0);
    ExpectPassed(notifier, 2);
    EXPECT_EQ(Seen().size(), before);
    EXPECT_EQ(CountOf(4103, "<sub>"), 0u);
}
