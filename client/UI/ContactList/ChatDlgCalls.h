// Calls of the chat window that the friends tab makes only when the window offers them: its call
// hand-over, file-transfer notices and blocked-status entry points are slots the window may not
// have in every build. A missing slot is skipped (and false returned), so the tab works with the
// window as it is. GUI thread only; the calls are direct.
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

// Connects window's signal (normalised signature, e.g. "signalRestoreBlockedStatus(QString,CFriendSummary)")
// to receiver's slot when the window has that signal.
inline bool ConnectChatSignal(QObject* window, const char* signalSignature, QObject* receiver,
                              const char* slotSignature)
{
    if (!window || window->metaObject()->indexOfSignal(signalSignature) < 0)
        return false;
    const QByteArray signal = QByteArray("2") + signalSignature;
    const QByteArray slot = QByteArray("1") + slotSignature;
    return QObject::connect(window, signal.constData(), receiver, slot.constData());
}

}  // namespace KOVXU
