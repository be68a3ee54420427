// Identity of the running process: its process and thread ids and the path of its program file,
// in place of GetCurrentProcessId, GetCurrentThreadId and GetModuleFileName.
#pragma once

#include <cstdint>
#include <string>

namespace win {

// Id of the calling process.
uint64_t CurrentProcessId();

// Kernel id of the calling thread (unique among the live threads of the system, stable for the
// thread's life); cached per thread, so the call is cheap.
uint64_t CurrentThreadId();

// Full path of the running program's file, with "/" separators; empty when the system does not
// tell it. A shared library gets the path of the program that loaded it, as on the other platform.
std::string ModuleFileName();

// Folder of ModuleFileName(), without a trailing "/" ("/" itself for a program in the root).
std::string ModuleDirectory();

}  // namespace win
