// The group manager's start-up entry point as the login calls it: load the account's groups once
// its user database is open. The group logic sits above the login logic, so it fills this in when
// it is part of the program; while it is empty the login leaves the groups alone. GUI thread only.
#pragma once

#include <functional>

struct GroupLoginHooks
{
    std::function<void()> init;

    static GroupLoginHooks& Get()
    {
        static GroupLoginHooks hooks;
        return hooks;
    }
};
