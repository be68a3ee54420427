// Calls of the chat window that the friends tab makes by name (the call page switch and the
// stranger-notice query), only when the window offers them. A missing slot is skipped (and false
// returned), so the tab works with the window as it is. GUI thread only;
// the calls are direct.
#pragma once

#include <QtCore/QMetaObject>
#include <QtCore/QObject>

namespace KOVXU {

template <typename... Args>
bool CallChatSlot(QObject* window, const char* name, Args&&... args)
{
    if (!window)
        return false;
    return QMetaObject::invokeMethod(window, name, Qt::DirectConnection, std::forward<Args>(args)...);
}

}  // namespace KOVXU
