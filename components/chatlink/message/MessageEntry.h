// The message service's entry points, reached through its filler when chatlink's main service
// loads it in-process, and its process-wide parts.
#pragma once

#include "platform/compframe/XSFrame.h"

namespace MESSAGE {

class CParserFactory;
class CFileTransManager;
class CMessage;
class CMessageProcess;

// The service's parser factory.
CParserFactory* MessageParserFactory();
// The command object and the message core while the service is initialised, else null.
CMessageProcess* MessageProcessObject();
CMessage* MessageCore();
// The file-transfer manager while the service is initialised, else null.
CFileTransManager* FileTransManager();

}  // namespace MESSAGE

int MESSAGE_XSCInformation(XSCInformationRecord* record);
int MESSAGE_XSCInitialize(void* reserved);
int MESSAGE_XSCUninitialize(void* reserved);
int MESSAGE_XSCCmdCallBack(int commandId, CXML* input, CXML* output);
int MESSAGE_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra);
int MESSAGE_XSCFillEntries(XSCEntryPoint* table);
