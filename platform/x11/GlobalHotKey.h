// System-wide hot keys, in place of RegisterHotKey/UnregisterHotKey: key grabs on the root window
// of an X connection (XGrabKey through xcb). The combination is given as on the other platform:
// modifier flags (1 Alt, 2 Control, 4 Shift, 8 the logo key) and a virtual-key code (letters and
// digits as their upper-case ASCII code, 0x70.. for F1.., and the usual codes for the named keys).
// A grab is refused when another client holds the combination.
#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace win {

enum HotKeyModifier : uint32_t { kModAlt = 1, kModControl = 2, kModShift = 4, kModWin = 8 };

// The X key code and modifier mask of the combination on this connection; false when the key has
// no code on the keyboard or the virtual key is unknown.
bool HotKeyToX(xcb_connection_t* connection, uint32_t modifiers, uint32_t virtualKey, uint8_t* keycode,
               uint16_t* mask);

// Grabs the combination on the root window (also with Caps Lock and Num Lock on, which X counts
// as modifiers); true when the server granted every grab. A partial grab is undone.
bool GrabHotKey(xcb_connection_t* connection, uint32_t root, uint32_t modifiers, uint32_t virtualKey);

// Releases the grabs of the combination; true when the server accepted.
bool UngrabHotKey(xcb_connection_t* connection, uint32_t root, uint32_t modifiers, uint32_t virtualKey);

// The modifier mask of a key event with the lock modifiers removed (to compare with HotKeyToX).
uint16_t HotKeyEventMask(uint16_t state);

}  // namespace win
