// What the message manager asks of the rest of the program: the current user's presence and home
// location, friends, groups, and the transfers of message media. The program's wiring installs
// the program's answers (UserMessageServices, over the current user); whether a user is a friend
// or bound to a number is asked of the contact tables unless an implementation answers otherwise.
// Tests install their own. Read and set on the GUI thread.
#pragma once

#include "client/logic/Message/TransferRecords.h"

#include <QtCore/QString>

class CMessage;

class MessageManagerServices
{
public:
    virtual ~MessageManagerServices();

    // The own presence code (6 invisible, 8 or 0 offline).
    virtual int MyStatus() const = 0;
    bool IsOffline() const
    {
        const int status = MyStatus();
        return status == 8 || status == 0;
    }
    // The own home-location text ("1": the home section) and the real-name-section flag.
    virtual QString MyHomeLocation() const = 0;
    virtual bool IsMyNumRNSection() const = 0;

    // Whether the user is a friend (default: the contact tables).
    virtual bool IsFriend(const QString& userId) const;
    // A friend's home-location value (0 none, 1 home, other: unknown).
    virtual int FriendHomeLocation(const QString& userId) const = 0;
    // The friend bound to an 11-digit number (default: the contact tables); false for none.
    virtual bool FriendBoundToNumber(const QString& number, QString& userId) const;

    // Whether the client knows the group and the group's message policy (0 none known).
    virtual bool IsGroupExist(const QString& groupId) const = 0;
    virtual int GroupMsgPolicy(const QString& groupId) const = 0;

    // Starts the upload of a message's medium (operation 2, see the upload service); `contextKind`
    // tells the upload result what the heap copy `message` is. 0 started, -1 refused; on -1 the
    // copy stays the caller's.
    virtual int UploadMessageFile(const QString& path, int contextKind, CMessage* message,
                                  const QString& transferId, int number) = 0;
    // Starts a download (see the download service: type, URL, local path, context, transfer id,
    // number). 0 started, -1 refused; on -1 the context's data stays the caller's.
    virtual int DownloadFile(qint32 type, const QString& url, const QString& localPath,
                             const TransferContext& context, const QString& transferId, qint32 number) = 0;
    // Asks the address book for a user's profile (answered as event 0x2003).
    virtual void RequestFriendInfo(const QString& userId) = 0;

    // The installed services; without any the program stops with a fatal line naming them.
    static MessageManagerServices& Get();
    // Installs `services` (not owned; null removes them).
    static void Set(MessageManagerServices* services);
};
