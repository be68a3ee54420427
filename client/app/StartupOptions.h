// Reading of the main program's command line and of its own place on disk.
#pragma once

#include <string>

// True when the first argument after the program path is exactly "1" (automatic login off); any
// other text, and any further argument, is ignored.
bool SuppressesAutoLogin(int argc, char** argv);

// The program folder as 8-bit text ending in "/".
std::string ProgramFolder8Bit();
