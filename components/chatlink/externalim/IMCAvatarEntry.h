// The five entry points and the filler of the external-IM avatar service (root element
// "imcavatar"), and the service's parts for the rest of the service.
#pragma once

#include "platform/compframe/XSFrame.h"

namespace IMCAVATAR {
class CIMCAvatar;
class CIMCAvatarProcess;
class CParserFactory;

CParserFactory* IMCAvatarParserFactory();
CIMCAvatarProcess* IMCAvatarProcessObject();
CIMCAvatar* IMCAvatarObject();
}  // namespace IMCAVATAR

int IMCAVATAR_XSCInformation(XSCInformationRecord* record);
int IMCAVATAR_XSCInitialize(void* reserved);
int IMCAVATAR_XSCUninitialize(void* reserved);
int IMCAVATAR_XSCCmdCallBack(int commandId, CXML* input, CXML* output);
int IMCAVATAR_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra);
int IMCAVATAR_XSCFillEntries(XSCEntryPoint* table);
