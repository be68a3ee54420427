// The VoIP event document that a session hands to the application: root `rcs-voip` with one `event`
// (attribute `type`) holding `session-id`, `remote-id`, `role` and, for "netquality", `net-quality`
// or, for "error", `error-code`.
#pragma once

#include <string>

namespace RcsVoIP {

// The document text for one event; empty for an empty type.
std::string BuildVoipEventDocument(const std::string& type, int sessionId, const std::string& remoteId,
                                   int role, int netQuality, int errorCode);

}  // namespace RcsVoIP
