#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>

// libvidora.so loads on its own and exports its C interfaces, nothing of its inside.
TEST(VidoraLibrary, ExportsOnlyItsCInterfaces)
{
    // RTLD_NODELETE: the codec libraries behind it keep what their constructors allocated until the
    // process ends; unmapped by dlclose, that memory would look leaked to the leak checker.
    void* library = ::dlopen(mireltest::BinaryPath("bin/libvidora.so").toUtf8().constData(),
                             RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(library, nullptr) << ::dlerror();
    for (const char* name :
         {"FAVC_Init", "FAVC_GetInstance", "FAVC_Close", "TAAC_Init", "TAAC_GetInstance", "TAAC_Close",
          "TBMA_GetInstance", "TBMA_Close", "AmrInit", "AmrGetInstance", "AmrClose"})
        EXPECT_NE(::dlsym(library, name), nullptr) << name;
    for (const char* name : {"_Z9TmxMallocm", "_Z6TmxLogPKcS0_S0_z", "TmxRegisterCodecInit"})
        EXPECT_EQ(::dlsym(library, name), nullptr) << name;
    // One lookup and one close function under three names each.
    EXPECT_EQ(::dlsym(library, "TAAC_GetInstance"), ::dlsym(library, "TBMA_GetInstance"));
    EXPECT_EQ(::dlsym(library, "TAAC_GetInstance"), ::dlsym(library, "FAVC_GetInstance"));
    EXPECT_EQ(::dlsym(library, "TAAC_Close"), ::dlsym(library, "TBMA_Close"));
    EXPECT_EQ(::dlsym(library, "TAAC_Close"), ::dlsym(library, "FAVC_Close"));

    using Init = void* (*)();
    using Lookup = void* (*)(void*, uint32_t);
    using Close = void* (*)(void*);
    auto lookup = reinterpret_cast<Lookup>(::dlsym(library, "FAVC_GetInstance"));
    auto close = reinterpret_cast<Close>(::dlsym(library, "TBMA_Close"));
    const struct
    {
        const char* init;
        uint32_t version;
    } tables[] = {{"FAVC_Init", 0x034B0000u}, {"TAAC_Init", 16777216u}};
    for (const auto& t : tables) {
        void* table = reinterpret_cast<Init>(::dlsym(library, t.init))();
        ASSERT_NE(table, nullptr) << t.init;
        auto version = reinterpret_cast<uint32_t (*)()>(lookup(table, 0x203DC758));
        ASSERT_NE(version, nullptr) << t.init;
        EXPECT_EQ(version(), t.version) << t.init;
        EXPECT_EQ(close(table), nullptr);
    }
    ::dlclose(library);
}
