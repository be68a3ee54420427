// Holder of the main program's four RCS logs: "mirelTrace.log" (messages), "mirelFunc.log"
// (function traces), "mirelVoIP.log" and "mirelVoIPFun.log", in the folder Log of the user data
// root. It is a static object built before main: when [LogConfig] LogLevel of conf/config.ini is
// not 0 it creates the four logs, otherwise all four pointers stay null and the program writes no
// log at all. The addresses of the four pointers are the process-wide log handles.
#pragma once

#include "client/core/rcs/RcsLogSlots.h"

#include <cstdio>
#include <string>
#include <vector>

class LogOne;

class RcsLogHolder
{
public:
    enum Slot { kMessage = 0, kFunction = 1, kVoipMessage = 2, kVoipFunction = 3 };

    // The holder object of the process (constructed during static initialisation).
    static RcsLogHolder& Instance();

    RcsLogHolder();
    // Pauses the four logs by name (message, function, VoIP message, VoIP function).
    ~RcsLogHolder();
    RcsLogHolder(const RcsLogHolder&) = delete;
    RcsLogHolder& operator=(const RcsLogHolder&) = delete;

    LogOne** Handle(Slot slot) { return &m_logs[slot]; }
    const std::string& Path(Slot slot) const { return m_paths[slot]; }

    // Level of the two message logs for a configured LogLevel: 1 gives 2 ("Inf"), 2 gives 1 ("War"),
    // 3 gives 0 ("Err"), any other value the library's default 3.
    static int MessageLevelFor(int configured);

    // When none of `folders` (the folders the logs write to) is an existing folder this process
    // may write to, says so in one line on `out` and returns true. The holder calls it once per
    // process, at start, so that a program without any log does not run silently.
    static bool WarnWhenNoFolderWritable(const std::vector<std::string>& folders, std::FILE* out);

private:
    LogOne* m_logs[4] = {nullptr, nullptr, nullptr, nullptr};
    std::string m_paths[4];
};

// The process-wide log handles.
LogOne** RcsMessageLogHandle();
LogOne** RcsFunctionLogHandle();
LogOne** VoipMessageLogHandle();
LogOne** VoipFunctionLogHandle();
