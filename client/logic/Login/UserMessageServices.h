// The message manager's questions about the signed-in user, answered from CUser: the own presence
// (offline, invisible), the home location and the real-name-section flag; a friend's home location
// from the friend manager's entry in FriendLoginHooks. Installed by the program's wiring and again
// once the current user exists (DefaultLoginServices::InitCurrentUser), together with the message records'
// environment, whose own id is CUser's user id: it tells a sent message (stored under the addressee) from a
// received one (stored under the sender). The uploads and downloads of message media go to the transfer
// functions the program installs (SetTransferHooks; without them they are refused); the group
// questions go to the group logic the program installs (SetGroupHooks); friends are the contact
// tables' (MessageManagerServices). GUI thread only.
#pragma once

#include "client/logic/Message/MessageManagerServices.h"

class UserMessageServices : public MessageManagerServices
{
public:
    int MyStatus() const override;
    QString MyHomeLocation() const override;
    bool IsMyNumRNSection() const override;
    int FriendHomeLocation(const QString& userId) const override;
    // Through the friend manager's entry in FriendLoginHooks; nothing is asked without it.
    void RequestFriendInfo(const QString& userId) override;
    int UploadMessageFile(const QString& path, int contextKind, CMessage* message, const QString& transferId,
                          int number) override;
    int DownloadFile(qint32 type, const QString& url, const QString& localPath,
                     const TransferContext& context, const QString& transferId, qint32 number) override;

    using UploadHook = int (*)(const QString&, int, CMessage*, const QString&, int);
    using DownloadHook = int (*)(qint32, const QString&, const QString&, const TransferContext&,
                                 const QString&, qint32);
    // The program's transfer functions (null: refused again).
    static void SetTransferHooks(UploadHook upload, DownloadHook download);

    // Whether the user is in a group and the own message policy of a group, answered by the group
    // logic that the program installs (null: no group is known again).
    bool IsGroupExist(const QString& groupId) const override;
    int GroupMsgPolicy(const QString& groupId) const override;
    using GroupExistHook = bool (*)(const QString&);
    using GroupPolicyHook = int (*)(const QString&);
    static void SetGroupHooks(GroupExistHook exists, GroupPolicyHook policy);

    // The one instance, installed into MessageManagerServices by the first call; the message
    // records' environment is installed with it.
    static void Install();
};
