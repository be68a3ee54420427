#include "client/UI/ContactList/FriendListWindows.h"

namespace KOVXU {

namespace {
FriendListWindows* g_windows = nullptr;
}

FriendListWindows::~FriendListWindows() = default;

FriendListWindows* FriendListWindows::instance()
{
    static DefaultFriendListWindows fallback;
    return g_windows ? g_windows : &fallback;
}

void FriendListWindows::setInstance(FriendListWindows* windows)
{
    g_windows = windows;
}

}  // namespace KOVXU
