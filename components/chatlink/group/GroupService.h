// The group service of chatlink: its service object (parser factory, command object, group object
// with its notifier) and the five entry points through which the host reaches it when chatlink's
// main service loads it in-process.
#pragma once

#include "components/chatlink/group/Group.h"
#include "components/chatlink/group/GroupNotify.h"
#include "components/chatlink/group/GroupProcess.h"
#include "components/chatlink/group/ParserFactory.h"
#include "platform/compframe/XSFrame.h"

namespace CHATLINK {
class CRcsZorvClient;
}

namespace VELK_GROUP {

class CGroupService
{
public:
    // sink: where the notifications go (through the host when empty).
    explicit CGroupService(CGroupNotify::Sink sink = CGroupNotify::Sink());
    ~CGroupService();

    // Binds the service to the client object's XMPP thread and engine-state signal.
    void Initialize(CHATLINK::CRcsZorvClient* client, XSNotifyCallBack notify);
    void Uninitialize(XSNotifyCallBack notify);
    // The logged-in gate (1104 while the session is not open, no log line), then the command map.
    int Command(int commandId, CXML* input, CXML* output);

    CGroupProcess& Process() { return m_process; }
    CGroup& Group() { return m_group; }

private:
    CXmlFactory m_factory;
    CGroupProcess m_process;
    CGroup m_group;
};

}  // namespace VELK_GROUP

int GROUP_XSCInformation(XSCInformationRecord* record);
int GROUP_XSCInitialize(void* reserved);
int GROUP_XSCUninitialize(void* reserved);
int GROUP_XSCCmdCallBack(int commandId, CXML* input, CXML* output);
int GROUP_XSCNtfCallBack(const char* sender, int notifyId, CXML* document, void* extra);
int GROUP_FillEntryPoints(XSCEntryPoint* table);
// The filler under the name chatlink's main service uses for every service it loads.
int GROUP_XSCFillEntries(XSCEntryPoint* table);
