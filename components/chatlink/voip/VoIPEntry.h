// The five entry points and the filler of the VoIP signalling service (root element "voip"),
// and the service's parts for the rest of the service.
#pragma once

#include "platform/compframe/XSFrame.h"

namespace VOIP {
class CParserFactory;
class CVoIP;
class CVoIPProcess;

CParserFactory* VoIPParserFactory();
CVoIPProcess* VoIPProcessObject();
CVoIP* VoIPStanzaObject();
}  // namespace VOIP

int VOIP_XSCInformation(XSCInformationRecord* record);
int VOIP_XSCInitialize(void* reserved);
int VOIP_XSCUninitialize(void* reserved);
int VOIP_XSCCmdCallBack(int commandId, CXML* input, CXML* output);
int VOIP_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra);
int VOIP_XSCFillEntries(XSCEntryPoint* table);
