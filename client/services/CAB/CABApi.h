// The address-book client API of the GUI thread: each request function turns its record into bytes,
// puts a MsgHeader {message id, sequence id, body length} in front and queues both on the
// address-book worker; the result comes back later as a KovBaseEvent with the same ids. Request
// functions return 0 when the worker took the request, -1 otherwise; the record stays the caller's.
//
// The two avatar transfers go to the upload and download services, which this layer reaches
// through hooks the transfer layer installs; without a hook they are refused (-1).
#pragma once

#include "client/core/RequestContext.h"
#include "client/services/CAB/CABRecords.h"
#include "client/services/CAB/CABRequests.h"

#include <QtCore/QString>

#include <functional>

// Set-up and tear-down (GUI thread).
int CAB_Init();
int CAB_ReInit(QString unused);
int CAB_Uninit();
int CAB_StopApi();

int CAB_GetContactLists(int seqId, const CABRequestGetContactList& request);
int CAB_GetFriendDetails(int seqId, const CABRequestFriendDetail& request);
int CAB_GetFriendInfoByUserID(int seqId, const CABRequestGetInfoByUserID& request);
int CAB_SearchUsers(int seqId, const CABRequestSearchUser& request);
int CAB_RequestAddrBook(int seqId, const CABReqAddrBook& request);
int CAB_RequestAddrBookUserID(int seqId, const CABReqAddrBookUserID& request);
int CAB_RequestSuggest(int seqId, const CABRequestSuggest& request);
int CAB_UpdateSelfInfo(int seqId, const CABRequestUpdateSelfInfo& request);
int CAB_GetSelfInfo(int seqId, const CABRequestGetSelfInfo& request);
int CAB_CreateContactList(int seqId, const CreateContactList& request);
int CAB_UpdateContactList(int seqId, const UpdateContactList& request);
int CAB_DeleteContactList(int seqId, const DeleteContactList& request);
int CAB_EditFriendInfo(int seqId, const CABFriendInfoSet& request);
int CAB_Movo2ContactList(int seqId, const Move2ContactList& request);
int CAB_GetFriendRemarkInfo(int seqId, const CABReqGetFriendRemarkInfo& request);
int CAB_GetMyAppInfo(int seqId, const CABGetAppInfo& request);
int CAB_GetSysAppInfo(int seqId, const CABGetAppInfo& request);
int CAB_AddApp(int seqId, const CABAppIDs& request);
int CAB_DeleteApp(int seqId, const CABAppIDs& request);

// The argument of CAB_DownFriendAvatar.
struct FriendFaceInfo
{
    QString faceUrl;
    QString friendUserID;
};

// What the avatar functions hand to the transfer services: the upload of the own picture
// (operation, file, context) and the download of a friend's picture (kind 1, URL, target file,
// context). Each returns 0 when the transfer started, -1 when refused; the result comes back as
// the service's own event carrying the context.
typedef std::function<int(qint32 operation, const QString& file, const RequestContext& context)>
    AvatarUploadHook;
typedef std::function<int(qint32 kind, const QString& url, const QString& file,
                          const RequestContext& context)>
    AvatarDownloadHook;
void CAB_SetAvatarTransferHooks(AvatarUploadHook upload, AvatarDownloadHook download);

// Context numbers of the two transfers.
constexpr qint32 kAvatarUploadContextType = 7;
constexpr qint32 kAvatarDownloadContextType = 8;

// Uploads the first of `files` as the own picture with context {7, 0}; the upload's result, or -1
// without files or without an upload hook.
int CAB_SetPersonalAvatar(int seqId, qint32 operation, const QStringList& files);
// Downloads a friend's picture to "<friendUserID>.jpg" in the current account's contact-picture
// folder (made when missing) with context {8, 0}; the download's result, or -1 when the id cannot
// be a file name, the folder cannot be made or there is no download hook.
int CAB_DownFriendAvatar(int seqId, const FriendFaceInfo& info);
// Hands a picture download (kind 1 a contact's avatar, 2 an application icon) to the download
// service with the caller's context; the download's result, or -1 without a download hook.
int CAB_DownloadPicture(qint32 kind, const QString& url, const QString& file, const RequestContext& context);
// Queues the avatar request as UTF-8 XML with message id 0x2018 and sequence id 1000; always 0.
int CAB_GetOthersFace(const CAB_GetFriendFace& request);

// True when the text can stand as one file or folder name below one of the program's folders: the
// check of every name a peer gives for a file (IsSafePeerPathName, one part).
bool IsSafeFileName(const QString& name);
