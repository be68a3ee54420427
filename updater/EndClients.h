// The end of the running clients before an install: only processes of this user whose program
// (/proc/<pid>/exe) is this installation's "Mirel" or "MirelLite" are asked to end (SIGTERM) and,
// when they have not ended after the grace period, ended (SIGKILL). A copy of the program at
// another path, or another user's process, is never touched. No privilege is taken.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

struct EndClientsOptions
{
    // The installation's program folder (with or without a trailing "/").
    std::string programFolder;
    std::vector<std::string> names{"Mirel", "MirelLite"};
    int graceMs = 5000;
    int pauseMs = 400;
    // Shown before the first process is ended, once in the updater's life; it returns when the
    // user has closed it.
    std::function<void()> notice;
};

// The processes that EndClients would end, in /proc order.
std::vector<pid_t> FindInstallationClients(const EndClientsOptions& options);

// Ends them one after the other, pausing pauseMs after each; the number of processes ended.
int EndClients(const EndClientsOptions& options);

// The installation's program folder of an updater at <folder>/upgrade/upgrade: the folder above
// the updater's own, resolved.
std::string InstallationFolderOf(const std::string& updaterDirectory);
