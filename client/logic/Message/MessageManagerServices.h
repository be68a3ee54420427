// What the message manager asks of the rest of the program: the current user's presence and home
// location, friends, groups, and the transfers of message media. The account logic installs the
// program's answers once it exists; until then the default answers as a session that is not
// logged in (offline, no groups, no transfers) and asks the contact tables about friends. Tests
// install their own. Read and set on the GUI thread.
#pragma once

#include "client/logic/Message/TransferRecords.h"

#include <QtCore/QString>

class CMessage;

class MessageManagerServices
{
public:
    virtual ~MessageManagerServices();

    // The own presence code (6 invisible, 8 or 0 offline); default 8.
    virtual int MyStatus() const;
    bool IsOffline() const
    {
        const int status = MyStatus();
        return status == 8 || status == 0;
    }
    // The own home-location text ("1": the home section) and the real-name-section flag.
    virtual QString MyHomeLocation() const;
    virtual bool IsMyNumRNSection() const;

    // Whether the user is a friend (default: the contact tables).
    virtual bool IsFriend(const QString& userId) const;
    // A friend's home-location value (0 none, 1 home, other: unknown); default 0.
    virtual int FriendHomeLocation(const QString& userId) const;
    // The friend bound to an 11-digit number (default: the contact tables); false for none.
    virtual bool FriendBoundToNumber(const QString& number, QString& userId) const;

    // Whether the client knows the group and the group's message policy; defaults false and 0.
    virtual bool IsGroupExist(const QString& groupId) const;
    virtual int GroupMsgPolicy(const QString& groupId) const;

    // Starts the upload of a message's medium (operation 2, see the upload service); `contextKind`
    // tells the upload result what the heap copy `message` is. 0 started, -1 refused (the default:
    // no upload service); on -1 the copy stays the caller's.
    virtual int UploadMessageFile(const QString& path, int contextKind, CMessage* message,
                                  const QString& transferId, int number);
    // Starts a download (see the download service: type, URL, local path, context, transfer id,
    // number). 0 started, -1 refused (the default: no download service); on -1 the context's
    // data stays the caller's.
    virtual int DownloadFile(qint32 type, const QString& url, const QString& localPath,
                             const TransferContext& context, const QString& transferId, qint32 number);
    // Asks the address book for a user's profile (answered as event 0x2003); default nothing.
    virtual void RequestFriendInfo(const QString& userId);

    // The installed services, never null.
    static MessageManagerServices& Get();
    // Installs `services` (not owned; null restores the default).
    static void Set(MessageManagerServices* services);
};
