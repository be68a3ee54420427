// The five entry points and the filler of the external-IM profile service (root element
// "imcprofile"), and the service's parts for the rest of the service.
#pragma once

#include "platform/compframe/XSFrame.h"

namespace IMCPROFILE {
class CIMCProfile;
class CIMCProfileProcess;
class CParserFactory;

CParserFactory* IMCProfileParserFactory();
CIMCProfileProcess* IMCProfileProcessObject();
CIMCProfile* IMCProfileObject();
}  // namespace IMCPROFILE

int IMCPROFILE_XSCInformation(XSCInformationRecord* record);
int IMCPROFILE_XSCInitialize(void* reserved);
int IMCPROFILE_XSCUninitialize(void* reserved);
int IMCPROFILE_XSCCmdCallBack(int commandId, CXML* input, CXML* output);
int IMCPROFILE_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra);
int IMCPROFILE_XSCFillEntries(XSCEntryPoint* table);
