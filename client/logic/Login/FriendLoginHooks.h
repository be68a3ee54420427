// The friend manager's two start-up entry points as the login calls them: load the account's
// friends once its user database is open, and ask the server for the friend list after the
// registration. The friends logic sits above the login logic (it reads the current user and the
// login state), so it fills these in when it is part of the program; while they are empty the
// login leaves the friends alone. GUI thread only.
#pragma once

#include <QtCore/QString>

#include <functional>

struct FriendLoginHooks
{
    std::function<void(const QString& sysId)> init;
    std::function<void()> requestFriendList;

    static FriendLoginHooks& Get()
    {
        static FriendLoginHooks hooks;
        return hooks;
    }
};
