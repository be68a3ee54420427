// The one record of chatlink's main service per process: the parser factory, the command object
// and the client object (with the XMPP thread), created by Init and deleted by UnInit.
#pragma once

namespace CHATLINK {

class CChatlinkProcess;
class CRcsZorvClient;
class CXmlFactory;

class CChatlinkGlobal
{
public:
    // The record, created zeroed on first use.
    static CChatlinkGlobal* Instance();
    static void ReleaseInstance();

    // Creates the three objects, opens the default log ("Chatlink.log", level 3) and writes the
    // first lines. Nothing when initialised already.
    void Init();
    // Deletes them: the client stops the XMPP thread and waits for it. Only when initialised.
    void UnInit();

    CXmlFactory* m_factory = nullptr;
    CChatlinkProcess* m_process = nullptr;
    CRcsZorvClient* m_client = nullptr;
    bool m_initialized = false;
};

}  // namespace CHATLINK
