// Stand-in of regport, the SIP registration component: command 3 takes a new registration (aor and
// registrar required) and answers its id, or refreshes a known one; command 4 ends a known
// registration.
#include "components/callparts/CallPartBase.h"

#include "xml/CXML.h"

#include <set>

namespace {

class CRegPort : public callparts::CallPartObject
{
    ZVS_DECLARE_MESSAGE_MAP()

public:
    CRegPort() : CallPartObject("reg") {}

    int OnRegister(CXML* in, CXML* out)
    {
        int rc = 0;
        if (!Enter(in, out, &rc))
            return rc;
        const std::string id = Child(in, "id");
        if (!id.empty()) {
            std::lock_guard<std::mutex> guard(m_lock);
            return Answer(out, m_registrations.count(id) ? ZVS_RET_OK : ZVS_RET_BAD_INPUT);
        }
        if (Child(in, "aor").empty() || Child(in, "registrar").empty())
            return Answer(out, ZVS_RET_BAD_INPUT);
        const std::string fresh = NextId();
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_registrations.insert(fresh);
        }
        Answer(out, ZVS_RET_OK);
        if (out)
            out->AddChildElem("id", fresh.c_str());
        return ZVS_RET_OK;
    }

    int OnDeregister(CXML* in, CXML* out)
    {
        int rc = 0;
        if (!Enter(in, out, &rc))
            return rc;
        std::lock_guard<std::mutex> guard(m_lock);
        return Answer(out, m_registrations.erase(Child(in, "id")) ? ZVS_RET_OK : ZVS_RET_BAD_INPUT);
    }

private:
    std::set<std::string> m_registrations;
};

const ZVSCommandEntry CRegPort::s_commands[] = {ZVS_COMMAND(3, CRegPort::OnRegister),
                                                ZVS_COMMAND(4, CRegPort::OnDeregister), ZVS_END_COMMANDS};
const ZVSNotifyEntry CRegPort::s_notifies[] = {ZVS_END_NOTIFIES};
ZVS_IMPLEMENT_MESSAGE_MAP(CRegPort, CZVSObject)

CRegPort g_regport;
const ZvsServiceInfo kInfo = {"{598DFD35-30BD-4920-111E-7659017279B0}", 2012, 9,  16,
                              "regport stand-in: SIP registration",     40,   64, 256};

}  // namespace

CALLPART_ENTRY_POINTS(REGPORT, kInfo, g_regport)
