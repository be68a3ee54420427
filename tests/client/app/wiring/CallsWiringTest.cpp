// The program's wiring of the VoIP service: what the login's start of the service hands the VoIP
// client, judged from the commands the client sends to the components.
#include "client/logic/Login/LoginServices.h"
#include "client/logic/voip/RcsVoIP.h"
#include "client/logic/voip/RcsVoipClient.h"
#include "tests/client/db/SettingsTestSupport.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/compframe/ScriptHost.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CallsWiring : public settingstest::SettingsFixture
{
protected:
    void TearDown() override
    {
        rcsStopVoIPService();
        rcsSetVoIPAkaKey("");
        SettingsFixture::TearDown();
    }

    std::string StackConfiguration() const
    {
        std::string text;
        for (const auto& call : host.CallsOf("ExecuteCommand"))
            if (call.name == RcsVoIP::kCallsigId && call.id == 2)
                text = call.input;
        return text;
    }

    compframe::ScriptHost host;
};

TEST_F(CallsWiring, TheConfiguredAkaKeyReachesTheSipStackOfTheFirstCall)
{
    const std::string key = "00112233445566778899AABBCCDDEEFF";
    WriteConfig(QByteArray("[VoipAkaKey]\nVoipAkaKey=") + key.c_str() + "\n");
    DefaultLoginServices services;  // the login manager's own services in the program
    VoipSetup setup;
    setup.xmppDomain = QStringLiteral("@example.test/pc");
    setup.sipDomain = QStringLiteral("example.test");
    setup.user = QStringLiteral("alice");
    setup.imsPassword = QStringLiteral("pw");
    // A registrar of its own on every run: the process's VoIP client configures the stack only
    // for a registrar it has not configured it for yet.
    static int round = 0;
    setup.voipAddress = QStringLiteral("127.0.0.1:%1").arg(5062 + 2 * (round++ % 100));
    setup.localAddress = QStringLiteral("127.0.0.1");
    setup.sipPort = 5070;
    ASSERT_TRUE(services.VoipInit(setup));
    services.VoipStart();
    ASSERT_TRUE(rcsIsVoIPServiceStarted());

    // The first call registers, and so configures the SIP stack for its registrar.
    ASSERT_GE(rcsVoIPCallNew("bob"), 1);
    ASSERT_TRUE(mireltest::WaitFor([&] { return !StackConfiguration().empty(); }, 20000));
    const std::string config = StackConfiguration();
    EXPECT_NE(config.find("<aka-k>" + key + "</aka-k>"), std::string::npos) << config;
    EXPECT_NE(config.find("<aka-opc>" + key + "</aka-opc>"), std::string::npos) << config;
}

}  // namespace
