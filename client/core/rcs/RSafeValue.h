// A one-byte value (used as a flag) that threads read and write under its own mutex: the client
// application's running mark and the idle flags of the pool threads.
#pragma once

#include "client/core/rcs/RMutex.h"

namespace Rcs {

class RSafeValue
{
public:
    explicit RSafeValue(unsigned char value = 0);
    ~RSafeValue();

    void Set(unsigned char value);
    unsigned char Get();

private:
    RMutex m_guard;
    unsigned char m_value;
};

}  // namespace Rcs
