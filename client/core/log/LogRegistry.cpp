/*
 * Keeps the named logs of the process in one list and hands out raw pointers to them. Both
 * CreateLog overloads derive an entry name and a narrow path and meet in Register, which adds the
 * log, fetches it again by id and resumes it. Pausing goes either through the caller's handle or
 * through a lookup by name. One recursive lock guards all of this state, so methods can call one
 * another while holding it. A pointer obtained here is valid only as long as its entry stays in
 * the list.
 */
#include "client/core/log/LogRegistry.h"

#include "client/core/log/LogLock.h"
#include "client/core/log/LogOneImpl.h"
#include "platform/win/CodePage.h"

#include <string>

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

constexpr size_t kNameMax = 260;

// Set once the registry has been cleared at process exit: later calls find no logs.
bool g_registryGone = false;

}  // namespace

LogRegistry& LogRegistry::Instance()
{
    LogLock();  // the lock is made first, so it outlives the registry
    static LogRegistry registry;
    return registry;
}

namespace {
// Makes the registry during static initialisation.
const bool g_registryMade = (LogRegistry::Instance(), true);
}  // namespace

LogRegistry::~LogRegistry()
{
    Guard guard(LogLock());
    Clear();
    // A plain bool needs no destruction, so it stays readable after the registry is gone. Register
    // and PauseLogByName test it under the lock before they touch Instance().
    g_registryGone = true;
}

int LogRegistry::Add(const std::wstring& name, LogOne* log)
{
    Guard guard(LogLock());
    for (const Entry& e : m_entries)
        if (e.name == name) {
            // From here the caller's pointer is dead, so a caller must go on with the returned id
            // and not with the log it passed in.
            delete log;
            return e.id;
        }
    // The counter is raised before use: the first entry gets 1, and removing entries never lowers
    // it.
    m_entries.push_back(Entry{++m_lastId, std::unique_ptr<LogOne>(log), name});
    return m_lastId;
}

LogOne* LogRegistry::FindByName(const std::wstring& name, int* id)
{
    Guard guard(LogLock());
    for (const Entry& e : m_entries)
        if (e.name == name) {
            if (id)
                *id = e.id;
            return e.log.get();
        }
    if (id)
        *id = -1;
    return nullptr;
}

LogOne* LogRegistry::FindById(int id)
{
    Guard guard(LogLock());
    for (const Entry& e : m_entries)
        if (e.id == id)
            return e.log.get();
    return nullptr;
}

void LogRegistry::Remove(LogOne* log)
{
    Guard guard(LogLock());
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->log.get() == log) {
            m_entries.erase(it);
            break;
        }
    m_selected = nullptr;
}

void LogRegistry::RemoveById(int id)
{
    Guard guard(LogLock());
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->id == id) {
            // Compared before the erase, because the erase destroys the log and would leave the
            // selection dangling.
            if (m_selected == it->log.get())
                m_selected = nullptr;
            m_entries.erase(it);
            return;
        }
}

void LogRegistry::RemoveByName(const std::wstring& name)
{
    Guard guard(LogLock());
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->name == name) {
            if (m_selected == it->log.get())
                m_selected = nullptr;
            m_entries.erase(it);
            return;
        }
}

bool LogRegistry::Contains(const std::wstring& name)
{
    return FindByName(name) != nullptr;
}

void LogRegistry::Select(int id)
{
    Guard guard(LogLock());
    m_selected = FindById(id);
}

LogOne* LogRegistry::Selected()
{
    Guard guard(LogLock());
    return m_selected;
}

void LogRegistry::SetSelected(LogOne* log)
{
    Guard guard(LogLock());
    m_selected = log;
}

int LogRegistry::AddRef()
{
    Guard guard(LogLock());
    return ++m_useCount;
}

int LogRegistry::Release()
{
    Guard guard(LogLock());
    // Surplus calls leave the count at 0 instead of driving it negative.
    if (m_useCount > 0)
        --m_useCount;
    return m_useCount;
}

void LogRegistry::Clear()
{
    Guard guard(LogLock());
    m_entries.clear();
    m_selected = nullptr;
}

int LogRegistry::Count()
{
    Guard guard(LogLock());
    return static_cast<int>(m_entries.size());
}

namespace {

LogOne* Register(const std::string& path, const std::wstring& name)
{
    Guard guard(LogLock());
    if (g_registryGone)
        return nullptr;
    LogRegistry& registry = LogRegistry::Instance();
    const int id = registry.Add(name, new LogOneImpl(path.c_str()));
    // Looked up by id because Add may have deleted the new object in favour of an existing entry.
    // Creating a log under a known name thus returns the existing log, and the Resume below ends a
    // pause set on it.
    LogOne* log = registry.FindById(id);
    if (log)
        log->Resume();
    return log;
}

}  // namespace

LogOne* CreateLog(const char* path)
{
    if (!path)
        return nullptr;
    std::wstring name = win::MultiByteToWide(path);
    if (name.size() > kNameMax)
        name.resize(kNameMax);
    return Register(path, name);
}

LogOne* CreateLog(const wchar_t* path)
{
    if (!path)
        return nullptr;
    const std::wstring name(path);
    std::string narrow = win::WideToMultiByte(name);
    // Only the path is cut. The entry keeps the full wide name, which is also what the wide
    // PauseLogByName searches for.
    win::CutUtf8(narrow, kNameMax);
    return Register(narrow, name);
}

void PauseLog(LogOne** handle)
{
    Guard guard(LogLock());
    if (handle && *handle)
        (*handle)->Pause();
}

void PauseLogByName(const wchar_t* name)
{
    if (!name || !*name)
        return;
    Guard guard(LogLock());
    if (g_registryGone)
        return;
    if (LogOne* log = LogRegistry::Instance().FindByName(name))
        log->Pause();
}

void PauseLogByName(const char* name)
{
    if (!name || !*name)
        return;
    std::wstring wide = win::MultiByteToWide(name);
    // The cut must match the one in the narrow CreateLog: a name of 300 wide characters is
    // registered as its first 260 and is found only when shortened the same way.
    if (wide.size() > kNameMax)
        wide.resize(kNameMax);
    PauseLogByName(wide.c_str());
}
