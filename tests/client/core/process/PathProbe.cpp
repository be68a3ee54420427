// Prints the program folder and the installation root of the path builder, asked before any Qt
// application object exists, one a line.
#include "client/core/KovPathFunctions.h"

#include <cstdio>

int main()
{
    std::printf("%s\n%s\n", GetClientPath(kPathProgram).toLocal8Bit().constData(),
                GetClientPath(kPathInstallRoot).toLocal8Bit().constData());
    return 0;
}
