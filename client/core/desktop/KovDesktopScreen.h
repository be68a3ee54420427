// The user's idle time, the desktop-toolbar registration of the main window and the test whether
// the window in front is a full-screen application rather than the desktop.
#pragma once

#include <QtWidgets/QWidget>

#include <cstdint>

// Callback message number of the desktop-toolbar registration.
constexpr int kAppBarCallbackMessage = 10000;

// Whole seconds since the last keyboard or mouse input; 0 when the system cannot say.
int32_t GetIdleSeconds();
// Registers the window to hear about full-screen applications; always true. The X desktop has no
// toolbar registry: the main window asks IsFullScreenApp when its screen changes.
bool RegisterAppBar(QWidget* window);
// False when no window is in front or the window in front is the desktop; true otherwise.
bool IsFullScreenApp();
// True when the desktop's active window asks the window manager to fill its screen
// (_NET_WM_STATE_FULLSCREEN); false without an X server or an active window. The main window
// polls it to learn when a full-screen application starts and ends.
bool IsActiveWindowFullScreen();
