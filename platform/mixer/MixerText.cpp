// The texts of the mixer's results, the same for both implementations.
#include "platform/mixer/Mixer.h"

namespace mixer {

const char* resultText(int result)
{
    switch (result) {
        case kOk:
            return "ok";
        case kNoControl:
            return "the mixer has no such control";
        case kNoCard:
            return "no sound card serves the device";
        default:
            return "the mixer could not be read";
    }
}

}  // namespace mixer
