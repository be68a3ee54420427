// Desktop and system helpers of the client that need no widgets: the platform version and the
// documents folders, the named data mutex that orders database writes between processes, the
// main window's remembered position, the work-offline switch, opening files and web pages, and
// the local IP address. Hot keys, idle time, full-screen detection and file dialogs live in
// client/core/desktop.
#pragma once

#include <QtCore/QString>

#include <cstdint>

// 6 (the current platform generation: the known-folder queries apply).
int32_t GetWindowsMajorVersion();
// Documents folder choices.
enum { kDocumentsOfUser = 0, kDocumentsPublic = 1 };
// Version 5: choice 0 the user's documents, 1 the shared documents, others leave path unchanged.
// Version 6: choice 1 the shared documents, any other the user's documents. Other versions leave
// path unchanged. Always true.
bool GetDocumentsFolderPath(QString& path, int32_t version, int32_t choice);

// Takes the system-wide data mutex "lockdata", waiting without limit. Each thread holds its own
// handle, so two threads of one process exclude each other as two processes do. Not nested.
void LockDataMutex();
// Releases the calling thread's hold of the data mutex.
void UnlockDataMutex();

// "LastWindowX"/"LastWindowY" (-1 when unset) and "LastWindowWidth"/"LastWindowHeight" (0).
// False, with nothing written, while x or y reads -1.
bool LoadWindowGeometry(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
// Stores x and y, and width and height when both are non-zero; always true.
bool SaveWindowGeometry(int32_t x, int32_t y, int32_t width, int32_t height);
// Where the window position settings live: the user settings of the settings facade, or until it
// is connected an in-memory store. Null functions restore the in-memory store.
void SetUserIntSettingAccess(int32_t (*read)(const char* key, int32_t defaultValue),
                             void (*write)(const char* key, int32_t value));

// True when the user's Internet settings say "work offline" (GlobalUserOffline = 1).
bool IsGlobalUserOffline();

// Opens a local file or folder, or a web or mail address, with the desktop's handler (the handler
// gets it as one argument). Other URL schemes are refused; false then.
bool ShellOpen(const QString& pathOrUrl);

// The first IPv4 address of the host name as dotted text; empty when it does not resolve.
QString GetLocalIpAddress();
