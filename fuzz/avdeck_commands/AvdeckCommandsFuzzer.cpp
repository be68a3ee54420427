// Fuzz target of avdeck's command object: the first byte picks a command id (the thirteen of the
// command set, 8, 9 and others without an entry) and whether the input and output documents are
// given; the rest is the input document. Every handled command must answer 0 with a code the
// reads can produce or the stand-in gives; an id without an entry must answer -1 and leave both
// documents as they were.
#include "components/avdeck/MediaProcess.h"
#include "components/avdeck/MediaStandIn.h"
#include "xml/CXML.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
const int kIds[] = {1,  2, 3, 6, 7,  11,    12,   16, 17, 18, 19, 20,
                    26, 8, 9, 0, -1, 65540, 4096, 21, 27, 5,  10, 13};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static AVDECK::CXmlFactory factory;
    static AVDECK::CMediaProcess process(&factory);
    static AVDECK::CMediaStandIn standIn(&process);
    const int id = kIds[(data[0] & 0x3F) % (sizeof kIds / sizeof kIds[0])];
    const bool withInput = !(data[0] & 0x40);
    const bool withOutput = !(data[0] & 0x80);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    CXML input(text.c_str());
    const std::string before = input.GetDoc();
    CXML output;
    const int rc = process.DispatchCommand(id, withInput ? &input : nullptr, withOutput ? &output : nullptr);
    bool known = false;
    for (int k : {1, 2, 3, 6, 7, 11, 12, 16, 17, 18, 19, 20, 26})
        known = known || k == id;
    if (!known) {
        if (rc != -1 || !output.GetDoc().empty() || input.GetDoc() != before)
            __builtin_trap();
        return 0;
    }
    if (rc != 0)
        __builtin_trap();
    if (withOutput && !output.GetDoc().empty()) {
        output.ResetPos();
        if (!output.FindElem("media"))
            __builtin_trap();
        output.IntoElem();
        if (!output.FindElem("ret"))
            __builtin_trap();
        const std::string code = output.GetData();
        if (code != "0" && code != "1001" && code != "1002" && code != "1003" && code != "1502")
            __builtin_trap();
    }
    return 0;
}
