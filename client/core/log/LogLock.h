// The log lock: one recursive lock per deliverable that links the logging library. Every write,
// open, rotation, location change and registry operation of the library takes it. It is made during
// static initialisation and is never destroyed, so logs written from other objects' destructors at
// process exit still find it.
#pragma once

#include <mutex>

std::recursive_mutex& LogLock();
