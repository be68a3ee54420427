// Hands a download job to a thread pool.
#pragma once

namespace Rcs {

class RThreadPool;

typedef unsigned (*RHttpJobProc)(void* parameter);

// Runs proc(parameter) as a job of the pool; true when the job was handed over.
bool RunHttpJob(RThreadPool* pool, RHttpJobProc proc, void* parameter);

}  // namespace Rcs
