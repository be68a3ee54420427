// The scriptable host: recording, scripted answers, injection, and real static services.
#include "tests/platform/compframe/ScriptHost.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_seen;

int Seen(const char* identifier, int notifyId, CXML* document)
{
    g_seen.push_back(std::string(identifier) + ":" + std::to_string(notifyId) + ":" +
                     (document ? document->GetDoc() : std::string()));
    return 0;
}

int g_initialised = 0;
int Info(XSCInformationRecord* record)
{
    std::strcpy(record->identifier, "{static-one}");
    return 0;
}
int Init(void*)
{
    ++g_initialised;
    return 0;
}
int Uninit(void*)
{
    --g_initialised;
    return 0;
}
int Command(int commandId, CXML*, CXML* output)
{
    output->AddElem("one");
    output->AddChildElem("ret", commandId);
    return 0;
}
int Notify(const char*, int, CXML*, void*)
{
    return -1;
}
int Fill(XSCEntryPoint* table)
{
    table[1] = reinterpret_cast<XSCEntryPoint>(Init);
    table[2] = reinterpret_cast<XSCEntryPoint>(Uninit);
    table[3] = reinterpret_cast<XSCEntryPoint>(Info);
    table[4] = reinterpret_cast<XSCEntryPoint>(Command);
    table[5] = reinterpret_cast<XSCEntryPoint>(Notify);
    return 0;
}

TEST(ScriptHostTest, RecordsScriptsAndInjects)
{
    g_seen.clear();
    compframe::ScriptHost host;
    host.SetLoadResult("bad.dll", -3);
    host.SetIdentifier("good.dll", "{good}");
    host.SetCommandAnswer("{good}", 5, 0, "<good><ret>0</ret><id>9</id></good>");

    EXPECT_EQ(0, XSInitializeFrame());
    char buffer[XS_IDENTIFIER_SIZE];
    EXPECT_EQ(0, XSCMLoad("good.dll", 0, buffer));
    EXPECT_STREQ("{good}", buffer);
    EXPECT_EQ(-3, XSCMLoad("bad.dll", 0, buffer));

    CXML input("<good><token>t</token></good>");
    CXML output;
    EXPECT_EQ(0, XSExecuteCommand("{good}", 5, &input, &output));
    EXPECT_EQ("<good><ret>0</ret><id>9</id></good>", output.GetDoc());

    EXPECT_EQ(0, XSSubNotify("{good}", 4096, Seen));
    EXPECT_TRUE(host.IsSubscribed("{good}", 4096));
    EXPECT_EQ(1, host.Inject("{good}", 4096, "<good><state>3</state></good>"));
    EXPECT_EQ(0, host.Inject("{good}", 4097, "<good/>"));
    ASSERT_EQ(1u, g_seen.size());
    EXPECT_EQ("{good}:4096:<good><state>3</state></good>", g_seen[0]);

    const auto commands = host.CallsOf("ExecuteCommand");
    ASSERT_EQ(1u, commands.size());
    EXPECT_EQ("{good}", commands[0].name);
    EXPECT_EQ(5, commands[0].id);
    EXPECT_EQ("<good><token>t</token></good>", commands[0].input);
    EXPECT_EQ(output.GetDoc(), commands[0].output);
    const auto loads = host.CallsOf("CMLoad");
    ASSERT_EQ(2u, loads.size());
    EXPECT_EQ(-3, loads[1].result);
}

TEST(ScriptHostTest, RunsStaticServicesForRealAndRestoresTheRealHost)
{
    {
        compframe::ScriptHost host;
        ASSERT_EQ(0, XSCMLoadStatic(Fill, 0, 0));
        EXPECT_EQ(1, g_initialised);
        EXPECT_EQ(std::vector<std::string>{"{static-one}"}, host.StaticServices());
        CXML output;
        EXPECT_EQ(0, XSExecuteCommand("{static-one}", 77, nullptr, &output));
        EXPECT_NE(std::string::npos, output.GetDoc().find("<ret>77</ret>"));
        EXPECT_EQ(0, XSCMUnload("{static-one}", 1));
        EXPECT_EQ(0, g_initialised);
        EXPECT_TRUE(host.StaticServices().empty());
    }
    // Without a script the real host answers: it has not been initialised.
    EXPECT_EQ(XS_E_NOT_INITIALIZED, XSExecuteCommand("{static-one}", 1, nullptr, nullptr));
}

}  // namespace
