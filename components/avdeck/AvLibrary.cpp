#include "components/avdeck/AvLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace AVDECK {

namespace {

#define AVDECK_STRING2(x) #x
#define AVDECK_STRING(x) AVDECK_STRING2(x)

AvLibrary Load()
{
    AvLibrary lib;
    // The versions the component was built against.
    void* handles[] = {
        dlopen("libavutil.so." AVDECK_STRING(LIBAVUTIL_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL),
        dlopen("libavcodec.so." AVDECK_STRING(LIBAVCODEC_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL),
        dlopen("libavformat.so." AVDECK_STRING(LIBAVFORMAT_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL),
    };
    bool ok = true;
    for (void* handle : handles)
        ok = ok && handle;
    if (!ok)
        return lib;
    // A function is looked for in each library; the libraries stay loaded for the process.
    auto find = [&](const char* name) -> void* {
        for (void* handle : handles)
            if (void* symbol = dlsym(handle, name))
                return symbol;
        ok = false;
        return nullptr;
    };
#define AVDECK_AV_FIND(name) lib.name = reinterpret_cast<decltype(&::name)>(find(#name));
    AVDECK_AV_FUNCTIONS(AVDECK_AV_FIND)
#undef AVDECK_AV_FIND
    lib.ok = ok;
    return lib;
}

}  // namespace

const AvLibrary& AvLib()
{
    static const AvLibrary lib = Load();
    return lib;
}

}  // namespace AVDECK
