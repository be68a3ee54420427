// Reading of the main program's command line.
#pragma once

// True when the first argument after the program path is exactly "1" (automatic login off); any
// other text, and any further argument, is ignored.
bool SuppressesAutoLogin(int argc, char** argv);
