// Makes Qt's teardown of its network bearer thread visible to ThreadSanitizer.
//
// Every network access manager (the message view's page has one) brings up Qt's process-wide
// bearer machinery: a thread of Qt's own ("Qt bearer thread") that owns the configuration
// manager. When the application object goes, Qt hands that manager to the thread to be deleted
// there and waits for it. The deletion frees what the main thread made for it (its connections,
// its engines and their D-Bus watchers), and Qt orders the two through its own mutexes and
// event queue, which ThreadSanitizer cannot see inside the uninstrumented Qt libraries: each
// test's process ended with race reports on that thread.
//
// After the last test, before the application object goes, the main thread passes one lock that
// ThreadSanitizer sees to the bearer thread, by a queued call on the configuration manager, and
// waits until the thread has taken it. Everything the main thread did before is then ordered
// before the teardown, as it is in fact. Nothing is suppressed: a race while the tests run is
// still reported. Only ThreadSanitizer builds do it; other builds run as the program does.
#pragma once

namespace msgviewtest {

// Asks for the hand-over at the end of the run; called once a view (and so its page's network
// manager) was made.
void HandOverToBearerThreadAtEnd();

}  // namespace msgviewtest
