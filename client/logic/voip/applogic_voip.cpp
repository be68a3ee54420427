#include "client/logic/voip/applogic_voip.h"

#include "client/core/KovEventMgr.h"
#include "client/core/rcs/RcsLogSlots.h"

#include <cstring>

namespace Rcs {
namespace ApplogicVoIP {

void PostVoIPEventToApp(const char* text)
{
    if (!text) {
        RCS_LOG(0, "Rcs::ApplogicVoIP::PostVoIPEventToApp", "%s", "上抛事件数据为空。");
        return;
    }
    PostEventToAPP(kVoipEventMsgId, kVoipEventSeqId, text, static_cast<qint32>(std::strlen(text) + 1));
}

}  // namespace ApplogicVoIP
}  // namespace Rcs
