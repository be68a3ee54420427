#include "client/app/StartupOptions.h"

#include <cstring>

bool SuppressesAutoLogin(int argc, char** argv)
{
    return argc > 1 && argv && argv[1] && std::strcmp(argv[1], "1") == 0;
}
