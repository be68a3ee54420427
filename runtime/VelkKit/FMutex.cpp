#include "runtime/VelkKit/FMutex.h"

namespace VelkKit {

FMutex::FMutex() : m_hMutex(kdThreadMutexCreate(nullptr)) {}

FMutex::~FMutex()
{
    if (!m_hMutex)
        return;
    kdThreadMutexLock(m_hMutex);
    kdThreadMutexUnlock(m_hMutex);
    kdThreadMutexFree(m_hMutex);
}

void FMutex::Lock()
{
    if (m_hMutex)
        kdThreadMutexLock(m_hMutex);
}

void FMutex::Unlock()
{
    if (m_hMutex)
        kdThreadMutexUnlock(m_hMutex);
}

}  // namespace VelkKit
