// Pieces of the host shared between its source files: the host's diagnostic lines and its system
// component, which takes the log switch and the system settings.
#pragma once

#include <string>

class CXML;

namespace compframe {

// Writes one diagnostic line when `level` (0 error, 1 warning, 2 information) is at most the level
// the log switch set (errors only until a log switch arrives): to the file the log switch named,
// or to standard error while it named none or the file cannot be opened.
void HostLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Runs a command addressed to the system component.
int SystemCommand(int commandId, CXML* input, CXML* output);

// The level HostLog writes at; forgets earlier switches (at frame start).
int SystemLogLevel();
// The file the log switch named (empty: none).
std::string SystemLogFile();
void ResetSystemComponent();

}  // namespace compframe
