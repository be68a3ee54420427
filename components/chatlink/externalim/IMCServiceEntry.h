// The five entry points and the filler of the external-IM connector service (root element
// "imcservice"), and the service's parts for the rest of the service.
#pragma once

#include "platform/compframe/XSFrame.h"

namespace IMCSERVICE {
class CIMCService;
class CIMCServiceProcess;
class CParserFactory;

CParserFactory* IMCServiceParserFactory();
CIMCServiceProcess* IMCServiceProcessObject();
CIMCService* IMCServiceObject();
}  // namespace IMCSERVICE

int IMCSERVICE_XSCInformation(XSCInformationRecord* record);
int IMCSERVICE_XSCInitialize(void* reserved);
int IMCSERVICE_XSCUninitialize(void* reserved);
int IMCSERVICE_XSCCmdCallBack(int commandId, CXML* input, CXML* output);
int IMCSERVICE_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra);
int IMCSERVICE_XSCFillEntries(XSCEntryPoint* table);
