// The process-wide client application object: starts the component frame and loads the
// components (Init), unloads them and stops the frame (UnInit), and carries the running flag that
// the workers test before they handle a request. It is a static object, constructed before main
// with an empty component list and the flag cleared.
#pragma once

#include "client/core/VlkBraid.h"
#include "client/core/rcs/RSafeValue.h"

namespace Rcs {

class RThreadPool;

class RcsClientApp : public VelkKit::VlkBraid
{
public:
    static RcsClientApp* GetInstance();

    // InitFramework, then LoadComponents; logs "Braid 框架初始化失败！" or "加载组件失败！" on failure.
    bool Init();
    // UnLoadCompts, then UnInitFramework; logs "卸载组件失败" (and leaves the frame initialised) or
    // "Braid 去初始化失败！" on failure.
    bool UnInit();

    // After a failed Init: unloads what was loaded (last first) and stops the frame when it was
    // started, without the failure lines of UnInit.
    void RollBackInit();

    void MarkRunning() { m_running.Set(1); }
    void MarkStopped() { m_running.Set(0); }
    bool IsRunning() { return m_running.Get() != 0; }

    RcsClientApp() : m_running(0) {}

private:
    RSafeValue m_running;
};

// The process-wide RCS thread pool.
RThreadPool* GetThreadPool();

}  // namespace Rcs
