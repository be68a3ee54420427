// Test seams of VelkRuntime: a movable elapsed-time clock, a wall-clock step, a replaceable name
// resolver and the OpenSSL library names. Programs never call these; test suites use them so that
// time-outs and lookups run without waiting or a network. They are compiled only into the test
// build of the runtime (VELK_TEST_SEAMS, target VelkRuntime_seamed); libVelkRuntime.so has none.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velk {
namespace seams {

// Moves the monotonic clock behind timers, the connect time-out and kdWaitEvent's time-out forward.
__attribute__((visibility("default"))) void AdvanceMonotonicClock(int64_t nanoseconds);

// Shifts the wall clock of kdGetTimeUST and kdTime by `nanoseconds` (0 restores it), as a step of
// the system clock would.
__attribute__((visibility("default"))) void SetWallClockOffset(int64_t nanoseconds);

// Runs one readiness poll of the calling thread's sockets, queueing their events without
// dispatching them (kdWaitEvent polls and dispatches in every pass).
__attribute__((visibility("default"))) void PollCallingThreadSockets();

// A resolver fills `addresses` with IPv4 addresses in network byte order and returns 0, or returns
// an error code (KD_EHOST_NOT_FOUND, KD_ENO_DATA, KD_ENO_RECOVERY, KD_ETRY_AGAIN, KD_EINVAL).
using Resolver = std::function<int(const std::string& host, std::vector<uint32_t>* addresses)>;

// Replaces the system resolver used by kdNameLookup; an empty function restores it.
__attribute__((visibility("default"))) void SetResolver(Resolver resolver);

// File names under which kdSSLInitialize loads OpenSSL (empty texts restore the defaults).
__attribute__((visibility("default"))) void SetSslLibraryNames(const std::string& ssl,
                                                               const std::string& crypto);

}  // namespace seams
}  // namespace velk
