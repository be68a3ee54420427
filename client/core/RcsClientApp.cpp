#include "client/core/RcsClientApp.h"

#include "client/core/RcsLogHolder.h"
#include "client/core/log/FunctionTrace.h"
#include "client/core/rcs/RThreadPool.h"

namespace {
// Static objects of the client host, in construction order: the log holder first, so the logs
// exist before anything else of the program runs and outlive the client application object.
RcsLogHolder g_logHolder;
Rcs::RcsClientApp g_clientApp;
}  // namespace

RcsLogHolder& RcsLogHolder::Instance()
{
    return g_logHolder;
}

namespace Rcs {

RcsClientApp* RcsClientApp::GetInstance()
{
    return &g_clientApp;
}

bool RcsClientApp::Init()
{
    FunctionTrace trace(RcsFunctionLogHandle(), "Rcs::RcsClientApp::Init", __FILE__, __LINE__);
    if (!InitFramework()) {
        RCS_LOG_AT(0, "Rcs::RcsClientApp::Init", "Braid 框架初始化失败！");
        return false;
    }
    if (!LoadComponents()) {
        RCS_LOG_AT(0, "Rcs::RcsClientApp::Init", "加载组件失败！");
        return false;
    }
    return true;
}

bool RcsClientApp::UnInit()
{
    FunctionTrace trace(RcsFunctionLogHandle(), "Rcs::RcsClientApp::UnInit", __FILE__, __LINE__);
    if (!UnLoadCompts()) {
        RCS_LOG_AT(0, "Rcs::RcsClientApp::UnInit", "卸载组件失败");
        return false;
    }
    if (!UnInitFramework()) {
        RCS_LOG_AT(0, "Rcs::RcsClientApp::UnInit", "Braid 去初始化失败！");
        return false;
    }
    return true;
}

void RcsClientApp::RollBackInit()
{
    FunctionTrace trace(RcsFunctionLogHandle(), "Rcs::RcsClientApp::RollBackInit", __FILE__, __LINE__);
    if (!LoadedIdentifiers().empty())
        UnLoadCompts();
    if (FrameInitialized())
        UnInitFramework();
}

RThreadPool* GetThreadPool()
{
    return &RThreadPool::Instance();
}

}  // namespace Rcs
