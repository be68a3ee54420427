// The tunnel library's socket functions, looked up in a loaded copy of libtnlapi.so: shared by the
// audio and the video library, which each load the copy beside themselves.
#pragma once

#include "platform/tnlapi/tnlapi.h"

namespace mediacommon {

struct TunnelFunctions
{
    decltype(&tnl_socket) socket = nullptr;
    decltype(&tnl_ioctl) ioctl = nullptr;
    decltype(&tnl_setsockopt) setsockopt = nullptr;
    decltype(&tnl_bind) bind = nullptr;
    decltype(&tnl_sendto) sendto = nullptr;
    decltype(&tnl_recvfrom) recvfrom = nullptr;
    decltype(&tnl_select) select = nullptr;
    decltype(&tnl_close) close = nullptr;
};

// Fills `out` from the loaded library `handle`; an export it lacks stays null and, when `missing`
// is given, is named to it.
void resolveTunnelFunctions(void* handle, TunnelFunctions& out,
                            void (*missing)(const char* exportName) = nullptr);

}  // namespace mediacommon
