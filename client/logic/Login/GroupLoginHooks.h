// The group manager's two start-up entry points as the login calls them: load the account's groups
// once its user database is open, and ask the server for the group list after the registration. The group
// logic sits above the login logic, so it fills these in when it is part of the program; while they are empty
// the login leaves the groups alone. GUI thread only.
#pragma once

#include <functional>

struct GroupLoginHooks
{
    std::function<void()> init;
    std::function<void()> requestGroupList;

    static GroupLoginHooks& Get()
    {
        static GroupLoginHooks hooks;
        return hooks;
    }
};
