#include "client/logic/Login/LoginManager.h"

#include "client/core/KovEventMgr.h"
#include "client/core/RcsClientApp.h"
#include "client/services/AAS/AASWorkerInterface.h"
#include "client/services/AAS/StoredProxySetting.h"

#include <atomic>

namespace {
std::atomic<bool> g_autoLoginSuppressed{false};
}  // namespace

LoginManager* LoginManager::GetInstance()
{
    static LoginManager instance;
    return &instance;
}

void LoginManager::SetAutoLoginSuppressed(bool suppressed)
{
    g_autoLoginSuppressed = suppressed;
}

bool LoginManager::IsAutoLoginSuppressed()
{
    return g_autoLoginSuppressed;
}

LoginManager::LoginManager()
{
    KovEventMgr::GetInstance()->Attach(this);
    // Every HTTP transport from here on applies the network dialog's stored proxy.
    XMLHttpTransport::SetProxySettingReader(&ReadStoredProxySetting);
    // The authentication worker runs from here until the process ends.
    AAS_Init();
}

LoginManager::~LoginManager()
{
    KovEventMgr::GetInstance()->Detach(this);
    Rcs::RcsClientApp::GetInstance()->UnInit();
}
