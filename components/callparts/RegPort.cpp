// regport, the SIP registration component, a SIP service of callsig (component name "regport"):
// command 3 sends a new REGISTER (aor at registrar) and answers its id, or with an id refreshes
// that registration; command 4 removes the binding (Expires 0). The registrar's final answer is
// reported once per REGISTER sent: 4096 for a registration or refresh (result 0 registered, else
// 1 with the answer's status as errorcode, 408 when none came), 4097 for a removal. Challenges
// are answered by callsig's digest library before they reach here.
#include "components/callparts/CallPartBase.h"
#include "components/callparts/MediaPortCommands.h"
#include "components/callparts/SipPart.h"

#include "xml/CXML.h"

#include <cstdlib>
#include <map>
#include <vector>

namespace {

class CRegPort : public callparts::CallPartObject, public ISipStackEvent
{
    ZVS_DECLARE_MESSAGE_MAP()

public:
    CRegPort() : CallPartObject("reg") { SetComponentName("regport"); }

    int Start() override { return callsig_RegisterHandler(this) == 0 ? 0 : -1; }
    void Stop() override
    {
        callsig_DeRegisterHandler(this);
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& entry : m_registrations)
            sipwire_register_remove(entry.first);
        m_registrations.clear();
    }

    const char* GetModuleName() override { return "regport"; }

    int OnRegister(CXML* in, CXML* out)
    {
        int rc = 0;
        if (!Enter(in, out, &rc))
            return rc;
        const std::string id = Child(in, "id");
        std::lock_guard<std::mutex> guard(m_lock);
        if (!id.empty()) {
            auto it = m_registrations.find(std::atoi(id.c_str()));
            if (it == m_registrations.end() || it->second.removing)
                return Answer(out, ZVS_RET_BAD_INPUT);
            return Answer(out,
                          Send(it->first, it->second, it->second.expires) ? ZVS_RET_OK : ZVS_RET_SEND_FAILED);
        }
        Registration reg;
        reg.aor = Child(in, "aor");
        std::string registrar = Child(in, "registrar");
        if (reg.aor.empty())
            reg.aor = callparts::SystemSetting("uri");
        if (reg.aor.empty() || registrar.empty())
            return Answer(out, ZVS_RET_BAD_INPUT);
        if (registrar.compare(0, 4, "sip:") != 0 && registrar.compare(0, 5, "sips:") != 0)
            registrar = "sip:" + registrar;
        const std::string expires = Child(in, "expires");
        reg.expires = expires.empty() ? 3600 : std::atoi(expires.c_str());
        if (reg.expires <= 0)
            reg.expires = 3600;
        reg.userAgent = Child(in, "user-agent");
        qsip_message* message = nullptr;
        sipwire_lock();
        const int rid = sipwire_register_build_initial_register(&message, reg.aor.c_str(), registrar.c_str(),
                                                                nullptr, reg.expires);
        sipwire_unlock();
        if (rid <= 0)
            return Answer(out, ZVS_RET_BAD_INPUT);
        if (!Dispatch(rid, reg, message)) {
            sipwire_register_remove(rid);
            return Answer(out, ZVS_RET_SEND_FAILED);
        }
        m_registrations[rid] = reg;
        Answer(out, ZVS_RET_OK);
        if (out)
            out->AddChildElem("id", rid);
        return ZVS_RET_OK;
    }

    int OnDeregister(CXML* in, CXML* out)
    {
        int rc = 0;
        if (!Enter(in, out, &rc))
            return rc;
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_registrations.find(std::atoi(Child(in, "id").c_str()));
        if (it == m_registrations.end())
            return Answer(out, ZVS_RET_BAD_INPUT);
        it->second.removing = true;
        return Answer(out, Send(it->first, it->second, 0) ? ZVS_RET_OK : ZVS_RET_SEND_FAILED);
    }

    // Called on callsig's SIP thread: the final answer (or none) to one of our REGISTERs.
    int OnSipStackEvent(sipwire_event* event) override
    {
        if (!event ||
            (event->type != SIPWIRE_REGISTRATION_SUCCESS && event->type != SIPWIRE_REGISTRATION_FAILURE))
            return -1;
        CXML doc;
        int notifyId = 0;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            auto it = m_registrations.find(event->rid);
            if (it == m_registrations.end())
                return -1;
            const bool ok = event->type == SIPWIRE_REGISTRATION_SUCCESS;
            const int status = event->message ? callparts::StatusOf(event) : 408;
            doc.AddElem("reg");
            doc.AddChildElem("id", event->rid);
            doc.AddChildElem("result", ok ? 0 : 1);
            if (it->second.removing) {
                notifyId = callparts::kRegNtfDeregister;
                doc.AddChildElem("uri", it->second.aor.c_str());
                doc.AddChildElem("errorcode", status);
                std::string warnCode, warnText;
                Warning(event->message, warnCode, warnText);
                doc.AddChildElem("warncode", warnCode.c_str());
                doc.AddChildElem("warntext", warnText.c_str());
                sipwire_register_remove(it->first);
                m_registrations.erase(it);
            } else {
                notifyId = callparts::kRegNtfRegister;
                doc.AddChildElem("errorcode", status);
            }
        }
        Notify(callparts::kRegPortGuid, notifyId, doc);
        return 0;
    }

private:
    struct Registration
    {
        std::string aor;
        std::string userAgent;
        int expires = 3600;
        bool removing = false;
    };

    // Under m_lock: the next REGISTER of the registration.
    bool Send(int rid, const Registration& reg, int expires)
    {
        qsip_message* message = nullptr;
        sipwire_lock();
        const bool ok = sipwire_register_build_register(&message, rid, expires) == 0 && message &&
                        Dispatch(rid, reg, message);
        sipwire_unlock();
        return ok;
    }
    // A REGISTER of the registration sent with our Contact and user agent (message taken).
    static bool Dispatch(int rid, const Registration& reg, qsip_message* message)
    {
        callparts::ApplySystemContact(message);
        if (!reg.userAgent.empty())
            qsip_message_set_header(message, "User-Agent", reg.userAgent.c_str());
        return sipwire_register_send_register(rid, message) == 0;
    }

    // The code and text of an answer's Warning header ("399 host \"text\"").
    static void Warning(const qsip_message* message, std::string& code, std::string& text)
    {
        qsip_header* header = nullptr;
        if (!message || qsip_message_header_get_byname(message, "Warning", 0, &header) < 0 || !header ||
            !header->hvalue)
            return;
        const std::string value = header->hvalue;
        code = value.substr(0, value.find(' '));
        const size_t open = value.find('"'), close = value.rfind('"');
        if (open != std::string::npos && close > open)
            text = value.substr(open + 1, close - open - 1);
    }

    std::map<int, Registration> m_registrations;
};

const ZVSCommandEntry CRegPort::s_commands[] = {ZVS_COMMAND(3, CRegPort::OnRegister),
                                                ZVS_COMMAND(4, CRegPort::OnDeregister), ZVS_END_COMMANDS};
const ZVSNotifyEntry CRegPort::s_notifies[] = {ZVS_END_NOTIFIES};
ZVS_IMPLEMENT_MESSAGE_MAP(CRegPort, CZVSObject)

CRegPort g_regport;
const ZvsServiceInfo kInfo = {callparts::kRegPortGuid, 2012, 9, 16, "regport: SIP registration", 40, 64, 256};

}  // namespace

CALLPART_ENTRY_POINTS(REGPORT, kInfo, g_regport)
