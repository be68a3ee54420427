// Starting other programs, in place of CreateProcess: the program path and an argument list are
// handed to the system as they are (posix_spawn, never a shell), so no argument can change what
// runs. The child inherits the environment and the standard channels.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace win {

class Process
{
public:
    Process() = default;
    // Does not end a child that still runs.
    ~Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts program (a path, not looked up in PATH) with the arguments after the program name;
    // false when it could not be started (missing, not executable) or this object already started
    // one.
    bool Start(const std::string& program, const std::vector<std::string>& arguments);

    // Whether the child was started and has not ended yet.
    bool Running();

    // Waits until the child ends: at most timeoutMs milliseconds, without a limit when timeoutMs is
    // negative. True when it has ended (also when it had ended before), false when it was never
    // started or still runs.
    bool Wait(int timeoutMs = -1);

    // Asks the child to end (SIGTERM), so that it can close as from its own window; false when it
    // has already ended.
    bool Terminate();
    // Ends the child at once (SIGKILL) while it still runs; a child that has ended is never
    // signalled, so no other process can be hit. True when the signal was sent.
    bool Kill();

    // The exit code of an ended child; -1 while it runs, when it was never started or when a
    // signal ended it.
    int ExitCode() const { return m_exitCode; }
    pid_t Id() const { return m_pid; }

private:
    // Collects the child's end status when it has ended; true then.
    bool Reap(bool block);

    pid_t m_pid = 0;
    bool m_ended = false;
    int m_exitCode = -1;
};

// Starts program with the arguments, waits without a time limit until it ends and writes its exit
// code (-1 after a signal) to exitCode when given; false when it could not be started.
bool RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                int* exitCode = nullptr);

}  // namespace win
