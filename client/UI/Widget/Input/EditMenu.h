// The right-button menu of the message editors: copy, paste, cut and clear. Copy and cut follow
// the editor's selection; the editor enables paste and clear itself when the menu opens.
#pragma once

#include <initializer_list>

class QAction;
class QMenu;
class QTextEdit;

namespace KOVXU {

struct EditMenu
{
    enum Entry { Copy, Paste, Cut, Clear };

    QMenu* menu = nullptr;
    QAction* copy = nullptr;
    QAction* paste = nullptr;
    QAction* cut = nullptr;
    QAction* clear = nullptr;
};

// Builds the menu as a child of `edit` with its entries in `order`; copy, cut and paste start
// disabled.
EditMenu CreateEditMenu(QTextEdit* edit, std::initializer_list<EditMenu::Entry> order);

}  // namespace KOVXU
