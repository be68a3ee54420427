// The VoIP event handler of this program: wraps a VoIP event document into application event
// 0xB009 and posts it to the event bus.
#pragma once

namespace Rcs {
namespace ApplogicVoIP {

constexpr int kVoipEventMsgId = 0xB009;
constexpr int kVoipEventSeqId = 1000;

// Posts `text` with its terminating NUL as the body of event 0xB009 (sequence id 1000, result
// true); a null text is dropped with a log line. Safe from any thread.
void PostVoIPEventToApp(const char* text);

}  // namespace ApplogicVoIP
}  // namespace Rcs
