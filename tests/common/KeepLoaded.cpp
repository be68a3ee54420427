// Linked into every test program of an AddressSanitizer build (the test mains and the client
// programs that suites start).
//
// LeakSanitizer looks for leaks when the process ends and names each leak by the libraries on its
// stack. A library that was unloaded before then has no name any more ("<unknown module>"), so no
// suppression by library name can match it, and whether a platform library is loaded and unloaded
// again depends on the machine (the GL driver that the X11 plug-in tries and gives up, for one). So
// the libraries from outside the build tree stay loaded to the end of a test process; the tree's
// own libraries (the components a suite loads and unloads) are unloaded as always.
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>

extern "C" int dlclose(void* handle)
{
    using Dlclose = int (*)(void*);
    static const Dlclose next = reinterpret_cast<Dlclose>(dlsym(RTLD_NEXT, "dlclose"));
    static const char kTree[] = MIREL_BINARY_DIR "/";
    link_map* map = nullptr;
    if (handle && dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name &&
        map->l_name[0] != '\0' && std::strncmp(map->l_name, kTree, sizeof kTree - 1) != 0)
        return 0;
    return next(handle);
}
#endif
