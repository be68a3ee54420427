// A stand-in for the companion program: records its arguments (one per line) in the file named by
// MIREL_STUB_OUT and, with MIREL_STUB_WAIT set, stays until it is ended.
#include "client/core/MiniWindowMarker.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>

#if defined(STUB_KIND_good)
MIREL_DEFINE_MINI_WINDOW_MARKER()
#elif defined(STUB_KIND_wrong)
extern "C" __attribute__((used, section(MIREL_MINI_WINDOW_SECTION)))
const MiniWindowMarkerRecord g_mirelMiniWindowMarker = {
    {'M', 'I', 'R', 'E', 'L', 'L', 'I', 'T'}, kMiniWindowMarker + 1, 0};
#endif

int main(int argc, char** argv)
{
    if (const char* out = std::getenv("MIREL_STUB_OUT")) {
        if (FILE* file = std::fopen(out, "a")) {
            std::fprintf(file, "pid=%d\n", static_cast<int>(getpid()));
            std::fprintf(file, "argc=%d\n", argc - 1);
            for (int i = 1; i < argc; ++i)
                std::fprintf(file, "%s\n", argv[i]);
            std::fclose(file);
        }
    }
    if (std::getenv("MIREL_STUB_WAIT")) {
        for (;;)
            pause();
    }
    return 0;
}
