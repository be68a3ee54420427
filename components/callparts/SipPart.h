// What regport and callport share as SIP services of callsig: registration as a handler under
// their component name, and the Contact of their requests made from the host's system settings.
#pragma once

#include "components/callsig/SipStackMgr.h"
#include "platform/sipwire/sipwire.h"

#include <string>

namespace callparts {

// Puts the system settings' user number and local address into the first Contact of a request the
// stack built (its port stays the stack's); settings that are empty leave it as it is.
void ApplySystemContact(qsip_message* message);

// The status of an answer event's message, 0 when it has none.
int StatusOf(const sipwire_event* event);

// The URI of a From (or P-Asserted-Identity) value without its display name and parameters.
std::string UriOf(const qsip_from* from);

}  // namespace callparts
