// Helpers shared by the test suites: a private temporary folder per test, source-tree data paths,
// and a bounded wait on the Qt event loop for asynchronous results.
#pragma once

#include <QtCore/QString>

#include <functional>

namespace mireltest {

// Absolute path of a file below the source root (tests' own data files).
QString SourcePath(const QString& relative);

// Absolute path of the build tree (programs and libraries live in bin/).
QString BinaryPath(const QString& relative);

// Runs the Qt event loop until `done` returns true or `timeoutMs` passes; true when done.
// The wait wakes on events, so it costs nothing when the condition comes true early.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);

}  // namespace mireltest
