#include "client/core/desktop/KovHotKey.h"

#include "client/core/rcs/RcsLogSlots.h"
#include "platform/x11/GlobalHotKey.h"

#include <QtCore/QCoreApplication>
#include <QtX11Extras/QX11Info>

#include <xcb/xcb.h>

#include <map>
#include <utility>

namespace {

struct Registration
{
    QPointer<QWidget> window;
    int32_t id = 0;
    uint32_t modifiers = 0;
    uint32_t virtualKey = 0;
    uint8_t keycode = 0;
    uint16_t mask = 0;
};

// Registrations by (window, id); GUI thread only.
std::map<std::pair<QWidget*, int32_t>, Registration> g_registrations;

bool HaveX()
{
    return QX11Info::isPlatformX11() && QX11Info::connection();
}

}  // namespace

KovHotKeyFilter::KovHotKeyFilter()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installNativeEventFilter(this);
}

KovHotKeyFilter& KovHotKeyFilter::Instance()
{
    static KovHotKeyFilter* filter = new KovHotKeyFilter;  // lives as long as the application
    return *filter;
}

bool KovHotKeyFilter::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    const uint16_t mask = win::HotKeyEventMask(key->state);
    for (const auto& entry : g_registrations) {
        const Registration& r = entry.second;
        if (r.keycode == key->detail && r.mask == mask) {
            emit sigHotKeyPressed(r.window.data(), r.id);
            emit sigHotKeyCombination(r.window.data(), r.id, r.modifiers, r.virtualKey);
            return true;
        }
    }
    return false;
}

bool RegisterGlobalHotKey(QWidget* window, int32_t id, uint32_t modifiers, uint32_t virtualKey)
{
    if (!HaveX())
        return false;
    const auto key = std::make_pair(window, id);
    if (g_registrations.count(key))
        return false;  // the id is taken for this window, as on the other platform
    xcb_connection_t* connection = QX11Info::connection();
    Registration r;
    r.window = window;
    r.id = id;
    r.modifiers = modifiers;
    r.virtualKey = virtualKey;
    if (!win::HotKeyToX(connection, modifiers, virtualKey, &r.keycode, &r.mask) ||
        !win::GrabHotKey(connection, QX11Info::appRootWindow(), modifiers, virtualKey))
        return false;
    KovHotKeyFilter::Instance();
    g_registrations[key] = r;
    return true;
}

bool UnregisterGlobalHotKey(QWidget* window, int32_t id)
{
    const auto it = g_registrations.find(std::make_pair(window, id));
    if (it == g_registrations.end() || !HaveX())
        return false;
    const Registration r = it->second;
    g_registrations.erase(it);
    return win::UngrabHotKey(QX11Info::connection(), QX11Info::appRootWindow(), r.modifiers, r.virtualKey);
}

bool IsHotKeyReg(QWidget* window, int32_t id, uint32_t modifiers, uint32_t virtualKey)
{
    if (modifiers == 0 || virtualKey == 0)
        return false;
    if (!RegisterGlobalHotKey(window, id, modifiers, virtualKey))
        return false;
    if (!UnregisterGlobalHotKey(window, id)) {
        RCS_LOG(0, "IsHotKeyReg", "UnregisterHotKey failed keyid=%d,combination=%d,key=%d", id,
                static_cast<int>(modifiers), static_cast<int>(virtualKey));
        return false;
    }
    return true;
}
