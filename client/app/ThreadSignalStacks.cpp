// Every thread of the program gets an alternate signal stack at its start, so that a stack
// overflow on any of them still reaches the crash handler. The program's own thread classes,
// Qt's threads, GLib's and those of the libraries and components all start through
// pthread_create; this definition in the program takes their calls, wraps the thread's start
// routine and passes the call on to the next definition (the C library's, or a sanitizer's).
#include "client/core/ExceptionReporter.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <new>

namespace {

typedef int (*CreateFunction)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

struct ThreadStart
{
    void* (*routine)(void*);
    void* argument;
};

void* StartWithSignalStack(void* raw)
{
    const ThreadStart start = *static_cast<ThreadStart*>(raw);
    delete static_cast<ThreadStart*>(raw);
    ExceptionReporter::PrepareThread();
    return start.routine(start.argument);
}

CreateFunction NextCreate()
{
    static const CreateFunction next = reinterpret_cast<CreateFunction>(dlsym(RTLD_NEXT, "pthread_create"));
    return next;
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument)
{
    const CreateFunction next = NextCreate();
    if (!next)
        return EAGAIN;
    auto* start = new (std::nothrow) ThreadStart{routine, argument};
    if (!start)
        return EAGAIN;
    const int result = next(thread, attributes, StartWithSignalStack, start);
    if (result != 0)
        delete start;
    return result;
}
