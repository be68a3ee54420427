/*
 * Wraps desktop and system services as free functions around a little shared state: one mutex
 * handle per thread, an in-memory settings map and two replaceable function pointers. Window
 * geometry goes through whichever reader and writer the pointers hold, so values saved before
 * SetUserIntSettingAccess connects another store stay behind in the map. LockDataMutex and
 * UnlockDataMutex have to be paired on the same thread, since neither can reach another thread's
 * handle.
 */
#include "client/core/KovDesktopFunctions.h"

#include "platform/win/NamedMutex.h"
#include "platform/win/Registry.h"
#include "platform/win/ShellFolders.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

const char kInternetSettings[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\";

thread_local std::unique_ptr<win::NamedMutex> t_dataMutex;

std::mutex g_memoryMutex;
QMap<QString, int32_t> g_memorySettings;

int32_t MemoryRead(const char* key, int32_t defaultValue)
{
    std::lock_guard<std::mutex> lock(g_memoryMutex);
    return g_memorySettings.value(key, defaultValue);
}

void MemoryWrite(const char* key, int32_t value)
{
    std::lock_guard<std::mutex> lock(g_memoryMutex);
    g_memorySettings[key] = value;
}

// Starting on the map lets geometry be saved and loaded before a store is connected.
std::atomic<int32_t (*)(const char*, int32_t)> g_read{&MemoryRead};
std::atomic<void (*)(const char*, int32_t)> g_write{&MemoryWrite};

}  // namespace

int32_t GetWindowsMajorVersion()
{
    return 6;
}

bool GetDocumentsFolderPath(QString& path, int32_t version, int32_t choice)
{
    win::ShellFolder folder;
    if (version == 5) {
        if (choice == kDocumentsPublic)
            folder = win::ShellFolder::CommonDocuments;
        else if (choice == kDocumentsOfUser)
            folder = win::ShellFolder::Personal;
        else
            return true;
    } else if (version == 6) {
        folder = choice == kDocumentsPublic ? win::ShellFolder::CommonDocuments : win::ShellFolder::Personal;
    } else {
        return true;
    }
    const std::string found = win::GetShellFolderPath(folder);
    // When no folder is found the caller's path keeps its old value, though the result is still
    // true.
    if (!found.empty())
        path = QString::fromStdString(found);
    return true;
}

void LockDataMutex()
{
    if (!t_dataMutex)
        t_dataMutex = std::make_unique<win::NamedMutex>();
    // A repeated lock by the owning thread returns at once and is not counted here. Below, Create
    // may already bring ownership, so Wait follows only if it did not.
    if (t_dataMutex->IsOwned())
        return;
    // The thread keeps the lock file open between its holds: a store's statements take the mutex
    // one by one.
    if (t_dataMutex->IsOpen())
        t_dataMutex->Wait();
    else if (t_dataMutex->Create("lockdata") && !t_dataMutex->IsOwned())
        t_dataMutex->Wait();
}

void UnlockDataMutex()
{
    if (t_dataMutex)
        t_dataMutex->Unlock();
}

bool LoadWindowGeometry(int32_t* x, int32_t* y, int32_t* width, int32_t* height)
{
    // Loaded once, so all four values come from the same store even if the access functions are
    // replaced meanwhile.
    auto read = g_read.load();
    const int32_t left = read("LastWindowX", -1);
    const int32_t top = read("LastWindowY", -1);
    if (left == -1 || top == -1)
        return false;
    if (x)
        *x = left;
    if (y)
        *y = top;
    if (width)
        *width = read("LastWindowWidth", 0);
    if (height)
        *height = read("LastWindowHeight", 0);
    return true;
}

bool SaveWindowGeometry(int32_t x, int32_t y, int32_t width, int32_t height)
{
    auto write = g_write.load();
    write("LastWindowX", x);
    write("LastWindowY", y);
    // One zero leaves both stored sizes alone: saving 800 x 0 after 1024 x 768 keeps 1024 x 768.
    if (width != 0 && height != 0) {
        write("LastWindowWidth", width);
        write("LastWindowHeight", height);
    }
    return true;
}

void SetUserIntSettingAccess(int32_t (*read)(const char* key, int32_t defaultValue),
                             void (*write)(const char* key, int32_t value))
{
    g_read = read ? read : &MemoryRead;
    g_write = write ? write : &MemoryWrite;
}

bool IsGlobalUserOffline()
{
    std::string value;
    if (!win::Registry::ReadString(win::RootKey::CurrentUser, kInternetSettings, "GlobalUserOffline", &value))
        return false;
    // Text that is not a number converts to 0 and so counts as online, as a missing value does.
    return QString::fromStdString(value).trimmed().toInt() == 1;
}

bool ShellOpen(const QString& pathOrUrl)
{
    if (pathOrUrl.isEmpty())
        return false;
    QUrl url(pathOrUrl);
    const QString scheme = url.scheme().toLower();
    if (scheme.isEmpty() || QFileInfo(pathOrUrl).isAbsolute()) {
        // fromLocalFile keeps special characters in the path: parsed as a URL, "/tmp/a#1.txt"
        // would lose "#1.txt" to the fragment.
        url = QUrl::fromLocalFile(pathOrUrl);
    } else if (scheme != "http" && scheme != "https" && scheme != "mailto" && scheme != "file") {
        return false;  // a server-given text may not reach other URL handlers
    }
    return QDesktopServices::openUrl(url);
}

QString GetLocalIpAddress()
{
    char name[256] = {0};
    // The byte held back keeps the name zero-terminated even when it is cut short.
    if (::gethostname(name, sizeof(name) - 1) != 0)
        return QString();
    addrinfo hints{};
    // Restricting the lookup to IPv4 is what makes the sockaddr_in cast below valid.
    hints.ai_family = AF_INET;
    addrinfo* list = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &list) != 0 || !list)
        return QString();
    const uint32_t address = ntohl(reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(list);
    return QString("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xff)
        .arg((address >> 8) & 0xff)
        .arg(address & 0xff);
}
