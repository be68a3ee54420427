// Files and folders that only their owner may read or enter: the program's logs hold what people
// wrote and said, so they are made mode 0600 in folders made 0700, whatever the umask lets through.
#pragma once

#include <cstdio>
#include <string>

namespace win {

// fopen for `path` with one of the modes "a", "ab+", "w", "wb", "w+b" and "r+b" (close-on-exec
// implied): a file it creates has mode 0600, and an existing file of the caller's is made 0600.
// Null, with errno set, when the file cannot be opened or the mode is not one of these.
std::FILE* OpenPrivateFile(const std::string& path, const char* mode);

// mkdir with mode 0700; true when `path` is a folder afterwards (an existing folder keeps its mode).
bool MakePrivateFolder(const std::string& path);

}  // namespace win
