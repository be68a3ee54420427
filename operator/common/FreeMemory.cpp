#include "operator/common/FreeMemory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace mirelpeers {

void ReturnFreedMemory()
{
#ifdef __GLIBC__
    // Every thread's heap, not only the caller's.
    malloc_trim(0);
#endif
}

void ReturnLargeBlocksAtOnce()
{
#ifdef __GLIBC__
    // Setting them turns the allocator's moving thresholds off.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
#endif
}

}  // namespace mirelpeers
