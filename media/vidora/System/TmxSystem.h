// The factories of the play engine's system layer, and its sleep. Each answers null when memory
// runs out.
#pragma once

#include "media/vidora/System/TmxFile.h"
#include "media/vidora/System/TmxSocket.h"
#include "media/vidora/System/TmxTimer.h"

#include <cstdint>

// A timer server on the steady clock, with a thread of its own.
TmxTimerServer* TmxCreateTimerServer();
// A timer server on `clock` (which must outlive it), with a thread of its own.
TmxTimerServer* TmxCreateTimerServerOn(TmxClock* clock);
// A new, closed file. Its mode "default" opens read-only ("rb").
TmxFile* TmxCreateFile();
// A new socket that reports to `listener`.
TmxSocket* TmxCreateSocket(TmxSocketNotify* listener);
void TmxSleep(uint32_t ms);
