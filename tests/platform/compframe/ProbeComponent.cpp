// A component library for the host's tests. Its identity comes from its own file name, so one build
// copied under several names gives several components: libprobe_a.so is "{probe-a}" with the entry
// points PROBE_A_XSC*. Command 1 answers <probe><ret>0</ret></probe> and sends notification 4096
// with the input document; command 2 loads the static service of this library; command 3 fails
// its result with 7. Every entry writes a line "<entry> <name>" to the file named by
// PROBE_COMPONENT_TRACE. Initialise fails when PROBE_FAIL_INIT names this component.
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifndef PROBE_PREFIX
#error PROBE_PREFIX names the entry-point prefix
#endif
#define PROBE_CAT2(a, b) a##b
#define PROBE_CAT(a, b) PROBE_CAT2(a, b)
#define PROBE_ENTRY(name) PROBE_CAT(PROBE_PREFIX, name)

namespace {

std::string Name()
{
    Dl_info info;
    if (!dladdr(reinterpret_cast<void*>(&Name), &info) || !info.dli_fname)
        return "unknown";
    std::string path = info.dli_fname;
    std::string file = path.substr(path.rfind('/') + 1);
    if (file.compare(0, 9, "libprobe_") == 0)
        file = file.substr(9);
    return file.substr(0, file.find('.'));
}

void Trace(const char* entry, const std::string& name)
{
    const char* path = std::getenv("PROBE_COMPONENT_TRACE");
    if (!path)
        return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s %s\n", entry, name.c_str());
        std::fclose(f);
    }
}

std::string Identifier(const std::string& name)
{
    return "{probe-" + name + "}";
}

int StaticInformation(XSCInformationRecord* record)
{
    std::snprintf(record->identifier, sizeof(record->identifier), "%s",
                  Identifier(Name() + "-static").c_str());
    return 0;
}
int StaticInitialize(void*)
{
    Trace("init", Name() + "-static");
    return 0;
}
int StaticUninitialize(void*)
{
    Trace("uninit", Name() + "-static");
    return 0;
}
int StaticCommand(int commandId, CXML*, CXML* output)
{
    if (output) {
        output->AddElem("static");
        output->AddChildElem("ret", commandId);
    }
    return 0;
}
int StaticNotify(const char*, int, CXML*, void*)
{
    return -1;
}
int FillStatic(XSCEntryPoint* table)
{
    table[1] = reinterpret_cast<XSCEntryPoint>(StaticInitialize);
    table[2] = reinterpret_cast<XSCEntryPoint>(StaticUninitialize);
    table[3] = reinterpret_cast<XSCEntryPoint>(StaticInformation);
    table[4] = reinterpret_cast<XSCEntryPoint>(StaticCommand);
    table[5] = reinterpret_cast<XSCEntryPoint>(StaticNotify);
    return 0;
}

}  // namespace

extern "C" {

int PROBE_ENTRY(XSCInformation)(XSCInformationRecord* record)
{
    if (!record)
        return -1;
    std::snprintf(record->identifier, sizeof(record->identifier), "%s", Identifier(Name()).c_str());
    record->kind = 1;
    return 0;
}

int PROBE_ENTRY(XSCInitialize)(void*)
{
    Trace("init", Name());
    const char* fail = std::getenv("PROBE_FAIL_INIT");
    return fail && Name() == fail ? 5 : 0;
}

int PROBE_ENTRY(XSCUninitialize)(void*)
{
    Trace("uninit", Name());
    return 0;
}

int PROBE_ENTRY(XSCCmdCallBack)(int commandId, CXML* input, CXML* output)
{
    switch (commandId) {
        case 1: {
            if (output) {
                output->AddElem("probe");
                output->AddChildElem("ret", 0);
            }
            XSExpressNotify(Identifier(Name()).c_str(), 4096, input, 0);
            return 0;
        }
        case 2:
            return XSCMLoadStatic(FillStatic, 0, 0);
        case 3:
            return 7;
        default:
            return -1;
    }
}

int PROBE_ENTRY(XSCNtfCallBack)(const char*, int, CXML*, void*)
{
    return -1;
}

}  // extern "C"
