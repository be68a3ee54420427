/*
 * Answers the message manager's questions by asking CUser, FriendLoginHooks or function pointers
 * that the program installs. The pointers are file-wide statics, not members, so they can be set
 * before Install runs and outlast any one object. A call whose pointer is null gives a neutral
 * answer: false, 0 or -1. Install hands the services object and the message environment to their
 * registries together.
 */
#include "client/logic/Login/UserMessageServices.h"

#include "client/logic/Login/CUser.h"
#include "client/logic/Login/FriendLoginHooks.h"
#include "client/logic/Message/MessageEnvironment.h"

namespace {

// The message records' own id is the signed-in user's; the data root stays the layout's.
class UserMessageEnvironment : public MessageEnvironment
{
public:
    // Asked afresh at each call, so a change of the signed-in user shows without another Install.
    QString CurrentUserId() const override { return CUser::GetInstance()->GetUserID(); }
};

UserMessageServices::UploadHook g_upload = nullptr;
UserMessageServices::DownloadHook g_download = nullptr;
UserMessageServices::GroupExistHook g_groupExists = nullptr;
UserMessageServices::GroupPolicyHook g_groupPolicy = nullptr;

}  // namespace

void UserMessageServices::SetTransferHooks(UploadHook upload, DownloadHook download)
{
    // Both pointers are replaced together: passing null for one turns that direction off.
    g_upload = upload;
    g_download = download;
}

void UserMessageServices::SetGroupHooks(GroupExistHook exists, GroupPolicyHook policy)
{
    g_groupExists = exists;
    g_groupPolicy = policy;
}

bool UserMessageServices::IsGroupExist(const QString& groupId) const
{
    // Without the group logic no group is known.
    return g_groupExists && g_groupExists(groupId);
}

int UserMessageServices::GroupMsgPolicy(const QString& groupId) const
{
    // 0 is also the answer while no group logic is installed.
    return g_groupPolicy ? g_groupPolicy(groupId) : 0;
}

int UserMessageServices::UploadMessageFile(const QString& path, int contextKind, CMessage* message,
                                           const QString& transferId, int number)
{
    // -1 tells the caller that no transfer was started.
    return g_upload ? g_upload(path, contextKind, message, transferId, number) : -1;
}

int UserMessageServices::DownloadFile(qint32 type, const QString& url, const QString& localPath,
                                      const TransferContext& context, const QString& transferId,
                                      qint32 number)
{
    return g_download ? g_download(type, url, localPath, context, transferId, number) : -1;
}

int UserMessageServices::MyStatus() const
{
    return CUser::GetInstance()->GetMyStatus();
}

QString UserMessageServices::MyHomeLocation() const
{
    return CUser::GetInstance()->GetHomeLocation();
}

bool UserMessageServices::IsMyNumRNSection() const
{
    return CUser::GetInstance()->IsMyNumRNSection();
}

int UserMessageServices::FriendHomeLocation(const QString& userId) const
{
    const auto& homeLocation = FriendLoginHooks::Get().homeLocation;
    // Without the friend manager's entry no home location is known.
    return homeLocation ? homeLocation(userId) : 0;
}

void UserMessageServices::RequestFriendInfo(const QString& userId)
{
    if (const auto& request = FriendLoginHooks::Get().requestProfile)
        request(userId);
}

void UserMessageServices::Install()
{
    // Function statics live until the program ends, so the pointers handed out below stay valid. A
    // second call installs the same two objects again.
    static UserMessageServices services;
    static UserMessageEnvironment environment;
    MessageManagerServices::Set(&services);
    MessageEnvironment::Set(&environment);
}
