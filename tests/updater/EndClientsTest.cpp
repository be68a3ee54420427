#include "updater/EndClients.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>

extern char** environ;

namespace {

// Starts program and waits until it says it is ready.
pid_t StartClient(const std::string& program, const char* mode)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(mode), nullptr};
    pid_t pid = -1;
    posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    char buffer[8];
    if (read(pipeFds[0], buffer, sizeof buffer) <= 0)
        pid = -1;
    close(pipeFds[0]);
    return pid;
}

}  // namespace

TEST(EndClients, OnlyThisInstallationsClientsEndWithOneNotice)
{
    QTemporaryDir dir;
    const QString client = mireltest::BinaryPath("testbin/updater_fake_client");
    ASSERT_TRUE(QDir(dir.path()).mkpath("install/upgrade"));
    for (const char* path : {"install/Mirel", "install/MirelLite", "other/Mirel"}) {
        ASSERT_TRUE(QDir(dir.path()).mkpath(QFileInfo(dir.filePath(path)).path()));
        ASSERT_TRUE(QFile::copy(client, dir.filePath(path)));
    }
    const std::string root = dir.path().toStdString();
    const pid_t mirel = StartClient(root + "/install/Mirel", "polite");
    const pid_t lite = StartClient(root + "/install/MirelLite", "stubborn");
    const pid_t copy = StartClient(root + "/other/Mirel", "polite");
    // Whatever the outcome, no stand-in outlives the test.
    struct Reaper
    {
        std::vector<pid_t> pids;
        ~Reaper()
        {
            for (pid_t pid : pids) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    } reaper{{copy}};
    ASSERT_GT(mirel, 0);
    ASSERT_GT(lite, 0);
    ASSERT_GT(copy, 0);

    EndClientsOptions options;
    options.programFolder = root + "/install/upgrade/..";
    options.graceMs = 300;
    int notices = 0;
    options.notice = [&] { ++notices; };
    std::vector<pid_t> found = FindInstallationClients(options);
    std::sort(found.begin(), found.end());
    std::vector<pid_t> expected{mirel, lite};
    std::sort(expected.begin(), expected.end());
    if (found != expected) {
        reaper.pids = {mirel, lite, copy};
        FAIL() << "the wrong processes were found";
    }

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(EndClients(options), 2);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2 * 400 + 300));
    EXPECT_EQ(notices, 1);

    int status = -1;
    ASSERT_EQ(waitpid(mirel, &status, 0), mirel);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(waitpid(lite, &status, 0), lite);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(waitpid(copy, &status, WNOHANG), 0);  // the copy elsewhere still runs

    // Nothing left to end: no notice, no pause.
    EXPECT_EQ(EndClients(options), 0);
    EXPECT_EQ(InstallationFolderOf(root + "/install/upgrade/"),
              QDir(dir.path()).canonicalPath().toStdString() + "/install/");
}
