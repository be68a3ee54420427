// Stand-in of callport, the SIP call component: command 1 takes the call configuration, 2 opens a
// call (from and to required) and answers its call id and media session id, 3 answers and 4 closes
// a known call.
#include "components/callparts/CallPartBase.h"

#include "xml/CXML.h"

#include <set>

namespace {

class CCallPort : public callparts::CallPartObject
{
    ZVS_DECLARE_MESSAGE_MAP()

public:
    CCallPort() : CallPartObject("call") {}

    int OnConfig(CXML* in, CXML* out)
    {
        int rc = 0;
        return Enter(in, out, &rc) ? Answer(out, ZVS_RET_OK) : rc;
    }

    int OnNew(CXML* in, CXML* out)
    {
        int rc = 0;
        if (!Enter(in, out, &rc))
            return rc;
        if (Child(in, "from").empty() || Child(in, "to").empty())
            return Answer(out, ZVS_RET_BAD_INPUT);
        const std::string id = NextId();
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_calls.insert(id);
        }
        Answer(out, ZVS_RET_OK);
        if (out) {
            out->AddChildElem("id", id.c_str());
            out->AddChildElem("session-id", id.c_str());
        }
        return ZVS_RET_OK;
    }

    // Answer (3) and close (4) need a known call; an unknown one is refused with its reason.
    int OnKnownCall(CXML* in, CXML* out, bool close)
    {
        int rc = 0;
        if (!Enter(in, out, &rc))
            return rc;
        const std::string id = Child(in, "id");
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_calls.count(id)) {
            Answer(out, ZVS_RET_BAD_INPUT);
            if (out)
                out->AddChildElem("reason", "no such call");
            return ZVS_RET_BAD_INPUT;
        }
        if (close)
            m_calls.erase(id);
        return Answer(out, ZVS_RET_OK);
    }
    int OnAnswer(CXML* in, CXML* out) { return OnKnownCall(in, out, false); }
    int OnClose(CXML* in, CXML* out) { return OnKnownCall(in, out, true); }

private:
    std::set<std::string> m_calls;
};

const ZVSCommandEntry CCallPort::s_commands[] = {
    ZVS_COMMAND(1, CCallPort::OnConfig), ZVS_COMMAND(2, CCallPort::OnNew),
    ZVS_COMMAND(3, CCallPort::OnAnswer), ZVS_COMMAND(4, CCallPort::OnClose), ZVS_END_COMMANDS};
const ZVSNotifyEntry CCallPort::s_notifies[] = {ZVS_END_NOTIFIES};
ZVS_IMPLEMENT_MESSAGE_MAP(CCallPort, CZVSObject)

CCallPort g_callport;
const ZvsServiceInfo kInfo = {"{21E5D035-E0CF-B44C-86EE-AC61FC9F89A3}", 2012, 9,  16,
                              "callport stand-in: SIP calls",           40,   64, 256};

}  // namespace

CALLPART_ENTRY_POINTS(CALLPORT, kInfo, g_callport)
