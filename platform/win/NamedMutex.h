// Named mutexes as per-user lock files, in place of CreateMutex/WaitForSingleObject/ReleaseMutex on
// a named object. A mutex is one file in the user's runtime folder whose name is a hash of the
// mutex name (so any text is a safe name); holding the mutex is holding an flock() on that file.
// The kernel drops the lock of a process that dies, so an abandoned mutex goes to the next waiter.
// Two NamedMutex objects are two holders even inside one process, so threads can each own one.
#pragma once

#include <string>

namespace win {

class NamedMutex
{
public:
    NamedMutex() = default;
    ~NamedMutex();  // Release()
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Opens the mutex `name` for the current user and takes it when nobody holds it. Returns false
    // only when the lock file cannot be made; then the object holds nothing. After a true result,
    // AlreadyExists() tells whether another holder had it (and this object then does not own it).
    // A previous mutex of this object is released first.
    bool Create(const std::string& name);

    // True when Create found the mutex held by another holder.
    bool AlreadyExists() const { return m_existed; }

    // True while this object holds the mutex.
    bool IsOwned() const { return m_owned; }

    // Blocks until this object holds the mutex (after Create). False when nothing was created.
    bool Wait();

    // Gives the mutex up (when held) and closes it. Safe to call any number of times.
    void Release();

    // Gives the mutex up (when held) and keeps it open: a later Wait() takes it again without
    // opening the lock file anew, for a holder that takes it often.
    void Unlock();

    // True while the mutex is open (after a Create that made its file, until Release).
    bool IsOpen() const { return m_fd >= 0; }

    // Path of the lock file behind `name` (for diagnostics and tests).
    static std::string LockFilePath(const std::string& name);

private:
    int m_fd = -1;
    bool m_owned = false;
    bool m_existed = false;
};

}  // namespace win
