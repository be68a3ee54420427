#include "client/core/rcs/RcsHttpPool.h"

#include <thread>

namespace Rcs {

bool RunHttpJob(RThreadPool* pool, RHttpJobProc proc, void* parameter)
{
    if (!pool || !proc)
        return false;
    // One detached worker per job; the job owns nothing of the caller's stack.
    std::thread([proc, parameter] { proc(parameter); }).detach();
    return true;
}

}  // namespace Rcs
