// A component host for fuzz targets of code that drives components: every operation succeeds at
// once and does nothing, except the commands, which go to the target's own answering function.
#pragma once

#include "platform/compframe/XSFrame.h"

namespace fuzzhost {

inline int Zero()
{
    return 0;
}
inline int Load(const char*, int, char*)
{
    return 0;
}
inline int LoadStatic(XSCFillEntriesProc, int, int)
{
    return 0;
}
inline int Unload(const char*, int)
{
    return 0;
}
inline int Express(const char*, int, CXML*, int)
{
    return 0;
}
inline int Sub(const char*, int, XSNotifyCallBack)
{
    return 0;
}

// Installs a host whose commands `execute` answers; call once, before the first command.
inline void InstallQuietHost(int (*execute)(const char*, int, CXML*, CXML*))
{
    static XSHostOps ops = {Zero, Zero, Load, LoadStatic, Unload, nullptr, Express, Sub, Sub};
    ops.executeCommand = execute;
    XSSetHostOps(&ops);
}

}  // namespace fuzzhost
