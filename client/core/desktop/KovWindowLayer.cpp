#include "client/core/desktop/KovWindowLayer.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>
#include <QtX11Extras/QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

const char* const kTopmostProperty = "mirelTopmost";

xcb_atom_t LayerAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Asks the window manager to add or remove the above state of a mapped window (EWMH
// _NET_WM_STATE client message to the root window).
void SendAboveState(QWidget* window, bool above)
{
    if (!QX11Info::isPlatformX11() || !window->windowHandle())
        return;
    xcb_connection_t* c = QX11Info::connection();
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof(event));
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window->winId());
    event.type = LayerAtom(c, "_NET_WM_STATE");
    event.data.data32[0] = above ? 1 : 0;  // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
    event.data.data32[1] = LayerAtom(c, "_NET_WM_STATE_ABOVE");
    event.data.data32[2] = 0;
    event.data.data32[3] = 1;  // from a normal application
    xcb_send_event(c, 0, QX11Info::appRootWindow(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

// The window manager forgets the state of a window that is hidden; the request is repeated each
// time the native window is exposed after it was shown again.
class TopmostKeeper : public QObject
{
public:
    explicit TopmostKeeper(QWidget* window) : QObject(window), m_window(window) {}

    void watch(QWindow* handle)
    {
        if (handle && handle != m_handle) {
            if (m_handle)
                m_handle->removeEventFilter(this);
            m_handle = handle;
            handle->installEventFilter(this);
        }
    }
    void forget() { m_sent = false; }
    void sent() { m_sent = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_handle) {
            if (event->type() == QEvent::Hide) {
                m_sent = false;
            } else if (event->type() == QEvent::Expose && !m_sent && m_window && m_handle->isExposed()) {
                m_sent = true;
                SendAboveState(m_window, m_window->property(kTopmostProperty).toBool());
            }
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    bool m_sent = false;
};

}  // namespace

void SetWindowTopmost(QWidget* window, bool topmost)
{
    if (!window)
        return;
    window->setProperty(kTopmostProperty, topmost);
    TopmostKeeper* keeper = nullptr;
    for (QObject* child : window->children())
        if ((keeper = dynamic_cast<TopmostKeeper*>(child)))
            break;
    if (!keeper)
        keeper = new TopmostKeeper(window);
    QWindow* handle = window->windowHandle();
    keeper->watch(handle);
    if (handle && handle->isExposed()) {
        SendAboveState(window, topmost);
        keeper->sent();
    } else {
        keeper->forget();  // sent when the window shows
    }
}

bool IsWindowTopmost(const QWidget* window)
{
    return window && window->property(kTopmostProperty).toBool();
}

bool StartWindowMove(QWidget* window)
{
    QWindow* handle = window ? window->windowHandle() : nullptr;
    return handle && handle->startSystemMove();
}

bool StartWindowResize(QWidget* window, Qt::Edges edges)
{
    QWindow* handle = window ? window->windowHandle() : nullptr;
    return handle && handle->startSystemResize(edges);
}
