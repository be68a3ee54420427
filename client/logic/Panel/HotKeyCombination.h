// The combinations of the two global hot keys as the settings dialog stores them: text in the form
// of a key sequence ("CTRL+ALT+Z": modifier names and a key joined by "+"), or "无" for none. A
// combination is registered as modifier flags (1 Alt, 2 Control, 4 Shift, 8 the logo key) and a
// virtual-key code, the form the desktop's hot-key layer takes.
#pragma once

#include <QtCore/QString>

#include <cstdint>

namespace HotKeyIds {
// Open the first waiting event; open the broadcast window.
constexpr int kGetMessage = 2000;
constexpr int kFeeds = 4000;
}  // namespace HotKeyIds

struct HotKeyCombination
{
    uint32_t modifiers = 0;
    uint32_t virtualKey = 0;
};

// The text that means "no hot key".
QString NoHotKeyText();

// The flags and key code of the first key of the sequence text. Letters and digits keep their
// codes; function keys, the keypad digits and the named keys (arrows, page keys, Home, End,
// Insert, Delete, space, Tab, Return, Escape, Backspace) become their virtual-key codes, which
// differ from the key sequence's. A key without a virtual-key code gives key 0 (it cannot be
// registered); an empty or unreadable text gives flags and key 0.
HotKeyCombination ParseHotKeyCombination(const QString& keys);
