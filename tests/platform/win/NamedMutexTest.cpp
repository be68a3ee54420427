// Named mutexes: one holder at a time across objects and processes, the lock file's place and mode,
// and release when a holder dies.
#include "platform/win/NamedMutex.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Points XDG_RUNTIME_DIR at a temporary folder for each test, so that the lock files do not mix
// with those of the user's session.
class NamedMutexTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = m_folder.PathString();
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        m_old = old ? old : "";
        ::setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
    }
    void TearDown() override { ::setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1); }
    mireltest::TempFolder m_folder;
    std::string m_dir, m_old;
};

TEST_F(NamedMutexTest, SecondCreateFindsItHeldUntilReleased)
{
    const std::string name = "__MIREL_SORVEL__0F564D7D_A38E_39D1_C9DC_777B98E0C30F__";
    win::NamedMutex first;
    ASSERT_TRUE(first.Create(name));
    EXPECT_FALSE(first.AlreadyExists());
    EXPECT_TRUE(first.IsOwned());

    win::NamedMutex second;
    // Create succeeds on a held mutex too. Its result only says that the mutex is open;
    // AlreadyExists and IsOwned tell whether the caller got it.
    ASSERT_TRUE(second.Create(name));
    EXPECT_TRUE(second.AlreadyExists());
    EXPECT_FALSE(second.IsOwned());

    win::NamedMutex other;  // a different name is a different mutex
    ASSERT_TRUE(other.Create("lockdata"));
    EXPECT_FALSE(other.AlreadyExists());

    first.Release();
    first.Release();  // harmless
    win::NamedMutex third;
    ASSERT_TRUE(third.Create(name));
    // The second object still has the mutex open, yet this is false: AlreadyExists reports a
    // holder, not another open object.
    EXPECT_FALSE(third.AlreadyExists());
}

// Unlocked, the mutex is open but free: another holder takes it, and the first one's Wait takes it
// again once that one lets go.
TEST_F(NamedMutexTest, AnUnlockedMutexStaysOpenAndIsTakenAgainByWait)
{
    const std::string name = "held-often";
    win::NamedMutex first;
    ASSERT_TRUE(first.Create(name));
    ASSERT_TRUE(first.IsOwned());
    first.Unlock();
    EXPECT_TRUE(first.IsOpen());
    EXPECT_FALSE(first.IsOwned());

    win::NamedMutex second;
    ASSERT_TRUE(second.Create(name));
    EXPECT_FALSE(second.AlreadyExists());
    std::atomic<bool> taken{false};
    // Wait blocks while the second object holds the mutex, so it needs a thread of its own.
    std::thread waiter([&] { taken = first.Wait(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(taken.load());  // the second holder has it
    second.Release();
    waiter.join();
    EXPECT_TRUE(taken.load());
    EXPECT_TRUE(first.IsOwned());
    win::NamedMutex third;
    ASSERT_TRUE(third.Create(name));
    // Shows that Wait took the real lock and did not just change the first object's state.
    EXPECT_TRUE(third.AlreadyExists());
}

TEST_F(NamedMutexTest, LockFileIsHashedPrivateAndInTheRuntimeFolder)
{
    // The name has slashes, dots and a space, so using it directly as a file name would lead out
    // of the folder.
    const std::string path = win::NamedMutex::LockFilePath("../../etc/passwd {C8035509-7FF2}");
    EXPECT_EQ(path.compare(0, m_dir.size() + 1, m_dir + "/"), 0);
    // The search starts after the folder's own path, so dots in that part do not matter.
    EXPECT_EQ(path.find("..", m_dir.size()), std::string::npos);
    EXPECT_NE(path, win::NamedMutex::LockFilePath("lockdata"));
    win::NamedMutex m;
    ASSERT_TRUE(m.Create("../../etc/passwd {C8035509-7FF2}"));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask removes the file type bits; what remains is read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(NamedMutexTest, WaitBlocksUntilTheHolderReleases)
{
    win::NamedMutex holder;
    ASSERT_TRUE(holder.Create("wait-test"));
    win::NamedMutex waiter;
    ASSERT_TRUE(waiter.Create("wait-test"));
    ASSERT_TRUE(waiter.AlreadyExists());
    std::atomic<bool> got{false};
    std::thread t([&] { got = waiter.Wait(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The sleep gives the thread time to reach Wait. A slow start cannot fail this check, as the
    // flag is false then too.
    EXPECT_FALSE(got.load());
    holder.Release();
    t.join();
    EXPECT_TRUE(got.load());
    EXPECT_TRUE(waiter.IsOwned());
    win::NamedMutex never;
    // Without a Create there is nothing to wait for, so Wait returns false at once.
    EXPECT_FALSE(never.Wait());  // nothing created
}

TEST_F(NamedMutexTest, AnotherProcessSeesItAndADeadHolderReleasesIt)
{
    win::NamedMutex mine;
    ASSERT_TRUE(mine.Create("cross-process"));
    // The pipes set the order: the child reports that it holds its mutex, the parent checks, and
    // only then is the child told to exit.
    int toChild[2], toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No gtest assertions in the child, whose results would not reach the parent's test run.
        // It reports through the ready byte and its exit status.
        win::NamedMutex theirs;
        const bool seen = theirs.Create("cross-process") && theirs.AlreadyExists();
        win::NamedMutex held;
        const char ready = held.Create("held-by-child") && held.IsOwned() ? 'y' : 'n';
        (void)!::write(toParent[1], &ready, 1);
        char c = 0;
        (void)!::read(toChild[0], &c, 1);  // wait for the parent's check, then die holding it
        ::_exit(seen ? 0 : 1);
    }
    char ready = 0;
    // Blocks until the child has tried to take its mutex, so the probe below cannot come too
    // early.
    ASSERT_EQ(::read(toParent[0], &ready, 1), 1);
    EXPECT_EQ(ready, 'y');
    win::NamedMutex probe;
    ASSERT_TRUE(probe.Create("held-by-child"));
    EXPECT_TRUE(probe.AlreadyExists());
    // Lets the child go on to _exit, which runs no destructors: the lock ends with the process and
    // not through NamedMutex.
    ASSERT_EQ(::write(toChild[1], "x", 1), 1);
    int status = 0;
    // The child must be gone before Wait is tested.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(probe.Wait());  // the dead child's lock went with it
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
        ::close(fd);
}

}  // namespace
