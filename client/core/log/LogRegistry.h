// The process-wide registry of named logs behind CreateLog, PauseLog and PauseLogByName. Entries keep
// the order of creation; ids start at 1 and are never reused; names compare case-sensitively.
// Every operation runs under the log lock. The registry owns its logs: removing an entry deletes
// its log. It is cleared at process exit.
#pragma once

#include "client/core/log/LogOne.h"

#include <list>
#include <memory>
#include <string>

class LogRegistry
{
public:
    // The one registry of this process.
    static LogRegistry& Instance();

    // Registers `log` under `name` and returns the new entry's id. When `name` is registered
    // already, `log` is deleted and the existing entry's id is returned.
    int Add(const std::wstring& name, LogOne* log);
    // The log registered under `name` (and its id in *id), or null (and -1).
    LogOne* FindByName(const std::wstring& name, int* id = nullptr);
    // The log of entry `id`, or null.
    LogOne* FindById(int id);
    // Unlink and delete the first matching entry together with its log. Remove also clears the
    // selected log.
    void Remove(LogOne* log);
    void RemoveById(int id);
    void RemoveByName(const std::wstring& name);
    bool Contains(const std::wstring& name);
    // The selected log becomes entry `id`'s log, or null when there is none.
    void Select(int id);
    LogOne* Selected();
    void SetSelected(LogOne* log);
    // A use count; nothing further happens when it reaches zero.
    int AddRef();
    int Release();
    // Deletes every entry and its log.
    void Clear();
    // Number of entries.
    int Count();

    ~LogRegistry();

private:
    LogRegistry() = default;

    struct Entry
    {
        int id;
        std::unique_ptr<LogOne> log;
        std::wstring name;
    };

    std::list<Entry> m_entries;
    int m_useCount = 0;
    int m_lastId = 0;
    LogOne* m_selected = nullptr;
};
