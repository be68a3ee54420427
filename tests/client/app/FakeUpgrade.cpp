// Stand-in of the updater for the start-up tests: writes its arguments, one per line, to "args"
// beside the test folder's "started" mark, then waits until the file "release" exists in the
// folder named by MIREL_FAKE_UPGRADE_DIR (at once when that variable is not set).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const char* dir = std::getenv("MIREL_FAKE_UPGRADE_DIR");
    if (!dir)
        return 0;
    const std::string folder = dir;
    if (FILE* f = std::fopen((folder + "/args").c_str(), "w")) {
        for (int i = 1; i < argc; ++i)
            std::fprintf(f, "%s\n", argv[i]);
        std::fclose(f);
    }
    if (FILE* f = std::fopen((folder + "/started").c_str(), "w"))
        std::fclose(f);
    // Waits for the test's go-ahead, checking every 10 ms.
    while (access((folder + "/release").c_str(), F_OK) != 0)
        usleep(10000);
    return 3;
}
