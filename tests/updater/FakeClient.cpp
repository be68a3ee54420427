// Stand-in of a running client for the updater's suites: ends with exit code 0 on SIGTERM, or
// ignores SIGTERM when its first argument is "stubborn". It writes "ready" to its standard output
// once its handler is in place, then waits.
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace {

void OnTerm(int)
{
    _exit(0);
}

}  // namespace

int main(int argc, char** argv)
{
    signal(SIGTERM, argc > 1 && std::strcmp(argv[1], "stubborn") == 0 ? SIG_IGN : OnTerm);
    ssize_t ignored = write(1, "ready\n", 6);
    (void)ignored;
    for (;;)
        pause();
}
