// The blinking of a row with unread messages in the group tab's lists: the phase runs 0, 1, 0, -1,
// 0, 1, ... (the picture shifted one way, back, the other way), a short step away from 0 and a
// long one back to it.
#pragma once

namespace KOVXU {

// Moves `phase` on by one step (`back`: the last move away from 0 was to 1) and answers the delay
// in milliseconds before the next step.
inline int StepBlinkPhase(int& phase, bool& back)
{
    if (phase == 0) {
        phase = back ? -1 : 1;
        return 100;
    }
    back = phase == 1;
    phase = 0;
    return 320;
}

}  // namespace KOVXU
