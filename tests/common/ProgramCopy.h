// Copies of the built program started as a user starts them, for the program-level suites that
// read a copy's exit status themselves: a child process in the copy's program folder with the
// given private runtime folder, the windowing platform of the desktop (not the tests' offscreen
// one), and the argument "1" (no automatic login, as a user switch starts it).
#pragma once

#include "tests/common/TestSupport.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace mireltest {

// Starts bin/Mirel with XDG_RUNTIME_DIR = runtime and the further variables; its pid (-1 when the
// fork failed).
inline pid_t StartProgramCopy(const QString& bin, const QString& runtime,
                              const std::vector<std::pair<std::string, QString>>& variables = {})
{
    const QByteArray program = QFile::encodeName(bin + "/Mirel");
    const QByteArray folder = QFile::encodeName(bin);
    std::vector<std::pair<std::string, QByteArray>> values{{"XDG_RUNTIME_DIR", QFile::encodeName(runtime)}};
    for (const auto& variable : variables)
        values.emplace_back(variable.first, QFile::encodeName(variable.second));
#if defined(__SANITIZE_THREAD__)
    // Qt's D-Bus thread and the GUI thread hand their data to each other inside the uninstrumented
    // Qt libraries, through locks the thread checker cannot see: the copy's own code stays
    // checked, accesses from inside those libraries are not.
    const char* tsan = std::getenv("TSAN_OPTIONS");
    values.emplace_back("TSAN_OPTIONS", QByteArray(tsan ? tsan : "") + ":ignore_noninstrumented_modules=1");
#endif
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.constData()) != 0)
            _exit(126);
        for (const auto& value : values)
            setenv(value.first.c_str(), value.second.constData(), 1);
        unsetenv("QT_QPA_PLATFORM");
        execl(program.constData(), program.constData(), "1", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// What a child ended with: its exit code, or 128 + the signal that ended it.
inline int ExitStatusOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// Waits up to timeoutMs for the child pid to end; true with *exitStatus set once it ended.
inline bool WaitChildEnd(pid_t pid, int timeoutMs, int* exitStatus)
{
    int status = 0;
    pid_t done = 0;
    WaitFor([&] { return (done = waitpid(pid, &status, WNOHANG)) != 0; }, timeoutMs);
    if (done != pid)
        return false;
    *exitStatus = ExitStatusOf(status);
    return true;
}

}  // namespace mireltest
