// Window stacking and window-manager moves of frameless windows, in place of SetWindowPos with
// HWND_TOPMOST / HWND_NOTOPMOST and of ReleaseCapture with the system move and size commands.
// Keeping a window above the others is a request to the window manager (_NET_WM_STATE_ABOVE on
// X11) made without re-creating the native window, so it keeps its place, focus and size; the
// request is remembered by the window and repeated whenever it is shown again (window managers
// forget the state of a hidden window). Without an X server only the wish is recorded.
#pragma once

#include <QtCore/Qt>

class QWidget;

// Asks for the window to stay above other windows or not; a window that was never shown takes
// the request with it when it is shown.
void SetWindowTopmost(QWidget* window, bool topmost);
// Whether the window asked to stay above other windows.
bool IsWindowTopmost(const QWidget* window);

// Hands the window to the window manager, which moves it (or resizes it at the given edges) with
// the mouse until the button is released. False when there is nobody to do it (no window
// manager, offscreen); the caller then follows the mouse itself.
bool StartWindowMove(QWidget* window);
bool StartWindowResize(QWidget* window, Qt::Edges edges);
