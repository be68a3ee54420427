// The friend manager's entry points as the login calls them: load the account's friends once its
// user database is open, ask the server for the friend list after the registration, load the
// address book and the suggested friends, answer a friend's home location and ask for a waiting sender's
// profile for the message manager. The friends logic sits above the login logic (it reads the current user
// and the login state), so it fills these in when it is part of the program; while they are empty the login
// leaves the friends alone. GUI thread only.
#pragma once

#include <QtCore/QString>

#include <functional>

struct FriendLoginHooks
{
    std::function<void(const QString& sysId)> init;
    std::function<void()> requestFriendList;
    // The address book and the suggested friends (0 handed over, 1 refused).
    std::function<int()> requestAddressBook;
    std::function<int()> requestSuggestions;
    // A friend's home-location value (0 when the id is no friend's).
    std::function<int(const QString& userId)> homeLocation;
    // Asks the address book for the profile of a sender whose messages wait for it.
    std::function<void(const QString& userId)> requestProfile;

    static FriendLoginHooks& Get()
    {
        static FriendLoginHooks hooks;
        return hooks;
    }
};
