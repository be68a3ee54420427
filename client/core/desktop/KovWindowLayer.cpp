#include "client/core/desktop/KovWindowLayer.h"

#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

void SetWindowTopmost(QWidget* window, bool topmost)
{
    if (!window)
        return;
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, topmost);
    // QWidget::setWindowFlags would re-create (and hide) the native window; the widget only records
    // the flag and the native window passes it to the window manager as a state change.
    window->overrideWindowFlags(flags);
    if (QWindow* handle = window->windowHandle())
        handle->setFlags(flags);
}

bool IsWindowTopmost(const QWidget* window)
{
    return window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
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
