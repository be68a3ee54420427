// System-wide hot keys of the main window. A registered combination is grabbed on the X server;
// its key presses reach KovHotKeyFilter, which emits them as signals (the application object turns
// them into its hot-key signal). Without an X server every registration is refused.
#pragma once

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <cstdint>

// Registers the combination (modifier flags 1 Alt, 2 Control, 4 Shift, 8 logo; a virtual-key code)
// under id for window; true when the system granted it.
bool RegisterGlobalHotKey(QWidget* window, int32_t id, uint32_t modifiers, uint32_t virtualKey);
// Removes the registration of id for window; true when the system accepted.
bool UnregisterGlobalHotKey(QWidget* window, int32_t id);
// Whether the combination is free: false when modifiers or key are 0 or when another program holds
// it; otherwise it is registered and released again at once.
bool IsHotKeyReg(QWidget* window, int32_t id, uint32_t modifiers, uint32_t virtualKey);

class KovHotKeyFilter : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    static KovHotKeyFilter& Instance();
    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

signals:
    // A registered combination was pressed.
    void sigHotKeyPressed(QWidget* window, int id);
    // The same press with the registered combination (modifier flags and virtual-key code), in the
    // form of the system's hot-key message.
    void sigHotKeyCombination(QWidget* window, int id, uint modifiers, uint virtualKey);

private:
    KovHotKeyFilter();
};
