// The display helpers of the friend records that are not members: the folders and fixed pictures,
// the privacy code of a profile, the picture of a user by face value, and the helpers that fill
// add-friend records.
#pragma once

#include "client/core/ThreadPass.h"
#include "client/logic/Friend/FriendRecords.h"
#include "client/services/CAB/CABResults.h"

#include <QtCore/QString>

// The default head picture and the secretary contact's picture (skin background folder).
QString DefaultFriendFacePath();
QString SecretaryFacePath();
// The built-in portrait folder and the current account's contact-picture folder, ending with "/".
QString FriendPortraitFolder();
QString ContactFaceFolder();
// The downloaded picture of a user in the contact-picture folder; false when there is none.
bool FindContactFace(const QString& userID, QString& path);

// While one lives, FindContactFace answers from one listing of the picture folder, taken at its
// first call, and gives each user id the answer of its first call. A rebuild of the friend list
// asks for every friend's picture four times (the avatar checks, the stored row, the reload and
// the tree's row); within that one pass nothing the program does adds a picture, and a download
// that lands meanwhile reaches the rows through its own signal. Scopes nest; the outermost one
// keeps the answers. A scope serves the look-ups of its own thread.
struct FaceLookups;
class FaceLookupScope : public ThreadPass<FaceLookups>
{
public:
    FaceLookupScope();
    ~FaceLookupScope();
};

// 1/2 -> 1, 1/1 -> 2, 2/2 -> 3, 3/any -> 4, any other pair -> 1.
int GetFriendPrivacyCode(int friendPrivacy, int autoConfirmFriend);
// The picture of a user for a face value: a built-in portrait, the downloaded picture, or the
// default head picture.
QString GetFriendFacePath(const QString& userID, const QString& face);
void FillAddingFriendInfo(const Msg_CAB2APP_GetFriendDetails& profile, AddingFriendInfo& out);
void FillAddFriendRequestInfo(const CFriendSummary& summary, AddFriendRequestInfo& out);

// Face value kinds.
bool IsPortraitFace(const QString& face);
bool IsWebFace(const QString& face);
