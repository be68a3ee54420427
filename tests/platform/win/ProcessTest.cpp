// Starting programs with an argument list: arguments reach the program unchanged (no shell), exit
// codes come back, and only a running child is ever killed.
#include "platform/win/Process.h"

#include <gtest/gtest.h>

namespace {

TEST(Process, ArgumentsArePassedLiterallyAndExitCodesReturned)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int exitCode;
    };
    const Case cases[] = {
        {{"$(id)", "=", "$(id)"}, 0},  // no shell expands it
        {{"a;b", "=", "a;b"}, 0},      // one argument, not two commands
        {{"a b", "=", "a"}, 1},        // the space stays inside the argument
        {{"-n", ""}, 1},               // an empty argument is kept
    };
    for (const Case& c : cases) {
        int exitCode = -2;
        ASSERT_TRUE(win::RunAndWait("/usr/bin/test", c.arguments, &exitCode));
        EXPECT_EQ(exitCode, c.exitCode) << c.arguments[0];
    }
}

TEST(Process, MissingProgramIsNotStarted)
{
    win::Process process;
    EXPECT_FALSE(process.Start("/nonexistent/program", {}));
    EXPECT_FALSE(process.Running());
    EXPECT_FALSE(process.Wait(0));
    EXPECT_FALSE(process.Kill());
    EXPECT_FALSE(win::RunAndWait("", {}));
}

TEST(Process, KillEndsARunningChildOnlyOnce)
{
    win::Process process;
    ASSERT_TRUE(process.Start("/bin/sleep", {"60"}));
    EXPECT_FALSE(process.Start("/bin/sleep", {"60"}));  // one child per object
    EXPECT_TRUE(process.Running());
    EXPECT_FALSE(process.Wait(0));
    EXPECT_TRUE(process.Kill());
    EXPECT_TRUE(process.Wait(10000));
    EXPECT_FALSE(process.Running());
    EXPECT_EQ(process.ExitCode(), -1);
    EXPECT_FALSE(process.Kill());  // ended: never signalled again

    win::Process quick;
    ASSERT_TRUE(quick.Start("/bin/false", {}));
    EXPECT_TRUE(quick.Wait());
    EXPECT_EQ(quick.ExitCode(), 1);
    EXPECT_TRUE(quick.Wait(0));  // already ended
}

}  // namespace
