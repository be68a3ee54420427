#include "media/common/TunnelFunctions.h"

#include <dlfcn.h>

namespace mediacommon {

namespace {

template <class T>
void resolveOne(void* handle, T& field, const char* exportName, void (*missing)(const char*))
{
    field = reinterpret_cast<T>(::dlsym(handle, exportName));
    if (!field && missing)
        missing(exportName);
}

}  // namespace

void resolveTunnelFunctions(void* handle, TunnelFunctions& out, void (*missing)(const char* exportName))
{
    resolveOne(handle, out.socket, "tnl_socket", missing);
    resolveOne(handle, out.ioctl, "tnl_ioctl", missing);
    resolveOne(handle, out.setsockopt, "tnl_setsockopt", missing);
    resolveOne(handle, out.bind, "tnl_bind", missing);
    resolveOne(handle, out.sendto, "tnl_sendto", missing);
    resolveOne(handle, out.recvfrom, "tnl_recvfrom", missing);
    resolveOne(handle, out.select, "tnl_select", missing);
    resolveOne(handle, out.close, "tnl_close", missing);
}

}  // namespace mediacommon
