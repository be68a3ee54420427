// What the VoIP client needs of a VoIP session: the client owns its sessions, tells them when a
// registration has finished, closes them, lets them check their time-outs and deletes them once
// they have finished.
#pragma once

#include <cstdint>

namespace RcsVoIP {

class RcsVoIPSessionBase
{
public:
    virtual ~RcsVoIPSessionBase() = default;
    // The registration the session waited for has finished (successfully or not).
    virtual void RegistedProc() = 0;
    // Asks the session to close; it finishes on its own thread.
    virtual void CloseProc() = 0;
    // Called every second with the client's millisecond tick.
    virtual void CheckTimeout(uint32_t now) = 0;
    // True once the session has finished and may be deleted.
    virtual bool IsClosed() = 0;
    // Frees what the session held of the client's shared resources before it is deleted.
    virtual void ClearUsableSession() {}
};

}  // namespace RcsVoIP
