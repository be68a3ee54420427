// The real host with the probe components and the call components of the program folder.
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> g_received;

int Record(const char* identifier, int notifyId, CXML* document)
{
    g_received.push_back(std::string(identifier) + " " + std::to_string(notifyId) + " " +
                         (document ? document->GetDoc() : std::string("null")));
    return 0;
}

class XSHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        tracePath = dir.filePath("trace.txt").toStdString();
        setenv("PROBE_COMPONENT_TRACE", tracePath.c_str(), 1);
        unsetenv("PROBE_FAIL_INIT");
        g_received.clear();
        ASSERT_EQ(0, XSInitializeFrame());
    }
    void TearDown() override
    {
        XSUninitializeFrame();
        unsetenv("PROBE_COMPONENT_TRACE");
    }
    std::string Trace() const
    {
        std::ifstream in(tracePath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string Load(const char* file, int expected = 0)
    {
        char buffer[XS_IDENTIFIER_SIZE] = {0};
        EXPECT_EQ(expected, XSCMLoad(file, 0, buffer)) << file;
        return buffer;
    }

    QTemporaryDir dir;
    std::string tracePath;
};

TEST_F(XSHostTest, LoadRunCommandNotifyAndUnload)
{
    ASSERT_EQ("{probe-a}", Load("probe_a.dll"));
    ASSERT_EQ(0, XSSubNotify("{probe-a}", 4096, Record));
    ASSERT_EQ(0, XSSubNotify("{probe-a}", 4096, Record));  // held once

    CXML input("<in><x>1</x></in>");
    CXML output;
    EXPECT_EQ(0, XSExecuteCommand("{probe-a}", 1, &input, &output));
    EXPECT_NE(std::string::npos, output.GetDoc().find("<ret>0</ret>"));
    ASSERT_EQ(1u, g_received.size());
    EXPECT_EQ("{probe-a} 4096 <in><x>1</x></in>", g_received[0]);
    EXPECT_EQ(7, XSExecuteCommand("{probe-a}", 3, nullptr, nullptr));    // the component's result
    EXPECT_EQ(-1, XSExecuteCommand("{probe-a}", 99, nullptr, nullptr));  // not handled

    EXPECT_EQ(0, XSUnsubNotify("{probe-a}", 4096, Record));
    EXPECT_EQ(XS_E_NOT_FOUND, XSUnsubNotify("{probe-a}", 4096, Record));
    EXPECT_EQ(0, XSExecuteCommand("{probe-a}", 1, &input, &output));
    EXPECT_EQ(1u, g_received.size());

    EXPECT_EQ(0, XSCMUnload("{probe-a}", 1));
    EXPECT_EQ("init a\nuninit a\n", Trace());
    EXPECT_EQ(XS_E_NOT_FOUND, XSExecuteCommand("{probe-a}", 1, nullptr, nullptr));
    EXPECT_EQ(XS_E_NOT_FOUND, XSCMUnload("{probe-a}", 1));
}

TEST_F(XSHostTest, UnprefixedEntryPointsAndSoNames)
{
    EXPECT_EQ("{probe-plain}", Load("libprobe_plain.so"));
    EXPECT_EQ(0, XSExecuteCommand("{probe-plain}", 1, nullptr, nullptr));
}

TEST_F(XSHostTest, RefusedLoads)
{
    struct Case
    {
        const char* file;
        int expected;
    } cases[] = {
        {"../probe_a.dll", XS_E_ARGUMENT},
        {"sub/probe_a.dll", XS_E_ARGUMENT},
        {"", XS_E_ARGUMENT},
        {"missing.dll", XS_E_LOAD},
        // A library without entry points (the XML library of the program folder) is refused.
        {"mirelxml.dll", XS_E_ENTRY},
    };
    for (const Case& c : cases)
        Load(c.file, c.expected);
    char buffer[XS_IDENTIFIER_SIZE] = {0};
    EXPECT_EQ(XS_E_ARGUMENT, XSCMLoad(nullptr, 0, buffer));
    EXPECT_EQ(XS_E_ARGUMENT, XSCMLoad("probe_a.dll", 0, nullptr));

    ASSERT_EQ("{probe-a}", Load("probe_a.dll"));
    Load("probe_a.dll", XS_E_DUPLICATE);
    EXPECT_EQ(0, XSExecuteCommand("{probe-a}", 1, nullptr, nullptr));  // the first copy still works
}

TEST_F(XSHostTest, FailedInitialiseLeavesNothingLoaded)
{
    setenv("PROBE_FAIL_INIT", "a", 1);
    Load("probe_a.dll", XS_E_INITIALIZE);
    EXPECT_EQ(XS_E_NOT_FOUND, XSExecuteCommand("{probe-a}", 1, nullptr, nullptr));
    EXPECT_EQ("init a\n", Trace());
}

TEST_F(XSHostTest, StaticServicesAndUninitialiseInReverseOrder)
{
    Load("probe_a.dll");
    Load("libprobe_plain.so");
    ASSERT_EQ(0, XSExecuteCommand("{probe-a}", 2, nullptr, nullptr));  // loads {probe-a-static}
    CXML output;
    EXPECT_EQ(0, XSExecuteCommand("{probe-a-static}", 42, nullptr, &output));
    EXPECT_NE(std::string::npos, output.GetDoc().find("<ret>42</ret>"));
    // The static service keeps its library mapped after the library's own entry is unloaded.
    ASSERT_EQ(0, XSCMUnload("{probe-a}", 1));
    EXPECT_EQ(0, XSExecuteCommand("{probe-a-static}", 1, nullptr, nullptr));
    ASSERT_EQ(0, XSUninitializeFrame());
    EXPECT_EQ("init a\ninit plain\ninit a-static\nuninit a\nuninit a-static\nuninit plain\n", Trace());
    EXPECT_EQ(XS_E_NOT_INITIALIZED, XSExecuteCommand("{probe-a-static}", 1, nullptr, nullptr));
    EXPECT_EQ(XS_E_NOT_INITIALIZED, XSUninitializeFrame());
    ASSERT_EQ(0, XSInitializeFrame());
    EXPECT_EQ(XS_E_ALREADY, XSInitializeFrame());
}

TEST_F(XSHostTest, SystemComponentTakesTheLogSwitch)
{
    CXML input;
    input.AddElem("log");
    input.AddChildElem("log-switch", 1);
    input.AddChildAttrib("max-size", 5);
    input.AddChildElem("file-count", 5);
    input.AddChildElem("level", 2);
    CXML output;
    EXPECT_EQ(0, XSExecuteCommand(XS_SYSTEM_COMPONENT_ID, XS_SYSTEM_CMD_LOG_SWITCH, &input, &output));
    EXPECT_NE(std::string::npos, output.GetDoc().find("<ret>0</ret>"));

    CXML missing;
    EXPECT_EQ(1001, XSExecuteCommand(XS_SYSTEM_COMPONENT_ID, XS_SYSTEM_CMD_LOG_SWITCH, nullptr, &missing));
    CXML wrong("<other/>");
    EXPECT_EQ(1002, XSExecuteCommand(XS_SYSTEM_COMPONENT_ID, XS_SYSTEM_CMD_LOG_SWITCH, &wrong, nullptr));
    CXML settings("<system-settings><local-ip>127.0.0.1</local-ip></system-settings>");
    EXPECT_EQ(0, XSExecuteCommand(XS_SYSTEM_COMPONENT_ID, XS_SYSTEM_CMD_INIT, &settings, nullptr));
    EXPECT_EQ(-1, XSExecuteCommand(XS_SYSTEM_COMPONENT_ID, 12, nullptr, nullptr));
}

TEST_F(XSHostTest, TheLogSwitchsFileTakesTheHostsLines)
{
    const std::string log = dir.filePath("host.log").toStdString();
    CXML input;
    input.AddElem("log");
    input.AddChildElem("log-switch", 1);
    input.AddChildElem("level", 2);
    input.AddChildElem("path", log.c_str());
    ASSERT_EQ(0, XSExecuteCommand(XS_SYSTEM_COMPONENT_ID, XS_SYSTEM_CMD_LOG_SWITCH, &input, nullptr));
    testing::internal::CaptureStderr();
    Load("probe_a.dll");
    ASSERT_EQ(0, XSCMUnload("{probe-a}", 1));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(std::string::npos, text.str().find("unloaded {probe-a}")) << text.str();

    // A file that cannot be written keeps the information off the terminal too.
    CXML unwritable;
    unwritable.AddElem("log");
    unwritable.AddChildElem("log-switch", 1);
    unwritable.AddChildElem("level", 2);
    unwritable.AddChildElem("path", (dir.path().toStdString() + "/missing/host.log").c_str());
    ASSERT_EQ(0, XSExecuteCommand(XS_SYSTEM_COMPONENT_ID, XS_SYSTEM_CMD_LOG_SWITCH, &unwritable, nullptr));
    testing::internal::CaptureStderr();
    Load("probe_a.dll");
    ASSERT_EQ(0, XSCMUnload("{probe-a}", 1));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST_F(XSHostTest, CommandsAndNotificationsFromManyThreads)
{
    Load("probe_a.dll");
    ASSERT_EQ(0, XSSubNotify("{probe-a}", 4097, Record));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&failures] {
            for (int i = 0; i < 200; ++i) {
                CXML output;
                if (XSExecuteCommand("{probe-a}", 1, nullptr, &output) != 0)
                    ++failures;
                XSExpressNotify("{probe-b}", 4097, nullptr, 0);  // nobody listens to this one
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_TRUE(g_received.empty());
}

std::string Answer(const char* identifier, int commandId, const char* input, int* result)
{
    CXML in(input);
    CXML out;
    *result = XSExecuteCommand(identifier, commandId, input ? &in : nullptr, &out);
    return out.GetDoc();
}

TEST_F(XSHostTest, CallComponentsLoadAndAnswerWithoutAStack)
{
    setenv("MIREL_AUDIO_DEVICE", "null", 1);
    EXPECT_EQ("{694B2B2C-CDA5-e8e7-B621-3F484676B1E4}", Load("mediaport.dll"));
    EXPECT_EQ("{598DFD35-30BD-4920-111E-7659017279B0}", Load("regport.dll"));
    EXPECT_EQ("{21E5D035-E0CF-B44C-86EE-AC61FC9F89A3}", Load("callport.dll"));
    const char* reg = "{598DFD35-30BD-4920-111E-7659017279B0}";
    const char* call = "{21E5D035-E0CF-B44C-86EE-AC61FC9F89A3}";
    const char* media = "{694B2B2C-CDA5-e8e7-B621-3F484676B1E4}";
    int rc = 0;

    // Without a running SIP stack nothing is registered or called, and nothing unknown is taken.
    EXPECT_EQ(1002, (Answer(reg, 3, "<reg><aor>sip:1@x</aor></reg>", &rc), rc));
    EXPECT_NE(0, (Answer(reg, 3, "<reg><aor>sip:1@x</aor><registrar>x</registrar></reg>", &rc), rc));
    EXPECT_EQ(1002, (Answer(reg, 4, "<reg><id>1</id></reg>", &rc), rc));
    EXPECT_EQ(1001, (Answer(reg, 3, nullptr, &rc), rc));
    EXPECT_EQ(1002, (Answer(call, 2, "<call><from>sip:1@x</from></call>", &rc), rc));
    CXML refused(Answer(call, 3, "<call><id>7</id></call>", &rc).c_str());
    EXPECT_EQ(1002, rc);
    std::string reason;
    EXPECT_TRUE(refused.GetDataByPath("/call/reason", reason));

    CXML caps(Answer(media, 2, "", &rc).c_str());
    EXPECT_EQ(0, rc);
    ASSERT_TRUE(caps.FindByPath("/media/codec/codec-list/codec", 0));
    EXPECT_EQ("0", caps.GetAttrib("pt"));
    EXPECT_EQ(0, (Answer(media, 16, "<media><index>0</index><volume>70</volume></media>", &rc), rc));
    CXML volume(Answer(media, 15, "<media><index>0</index></media>", &rc).c_str());
    std::string level;
    ASSERT_TRUE(volume.GetDataByPath("/media/volume", level));
    EXPECT_EQ("70", level);
    EXPECT_EQ(1002, (Answer(media, 18, "<media><volume>101</volume></media>", &rc), rc));
    EXPECT_EQ(
        1002,
        (Answer(media, 40, "<media><filename>missing.wav</filename><loops>10</loops></media>", &rc), rc));
    EXPECT_EQ(1002, (Answer(media, 41, "<media><handle>5</handle></media>", &rc), rc));
    EXPECT_EQ(-1, (Answer(media, 99, "<media/>", &rc), rc));
}

TEST_F(XSHostTest, SystemSettingsAreKeptForTheCallComponents)
{
    char value[16] = {0};
    EXPECT_EQ(0, XSGetSystemSetting("uri", value, sizeof value));
    CXML settings(
        "<system-settings><local-ip>127.0.0.1</local-ip><uri>sip:someone-long@mirel.test</uri>"
        "<user-num>1234</user-num></system-settings>");
    EXPECT_EQ(0, XSExecuteCommand(XS_SYSTEM_COMPONENT_ID, XS_SYSTEM_CMD_INIT, &settings, nullptr));
    EXPECT_EQ(9, XSGetSystemSetting("local-ip", value, sizeof value));
    EXPECT_STREQ("127.0.0.1", value);
    EXPECT_EQ(4, XSGetSystemSetting("user-num", value, sizeof value));
    EXPECT_STREQ("1234", value);
    // A value longer than the buffer is cut; its full length is answered.
    EXPECT_EQ(27, XSGetSystemSetting("uri", value, sizeof value));
    EXPECT_STREQ("sip:someone-lon", value);
    EXPECT_EQ(-1, XSGetSystemSetting("password", value, sizeof value));
    EXPECT_EQ(-1, XSGetSystemSetting("uri", nullptr, 4));
    // A later command replaces all three; a restarted frame forgets them.
    CXML fewer("<system-settings><local-ip>127.0.0.2</local-ip></system-settings>");
    EXPECT_EQ(0, XSExecuteCommand(XS_SYSTEM_COMPONENT_ID, XS_SYSTEM_CMD_INIT, &fewer, nullptr));
    EXPECT_EQ(0, XSGetSystemSetting("user-num", value, sizeof value));
    XSUninitializeFrame();
    ASSERT_EQ(0, XSInitializeFrame());
    EXPECT_EQ(0, XSGetSystemSetting("local-ip", value, sizeof value));
}

}  // namespace
