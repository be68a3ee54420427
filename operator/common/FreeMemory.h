// Hands the memory the process has freed back to the system. A large request body, once freed,
// stays in its thread's heap for good (the allocator raises its thresholds after a large block),
// so a server calls this once such a body is gone.
#pragma once

namespace mirelpeers {

void ReturnFreedMemory();

// Called once at the program's start: blocks of 256 KiB and more (a large body, the text read out
// of it) are mapped on their own and go back to the system as soon as they are freed, instead of
// the allocator raising its thresholds after the first large block freed, which leaves each
// server thread's heap at its largest body. A heap keeps up to 8 MiB free at its end: giving back
// less makes a busy server thread map and unmap its pages again and again.
void ReturnLargeBlocksAtOnce();

}  // namespace mirelpeers
