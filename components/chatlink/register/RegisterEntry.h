// The register service's entry points, reached through its filler when chatlink's main service
// loads it in-process, and its process-wide parts.
#pragma once

#include "platform/compframe/XSFrame.h"

namespace REGISTER {

class CParserFactory;
class CRegister;
class CRegisterProcess;

// The service's parser factory (a default one before initialisation).
CParserFactory* RegisterParserFactory();
// The command object and the session core while the service is initialised, else null.
CRegisterProcess* RegisterProcessObject();
CRegister* RegisterCore();

}  // namespace REGISTER

int REGISTER_XSCInformation(XSCInformationRecord* record);
int REGISTER_XSCInitialize(void* reserved);
int REGISTER_XSCUninitialize(void* reserved);
int REGISTER_XSCCmdCallBack(int commandId, CXML* input, CXML* output);
int REGISTER_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra);
int REGISTER_XSCFillEntries(XSCEntryPoint* table);
