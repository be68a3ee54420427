#include "platform/x11/IdleTime.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdlib>

namespace win {

bool UserIdleMilliseconds(uint64_t* milliseconds)
{
    if (!milliseconds || !std::getenv("DISPLAY"))
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    bool ok = false;
    int eventBase = 0, errorBase = 0;
    if (XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
        if (XScreenSaverInfo* info = XScreenSaverAllocInfo()) {
            if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), info)) {
                *milliseconds = info->idle;
                ok = true;
            }
            XFree(info);
        }
    }
    XCloseDisplay(display);
    return ok;
}

}  // namespace win
