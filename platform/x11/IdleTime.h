// Time since the user's last keyboard or mouse input, in place of GetLastInputInfo: asked of the
// X server's screen-saver extension on the display named by $DISPLAY.
#pragma once

#include <cstdint>

namespace win {

// Milliseconds since the last input; false when there is no X server or it cannot say.
bool UserIdleMilliseconds(uint64_t* milliseconds);

}  // namespace win
