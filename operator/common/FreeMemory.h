// Hands the memory the process has freed back to the system. A large request body, once freed,
// stays in its thread's heap for good (the allocator raises its thresholds after a large block),
// so a server calls this once such a body is gone.
#pragma once

namespace mirelpeers {

void ReturnFreedMemory();

// Called once at the program's start: blocks of 256 KiB and more (a large body, the text read out
// of it) are mapped on their own and go back to the system as soon as they are freed, and a heap
// gives back what it has free past 512 KiB, instead of the allocator raising both thresholds
// after the first large block freed, which leaves each server thread's heap at its largest body.
void ReturnLargeBlocksAtOnce();

}  // namespace mirelpeers
