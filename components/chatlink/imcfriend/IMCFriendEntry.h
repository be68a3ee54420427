// The five entry points and the filler of the friend service (root element "imcfriend"), and the
// service's parts for the rest of the service.
#pragma once

#include "platform/compframe/XSFrame.h"

namespace IMCFRIEND {
class CIMCFriend;
class CIMCFriendProcess;
class CParserFactory;

CParserFactory* IMCFriendParserFactory();
CIMCFriendProcess* IMCFriendProcessObject();
CIMCFriend* IMCFriendStanzaObject();
}  // namespace IMCFRIEND

int IMCFRIEND_XSCInformation(XSCInformationRecord* record);
int IMCFRIEND_XSCInitialize(void* reserved);
int IMCFRIEND_XSCUninitialize(void* reserved);
int IMCFRIEND_XSCCmdCallBack(int commandId, CXML* input, CXML* output);
int IMCFRIEND_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra);
int IMCFRIEND_XSCFillEntries(XSCEntryPoint* table);
