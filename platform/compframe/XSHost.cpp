// The real component-framework host behind the XS* operations.
//
// State: a list of components in load order (loaded libraries and static services), each held by a
// shared pointer so that a command or notification running on another thread keeps its library
// mapped while an unload removes it from the list; and a subscription table keyed by (identifier,
// notification id). One mutex guards both; no component code is ever called while it is held, so a
// component may load static services, send notifications or run commands from inside its own
// entry points.
#include "platform/compframe/XSFrame.h"

#include "platform/compframe/XSHostInternal.h"
#include "platform/win/PrivateFile.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Component
{
    std::string identifier;
    std::string fileName;     // empty for a static service
    void* library = nullptr;  // dlopen reference, also for a static service's owning library
    XSCInitializeProc initialize = nullptr;
    XSCUninitializeProc uninitialize = nullptr;
    XSCInformationProc information = nullptr;
    XSCCmdCallBackProc command = nullptr;
    XSCNtfCallBackProc notify = nullptr;

    ~Component()
    {
        if (library)
            dlclose(library);
    }
};
using ComponentPtr = std::shared_ptr<Component>;

struct Host
{
    std::mutex lock;
    bool initialized = false;
    std::vector<ComponentPtr> components;  // load order
    std::map<std::pair<std::string, int>, std::vector<XSNotifyCallBack>> subscriptions;
};

// Never destroyed: components may still call the host from their own static destructors.
Host& TheHost()
{
    static Host* host = new Host;
    return *host;
}

ComponentPtr FindLocked(Host& host, const std::string& identifier)
{
    for (const ComponentPtr& c : host.components) {
        if (c->identifier == identifier)
            return c;
    }
    return nullptr;
}

std::string ProgramFolder()
{
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return ".";
    buffer[n] = '\0';
    std::string path(buffer);
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    size_t n = std::strlen(suffix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i])
            return false;
    }
    return true;
}

// "chatlink.dll" -> ("libchatlink.so", "CHATLINK_"); "libx.so" -> ("libx.so", "X_").
bool MapFileName(const std::string& name, std::string* library, std::string* prefix)
{
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name == "." || name == "..")
        return false;
    std::string stem;
    if (EndsWithNoCase(name, ".dll")) {
        stem = name.substr(0, name.size() - 4);
        *library = "lib" + stem + ".so";
    } else if (EndsWithNoCase(name, ".so")) {
        stem = name.substr(0, name.size() - 3);
        if (stem.compare(0, 3, "lib") == 0)
            stem = stem.substr(3);
        *library = name;
    } else {
        stem = name;
        *library = "lib" + name + ".so";
    }
    if (stem.empty())
        return false;
    prefix->clear();
    for (char ch : stem)
        prefix->push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
    prefix->push_back('_');
    return true;
}

template <typename Proc>
Proc LookUp(void* library, const std::string& prefix, const char* entry)
{
    void* symbol = dlsym(library, (prefix + entry).c_str());
    if (!symbol)
        symbol = dlsym(library, entry);
    return reinterpret_cast<Proc>(symbol);
}

// Reads the identifier from a filled information record; false when it holds none.
bool ReadIdentifier(XSCInformationProc information, std::string* identifier)
{
    XSCInformationRecord record;
    std::memset(&record, 0, sizeof(record));
    record.hostReserved = sizeof(record);
    if (information(&record) != 0)
        return false;
    size_t length = strnlen(record.identifier, sizeof(record.identifier));
    if (length == 0 || length == sizeof(record.identifier))
        return false;
    identifier->assign(record.identifier, length);
    return true;
}

// Adds `component` under its identifier and runs its initialise entry outside the lock.
int Register(const ComponentPtr& component)
{
    Host& host = TheHost();
    {
        std::lock_guard<std::mutex> guard(host.lock);
        if (!host.initialized)
            return XS_E_NOT_INITIALIZED;
        if (FindLocked(host, component->identifier) || component->identifier == XS_SYSTEM_COMPONENT_ID)
            return XS_E_DUPLICATE;
        host.components.push_back(component);
    }
    int rc = component->initialize(nullptr);
    if (rc != 0) {
        std::lock_guard<std::mutex> guard(host.lock);
        host.components.erase(std::remove(host.components.begin(), host.components.end(), component),
                              host.components.end());
        compframe::HostLog(0, "initialise of %s returned %d", component->identifier.c_str(), rc);
        return XS_E_INITIALIZE;
    }
    compframe::HostLog(2, "loaded %s as %s",
                       component->fileName.empty() ? "static service" : component->fileName.c_str(),
                       component->identifier.c_str());
    return XS_OK;
}

// Drops subscriptions whose callback lives in the library that is about to be closed, so that a
// component that forgot to unsubscribe cannot leave a dangling callback behind.
void DropCallbacksOf(Host& host, const ComponentPtr& component)
{
    Dl_info info;
    if (!component->library || !dladdr(reinterpret_cast<void*>(component->information), &info))
        return;
    void* base = info.dli_fbase;
    for (const ComponentPtr& other : host.components) {
        Dl_info otherInfo;
        if (dladdr(reinterpret_cast<void*>(other->information), &otherInfo) && otherInfo.dli_fbase == base)
            return;  // a service of the same library is still registered
    }
    for (auto it = host.subscriptions.begin(); it != host.subscriptions.end();) {
        auto& list = it->second;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [base](XSNotifyCallBack cb) {
                                      Dl_info cbInfo;
                                      return dladdr(reinterpret_cast<void*>(cb), &cbInfo) &&
                                             cbInfo.dli_fbase == base;
                                  }),
                   list.end());
        it = list.empty() ? host.subscriptions.erase(it) : std::next(it);
    }
}

int UnloadComponent(const ComponentPtr& component)
{
    component->uninitialize(nullptr);
    compframe::HostLog(2, "unloaded %s", component->identifier.c_str());
    Host& host = TheHost();
    std::lock_guard<std::mutex> guard(host.lock);
    if (component.use_count() <= 2)  // the caller's and ours: nobody else runs in it
        DropCallbacksOf(host, component);
    return XS_OK;
}

// ---- the nine operations of the real host ----

int RealInitializeFrame()
{
    Host& host = TheHost();
    std::lock_guard<std::mutex> guard(host.lock);
    if (host.initialized)
        return XS_E_ALREADY;
    host.initialized = true;
    compframe::ResetSystemComponent();
    return XS_OK;
}

int RealUninitializeFrame()
{
    Host& host = TheHost();
    {
        std::lock_guard<std::mutex> guard(host.lock);
        if (!host.initialized)
            return XS_E_NOT_INITIALIZED;
    }
    // Whatever is still loaded goes in reverse load order, as the callers unload themselves.
    for (;;) {
        ComponentPtr last;
        {
            std::lock_guard<std::mutex> guard(host.lock);
            if (host.components.empty())
                break;
            last = host.components.back();
            host.components.pop_back();
        }
        UnloadComponent(last);
    }
    std::lock_guard<std::mutex> guard(host.lock);
    host.subscriptions.clear();
    host.initialized = false;
    return XS_OK;
}

int RealLoad(const char* fileName, int, char* identifierBuffer)
{
    if (!fileName || !identifierBuffer)
        return XS_E_ARGUMENT;
    {
        Host& host = TheHost();
        std::lock_guard<std::mutex> guard(host.lock);
        if (!host.initialized)
            return XS_E_NOT_INITIALIZED;
    }
    std::string libraryName, prefix;
    if (!MapFileName(fileName, &libraryName, &prefix)) {
        compframe::HostLog(0, "refused component file name \"%s\"", fileName);
        return XS_E_ARGUMENT;
    }
    std::string path = ProgramFolder() + "/" + libraryName;
    auto component = std::make_shared<Component>();
    component->fileName = fileName;
    component->library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!component->library) {
        compframe::HostLog(0, "cannot load %s: %s", path.c_str(), dlerror());
        return XS_E_LOAD;
    }
    component->initialize = LookUp<XSCInitializeProc>(component->library, prefix, "XSCInitialize");
    component->uninitialize = LookUp<XSCUninitializeProc>(component->library, prefix, "XSCUninitialize");
    component->information = LookUp<XSCInformationProc>(component->library, prefix, "XSCInformation");
    component->command = LookUp<XSCCmdCallBackProc>(component->library, prefix, "XSCCmdCallBack");
    component->notify = LookUp<XSCNtfCallBackProc>(component->library, prefix, "XSCNtfCallBack");
    if (!component->initialize || !component->uninitialize || !component->information ||
        !component->command || !component->notify) {
        compframe::HostLog(0, "%s lacks the entry points %sXSC*", path.c_str(), prefix.c_str());
        return XS_E_ENTRY;
    }
    if (!ReadIdentifier(component->information, &component->identifier)) {
        compframe::HostLog(0, "%s gave no identifier", path.c_str());
        return XS_E_INFORMATION;
    }
    int rc = Register(component);
    if (rc != XS_OK)
        return rc;
    std::memset(identifierBuffer, 0, XS_IDENTIFIER_SIZE);
    std::memcpy(identifierBuffer, component->identifier.data(),
                std::min<size_t>(component->identifier.size(), XS_IDENTIFIER_SIZE - 1));
    return XS_OK;
}

int RealLoadStatic(XSCFillEntriesProc filler, int, int)
{
    if (!filler)
        return XS_E_ARGUMENT;
    XSCEntryPoint table[XS_ENTRY_TABLE_SIZE] = {};
    table[0] = reinterpret_cast<XSCEntryPoint>(&RealLoadStatic);
    if (filler(table) != 0)
        return XS_E_ENTRY;
    auto component = std::make_shared<Component>();
    component->initialize = reinterpret_cast<XSCInitializeProc>(table[1]);
    component->uninitialize = reinterpret_cast<XSCUninitializeProc>(table[2]);
    component->information = reinterpret_cast<XSCInformationProc>(table[3]);
    component->command = reinterpret_cast<XSCCmdCallBackProc>(table[4]);
    component->notify = reinterpret_cast<XSCNtfCallBackProc>(table[5]);
    if (!component->initialize || !component->uninitialize || !component->information ||
        !component->command || !component->notify)
        return XS_E_ENTRY;
    if (!ReadIdentifier(component->information, &component->identifier))
        return XS_E_INFORMATION;
    // The service keeps the library that holds it mapped for as long as it is registered.
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(filler), &info) && info.dli_fname)
        component->library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    return Register(component);
}

int RealUnload(const char* identifier, int)
{
    if (!identifier)
        return XS_E_ARGUMENT;
    ComponentPtr component;
    {
        Host& host = TheHost();
        std::lock_guard<std::mutex> guard(host.lock);
        if (!host.initialized)
            return XS_E_NOT_INITIALIZED;
        component = FindLocked(host, identifier);
        if (!component)
            return XS_E_NOT_FOUND;
        host.components.erase(std::remove(host.components.begin(), host.components.end(), component),
                              host.components.end());
    }
    return UnloadComponent(component);
}

int RealExecuteCommand(const char* identifier, int commandId, CXML* input, CXML* output)
{
    if (!identifier)
        return XS_E_ARGUMENT;
    ComponentPtr component;
    {
        Host& host = TheHost();
        std::lock_guard<std::mutex> guard(host.lock);
        if (!host.initialized)
            return XS_E_NOT_INITIALIZED;
        if (std::strcmp(identifier, XS_SYSTEM_COMPONENT_ID) != 0) {
            component = FindLocked(host, identifier);
            if (!component)
                return XS_E_NOT_FOUND;
        }
    }
    if (!component)
        return compframe::SystemCommand(commandId, input, output);
    return component->command(commandId, input, output);
}

int RealExpressNotify(const char* identifier, int notifyId, CXML* document, int)
{
    if (!identifier)
        return XS_E_ARGUMENT;
    std::vector<XSNotifyCallBack> callbacks;
    {
        Host& host = TheHost();
        std::lock_guard<std::mutex> guard(host.lock);
        if (!host.initialized)
            return XS_E_NOT_INITIALIZED;
        auto it = host.subscriptions.find({identifier, notifyId});
        if (it != host.subscriptions.end())
            callbacks = it->second;
    }
    for (XSNotifyCallBack callback : callbacks)
        callback(identifier, notifyId, document);
    return XS_OK;
}

int RealSubNotify(const char* identifier, int notifyId, XSNotifyCallBack callback)
{
    if (!identifier || !callback)
        return XS_E_ARGUMENT;
    Host& host = TheHost();
    std::lock_guard<std::mutex> guard(host.lock);
    if (!host.initialized)
        return XS_E_NOT_INITIALIZED;
    auto& list = host.subscriptions[{identifier, notifyId}];
    if (std::find(list.begin(), list.end(), callback) == list.end())
        list.push_back(callback);
    return XS_OK;
}

int RealUnsubNotify(const char* identifier, int notifyId, XSNotifyCallBack callback)
{
    if (!identifier || !callback)
        return XS_E_ARGUMENT;
    Host& host = TheHost();
    std::lock_guard<std::mutex> guard(host.lock);
    if (!host.initialized)
        return XS_E_NOT_INITIALIZED;
    auto it = host.subscriptions.find({identifier, notifyId});
    if (it == host.subscriptions.end())
        return XS_E_NOT_FOUND;
    auto& list = it->second;
    auto pos = std::find(list.begin(), list.end(), callback);
    if (pos == list.end())
        return XS_E_NOT_FOUND;
    list.erase(pos);
    if (list.empty())
        host.subscriptions.erase(it);
    return XS_OK;
}

const XSHostOps kRealOps = {RealInitializeFrame, RealUninitializeFrame, RealLoad,          RealLoadStatic,
                            RealUnload,          RealExecuteCommand,    RealExpressNotify, RealSubNotify,
                            RealUnsubNotify};

std::atomic<const XSHostOps*> g_ops{&kRealOps};

}  // namespace

namespace compframe {

void HostLog(int level, const char* format, ...)
{
    if (level > SystemLogLevel())
        return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    const std::string path = SystemLogFile();
    if (!path.empty()) {
        if (std::FILE* file = win::OpenPrivateFile(path, "a")) {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            char stamp[32];
            std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &local);
            std::fprintf(file, "[%s] %s\n", stamp, buffer);
            std::fclose(file);
            return;
        }
        if (level > 0)
            return;  // only errors reach the terminal when the named file cannot be written
    }
    std::fprintf(stderr, "compframe: %s\n", buffer);
}

}  // namespace compframe

extern "C" {

const XSHostOps* XSSetHostOps(const XSHostOps* ops)
{
    return g_ops.exchange(ops ? ops : &kRealOps);
}

const XSHostOps* XSRealHostOps(void)
{
    return &kRealOps;
}

int XSInitializeFrame(void)
{
    return g_ops.load()->initializeFrame();
}

int XSUninitializeFrame(void)
{
    return g_ops.load()->uninitializeFrame();
}

int XSCMLoad(const char* fileName, int reserved, char* identifierBuffer)
{
    return g_ops.load()->load(fileName, reserved, identifierBuffer);
}

int XSCMLoadStatic(XSCFillEntriesProc filler, int reserved1, int reserved2)
{
    return g_ops.load()->loadStatic(filler, reserved1, reserved2);
}

int XSCMUnload(const char* identifier, int reserved)
{
    return g_ops.load()->unload(identifier, reserved);
}

int XSExecuteCommand(const char* identifier, int commandId, CXML* input, CXML* output)
{
    return g_ops.load()->executeCommand(identifier, commandId, input, output);
}

int XSExpressNotify(const char* identifier, int notifyId, CXML* document, int reserved)
{
    return g_ops.load()->expressNotify(identifier, notifyId, document, reserved);
}

int XSSubNotify(const char* identifier, int notifyId, XSNotifyCallBack callback)
{
    return g_ops.load()->subNotify(identifier, notifyId, callback);
}

int XSUnsubNotify(const char* identifier, int notifyId, XSNotifyCallBack callback)
{
    return g_ops.load()->unsubNotify(identifier, notifyId, callback);
}

}  // extern "C"
