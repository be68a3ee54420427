#include "client/logic/Login/LoginManager.h"

#include "client/core/KovEventMgr.h"
#include "client/core/RcsClientApp.h"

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
}

LoginManager::~LoginManager()
{
    KovEventMgr::GetInstance()->Detach(this);
    Rcs::RcsClientApp::GetInstance()->UnInit();
}
