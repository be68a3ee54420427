// The SIP message configuration of eventwatch: the templates of component "EVENTWATCH" in
// "sip_cfg.conf", applied to every SUBSCRIBE it sends. The template's parsed header fields are
// copied by callsig's CVelkSipConf; the headers the SIP library keeps unparsed (Expires,
// User-Agent ...) by SpecialSipConfig here.
#pragma once

#include "components/callsig/VelkSipConf.h"
#include "platform/sipwire/qsip.h"

#include <map>
#include <string>

namespace EVENTWATCH {

// The placeholder values of one outgoing message and the template obtained for it (not owned).
class CSubCfgItem
{
public:
    // "local-uri", "remote-uri" and "request-uri" from a request that has all three.
    explicit CSubCfgItem(qsip_message* message);
    std::map<std::string, std::string> cells;
    qsip_message* templ = nullptr;
};

class CSubSipCfg : public CALLSIG::CVelkSipConf
{
public:
    CSubSipCfg();

    // Overlays the template of (service, method) on `message`: the parsed fields through
    // GetSipMsg, then the unparsed headers. 0; -1 when nothing could be prepared.
    int ConfigureSipMessage(const std::string& service, const std::string& method, qsip_message* message);

    // The template's unparsed headers first, in its order, each replacing the message's headers of
    // that name; an "expires" header never replaces an Expires of 0 (an unsubscribe stays one).
    int SpecialSipConfig(qsip_message* templ, qsip_message* message) override;
};

}  // namespace EVENTWATCH
