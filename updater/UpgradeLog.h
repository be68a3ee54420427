// The updater's two logs: "UpgradeTrace.log" for every message line and "UpgradeFunc.log" for the
// enter and leave lines of FunctionTrace, both beside the program. They stay null (nothing is
// written) until OpenUpgradeLogs runs, so the updater's parts can be used without logs in tests.
#pragma once

#include "client/core/log/Log.h"

extern LogOne* g_upgradeTrace;
extern LogOne* g_upgradeFunc;

// Creates both logs; the trace log starts at level Inf (2), so Dbg lines are not written.
void OpenUpgradeLogs();

#define UPGRADE_LOG(level, ...)                                                                  \
    do {                                                                                         \
        if (g_upgradeTrace)                                                                      \
            g_upgradeTrace->LogWithLocation((level), __func__, __FILE__, __LINE__, __VA_ARGS__); \
    } while (0)

#define UPGRADE_TRACE(name) FunctionTrace upgradeTrace_(&g_upgradeFunc, (name), __FILE__, __LINE__)
