// Fuzz target of the companion identity check: the bytes are written to a file that the main
// program's reader takes as the companion program. Cut, hostile or foreign files must give false
// without a crash or a read outside what the file holds; the record passes only where it is whole.
#include "client/core/KovMiniWindow.h"
#include "fuzz/common/FuzzTemp.h"

#include <QtCore/QString>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        std::string name = FuzzTempFolder() + "/mirel-minimarker-XXXXXX";
        const int fd = ::mkstemp(&name[0]);
        if (fd < 0)
            abort();
        ::close(fd);
        return std::string(name);
    }();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        abort();
    if (size && std::fwrite(data, 1, size, file) != size)
        abort();
    std::fclose(file);
    const bool verified = VerifyMiniWindowProgram(QString::fromStdString(path));
    // A file shorter than an ELF header and a section header can never pass.
    if (verified && size < 64 + 64)
        abort();
    return 0;
}
