// threadman: an exported placeholder class without data or operations.
#pragma once

class threadman
{
public:
    threadman() = default;
    threadman(const threadman&) = default;
    threadman& operator=(const threadman&) = default;
    virtual ~threadman() = default;
};
