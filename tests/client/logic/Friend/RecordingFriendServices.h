// A stand-in for what the friend manager asks of the program around it: every address-book
// request and presence command is recorded (with its record) instead of sent, and answered with
// the result a test scripts (0 by default). While it lives it is the installed FriendServices.
#pragma once

#include "client/logic/Friend/FriendServices.h"

#include <QtCore/QList>

namespace friendtest {

class RecordingFriendServices : public FriendServices
{
public:
    // Installed from construction on, so the object must exist before the manager makes its first
    // request.
    RecordingFriendServices() { FriendServices::Set(this); }
    // Resets the installed services to null whoever is installed, so two recorders must not live
    // at the same time: the end of one would uninstall the other.
    ~RecordingFriendServices() override { FriendServices::Set(nullptr); }

    int GetContactLists(int, const CABRequestGetContactList& r) override { return Keep(contactLists, r); }
    int GetFriendInfoByUserID(int, const CABRequestGetInfoByUserID& r) override { return Keep(profiles, r); }
    int SearchUsers(int, const CABRequestSearchUser& r) override { return Keep(searches, r); }
    int RequestAddrBook(int, const CABReqAddrBook& r) override { return Keep(addrBooks, r); }
    int RequestAddrBookUserID(int, const CABReqAddrBookUserID& r) override { return Keep(addrBookUsers, r); }
    int RequestSuggest(int, const CABRequestSuggest& r) override { return Keep(suggests, r); }
    int EditFriendInfo(int, const CABFriendInfoSet& r) override { return Keep(memoEdits, r); }
    // The one request whose result can be scripted; the others go through Keep and return 0. The
    // record is stored before the result is returned, so a refused command shows up too.
    int AddFriend(int, const PSAddFriendRequest& r) override
    {
        adds.append(r);
        return addResult;
    }
    int AuthToFriend(int, const PSAuthFriendRequest& r) override { return Keep(answers, r); }
    int DelFriend(int, const PSDelFriendRequest& r) override { return Keep(deletes, r); }
    bool GroupListArrived() override { return groupListArrived; }

    // Everything recorded, forgotten.
    void Clear()
    {
        // Only the records go. A scripted addResult or groupListArrived stays in force until the
        // test changes it.
        contactLists.clear();
        profiles.clear();
        searches.clear();
        addrBooks.clear();
        addrBookUsers.clear();
        suggests.clear();
        memoEdits.clear();
        adds.clear();
        answers.clear();
        deletes.clear();
    }
    int Count() const
    {
        // Sums the lists only; calls of GroupListArrived leave no trace here.
        return contactLists.size() + profiles.size() + searches.size() + addrBooks.size() +
               addrBookUsers.size() + suggests.size() + memoEdits.size() + adds.size() + answers.size() +
               deletes.size();
    }

    // Each list keeps the order of its own calls, but the order between two lists is not recorded.
    QList<CABRequestGetContactList> contactLists;
    QList<CABRequestGetInfoByUserID> profiles;
    QList<CABRequestSearchUser> searches;
    QList<CABReqAddrBook> addrBooks;
    QList<CABReqAddrBookUserID> addrBookUsers;
    QList<CABRequestSuggest> suggests;
    QList<CABFriendInfoSet> memoEdits;
    QList<PSAddFriendRequest> adds;
    QList<PSAuthFriendRequest> answers;
    QList<PSDelFriendRequest> deletes;
    int addResult = 0;
    bool groupListArrived = true;

private:
    template <typename T>
    static int Keep(QList<T>& list, const T& record)
    {
        // Stores a copy, so the record stays readable after the caller's own has gone.
        list.append(record);
        return 0;
    }
};

}  // namespace friendtest
