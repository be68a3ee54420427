// Every deliverable that links the logging library has its own registry (and lock): two components
// loaded into one process, and the program itself, each get their own log for the same path.
#include "client/core/log/LogRegistry.h"
#include "platform/win/CurrentProcess.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

namespace {

struct Module
{
    Module(const std::string& name, int scope)
        : handle(::dlopen((win::ModuleDirectory() + "/lib" + name + ".so").c_str(), RTLD_NOW | scope))
    {
        if (handle) {
            create = reinterpret_cast<LogOne* (*)(const char*)>(::dlsym(handle, "DeliverableCreateLog"));
            count = reinterpret_cast<int (*)()>(::dlsym(handle, "DeliverableLogCount"));
        }
    }
    ~Module()
    {
        if (handle)
            ::dlclose(handle);
    }
    void* handle;
    LogOne* (*create)(const char*) = nullptr;
    int (*count)() = nullptr;
};

TEST(LogDeliverables, EachHasItsOwnRegistry)
{
    // The first is loaded into the global scope, so that the second would bind to its copy of the
    // library if that copy's symbols were visible.
    Module a("log_deliverable_a", RTLD_GLOBAL);
    Module b("log_deliverable_b", RTLD_LOCAL);
    ASSERT_TRUE(a.handle && a.create && a.count) << ::dlerror();
    ASSERT_TRUE(b.handle && b.create && b.count) << ::dlerror();
    const std::string path = "/tmp/mirel-deliverable-" + std::to_string(::getpid()) + ".log";
    const int before = LogRegistry::Instance().Count();
    LogOne* inA = a.create(path.c_str());
    LogOne* inB = b.create(path.c_str());
    ASSERT_NE(inA, nullptr);
    ASSERT_NE(inB, nullptr);
    EXPECT_NE(inA, inB);
    EXPECT_EQ(a.create(path.c_str()), inA);  // within one deliverable: the same log
    EXPECT_EQ(a.count(), 1);
    EXPECT_EQ(b.count(), 1);
    EXPECT_EQ(LogRegistry::Instance().Count(), before);  // the program's registry is untouched
    ::unlink(path.c_str());
}

}  // namespace
