// Common ground of the three call stand-ins (mediaport, regport, callport): a service object with
// a command map, answer documents "<root><ret>code</ret>...</root>", and reading of the input
// document's children. The stand-ins keep only the state that their answers need (registration,
// call and playback ids, volumes); there is no SIP or media engine behind them, so they send no
// notifications.
#pragma once

#include "components/CZVSObject.h"
#include "components/ZvsContract.h"

#include <mutex>
#include <string>

class CXML;

namespace callparts {

class CallPartObject : public CZVSObject
{
public:
    explicit CallPartObject(const char* rootName) : m_root(rootName) {}

protected:
    // Enters the root element of `input`; false (and the answer 1001 or 1002 written) when the
    // document or its root is missing.
    bool Enter(CXML* input, CXML* output, int* result);
    // Text of the child `name` of the entered root ("" when missing).
    std::string Child(CXML* input, const char* name);
    bool HasChild(CXML* input, const char* name);
    // Starts the answer: <root><ret>code</ret>; further children follow with AddChildElem.
    int Answer(CXML* output, int code);
    // A fresh decimal id, counted per service.
    std::string NextId();

    std::mutex m_lock;

private:
    const char* m_root;
    int m_counter = 0;
};

}  // namespace callparts

// Defines the five exported entry points of a stand-in: PREFIX_XSCInformation and the others,
// working on `object`, a CallPartObject created at load and kept until unload.
#define CALLPART_ENTRY_POINTS(PREFIX, info, object)                                                        \
    extern "C" __attribute__((visibility("default"))) int PREFIX##_XSCInformation(XSCInformationRecord* r) \
    {                                                                                                      \
        return ZvsFillInformation(r, info);                                                                \
    }                                                                                                      \
    extern "C" __attribute__((visibility("default"))) int PREFIX##_XSCInitialize(void*)                    \
    {                                                                                                      \
        return 0;                                                                                          \
    }                                                                                                      \
    extern "C" __attribute__((visibility("default"))) int PREFIX##_XSCUninitialize(void*)                  \
    {                                                                                                      \
        return 0;                                                                                          \
    }                                                                                                      \
    extern "C"                                                                                             \
        __attribute__((visibility("default"))) int PREFIX##_XSCCmdCallBack(int id, CXML* in, CXML* out)    \
    {                                                                                                      \
        return (object).DispatchCommand(id, in, out);                                                      \
    }                                                                                                      \
    extern "C" __attribute__((visibility("default"))) int PREFIX##_XSCNtfCallBack(const char* s, int id,   \
                                                                                  CXML* d, void* x)        \
    {                                                                                                      \
        return (object).DispatchNotify(s, id, d, x);                                                       \
    }
