// What the group tab's lists do with the windows they keep (chat windows, answer windows,
// pickers): bring one to the front, and forget one that is closing.
#pragma once

#include <QtCore/QObject>
#include <QtWidgets/QWidget>

namespace KOVXU {

// Shows the window restored from a minimised state, in front and active.
inline void RaiseKeptWindow(QWidget* window)
{
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->activateWindow();
}

// Removes the entries of `map` whose value is `window` (only the first one with `firstOnly`).
template <typename Map>
void ForgetKeptWindow(Map& map, QObject* window, bool firstOnly = false)
{
    if (!window)
        return;
    for (auto it = map.begin(); it != map.end();) {
        if (static_cast<QObject*>(it.value()) == window) {
            it = map.erase(it);
            if (firstOnly)
                return;
        } else {
            ++it;
        }
    }
}

}  // namespace KOVXU
