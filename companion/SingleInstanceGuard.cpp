#include "companion/SingleInstanceGuard.h"

namespace companion {

const char kInstanceMutexName[] = "{C8035509-7FF2-846e-FE30-733584E6DC22}";

SingleInstanceGuard::SingleInstanceGuard(const char* name)
{
    if (m_mutex.Create(name))
        m_alreadyRunning = m_mutex.AlreadyExists();
}

}  // namespace companion
