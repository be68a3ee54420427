// A component library for the program's start-up tests. Copied under a component's file name
// (libchatlink.so, ...) it takes its name from that file and its identifier from the name
// ("{fake-chatlink}"); initialise and uninitialise append "init <name>" / "uninit <name>" to the
// file named by MIREL_FAKE_COMPONENT_TRACE. It exports the unprefixed entry points.
#include "platform/compframe/XSFrame.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Name()
{
    Dl_info info;
    if (!dladdr(reinterpret_cast<void*>(&Name), &info) || !info.dli_fname)
        return "unknown";
    std::string file = info.dli_fname;
    file = file.substr(file.rfind('/') + 1);
    if (file.compare(0, 3, "lib") == 0)
        file = file.substr(3);
    return file.substr(0, file.find('.'));
}

void Trace(const char* entry)
{
    const char* path = std::getenv("MIREL_FAKE_COMPONENT_TRACE");
    if (!path)
        return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s %s\n", entry, Name().c_str());
        std::fclose(f);
    }
}

}  // namespace

extern "C" {

int XSCInformation(XSCInformationRecord* record)
{
    if (!record)
        return -1;
    std::snprintf(record->identifier, sizeof(record->identifier), "{fake-%s}", Name().c_str());
    record->kind = 1;
    return 0;
}

int XSCInitialize(void*)
{
    Trace("init");
    return 0;
}

int XSCUninitialize(void*)
{
    Trace("uninit");
    return 0;
}

int XSCCmdCallBack(int, CXML*, CXML*)
{
    return -1;
}

int XSCNtfCallBack(const char*, int, CXML*, void*)
{
    return -1;
}

}  // extern "C"
