#include "client/core/RcsClientApp.h"

#include "client/core/RcsLogHolder.h"
#include "client/core/log/FunctionTrace.h"
#include "client/core/rcs/RThreadPool.h"
#include "client/core/rcs/RcsLogSlots.h"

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
    RCS_FUNC_TRACE("Rcs::RcsClientApp::Init");
    if (!InitFramework()) {
        RCS_LOG(0, "Rcs::RcsClientApp::Init", "Braid 框架初始化失败！");
        return false;
    }
    if (!LoadComponents()) {
        RCS_LOG(0, "Rcs::RcsClientApp::Init", "加载组件失败！");
        return false;
    }
    return true;
}

bool RcsClientApp::UnInit()
{
    RCS_FUNC_TRACE("Rcs::RcsClientApp::UnInit");
    if (!UnLoadCompts()) {
        RCS_LOG(0, "Rcs::RcsClientApp::UnInit", "卸载组件失败");
        return false;
    }
    if (!UnInitFramework()) {
        RCS_LOG(0, "Rcs::RcsClientApp::UnInit", "Braid 去初始化失败！");
        return false;
    }
    return true;
}

void RcsClientApp::RollBackInit()
{
    RCS_FUNC_TRACE("Rcs::RcsClientApp::RollBackInit");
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
