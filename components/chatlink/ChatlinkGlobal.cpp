#include "components/chatlink/ChatlinkGlobal.h"

#include "components/chatlink/ChatlinkProcess.h"
#include "components/chatlink/LogSwitch.h"
#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/core/RcsZorvClient.h"

namespace CHATLINK {

namespace {
CChatlinkGlobal* g_chatlinkGlobal = nullptr;
}  // namespace

CChatlinkGlobal* CChatlinkGlobal::Instance()
{
    if (!g_chatlinkGlobal)
        g_chatlinkGlobal = new CChatlinkGlobal;
    return g_chatlinkGlobal;
}

void CChatlinkGlobal::ReleaseInstance()
{
    delete g_chatlinkGlobal;
    g_chatlinkGlobal = nullptr;
}

void CChatlinkGlobal::Init()
{
    if (m_initialized)
        return;
    m_factory = new CXmlFactory;
    m_process = new CChatlinkProcess;
    m_client = new CRcsZorvClient;
    SetZorvClient(m_client);
    if (m_process) {
        LogSettings s;
        s.on = true;
        s.level = LOG_DEBUG;
        ApplyLogSettings(s);
    }
    CHATLINK_LOG(LOG_INFO, "***********FIRST LOG FROM VELK CHATLINK FOR WIN32!**********");
    CHATLINK_LOG(LOG_INFO, "VELK_XMPP_12.08.09.1");
    m_initialized = true;
}

void CChatlinkGlobal::UnInit()
{
    if (!m_initialized)
        return;
    delete m_factory;
    m_factory = nullptr;
    delete m_process;
    m_process = nullptr;
    SetZorvClient(nullptr);
    delete m_client;
    m_client = nullptr;
    m_initialized = false;
}

}  // namespace CHATLINK
