#include "client/core/rcs/RcsHttpPool.h"

#include "client/core/rcs/RThreadPool.h"

namespace Rcs {

bool RunHttpJob(RThreadPool* pool, RHttpJobProc proc, void* parameter)
{
    if (!pool || !proc)
        return false;
    return pool->Run(proc, parameter);
}

}  // namespace Rcs
