// Test program: installs the crash handler for the folder given as its argument, then overflows
// the stack of a thread started plainly with std::thread, which calls nothing of the handler's.
// With the program's thread start linked in, that thread has a signal stack and is reported.
#include "client/core/ExceptionReporter.h"

#include <thread>

#pragma GCC diagnostic ignored "-Winfinite-recursion"
__attribute__((noinline)) int Recurse(int depth)
{
    volatile char pad[1024];
    pad[0] = static_cast<char>(depth);
    return Recurse(depth + 1) + pad[0];
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    ExceptionReporter::Instance().Install(argv[1]);
    std::thread([] { Recurse(0); }).join();
    return 0;
}
