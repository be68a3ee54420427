// The earlier build that the updater links: entries are written whenever the file is open (no output
// flags), trace lines at every level, and level 3 has an empty tag.
#include "client/core/log/Log.h"
#include "tests/client/core/log/LogTestSupport.h"

using logtest::Count;
using logtest::ReadAll;

namespace {

class LogEarlierBuild : public logtest::TempFolder
{
};

TEST_F(LogEarlierBuild, TracesAtEveryLevelAndEmptyTagForLevelThree)
{
    const int levels[] = {0, 2, 3};
    for (int level : levels) {
        const std::string path = PathOf("early" + std::to_string(level) + ".log");
        LogOne* log = CreateLog(path.c_str());
        log->SetLevel(level);
        {
            FunctionTrace trace(&log, "Updater::Run", "updater.cpp", 5);
            log->LogWithLocation(3, "F", "f.cpp", 1, "debug");
            log->LogWithLocation(0, "F", "f.cpp", 1, "error");
        }
        const std::string text = ReadAll(path);
        EXPECT_EQ(Count(text, "[Enter]"), 1u) << level;
        EXPECT_EQ(Count(text, "[Leave]"), 1u) << level;
        EXPECT_EQ(Count(text, "[Err]\r\nContent:\r\nerror\r\n"), 1u) << level;
        EXPECT_EQ(Count(text, "[]\r\nContent:\r\ndebug\r\n"), level >= 3 ? 1u : 0u) << level;
        EXPECT_EQ(Count(text, "[Dbg]"), 0u);
    }
}

TEST_F(LogEarlierBuild, OutputFlagsAndModuleNameHaveNoEffect)
{
    const std::string path = PathOf("flags.log");
    LogOne* log = CreateLog(path.c_str());
    log->SetOutputFlags(0);
    log->SetModuleName("updater");
    log->LogWithLocation(0, "F", "f.cpp", 1, "written");
    EXPECT_EQ(Count(ReadAll(path), "Content:\r\nwritten\r\n"), 1u);
    EXPECT_EQ(static_cast<LogOneImpl*>(log)->ModuleName(), "");
}

}  // namespace
