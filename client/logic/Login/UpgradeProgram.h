// The version check at start-up and from the main window's update item: the updater program
// "upgrade/upgrade" below the program folder runs with the version-check settings as its
// arguments and the caller waits until it has ended. Without an updater the program sends the
// version server a fixed version-check request itself.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The updater's arguments, one per setting, in this order: "-a:server_type:TEVLO_OMNI",
// "-a:check_time:30", "-a:local_version:<version>", "-a:server_url:\"<url>\"" (the version-check URL
// in double quotes, which the updater removes) and "-a:upgrade_style:auto" for style 1,
// "-a:upgrade_style:manual" for any other style. They go to the updater as an argument list, so a
// URL with blanks stays one argument and nothing in it is read by a shell.
QStringList BuildUpgradeArguments(int style);

// Runs the updater with BuildUpgradeArguments(style) and waits until it ends (the updater's own
// version check has a time limit) or the program gets a termination signal (SIGTERM, SIGINT,
// SIGHUP: the updater ends the running clients so). Such a signal goes on to the program's own
// handler; without one (the wait at start-up) the program ends with exit code 0. False
// afterwards, and false when the updater cannot be started. When the updater program does not exist,
// sends the version check (SendVersionCheck) and returns true; `checkFailed`, when given, then
// tells whether that check got no answer (the caller must not call it the latest version).
// Called on the GUI thread while the application object exists (the update item), the wait keeps
// the windows painted and the program's timers and sockets served; input waits until it ends.
bool StartUpgradeProgram(int style, bool* checkFailed = nullptr);

// The body of the program's own version check: the declaration and a "root" element with the
// rules DeviceName "PC", OSVersion "Windows" and Version "2.0.1\"", no blanks between elements.
QByteArray VersionCheckBody();

// The version server as "host[:port]": the setting [VersionServer] VersionServer of
// conf/config.ini, by default the host of the default version-check URL; port 8080 when the value
// names none.
QString GetVersionServer();

// POSTs VersionCheckBody over HTTP/1.1 to "/OUS/webService/checkVersion.action" on the version
// server, through the system's proxy configuration, without extra headers. The answer's body is
// not read (an exchange that gets no answer ends after 30 seconds); true when the server answered
// with a 2xx status, false for no answer, another status or a setting that names no host.
bool SendVersionCheck();
