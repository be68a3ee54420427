// libcallsig.so through the project's host: its information record, the log switch, and the SIP
// stack started and configured by commands 1 and 2 answering on loopback.
#include "platform/compframe/XSFrame.h"
#include "tests/components/callsig/LoopbackUdp.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using callsigtest::Udp;

// SetUp compares the identifier that XSCMLoad writes with this one, and Command addresses the
// component by it, so a mismatch stops each test before its first command.
const char kCallsig[] = "{5A746ABD-5095-0108-3A18-E91E16290270}";

// Answers are compared as one line, so line ends are dropped while spaces inside the text still
// count.
std::string Flat(std::string text)
{
    // remove_if only moves the kept characters to the front; erase then cuts off the leftover
    // tail.
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
               text.end());
    return text;
}

class CallsigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(XSInitializeFrame(), 0);
        char identifier[XS_IDENTIFIER_SIZE] = {0};
        ASSERT_EQ(XSCMLoad("callsig.dll", 0, identifier), 0);
        ASSERT_STREQ(identifier, kCallsig);
    }
    void TearDown() override { XSUninitializeFrame(); }

    // A null document is passed on as a null input pointer, which is a different case from an
    // empty CXML. The answer is overwritten even when the command fails, so a test can check that
    // a failure left it empty.
    int Command(int id, const char* document, std::string* answer = nullptr)
    {
        CXML input(document ? document : "");
        CXML output;
        const int rc = XSExecuteCommand(kCallsig, id, document ? &input : nullptr, &output);
        if (answer)
            *answer = Flat(output.GetDoc());
        return rc;
    }
};

TEST_F(CallsigTest, StackStartsAndIsConfiguredFromSystemSettings)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string on =
        "<log><log-switch path=\"" + dir.path().toStdString() + "\">true</log-switch></log>";
    // The log is switched on before commands 1 and 2, so the settings with the password are
    // handled while it is open. The password check at the end depends on this order.
    ASSERT_EQ(Command(65540, on.c_str()), 0);

    std::string answer;
    EXPECT_EQ(Command(1, nullptr, &answer), 0);
    EXPECT_EQ(answer, "<sipwire><ret>0</ret></sipwire>");
    // A refused protocol shows only in ret: the command itself still returns 0. Lower-case "udp"
    // is refused just like "TCP".
    for (const char* protocol : {"TCP", "udp"}) {
        const std::string settings =
            std::string("<system-settings><local-ip>127.0.0.1</local-ip><protocol>") + protocol +
            "</protocol></system-settings>";
        EXPECT_EQ(Command(2, settings.c_str(), &answer), 0);
        EXPECT_EQ(answer, "<sipwire><ret>-1</ret></sipwire>") << protocol;
    }

    // The port asked for is taken: the stack binds port + 2 (or further on by 2).
    Udp taken;
    // The socket in taken stays open to the end of the test, so the stack cannot get this port.
    const std::string settings =
        "<system-settings><local-ip>127.0.0.1</local-ip><local-sip-port>" + std::to_string(taken.port) +
        "</local-sip-port><protocol>UDP</protocol><proxy-ip>127.0.0.1</proxy-ip><proxy-port>5060</proxy-port>"
        "<password>wonder-land</password><auth-mode>MD5</auth-mode></system-settings>";
    EXPECT_EQ(Command(2, settings.c_str(), &answer), 0);
    EXPECT_EQ(answer, "<sipwire><ret>0</ret></sipwire>");
    // A wrong candidate is silent and costs a full time-out, hence one second here instead of the
    // default five.
    Udp peer(0, 1000);
    uint16_t stack = 0;
    // With port 40000 taken, the probes go to 40002, 40004 and so on up to 40018, and stop at the
    // first that answers.
    for (int step = 1; step < 10 && !stack; ++step) {
        const uint16_t candidate = static_cast<uint16_t>(taken.port + 2 * step);
        // The mixed case shows that the keep-alive is matched without regard to case, while the
        // reply is lower case.
        peer.SendTo(candidate, "HeLLo");
        if (peer.Recv() == "hello")
            stack = candidate;
    }
    ASSERT_NE(stack, 0);

    // No handler takes an OPTIONS: the stack answers 501.
    peer.SendTo(
        stack,
        "OPTIONS sip:bob@127.0.0.1 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" + std::to_string(peer.port) +
            ";branch=z9hG4bKcs1\r\nFrom: <sip:a@127.0.0.1>;tag=1\r\nTo: <sip:bob@127.0.0.1>\r\n"
            "Call-ID: cs1\r\nCSeq: 1 OPTIONS\r\nContent-Length: 0\r\n\r\n");
    const std::string final = peer.RecvFinal();
    // rfind with position 0 can match only at the start of the text, so 0 means that the answer
    // begins with this status.
    EXPECT_EQ(final.rfind("SIP/2.0 501", 0), 0u) << final;

    // Command 3 fails through the return value and leaves the output empty, unlike the refused
    // settings above, which return 0 with -1 in ret.
    EXPECT_EQ(Command(3, "<x/>", &answer), -1);
    EXPECT_EQ(answer, "");

    ASSERT_EQ(Command(65540, "<log><log-switch>false</log-switch></log>"), 0);
    QFile log(dir.path() + "/callsig.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // Finding the request proves that traffic reached the log; without it, an empty log would also
    // pass the password check below.
    EXPECT_TRUE(text.contains("OPTIONS sip:bob@127.0.0.1"));
    EXPECT_FALSE(text.contains("wonder-land"));
}

TEST_F(CallsigTest, LogSwitch)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A missing document and one without a log-switch element end in the same error code.
    EXPECT_EQ(Command(65540, nullptr), 0x40000005);
    EXPECT_EQ(Command(65540, "<switch/>"), 0x40000005);
    const std::string on =
        "<log><log-switch path=\"" + dir.path().toStdString() + "\" level=\"2\">true</log-switch></log>";
    std::string answer;
    EXPECT_EQ(Command(65540, on.c_str(), &answer), 0);
    EXPECT_EQ(answer, "");
    QFile log(dir.path() + "/callsig.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("CSipStackProcess::Open log sucess"));
    // QFile refuses to open a file that is already open. Closing it here lets the second open
    // succeed and read again from the start.
    log.close();
    // "yes" is not true: the log is closed.
    EXPECT_EQ(Command(65540, "<log><log-switch>yes</log-switch></log>"), 0);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Close log"));
}

}  // namespace
