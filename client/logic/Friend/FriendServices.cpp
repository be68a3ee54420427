/*
 * Forwards address-book and presence requests to the CAB_* and PS_* functions and hands their
 * results straight back, sequence number unchanged. Callers reach the methods through Get, which
 * picks the object given to Set or else the static default.
 */
#include "client/logic/Friend/FriendServices.h"

#include "client/services/CAB/CABApi.h"

namespace {

FriendServices g_default;
FriendServices* g_current = nullptr;

}  // namespace

FriendServices::~FriendServices() = default;

int FriendServices::GetContactLists(int seq, const CABRequestGetContactList& request)
{
    return CAB_GetContactLists(seq, request);
}

int FriendServices::GetFriendInfoByUserID(int seq, const CABRequestGetInfoByUserID& request)
{
    return CAB_GetFriendInfoByUserID(seq, request);
}

int FriendServices::SearchUsers(int seq, const CABRequestSearchUser& request)
{
    return CAB_SearchUsers(seq, request);
}

int FriendServices::RequestAddrBook(int seq, const CABReqAddrBook& request)
{
    return CAB_RequestAddrBook(seq, request);
}

int FriendServices::RequestAddrBookUserID(int seq, const CABReqAddrBookUserID& request)
{
    return CAB_RequestAddrBookUserID(seq, request);
}

int FriendServices::RequestSuggest(int seq, const CABRequestSuggest& request)
{
    return CAB_RequestSuggest(seq, request);
}

int FriendServices::EditFriendInfo(int seq, const CABFriendInfoSet& request)
{
    return CAB_EditFriendInfo(seq, request);
}

int FriendServices::AddFriend(int seq, const PSAddFriendRequest& request)
{
    return PS_AddFriend(seq, request);
}

int FriendServices::AuthToFriend(int seq, const PSAuthFriendRequest& request)
{
    return PS_AuthToFriend(seq, request);
}

int FriendServices::DelFriend(int seq, const PSDelFriendRequest& request)
{
    return PS_DelFriend(seq, request);
}

bool FriendServices::GroupListArrived()
{
    return true;
}

FriendServices& FriendServices::Get()
{
    // Resolved at each call, so Set takes effect with the next Get, while a reference obtained
    // earlier still names the former object.
    return g_current ? *g_current : g_default;
}

void FriendServices::Set(FriendServices* services)
{
    // Only the pointer is kept: the installed object must stay alive until Set is called with
    // another one or with null.
    g_current = services;
}
