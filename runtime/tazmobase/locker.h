// locker: a recursive lock (a thread may lock again what it holds). A copy builds its own lock.
#pragma once

#include <mutex>

class locker
{
public:
    locker();
    locker(const locker&);
    locker& operator=(const locker&);
    virtual ~locker();

    void lock();
    void unlock();

private:
    std::recursive_mutex m_mutex;
};
