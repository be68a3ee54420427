// Start of the updater: the updater program "upgrade/upgrade" below the program folder runs with
// the version-check settings as its arguments, and the caller waits until it has ended.
#pragma once

#include <QtCore/QStringList>

// The updater's arguments, one per setting: "-a:server_type:TEVLO_OMNI", "-a:check_time:30",
// "-a:local_version:<version>", "-a:server_url:<url>" and "-a:upgrade_style:auto" for style 1,
// "-a:upgrade_style:manual" for any other style.
QStringList BuildUpgradeArguments(int style);

// Runs the updater with BuildUpgradeArguments(style) as its argument list (no shell) and waits
// without a time limit until it ends; false afterwards, and false when it cannot be started. When
// the updater program does not exist, returns true at once.
bool StartUpgradeProgram(int style);
