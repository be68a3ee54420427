// The component host wrapper against the scriptable host, and the RCS log holder.
#include "client/core/ClientConfig.h"
#include "client/core/DirectoryLayout.h"
#include "client/core/RcsClientApp.h"
#include "client/core/RcsLogHolder.h"
#include "client/core/log/FunctionTrace.h"
#include "client/core/log/LogOne.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "tests/platform/compframe/ScriptHost.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened reads as empty text, so a check that some text is absent also
// passes when there is no file.
std::string ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Keeps the order of the calls, so comparing the result with a list checks the sequence as well as
// the set of names.
std::vector<std::string> Names(const std::vector<compframe::ScriptHost::Call>& calls)
{
    std::vector<std::string> names;
    for (const auto& call : calls)
        names.push_back(call.name);
    return names;
}

// The order in which Init loads the components. The tests take prefixes of this list for loads
// that stop early and walk it backwards for unloads.
const std::vector<std::string> kFiles = {"chatlink.dll",  "avdeck.dll",  "callsig.dll",
                                         "mediaport.dll", "regport.dll", "callport.dll"};

// Routes the RCS message log into a private file for one test.
class RcsClientAppTest : public ::testing::Test
{
protected:
    // RcsMessageLogHandle gives the address of a shared slot, so storing a new log there sends
    // what the wrapper logs to logPath.
    void SetUp() override
    {
        logPath = dir.filePath("trace.log");
        *RcsMessageLogHandle() = CreateLog(logPath.toLocal8Bit().constData());
    }
    void TearDown() override
    {
        // The pause goes through the slot and so must come before the slot is set to null. Both
        // happen before the fixture's members go, and with them the temporary folder that holds
        // the log file.
        PauseLog(RcsMessageLogHandle());
        *RcsMessageLogHandle() = nullptr;
    }
    std::string Logged() const { return ReadFile(logPath); }

    QTemporaryDir dir;
    QString logPath;
    compframe::ScriptHost host;
    // Declared after host so that it is destroyed first, while the scripted host still exists.
    Rcs::RcsClientApp app;
};

TEST_F(RcsClientAppTest, FullLoadThenLogSwitchOnceThenReverseUnload)
{
    ASSERT_TRUE(app.Init());
    const auto calls = host.Calls();
    std::vector<std::string> ops;
    for (const auto& call : calls)
        ops.push_back(call.op);
    // The frame starts first, the six loads follow, and the two log commands come only after the
    // last load.
    EXPECT_EQ((std::vector<std::string>{"InitializeFrame", "CMLoad", "CMLoad", "CMLoad", "CMLoad", "CMLoad",
                                        "CMLoad", "ExecuteCommand", "ExecuteCommand"}),
              ops);
    EXPECT_EQ(kFiles, Names(host.CallsOf("CMLoad")));

    const auto command = host.CallsOf("ExecuteCommand").at(0);
    EXPECT_EQ(XS_SYSTEM_COMPONENT_ID, command.name);
    EXPECT_EQ(65540, command.id);
    // The command text is parsed as XML and not compared as a string, so the test fixes its values
    // but not its layout. FindByPath moves to the node that GetData and GetAttrib then read.
    CXML input(command.input.c_str());
    ASSERT_TRUE(input.FindByPath("/log/log-switch", 0));
    EXPECT_EQ("1", input.GetData());
    EXPECT_EQ("5", input.GetAttrib("max-size"));
    std::string value;
    EXPECT_TRUE(input.GetDataByPath("/log/file-count", value));
    EXPECT_EQ("5", value);
    EXPECT_TRUE(input.GetDataByPath("/log/level", value));
    EXPECT_EQ("2", value);

    // callsig's own log, beside the program's logs.
    const auto callsig = host.CallsOf("ExecuteCommand").at(1);
    EXPECT_EQ("{callsig.dll}", callsig.name);
    EXPECT_EQ(65540, callsig.id);
    CXML callsigInput(callsig.input.c_str());
    ASSERT_TRUE(callsigInput.FindByPath("/log/log-switch", 0));
    EXPECT_EQ("1", callsigInput.GetData());
    EXPECT_EQ(GetLogDir().toLocal8Bit().toStdString(), callsigInput.GetAttrib("path"));

    // Drops the calls recorded by Init, so that the checks below see only what UnInit does.
    host.ClearCalls();
    ASSERT_TRUE(app.UnInit());
    // Unloading goes by the identifier in braces and not by the file name used for loading. The
    // order is the exact reverse of kFiles.
    EXPECT_EQ((std::vector<std::string>{"{callport.dll}", "{regport.dll}", "{mediaport.dll}", "{callsig.dll}",
                                        "{avdeck.dll}", "{chatlink.dll}"}),
              Names(host.CallsOf("CMUnload")));
    // The frame may stop only after the last component has been unloaded.
    EXPECT_EQ("UninitializeFrame", host.Calls().back().op);
    EXPECT_EQ(std::string::npos, Logged().find("[Err]"));
}

TEST_F(RcsClientAppTest, FailedLoadStopsThereAndStillSendsTheLogSwitch)
{
    // tried counts the load calls including the failing one, which is the file's position in
    // kFiles: regport.dll is fifth, so 5. sipLine is true only for callsig.dll, whose failure logs
    // a line of its own before or after the general one.
    const struct
    {
        const char* failing;
        size_t tried;
        bool sipLine;
    } cases[] = {{"regport.dll", 5, false}, {"callsig.dll", 3, true}, {"chatlink.dll", 1, false}};
    for (const auto& c : cases) {
        compframe::ScriptHost* h = &host;
        h->ClearCalls();
        h->SetLoadResult(c.failing, -103);
        // The cases share one log file. Its size at this point marks where the text of this case
        // begins, and substr below cuts off the earlier part.
        const size_t before = Logged().size();
        // A new object for each case, so no identifiers are carried over from the case before.
        Rcs::RcsClientApp local;
        EXPECT_FALSE(local.Init()) << c.failing;
        const auto loads = Names(h->CallsOf("CMLoad"));
        EXPECT_EQ(std::vector<std::string>(kFiles.begin(), kFiles.begin() + c.tried), loads) << c.failing;
        // The frame's switch always; callsig's only when callsig was loaded.
        EXPECT_EQ(c.tried > 3 ? 2u : 1u, h->CallsOf("ExecuteCommand").size()) << c.failing;
        // The component that failed is not put on the list, so it is not unloaded later either.
        EXPECT_EQ(c.tried - 1, local.LoadedIdentifiers().size());
        const std::string logged = Logged().substr(before);
        EXPECT_EQ(c.sipLine, logged.find("加载 SIP 协议栈失败") != std::string::npos) << c.failing;
        EXPECT_NE(std::string::npos, logged.find("加载组件失败！")) << c.failing;

        // Rolling back unloads what was loaded, last first, and stops the frame.
        h->ClearCalls();
        local.RollBackInit();
        std::vector<std::string> expected;
        // i runs from tried - 1 down to 1 and indexes i - 1, because an unsigned counter cannot go
        // below 0 to end the loop. For regport.dll it gives mediaport, callsig, avdeck, chatlink;
        // for chatlink.dll it gives nothing.
        for (size_t i = c.tried - 1; i > 0; --i)
            expected.push_back("{" + kFiles[i - 1] + "}");
        EXPECT_EQ(expected, Names(h->CallsOf("CMUnload"))) << c.failing;
        // The frame is stopped even when the first load failed and there was nothing to unload,
        // because it had started.
        EXPECT_EQ(1u, h->CallsOf("UninitializeFrame").size());
        // The host is shared by all cases, so the failure is taken back to keep them independent
        // of their order.
        h->SetLoadResult(c.failing, 0);
    }
}

TEST_F(RcsClientAppTest, FrameFailures)
{
    // The first value is the result of starting the frame, the second that of stopping it. A
    // failed start must keep Init from loading anything.
    host.SetFrameResults(-1, 0);
    EXPECT_FALSE(app.Init());
    EXPECT_TRUE(host.CallsOf("CMLoad").empty());
    EXPECT_NE(std::string::npos, Logged().find("Braid 框架初始化失败！"));
    app.RollBackInit();
    EXPECT_TRUE(host.CallsOf("UninitializeFrame").empty());  // the frame never started

    // Nothing loaded: UnInit fails and leaves the frame alone.
    EXPECT_FALSE(app.UnInit());
    EXPECT_NE(std::string::npos, Logged().find("卸载组件失败"));
    EXPECT_TRUE(host.CallsOf("UninitializeFrame").empty());
}

TEST_F(RcsClientAppTest, UnloadWalkEndsAtTheFirstFailure)
{
    host.SetFrameResults(0, -1);
    ASSERT_TRUE(app.Init());
    // In unload order mediaport is third, so the walk asks for callport, regport and mediaport and
    // never reaches callsig, avdeck or chatlink.
    host.SetUnloadResult("{mediaport.dll}", -108);
    host.ClearCalls();
    EXPECT_FALSE(app.UnInit());  // unloads went on far enough, but the frame refused to stop
    EXPECT_EQ((std::vector<std::string>{"{callport.dll}", "{regport.dll}", "{mediaport.dll}"}),
              Names(host.CallsOf("CMUnload")));
    // This line shows that stopping the frame was still tried after a partly finished walk.
    EXPECT_NE(std::string::npos, Logged().find("Braid 去初始化失败！"));
    EXPECT_TRUE(app.LoadedIdentifiers().empty());  // the list is emptied in every case

    host.ClearCalls();
    Rcs::RcsClientApp other;
    ASSERT_TRUE(other.Init());
    // Now the very first unload fails. With no component unloaded the frame is not asked to stop
    // at all, unlike above, where two unloads had succeeded.
    host.SetUnloadResult("{callport.dll}", -108);
    host.ClearCalls();
    EXPECT_FALSE(other.UnInit());
    EXPECT_EQ(1u, host.CallsOf("CMUnload").size());
    EXPECT_TRUE(host.CallsOf("UninitializeFrame").empty());
}

TEST_F(RcsClientAppTest, RunningFlag)
{
    EXPECT_FALSE(app.IsRunning());
    app.MarkRunning();
    EXPECT_TRUE(app.IsRunning());
    app.MarkStopped();
    EXPECT_FALSE(app.IsRunning());
    // The shared instance is a different object from app, and nothing in this test marks it as
    // running.
    EXPECT_FALSE(Rcs::RcsClientApp::GetInstance()->IsRunning());
    // An empty file name is refused with false.
    EXPECT_FALSE(app.LoadComponent(""));
}

// The holder reads conf/config.ini of the program folder and logs below the user data root.
class RcsLogHolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program folder is a process-wide setting, so it is kept here and put back in
        // TearDown.
        original = GetProgramDir();
        SetProgramDir(dir.path());
        // QFile does not create folders, so conf must exist before Configure opens its file there.
        QDir().mkpath(dir.filePath("conf"));
        QDir().mkpath(dir.filePath("data/Log"));
    }
    void TearDown() override
    {
        SetProgramDir(original);
        ResetUserDataRoot();
        // A holder puts its own handles into the Rcs slots, and by now the test's holder is gone.
        // Pointing the slots back at the shared handles keeps later tests from using a destroyed
        // one.
        Rcs::SetTraceLog(RcsMessageLogHandle());
        Rcs::SetFuncLog(RcsFunctionLogHandle());
    }
    void Configure(const char* level)
    {
        QFile config(dir.filePath("conf/config.ini"));
        // A failed assertion here returns from Configure only; the calling test goes on.
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QString("[LogConfig]\nLogLevel=%1\n[UserDataSet]\nUserDataPath=%2/\n")
                         .arg(level, dir.filePath("data"))
                         .toUtf8());
        config.close();
        // Comes after the file is closed, so that the data root is worked out again from the new
        // UserDataPath and not from an earlier one.
        ResetUserDataRoot();
    }

    QTemporaryDir dir;
    QString original;
};

TEST_F(RcsLogHolderTest, LevelTwoKeepsWarningsWhileFunctionLogsTrace)
{
    Configure("2");
    {
        RcsLogHolder holder;
        const std::string folder = (dir.filePath("data") + "/Log/").toStdString();
        EXPECT_EQ(folder + "mirelTrace.log", holder.Path(RcsLogHolder::kMessage));
        EXPECT_EQ(folder + "mirelVoIPFun.log", holder.Path(RcsLogHolder::kVoipFunction));
        LogOne* message = *holder.Handle(RcsLogHolder::kMessage);
        ASSERT_NE(nullptr, message);
        // The holder hands out the address of its slot, and the same address is installed for the
        // Rcs code, so both sides share one log.
        EXPECT_EQ(holder.Handle(RcsLogHolder::kMessage), Rcs::TraceLogSlot());
        // The setting 2 stands for message level 1, so the text logged at 1 is kept and the one
        // logged at 2 is dropped.
        message->LogWithLocation(1, "f", __FILE__, __LINE__, "a warning");
        message->LogWithLocation(2, "f", __FILE__, __LINE__, "an information");
        {
            // The inner scope ends the trace while the holder is still alive; its destructor
            // writes the [Leave] line looked for below.
            FunctionTrace trace(holder.Handle(RcsLogHolder::kFunction), "g", __FILE__, __LINE__);
        }
        (*holder.Handle(RcsLogHolder::kVoipMessage))
            ->LogWithLocation(2, "f", __FILE__, __LINE__, "voip info");
    }
    const std::string trace = ReadFile(dir.filePath("data/Log/mirelTrace.log"));
    EXPECT_NE(std::string::npos, trace.find("a warning"));
    EXPECT_EQ(std::string::npos, trace.find("an information"));
    const std::string func = ReadFile(dir.filePath("data/Log/mirelFunc.log"));
    EXPECT_NE(std::string::npos, func.find("[Enter]"));
    EXPECT_NE(std::string::npos, func.find("[Leave]"));
    EXPECT_EQ(std::string::npos, ReadFile(dir.filePath("data/Log/mirelVoIP.log")).find("voip info"));
}

TEST_F(RcsLogHolderTest, LevelZeroOrMissingMeansNoLogs)
{
    for (const char* level : {"0", ""}) {
        Configure(level);
        RcsLogHolder holder;
        // Handle still returns a valid address for each slot; it is the log stored there that is
        // null. Code that uses a slot has to check the stored pointer.
        for (auto slot : {RcsLogHolder::kMessage, RcsLogHolder::kFunction, RcsLogHolder::kVoipMessage,
                          RcsLogHolder::kVoipFunction})
            EXPECT_EQ(nullptr, *holder.Handle(slot)) << level;
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("data/Log/mirelTrace.log")));
}

TEST(RcsLogHolderFolders, SaysOnceWhenNoLogFolderIsWritable)
{
    QTemporaryDir dir;
    // A regular file in place of a folder makes every path below it unusable, whatever rights the
    // test runs with.
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const std::string writable = (dir.path() + "/").toStdString();
    const std::string underFile = (dir.filePath("plain") + "/Log/").toStdString();
    // This folder could be created, as its parent is writable, yet it has to count as not
    // writable.
    const std::string missing = (dir.filePath("none") + "/").toStdString();
    const struct
    {
        std::vector<std::string> folders;
        bool warned;
    } cases[] = {
        {{writable}, false},
        {{underFile, writable}, false},
        {{}, false},
        {{underFile, missing, underFile}, true},
    };
    for (const auto& c : cases) {
        std::FILE* out = std::tmpfile();
        ASSERT_NE(nullptr, out);
        EXPECT_EQ(c.warned, RcsLogHolder::WarnWhenNoFolderWritable(c.folders, out));
        // The stream was just written to, and C requires repositioning before it is read.
        std::rewind(out);
        // Zero-filled, so the failure message below prints an empty string when nothing was
        // written.
        char line[1024] = {};
        const bool printed = std::fgets(line, sizeof line, out) != nullptr;
        EXPECT_EQ(c.warned, printed) << line;
        if (c.warned) {
            EXPECT_EQ("Mirel: no log folder is writable (" + underFile + ", " + missing +
                          "); the program runs without a log\n",
                      std::string(line));
            EXPECT_EQ(nullptr, std::fgets(line, sizeof line, out));  // one line only
        }
        std::fclose(out);
    }
}

TEST(RcsLogHolderLevels, MessageLevelForTheSetting)
{
    // Settings 1 to 3 are turned round as 3 minus the setting, so 1 gives 2 and 3 gives 0. The
    // values tried outside that range, 4, -1 and 1000, give 3.
    const struct
    {
        int configured;
        int level;
    } cases[] = {{1, 2}, {2, 1}, {3, 0}, {4, 3}, {-1, 3}, {1000, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(c.level, RcsLogHolder::MessageLevelFor(c.configured)) << c.configured;
}

}  // namespace
