// Rules of the library that the main program and the components link: the level filter with trace
// lines from level 3, the level tags and the output flags.
#include "client/core/log/Log.h"
#include "tests/client/core/log/LogTestSupport.h"

#include <thread>

using logtest::Count;
using logtest::ReadAll;

namespace {

class LogLevels : public logtest::TempFolder
{
};

TEST_F(LogLevels, LevelFiltersEntriesAndTraceLinesStartAtThree)
{
    struct Case
    {
        int level;
        const char* written;  // tags of the entries that appear, in order
        bool traces;
    };
    const Case cases[] = {
        {0, "[Err]", false},
        {1, "[Err][War]", false},
        {2, "[Err][War][Inf]", false},
        {3, "[Err][War][Inf][Dbg]", true},
        {5, "[Err][War][Inf][Dbg][]", true},  // unknown levels get an empty tag
        {-1, "", false},
    };
    for (const Case& c : cases) {
        const std::string path = PathOf("level" + std::to_string(c.level) + ".log");
        LogOne* log = CreateLog(path.c_str());
        log->SetLevel(c.level);
        {
            FunctionTrace trace(&log, "Traced::Fn", "traced.cpp", 3);
            for (int level = 0; level <= 4; ++level)
                log->LogWithLocation(level, "F", "f.cpp", 1, "level %d", level);
            log->TraceFunctionAt("At::Fn", "at.cpp", 4, true);
        }
        const std::string text = ReadAll(path);
        std::string tags;
        const std::regex tag("\\]\\[(\\w*)\\]\r\nContent:");
        for (std::sregex_iterator it(text.begin(), text.end(), tag), end; it != end; ++it)
            tags += "[" + (*it)[1].str() + "]";
        EXPECT_EQ(tags, c.written) << "level " << c.level;
        EXPECT_EQ(Count(text, "[Enter]"), c.traces ? 2u : 0u) << "level " << c.level;
        EXPECT_EQ(Count(text, "[Leave]"), c.traces ? 1u : 0u) << "level " << c.level;
        EXPECT_EQ(Count(text, "Begin Time:"), 1u);
    }
}

TEST_F(LogLevels, TraceLinesCarryTheTracedLocation)
{
    const std::string path = PathOf("trace.log");
    LogOne* log = CreateLog(path.c_str());
    {
        FunctionTrace trace(&log, "Rcs::RHttpClient::CreateSession", "/src/client/core/rcs/RHttpClient.cpp",
                            88);
        log->Log("inside");  // the trace set the location at level 2
    }
    const std::string h = logtest::Header("RHttpClient.cpp", 88, "Rcs::RHttpClient::CreateSession");
    EXPECT_TRUE(std::regex_match(ReadAll(path),
                                 std::regex(logtest::BeginLine() + h + "\\[Enter\\]\r\n" + h +
                                            "\\[Inf\\]\r\nContent:\r\ninside\r\n" + h + "\\[Leave\\]\r\n")))
        << ReadAll(path);
}

TEST_F(LogLevels, OutputFlagBitZeroSwitchesFileOutput)
{
    const int flags[] = {0, 1, 2, 3};
    for (int f : flags) {
        const std::string path = PathOf("flags" + std::to_string(f) + ".log");
        LogOne* log = CreateLog(path.c_str());
        log->SetOutputFlags(f);
        log->LogWithLocation(0, "F", "f.cpp", 1, "entry");
        log->TraceFunctionAt("F", "f.cpp", 1, false);
        const std::string text = ReadAll(path);
        EXPECT_EQ(Count(text, "Content:"), (f & 1) ? 1u : 0u) << f;
        EXPECT_EQ(Count(text, "[Leave]"), (f & 1) ? 1u : 0u) << f;
        EXPECT_EQ(static_cast<LogOneImpl*>(log)->OutputFlags(), f);
    }
}

TEST_F(LogLevels, ModuleNameIsStoredNotWritten)
{
    const std::string path = PathOf("module.log");
    LogOne* log = CreateLog(path.c_str());
    log->SetModuleName(std::string(300, 'm').c_str());
    log->LogWithLocation(0, "F", "f.cpp", 1, "x");
    EXPECT_EQ(static_cast<LogOneImpl*>(log)->ModuleName(), std::string(255, 'm'));
    EXPECT_EQ(ReadAll(path).find("mmm"), std::string::npos);
}

// A thread's locals are destroyed in the reverse order of their making: one made before the
// thread's first entry is destroyed after the log's own buffer, and may still log (as static
// destructors at exit do on the main thread). Its line must be written, not formatted into freed
// memory (AddressSanitizer sees the difference).
TEST_F(LogLevels, EntriesAfterTheThreadsLocalsAreGoneAreStillWritten)
{
    const std::string path = PathOf("teardown.log");
    LogOne* log = CreateLog(path.c_str());
    struct LogsWhenDestroyed
    {
        LogOne* log = nullptr;
        ~LogsWhenDestroyed()
        {
            if (log)
                log->LogWithLocation(0, "Late::Fn", "late.cpp", 9, "late entry %d", 42);
        }
    };
    std::thread worker([log] {
        thread_local LogsWhenDestroyed late;
        late.log = log;
        log->LogWithLocation(0, "Early::Fn", "early.cpp", 8, "early entry %d", 7);
    });
    worker.join();
    const std::string text = ReadAll(path);
    EXPECT_NE(text.find("early entry 7"), std::string::npos);
    EXPECT_NE(text.find("late entry 42"), std::string::npos);
}

}  // namespace
