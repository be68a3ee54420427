#include "client/app/StartupOptions.h"

#include <unistd.h>

#include <cstring>

bool SuppressesAutoLogin(int argc, char** argv)
{
    return argc > 1 && argv && argv[1] && std::strcmp(argv[1], "1") == 0;
}

std::string ProgramFolder8Bit()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return "./";
    buffer[n] = '\0';
    std::string path(buffer);
    return path.substr(0, path.rfind('/') + 1);
}
