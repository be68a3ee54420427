// The presence service's entry points, reached through its filler when chatlink's main service
// loads it in-process, and its process-wide parts.
#pragma once

#include "platform/compframe/XSFrame.h"

namespace PRESENCE {

class CParserFactory;
class CPresence;
class CPresenceProcess;

CParserFactory* PresenceParserFactory();
// The command object and the session object while the service is initialised, else null.
CPresenceProcess* PresenceProcessObject();
CPresence* PresenceCore();

}  // namespace PRESENCE

int PRESENCE_XSCInformation(XSCInformationRecord* record);
int PRESENCE_XSCInitialize(void* reserved);
int PRESENCE_XSCUninitialize(void* reserved);
int PRESENCE_XSCCmdCallBack(int commandId, CXML* input, CXML* output);
int PRESENCE_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra);
// Writes the five entry points into the table of the host's in-process load.
int PRESENCE_XSCFillEntries(XSCEntryPoint* table);
