// libcallsig.so in a test host against SIPp: commands 1 and 2 start and configure the stack (the
// port asked for is held, so the stack binds further on), a handler registered as "callport" gets
// the INVITE that a "sip_ifc.conf" rule sends it and answers 486, an OPTIONS nobody takes is
// answered 501, the handler's REGISTER is challenged and re-sent with credentials by the digest
// library inside callsig, which SIPp's verifyauth accepts, and a new port restarts the stack.
#include "components/callsig/SipStackMgr.h"
#include "platform/compframe/XSFrame.h"
#include "platform/sipwire/sipwire.h"
#include "tests/common/TestSupport.h"
#include "tests/components/callsig/InviteAnswerer.h"
#include "tests/components/callsig/LoopbackUdp.h"
#include "tests/peers/SippPeer.h"
#include "xml/CXML.h"

#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

using callsigtest::InviteAnswerer;
using callsigtest::Udp;
using mirelpeers::SippPeer;

namespace {

const char kCallsig[] = "{5A746ABD-5095-0108-3A18-E91E16290270}";

QString Scenario(const char* name)
{
    return mireltest::SourcePath(QStringLiteral("tests/peers/sipp/%1.xml").arg(QLatin1String(name)));
}

void ExpectPassed(SippPeer& sipp)
{
    ASSERT_TRUE(sipp.WaitForExit(20000)) << sipp.Report().toStdString();
    EXPECT_EQ(sipp.ExitCode(), 0) << sipp.Report().toStdString();
    EXPECT_EQ(sipp.Statistic(QStringLiteral("SuccessfulCall(C)")), 1) << sipp.Report().toStdString();
    EXPECT_EQ(sipp.Statistic(QStringLiteral("Retransmissions(C)")), 0) << sipp.Report().toStdString();
}

class CallsigSippTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_rules = QCoreApplication::applicationDirPath().toStdString() + "/sip_ifc.conf";
        std::ofstream(m_rules) << "<IFC service=\"video\" component=\"callport\"><![CDATA["
                               << "INVITE sip:x SIP/2.0\r\nContent-Type: application/sdp\r\n\r\n"
                                  "v=0\r\nm=video 0 RTP/AVP 96\r\n"
                               << "]]></IFC>\n";
        ASSERT_EQ(XSInitializeFrame(), 0);
        char identifier[XS_IDENTIFIER_SIZE] = {0};
        ASSERT_EQ(XSCMLoad("callsig.dll", 0, identifier), 0);
        void* library = dlopen("libcallsig.so", RTLD_LAZY | RTLD_NOLOAD);
        ASSERT_NE(library, nullptr) << dlerror();
        m_register = reinterpret_cast<int (*)(ISipStackEvent*)>(dlsym(library, "callsig_RegisterHandler"));
        m_deregister =
            reinterpret_cast<int (*)(ISipStackEvent*)>(dlsym(library, "callsig_DeRegisterHandler"));
        dlclose(library);
        ASSERT_TRUE(m_register && m_deregister);
        ASSERT_EQ(m_register(&m_greedy), 0);
        ASSERT_EQ(m_register(&m_handler), 0);
    }
    void TearDown() override
    {
        if (m_deregister) {
            m_deregister(&m_greedy);
            m_deregister(&m_handler);
        }
        XSUninitializeFrame();
        std::remove(m_rules.c_str());
    }
    std::string Command(int id, const std::string& document)
    {
        CXML input(document.c_str());
        CXML output;
        XSExecuteCommand(kCallsig, id, document.empty() ? nullptr : &input, &output);
        return output.GetDoc();
    }
    std::string Configure(uint16_t port, int proxyPort)
    {
        return Command(
            2, "<system-settings><local-ip>127.0.0.1</local-ip><local-sip-port>" + std::to_string(port) +
                   "</local-sip-port><protocol>UDP</protocol><proxy-ip>127.0.0.1</proxy-ip><proxy-port>" +
                   std::to_string(proxyPort) +
                   "</proxy-port><user-uri>sip:alice@mirel.test</user-uri><impi>alice</impi>"
                   "<password>wonder-land</password><proxy-domain>mirel.test</proxy-domain>"
                   "<auth-mode>MD5</auth-mode></system-settings>");
    }
    // The port the stack answers keep-alives on, from the one asked for on by 2.
    static uint16_t StackPort(uint16_t asked)
    {
        Udp probe(0, 1000);
        for (int step = 1; step < 10; ++step) {
            const uint16_t candidate = static_cast<uint16_t>(asked + 2 * step);
            probe.SendTo(candidate, "HELLO");
            if (probe.Recv() == "hello")
                return candidate;
        }
        return 0;
    }

    std::string m_rules;
    // Registered first, it would take every INVITE offered to all handlers (and refuse it 603).
    InviteAnswerer m_greedy{"greedy-test", 603};
    InviteAnswerer m_handler{"callport-test", 486, "callport"};
    int (*m_register)(ISipStackEvent*) = nullptr;
    int (*m_deregister)(ISipStackEvent*) = nullptr;
};

}  // namespace

TEST_F(CallsigSippTest, RoutedInviteIsBusyOptionsIs501AndRegisterPassesDigest)
{
    ASSERT_NE(Command(1, std::string()).find("<ret>0</ret>"), std::string::npos);
    SippPeer registrar;
    ASSERT_TRUE(registrar.Start(Scenario("registrar"))) << registrar.Report().toStdString();
    Udp taken;
    ASSERT_NE(Configure(taken.port, registrar.Port()).find("<ret>0</ret>"), std::string::npos);
    const uint16_t stack = StackPort(taken.port);
    ASSERT_NE(stack, 0);

    SippPeer caller;
    ASSERT_TRUE(caller.Start(Scenario("uac_busy"), {QStringLiteral("127.0.0.1:%1").arg(stack)}))
        << caller.Report().toStdString();
    ExpectPassed(caller);
    ASSERT_FALSE(m_handler.Seen().empty());
    EXPECT_EQ(m_handler.Seen().front(), "INVITE");
    EXPECT_TRUE(m_greedy.Seen().empty() || m_greedy.Seen().front() != "INVITE");

    // The handler's own REGISTER, sent from its thread between lock and unlock.
    const std::string contact = "<sip:alice@127.0.0.1:" + std::to_string(stack) + ">";
    int rid = 0;
    // The first handler offered the success takes it.
    auto registered = [this] { return m_greedy.Registered() + m_handler.Registered(); };
    for (int expires : {3600, 0}) {
        const int before = registered();
        sipwire_lock();
        qsip_message* reg = nullptr;
        if (expires)
            rid = sipwire_register_build_initial_register(&reg, "<sip:alice@mirel.test>", "sip:mirel.test",
                                                          contact.c_str(), expires);
        else
            sipwire_register_build_register(&reg, rid, 0);
        const int sent = rid > 0 ? sipwire_register_send_register(rid, reg) : -1;
        sipwire_unlock();
        ASSERT_EQ(sent, 0) << rid;
        ASSERT_TRUE(mireltest::WaitFor([&] { return registered() > before; }, 10000))
            << registrar.Report().toStdString();
    }
    ExpectPassed(registrar);

    // A new port restarts the stack; the rule and the handler are still there.
    uint16_t next = 0;
    {
        Udp free;
        next = free.port;
    }
    ASSERT_NE(Configure(next, registrar.Port()).find("<ret>0</ret>"), std::string::npos);
    SippPeer again;
    ASSERT_TRUE(again.Start(Scenario("uac_busy"), {QStringLiteral("127.0.0.1:%1").arg(next)}))
        << again.Report().toStdString();
    ExpectPassed(again);
}
