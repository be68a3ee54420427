#include "client/logic/Panel/HotKeyCombination.h"

#include <QtGui/QKeySequence>

namespace {

uint32_t VirtualKeyOf(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<uint32_t>(key);  // the same codes on both sides
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + static_cast<uint32_t>(key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace:
            return 0x08;
        case Qt::Key_Tab:
            return 0x09;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 0x0D;
        case Qt::Key_Escape:
            return 0x1B;
        case Qt::Key_Space:
            return 0x20;
        case Qt::Key_PageUp:
            return 0x21;
        case Qt::Key_PageDown:
            return 0x22;
        case Qt::Key_End:
            return 0x23;
        case Qt::Key_Home:
            return 0x24;
        case Qt::Key_Left:
            return 0x25;
        case Qt::Key_Up:
            return 0x26;
        case Qt::Key_Right:
            return 0x27;
        case Qt::Key_Down:
            return 0x28;
        case Qt::Key_Insert:
            return 0x2D;
        case Qt::Key_Delete:
            return 0x2E;
        case Qt::Key_QuoteLeft:
            return 0xC0;
        default:
            return 0;
    }
}

}  // namespace

QString NoHotKeyText()
{
    return QStringLiteral("无");
}

HotKeyCombination ParseHotKeyCombination(const QString& keys)
{
    HotKeyCombination combination;
    const QKeySequence sequence(keys);
    if (sequence.isEmpty())
        return combination;
    const int k = sequence[0];
    if (k & Qt::SHIFT)
        combination.modifiers += 4;
    if (k & Qt::CTRL)
        combination.modifiers += 2;
    if (k & Qt::ALT)
        combination.modifiers += 1;
    if (k & Qt::META)
        combination.modifiers += 8;
    const int key = k & ~(Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::META | Qt::KeypadModifier);
    if ((k & Qt::KeypadModifier) && key >= Qt::Key_0 && key <= Qt::Key_9)
        combination.virtualKey = 0x60 + static_cast<uint32_t>(key - Qt::Key_0);
    else
        combination.virtualKey = VirtualKeyOf(key);
    return combination;
}
