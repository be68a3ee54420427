// A stand-in for a component: a shared library that links its own copy of the logging library.
#include "client/core/log/LogOne.h"
#include "client/core/log/LogRegistry.h"

extern "C" __attribute__((visibility("default"))) LogOne* DeliverableCreateLog(const char* path)
{
    return CreateLog(path);
}

extern "C" __attribute__((visibility("default"))) int DeliverableLogCount()
{
    return LogRegistry::Instance().Count();
}
