// Common ground of the three call components (mediaport, regport, callport): a service object with
// a command map, answer documents "<root><ret>code</ret>...</root>", reading of the input
// document's children, notifications sent through the host, the host's system settings, and the
// start and stop hooks that the component's initialise and uninitialise entries run.
#pragma once

#include "components/CZVSObject.h"
#include "components/ZvsContract.h"

#include <mutex>
#include <string>

class CXML;

namespace callparts {

// A SIP request or answer text as a SIP body wants it: every line ended by CR LF (a document may
// hand back an SDP text with bare LF line ends).
std::string CrLfLines(const std::string& text);

// The value of a system setting ("local-ip", "uri", "user-num"), "" when not set.
std::string SystemSetting(const char* name);

class CallPartObject : public CZVSObject
{
public:
    explicit CallPartObject(const char* rootName) : m_root(rootName) {}

    // Run by the component's initialise and uninitialise entries; 0 for success.
    virtual int Start() { return 0; }
    virtual void Stop() {}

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
    // Sends notification `id` with `document` from the component `guid` to its subscribers, on
    // the calling thread.
    static void Notify(const char* guid, int id, CXML& document);

    std::mutex m_lock;

private:
    const char* m_root;
    int m_counter = 0;
};

}  // namespace callparts

// Defines the five exported entry points of a call component: PREFIX_XSCInformation and the others,
// working on `object`, a CallPartObject created at load and kept until unload.
#define CALLPART_ENTRY_POINTS(PREFIX, info, object)                                                        \
    extern "C" __attribute__((visibility("default"))) int PREFIX##_XSCInformation(XSCInformationRecord* r) \
    {                                                                                                      \
        return ZvsFillInformation(r, info);                                                                \
    }                                                                                                      \
    extern "C" __attribute__((visibility("default"))) int PREFIX##_XSCInitialize(void*)                    \
    {                                                                                                      \
        return (object).Start();                                                                           \
    }                                                                                                      \
    extern "C" __attribute__((visibility("default"))) int PREFIX##_XSCUninitialize(void*)                  \
    {                                                                                                      \
        (object).Stop();                                                                                   \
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
