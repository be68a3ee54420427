#include "platform/x11/GlobalHotKey.h"

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace win {

namespace {

// Num Lock sits on Mod2 on every common keyboard map.
const uint16_t kLockMasks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

uint32_t KeySymOf(uint32_t vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return XK_0 + (vk - '0');
    if (vk >= 0x70 && vk <= 0x87)  // F1 to F24
        return XK_F1 + (vk - 0x70);
    if (vk >= 0x60 && vk <= 0x69)  // keypad digits
        return XK_KP_0 + (vk - 0x60);
    switch (vk) {
        case 0x08:
            return XK_BackSpace;
        case 0x09:
            return XK_Tab;
        case 0x0D:
            return XK_Return;
        case 0x1B:
            return XK_Escape;
        case 0x20:
            return XK_space;
        case 0x21:
            return XK_Prior;
        case 0x22:
            return XK_Next;
        case 0x23:
            return XK_End;
        case 0x24:
            return XK_Home;
        case 0x25:
            return XK_Left;
        case 0x26:
            return XK_Up;
        case 0x27:
            return XK_Right;
        case 0x28:
            return XK_Down;
        case 0x2D:
            return XK_Insert;
        case 0x2E:
            return XK_Delete;
        case 0xC0:
            return XK_grave;
        default:
            return 0;
    }
}

bool Checked(xcb_connection_t* connection, xcb_void_cookie_t cookie)
{
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    if (error) {
        std::free(error);
        return false;
    }
    return true;
}

}  // namespace

bool HotKeyToX(xcb_connection_t* connection, uint32_t modifiers, uint32_t virtualKey, uint8_t* keycode,
               uint16_t* mask)
{
    const uint32_t sym = KeySymOf(virtualKey);
    if (!connection || sym == 0)
        return false;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    if (!symbols)
        return false;
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, sym);
    xcb_key_symbols_free(symbols);
    if (!codes || codes[0] == XCB_NO_SYMBOL) {
        std::free(codes);
        return false;
    }
    *keycode = codes[0];
    std::free(codes);
    uint16_t m = 0;
    if (modifiers & kModAlt)
        m |= XCB_MOD_MASK_1;
    if (modifiers & kModControl)
        m |= XCB_MOD_MASK_CONTROL;
    if (modifiers & kModShift)
        m |= XCB_MOD_MASK_SHIFT;
    if (modifiers & kModWin)
        m |= XCB_MOD_MASK_4;
    *mask = m;
    return true;
}

bool GrabHotKey(xcb_connection_t* connection, uint32_t root, uint32_t modifiers, uint32_t virtualKey)
{
    uint8_t keycode = 0;
    uint16_t mask = 0;
    if (!HotKeyToX(connection, modifiers, virtualKey, &keycode, &mask))
        return false;
    for (uint16_t lock : kLockMasks) {
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(connection, 1, root, mask | lock, keycode,
                                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (!Checked(connection, cookie)) {
            UngrabHotKey(connection, root, modifiers, virtualKey);
            return false;
        }
    }
    return true;
}

bool UngrabHotKey(xcb_connection_t* connection, uint32_t root, uint32_t modifiers, uint32_t virtualKey)
{
    uint8_t keycode = 0;
    uint16_t mask = 0;
    if (!HotKeyToX(connection, modifiers, virtualKey, &keycode, &mask))
        return false;
    bool ok = true;
    for (uint16_t lock : kLockMasks)
        ok = Checked(connection, xcb_ungrab_key_checked(connection, keycode, root, mask | lock)) && ok;
    return ok;
}

uint16_t HotKeyEventMask(uint16_t state)
{
    return state & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
}

}  // namespace win
