// What the friend manager asks of the program around it: the address-book requests (the CAB_*
// functions, queued on the address-book worker), the friend-relation commands of the presence
// service (PS_*) and whether the group list has arrived. The default calls those functions and,
// while the program has no group logic, counts the group list as arrived; tests install a recorder
// in its place. Read and set on the GUI thread.
#pragma once

#include "client/api/PresenceApi.h"
#include "client/services/CAB/CABRequests.h"

class FriendServices
{
public:
    virtual ~FriendServices();

    // Address-book requests: 0 when queued, -1 otherwise.
    virtual int GetContactLists(int seq, const CABRequestGetContactList& request);
    virtual int GetFriendInfoByUserID(int seq, const CABRequestGetInfoByUserID& request);
    virtual int SearchUsers(int seq, const CABRequestSearchUser& request);
    virtual int RequestAddrBook(int seq, const CABReqAddrBook& request);
    virtual int RequestAddrBookUserID(int seq, const CABReqAddrBookUserID& request);
    virtual int RequestSuggest(int seq, const CABRequestSuggest& request);
    virtual int EditFriendInfo(int seq, const CABFriendInfoSet& request);

    // Presence commands 203, 204 and 205: 0 when the service took them, -1 otherwise.
    virtual int AddFriend(int seq, const PSAddFriendRequest& request);
    virtual int AuthToFriend(int seq, const PSAuthFriendRequest& request);
    virtual int DelFriend(int seq, const PSDelFriendRequest& request);

    // Whether the group logic has its group list (the own presence is published once both the
    // friend list and the group list are in).
    virtual bool GroupListArrived();

    // The installed services, never null.
    static FriendServices& Get();
    // Installs `services` (not owned; null restores the default).
    static void Set(FriendServices* services);
};
