/*
 * Answers questions about the user's desktop: how long there has been no input, and what kind of
 * window is active. The window checks ask the X server through Qt's connection, reading the active
 * window from the root window and then that window's own properties. Atom and Property do the
 * asking, and each call waits for the server's reply. Without X11, or without an active window,
 * both checks answer false.
 */
#include "client/core/desktop/KovDesktopScreen.h"

#include "client/core/rcs/RcsLogSlots.h"
#include "platform/x11/IdleTime.h"

#include <QtX11Extras/QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The 0 asks the server to create the atom if it does not exist yet, so XCB_ATOM_NONE comes back
// only when the request fails. The reply is allocated by xcb and must be freed here; free accepts
// the null of a failed request.
xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The property's bytes, empty when missing.
std::string Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    // The length is counted in units of four bytes, so at most 4,096 bytes are read and a longer
    // property is cut. A property of another type than the one asked for gives no bytes.
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr);
    std::string bytes;
    if (reply) {
        const int length = xcb_get_property_value_length(reply);
        if (length > 0)
            bytes.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         static_cast<size_t>(length));
        std::free(reply);
    }
    return bytes;
}

}  // namespace

int32_t GetIdleSeconds()
{
    uint64_t ms = 0;
    if (!win::UserIdleMilliseconds(&ms))
        return 0;
    // Cutting to 32 bits before the division keeps the result at 4,294,967 or less, so it cannot
    // turn negative as an int32_t.
    return static_cast<int32_t>(static_cast<uint32_t>(ms) / 1000);
}

bool RegisterAppBar(QWidget*)
{
    return true;
}

// Works by exclusion: an active window gives true unless its class is WorkerW or its type list
// names the desktop.
bool IsFullScreenApp()
{
    xcb_connection_t* c = QX11Info::isPlatformX11() ? QX11Info::connection() : nullptr;
    xcb_window_t active = XCB_WINDOW_NONE;
    if (c) {
        const std::string value =
            Property(c, QX11Info::appRootWindow(), Atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
        // A missing or short property leaves active at XCB_WINDOW_NONE instead of reading past its
        // end.
        if (value.size() >= sizeof(xcb_window_t))
            std::memcpy(&active, value.data(), sizeof(active));
    }
    if (active == XCB_WINDOW_NONE) {
        RCS_LOG(2, "IsFullScreenApp", "%s", "no foreground window");
        return false;
    }
    // WM_CLASS holds the instance and the class name, each ended by a zero byte.
    const std::string wmClass = Property(c, active, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    // Example: "xterm", zero, "XTerm", zero splits at 5; the rest from 6 on is "XTerm" with its
    // zero, which is then removed. Without any zero byte the whole text is taken as the class.
    const size_t split = wmClass.find('\0');
    std::string className = split == std::string::npos ? wmClass : wmClass.substr(split + 1);
    if (!className.empty() && className.back() == '\0')
        className.pop_back();
    className = className.substr(0, 260);
    RCS_LOG(2, "IsFullScreenApp", "class name=%s", className.c_str());
    if (QString::fromStdString(className).compare("WorkerW", Qt::CaseInsensitive) == 0)
        return false;
    // The desktop of an X session announces itself by its window type.
    const std::string types = Property(c, active, Atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM);
    const xcb_atom_t desktop = Atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
    // The property is a packed list of atoms, since a window may name several types. The bound
    // skips an incomplete last entry, and memcpy avoids reading an atom from an unaligned address.
    for (size_t i = 0; i + sizeof(xcb_atom_t) <= types.size(); i += sizeof(xcb_atom_t)) {
        xcb_atom_t type;
        std::memcpy(&type, types.data() + i, sizeof(type));
        if (type == desktop)
            return false;
    }
    return true;
}

// Relies on the state list kept on the active window and does not compare sizes, so a window that
// merely covers the screen without that state gives false.
bool IsActiveWindowFullScreen()
{
    xcb_connection_t* c = QX11Info::isPlatformX11() ? QX11Info::connection() : nullptr;
    if (!c)
        return false;
    const std::string value =
        Property(c, QX11Info::appRootWindow(), Atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    xcb_window_t active = XCB_WINDOW_NONE;
    if (value.size() >= sizeof(xcb_window_t))
        std::memcpy(&active, value.data(), sizeof(active));
    if (active == XCB_WINDOW_NONE)
        return false;
    const std::string states = Property(c, active, Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM);
    const xcb_atom_t fullScreen = Atom(c, "_NET_WM_STATE_FULLSCREEN");
    // Several states can be set at once, so the whole list is searched and not just its first
    // entry.
    for (size_t i = 0; i + sizeof(xcb_atom_t) <= states.size(); i += sizeof(xcb_atom_t)) {
        xcb_atom_t state;
        std::memcpy(&state, states.data() + i, sizeof(state));
        if (state == fullScreen)
            return true;
    }
    return false;
}
