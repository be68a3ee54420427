/*
 * Builds one group member from its stored row, a picture and a presence, and sends the own user's
 * requests about it. Loading reads the row, then asks the own user, the friend list and the stored
 * profile in that order; the display name follows the same order once there is no nick. Store
 * writes report failure by a log line and false. Pictures and stranger summaries can arrive later:
 * a picture download carries a copy of the member, and a summary request stays in a set until its
 * answer or a new login releases it.
 */
#include "client/logic/Group/CGroupMember.h"

#include "client/core/KovEventMgr.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBContactInfo.h"
#include "client/db/DBGroup.h"
#include "client/db/DBMessage.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Group/GroupAdapters.h"
#include "client/logic/Group/GroupMessageAdapter.h"
#include "client/logic/Group/GroupTransfers.h"
#include "client/logic/Login/CUser.h"
#include "client/services/CAB/CABRecords.h"
#include "client/services/CAB/CABResults.h"
#include "client/services/CAB/PersonManager.h"
#include "client/services/CAB/PersonService.h"
#include "client/services/CAB/PersonSummary.h"
#include "client/services/CAB/Stranger.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <memory>

namespace {

QString OwnUserId()
{
    return CUser::GetInstance()->GetUserID();
}

// A profile's picture as a file under `folder`: only a face that is one plain file name is used,
// so that a server's name can never reach outside the folder.
bool FaceFileOf(const QString& folder, const QString& face, QString& path)
{
    // A face whose cleaned form differs from the original is refused rather than used in its
    // cleaned form, so a changed name cannot point at some other user's file. The path is a plain
    // joining of the two texts, so the folder has to end with a separator.
    if (folder.isEmpty() || face.isEmpty() || SafeFileNamePart(face) != face)
        return false;
    path = folder + face;
    return true;
}

}  // namespace

// The group id is set here and nowhere else in the class; LoadGroupMemberFromDB leaves it alone. A
// default-made member that is loaded later still has no group id for the requests that read
// m_strGroupID.
CGroupMember::CGroupMember(const QString& groupId, const QString& userId) : m_strGroupID(groupId)
{
    LoadGroupMemberFromDB(groupId, userId);
}

bool CGroupMember::StoredProfile(const QString& userId, OtherContactInfoRow& row)
{
    // The row is emptied first because the outcome is judged by friendUserID and not by the
    // query's return value: an id left over from an earlier use would pass for a found profile.
    row = OtherContactInfoRow();
    DBContactInfo::DB_SNS_GetSingleOtherContactInfo(CUser::GetInstance()->GetSysID(), row, userId);
    if (row.friendUserID.isEmpty()) {
        RCS_LOG(2, "CGroupMember", "No stored profile of user %s", userId.toUtf8().constData());
        return false;
    }
    return true;
}

bool CGroupMember::FaceOf(const QString& userId, QString& logoPath, QString& logoUrl)
{
    CUser* user = CUser::GetInstance();
    if (userId == user->GetUserID()) {
        logoPath = user->GetFacePath();
        logoUrl = user->GetPhotoUrl();
        return true;
    }
    CFriendMgr* friends = CFriendMgr::GetInstance();
    if (friends->isFriend(userId)) {
        CFriendSummary summary = friends->GetFriendSummaryInfo(userId);
        logoPath = summary.GetFacePath();
        logoUrl = summary.m_strFaceURL;
        return true;
    }
    OtherContactInfoRow profile;
    if (!StoredProfile(userId, profile))
        return false;
    QString path;
    // A portrait comes from the shared portrait folder and its file name doubles as its address.
    // Any other face lies in the own user's contact-face folder and has its address in faceURL.
    // When FaceFileOf refuses the name, both output texts keep what the caller had in them.
    if (profile.face.contains(QLatin1String("PortraitID_"))) {
        if (FaceFileOf(GetClientPath(kPathFriendPortrait), profile.face, path)) {
            logoPath = path;
            logoUrl = profile.face;
        }
    } else if (FaceFileOf(GetClientPath(kPathUserContactFace, user->GetUserID()), profile.face, path)) {
        logoPath = path;
        logoUrl = profile.faceURL;
    }
    // True means that the profile exists, even if it gave no usable picture. LoadGroupMemberFromDB
    // relies on this to go on and read the presence.
    return true;
}

int CGroupMember::PresenceOf(const QString& groupId, const QString& userId)
{
    CUser* user = CUser::GetInstance();
    if (userId == user->GetUserID())
        return user->GetMyStatus();
    CFriendMgr* friends = CFriendMgr::GetInstance();
    if (friends->isFriend(userId))
        return friends->GetFriendSummaryInfo(userId).GetStatus();
    return CGroupMgr::GetInstance()->GetMemberPresence(groupId, userId);
}

bool CGroupMember::LoadGroupMemberFromDB(const QString& groupId, const QString& userId)
{
    GroupMemberRow row;
    // With an empty id the query is skipped and the row stays blank, so the call ends in the same
    // not-found branch as a member that is not stored.
    if (!groupId.isEmpty() && !userId.isEmpty())
        DBGroup::DB_Group_GetGroupSingleMemberInfo(QString(), row, userId, groupId);
    if (row.groupID.isEmpty() && row.memberUserID.isEmpty()) {
        RCS_LOG(2, "CGroupMember::LoadGroupMemberFromDB", "No member %s in group %s",
                userId.toUtf8().constData(), groupId.toUtf8().constData());
        return false;
    }
    // The texts are tested for null, not for emptiness: a nick stored as an empty text replaces
    // the one in m_detail, while a null column leaves the earlier value standing.
    m_detail.m_strUserID = row.memberUserID.isNull() ? userId : row.memberUserID;
    if (!row.memberNick.isNull())
        m_detail.m_strNick = row.memberNick;
    if (!row.memberDesc.isNull())
        m_detail.m_strDesc = row.memberDesc;
    if (!row.status.isNull())
        m_detail.m_strProceeding = row.status;
    if (!row.affiliation.isNull())
        m_detail.m_nAffiliation = StringToAffiliation(row.affiliation);

    // The picture is looked up by the id passed in, not by the one in the row. For a non-friend
    // without a stored profile the presence is left as it was and the result is false, although
    // the row's texts have already been taken over.
    const bool pictured = FaceOf(userId, m_detail.m_strLogoPath, m_detail.m_strLogoURL);
    if (pictured)
        m_detail.m_nPresence = PresenceOf(groupId, userId);
    return pictured;
}

QString CGroupMember::GetDisplayName() const
{
    if (!m_detail.m_strNick.isEmpty())
        return m_detail.m_strNick;
    CUser* user = CUser::GetInstance();
    if (m_detail.m_strUserID == user->GetUserID())
        return user->GetShowName();
    CFriendMgr* friends = CFriendMgr::GetInstance();
    if (friends->isFriend(m_detail.m_strUserID))
        return friends->GetFriendSummaryInfo(m_detail.m_strUserID).GetShowName();
    // Reached for a user who is neither the own user nor a friend. This reads the store on each
    // such call, so a long list of names costs one query per nameless stranger.
    OtherContactInfoRow profile;
    if (StoredProfile(m_detail.m_strUserID, profile) && !profile.nickName.isEmpty())
        return profile.nickName;
    return m_detail.m_strUserID;
}

bool CGroupMember::GetFaceFromDB()
{
    if (m_detail.m_strUserID.isNull())
        return false;
    // Without a stored profile FaceOf leaves both texts alone, so the detail keeps its earlier
    // picture unless the caller has cleared it, as RefreshNotFriendsStatus does.
    return FaceOf(m_detail.m_strUserID, m_detail.m_strLogoPath, m_detail.m_strLogoURL);
}

bool CGroupMember::Save2DB(const QString& groupId, const CGroupMemberDetail& member)
{
    GroupMemberRow row;
    row.groupID = groupId;
    row.memberUserID = member.m_strUserID;
    row.memberNick = member.m_strNick;
    row.memberDesc = member.m_strDesc;
    row.status = member.m_strProceeding;
    // An affiliation of 0 stands for unknown here and leaves the column null, so saving a detail
    // that carries just an id and a nick does not overwrite a known role.
    if (member.m_nAffiliation != 0)
        row.affiliation = AffiliationToString(member.m_nAffiliation);
    if (DBGroup::DB_Group_SaveGroupSingleMemberInfo(QString(), row) != 1) {
        RCS_LOG(1, "CGroupMember::Save2DB", "Save member %s of group %s failed",
                member.m_strUserID.toUtf8().constData(), groupId.toUtf8().constData());
        return false;
    }
    return true;
}

bool CGroupMember::SaveFace2DB(const CGroupMemberDetail& member)
{
    OtherContactInfoRow row;
    row.friendUserID = member.m_strUserID;
    // Takes what follows the last slash: in "/a/b/77.jpg" the slash is at index 4, so mid(5) gives
    // "77.jpg". Without a slash lastIndexOf gives -1, mid(0) returns the whole text, and a bare
    // file name passes through unchanged.
    row.face = member.m_strLogoPath.mid(member.m_strLogoPath.lastIndexOf(QLatin1Char('/')) + 1);
    // FaceOf takes a portrait's address from the face name itself, so the member's logo address is
    // not copied for a portrait.
    if (row.face.contains(QLatin1String("PortraitID_"))) {
        row.faceURL = QStringLiteral("");
    } else if (row.face.isEmpty()) {
        row.face = QStringLiteral("");
        row.faceURL = QStringLiteral("");
    } else {
        row.faceURL = member.m_strLogoURL;
    }
    if (DBContactInfo::DB_SNS_SaveSingleOtherContactInfo(CUser::GetInstance()->GetSysID(), row) != 1) {
        RCS_LOG(1, "CGroupMember::SaveFace2DB", "Save face of %s failed",
                member.m_strUserID.toUtf8().constData());
        return false;
    }
    return true;
}

// The user id comes before the group id, the reverse of Save2DB. Both are strings, so swapped
// arguments compile without complaint.
bool CGroupMember::DeleteFromDB(const QString& userId, const QString& groupId)
{
    if (DBGroup::DB_Group_DeleteGroupSingleMemberInfo(QString(), userId, groupId) != 1) {
        RCS_LOG(1, "CGroupMember::DeleteFromDB", "Delete member %s of group %s failed",
                userId.toUtf8().constData(), groupId.toUtf8().constData());
        return false;
    }
    return true;
}

bool CGroupMember::SavePrivateMessage2DB(const GroupMessageAdapter& adapter, const QString& sequence)
{
    // The send document carries no message id, so the row gets one of its own; its time is the
    // server-corrected time stamp every other message row holds (the local clock before the first
    // server time is known).
    QDateTime now = GetServerDateTime();
    if (!now.isValid())
        now = QDateTime::currentDateTime();
    MessageRecordRow row;
    row.msgID = adapter.m_strMessageID.isEmpty() ? CreateUuidString() : adapter.m_strMessageID;
    row.msgSequence = sequence;
    row.friendUserID = adapter.m_strPrivateRecipient;
    row.msgSendOrRecv = 1;
    // Without an AM/PM part, hh counts hours from 00 to 23. With the year first and fixed widths,
    // these stamps sort as text in the order of time.
    row.msgTime = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    row.msgContent = adapter.m_strBody;
    if (DBMessage::DB_MSG_SaveMsgRecord(adapter.m_sender.m_strUserID, adapter.m_strPrivateRecipient, row) !=
        1) {
        RCS_LOG(1, "CGroupMember::SavePrivateMessage2DB", "%s", "Save group private message failed to db");
        return false;
    }
    return true;
}

bool CGroupMember::Request_SetMemberNick(const CGroupMemberDetail& member)
{
    if (CUser::GetInstance()->IsOffline()) {
        RCS_LOG(2, "CGroupMember::Request_SetMemberNick", "%s", "Offline");
        return false;
    }
    // The comparison reads the own member row afresh from the store instead of using this object's
    // detail, which may describe another member. If there is no such row the stored nick counts as
    // empty, so a request for an empty nick is then refused as unchanged.
    if (CGroupMember(m_strGroupID, OwnUserId()).m_detail.m_strNick == member.m_strNick) {
        RCS_LOG(2, "CGroupMember::Request_SetMemberNick", "%s", "The nick is unchanged");
        return false;
    }
    ChangeMemberInfoAdapter adapter;
    adapter.m_group.m_strGroupID = m_strGroupID;
    adapter.m_member.m_strUserID = member.m_strUserID;
    adapter.m_member.m_strNick = member.m_strNick;
    const int result = ExecuteGroupCommand(GroupCommand_SetNick, adapter);
    if (result != GroupRequest_Sent)
        RCS_LOG(1, "CGroupMember::Request_SetMemberNick", "Command failed: %d", result);
    // True says that the command was handed over, not that the server accepted it. Neither
    // m_detail nor the store is changed here.
    return result == GroupRequest_Sent;
}

bool CGroupMember::Request_SetDetail(const CGroupDetail& group, const CGroupMemberDetail& member)
{
    if (CUser::GetInstance()->IsOffline()) {
        RCS_LOG(2, "CGroupMember::Request_SetDetail", "%s", "Offline");
        return false;
    }
    ChangeMemberInfoAdapter adapter;
    adapter.m_group.m_strGroupID = group.m_strGroupID;
    adapter.m_group.m_nMsgPolicy = group.m_nMsgPolicy;
    // The id is the own user's whatever the passed member holds; just the description and the logo
    // address are taken from that member.
    adapter.m_member.m_strUserID = OwnUserId();
    adapter.m_member.m_strDesc = member.m_strDesc;
    adapter.m_member.m_strLogoURL = member.m_strLogoURL;
    const int result = ExecuteGroupCommand(GroupCommand_SetMemberInfo, adapter);
    if (result != GroupRequest_Sent)
        RCS_LOG(1, "CGroupMember::Request_SetDetail", "Command failed: %d", result);
    return result == GroupRequest_Sent;
}

bool CGroupMember::Request_SendPrivateMessage(const QString& body, const QString& image, const QString& audio,
                                              const QString& video, const QString& html)
{
    if (CUser::GetInstance()->IsOffline()) {
        RCS_LOG(2, "CGroupMember::Request_SendPrivateMessage", "%s", "Offline");
        return false;
    }
    GroupMessageAdapter adapter;
    // The sender is needed twice: for the command, and afterwards by SavePrivateMessage2DB, which
    // files the row under it.
    adapter.m_sender.m_strUserID = OwnUserId();
    adapter.m_strPrivateRecipient = m_detail.m_strUserID;
    adapter.m_strGroupID = m_strGroupID;
    adapter.m_strType = QStringLiteral("im-gp-private");
    adapter.m_strBody = body;
    adapter.m_strHtml = html;
    adapter.m_image.src = image;
    adapter.m_audio.src = audio;
    adapter.m_video.src = video;
    const int result = ExecuteGroupCommand(GroupCommand_SendMessage, adapter);
    if (result != GroupRequest_Sent) {
        RCS_LOG(1, "CGroupMember::Request_SendPrivateMessage", "Command failed: %d", result);
        return false;
    }
    // Stored after the hand-over, so a message that could not be sent leaves no row. A failed
    // store is logged but does not change the result, because the message is already on its way.
    SavePrivateMessage2DB(adapter, QString::number(GetNextSequenceId()));
    return true;
}

bool CGroupMember::RefreshUserFace(const QString& url)
{
    if (CUser::GetInstance()->IsOffline() || url.isEmpty()) {
        RCS_LOG(1, "CGroupMember::RefreshUserFace", "%s", "Offline or no picture address");
        return false;
    }
    CGroupMgr* mgr = CGroupMgr::GetInstance();
    // The test omits the underscore on purpose of the branch: any address that mentions a portrait
    // is settled here. "PortraitID_12" and "PortraitID_12.png" match the pattern, while
    // "PortraitID:12" is refused instead of being tried as a download address.
    if (url.contains(QLatin1String("PortraitID"))) {
        // Only a portrait name made of "PortraitID_" and digits names a file of the portrait folder.
        static const QRegularExpression portrait(QStringLiteral("^PortraitID_[0-9]+(\\.png)?$"));
        if (!portrait.match(url).hasMatch())
            return false;
        m_detail.m_strLogoPath = GetClientPath(kPathFriendPortrait) + url;
        m_detail.m_strLogoURL = url;
        // A portrait needs no transfer, so the new path is announced and stored right here; the
        // two branches further down return while their picture is still being fetched.
        emit mgr->Signal_MemberFaceDownload(m_detail.m_strUserID, m_detail.m_strLogoPath);
        SaveFace2DB(m_detail);
        return true;
    }
    const QString name = SafeFileNamePart(m_detail.m_strUserID);
    const QString folder =
        name.isEmpty() ? QString() : GetClientPath(kPathUserContactFace, CUser::GetInstance()->GetUserID());
    // The folder has to exist before a transfer is started, since the file is to be written into
    // it.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    const QString file = folder + name + QStringLiteral(".jpg");
    // The old picture goes before the new one is asked for. If the fetch then fails, the missing
    // file makes RefreshNotFriendsStatus ask for it again at the next profile.
    QFile::remove(file);
    m_detail.m_strLogoPath = file;
    m_detail.m_strLogoURL = url;
    if (url.contains(QLatin1String("/v1/photos/profiles"))) {
        CAB_GetFriendFace face;
        face.friendUserID = m_detail.m_strUserID;
        face.facePath = file;
        face.faceUrl = url;
        face.faceType = 2;
        GroupTransfers::Get().RequestProfileFace(face);
        return true;
    }
    // The context gets a copy of the detail with the new path and address already set, so this
    // object may be gone when the download ends.
    CGroupMgr::PendingContext pending;
    pending.kind = CGroupMgr::kContextMemberFace;
    pending.member = m_detail;
    mgr->StartDownload(pending, url, file);
    return true;
}

void CGroupMember::RefreshNotFriendsStatus(const QList<Msg_CAB2APP_GetFriendDetails>& profiles)
{
    // Each profile is taken as a copy because its PhotoURL may be rewritten below before it is
    // saved.
    for (Msg_CAB2APP_GetFriendDetails profile : profiles) {
        QString face = profile.PhotoURL;
        // The suffix is added to the local text alone: "PortraitID_7" is compared and fetched as
        // "PortraitID_7.png", while the profile is saved with the address as it was received.
        if (face.contains(QLatin1String("PortraitID_"))) {
            face += QStringLiteral(".png");
        } else if (face.contains(QLatin1String("/v1/photos/profiles"))) {
            CFriendMgr::OnFaceUrl(face, profile.UserID);
            profile.PhotoURL = face;
        }
        // This object serves as a scratch member: its detail is replaced for each profile, and
        // after the loop it describes the last one.
        m_detail = CGroupMemberDetail();
        m_detail.m_strUserID = profile.Account;
        // The stored picture has to be read before the profile is saved further down; otherwise
        // the comparison could be made against the new address and a changed picture would go
        // unnoticed.
        GetFaceFromDB();
        if (!face.isEmpty() && (!QFile::exists(m_detail.m_strLogoPath) || m_detail.m_strLogoURL != face))
            RefreshUserFace(face);
        CGroup::SaveOtherContactInfo2DB(profile);
        emit CGroupMgr::GetInstance()->Signal_MemberInfo(profile.Account);
    }
}

namespace {

// A stranger's summary asked for a group member: the ids, owned by the set of waiting requests.
struct StrangerRequest
{
    QString groupId;
    QString userId;
};

QSet<StrangerRequest*>& WaitingStrangers()
{
    // Built at first use and shared by the request, answer and drop functions. It has no lock, so
    // all of them must run on the GUI thread.
    static QSet<StrangerRequest*> waiting;
    return waiting;
}

void OnStrangerSummary(void* context, eLum::ELumNotifyInfo* info)
{
    auto* request = static_cast<StrangerRequest*>(context);
    // Only a request still waiting is touched: one let go at a login is never read.
    if (!info || !WaitingStrangers().contains(request))
        return;
    auto* stranger = dynamic_cast<eLum::Stranger*>(info->GetSender());
    if (!stranger)
        return;
    // From here the request is finished whatever the answer holds: the callback is taken off and
    // the pointer leaves the set before the owner below frees it, on the early return as well. The
    // ids are read from it until the function ends.
    stranger->UnRegisterCallBackFun(context, &OnStrangerSummary);
    WaitingStrangers().remove(request);
    const std::unique_ptr<StrangerRequest> owned(request);
    if (!info->GetResult() || !stranger->GetSummary())
        return;
    CGroupMemberDetail member;
    member.m_strUserID = request->userId;
    member.m_strNick = stranger->GetSummary()->NickName();
    CGroupMember::Save2DB(request->groupId, member);
    emit CGroupMgr::GetInstance()->signalSetMemberNick(request->groupId, request->userId, member.m_strNick);
}

}  // namespace

void CGroupMember::RequestStrangerSummary(const QString& groupId, const QString& userId)
{
    eLum::StrangerManager* strangers = eLum::PersonService::GetInstance().GetStrangerManager();
    if (!strangers || groupId.isEmpty() || userId.isEmpty())
        return;
    // A person already known under this id is used again. A new one is deleted here just when
    // AddPerson refuses it; after a successful add it must not be deleted by this function.
    auto* stranger = dynamic_cast<eLum::Stranger*>(strangers->GetPerson(userId));
    if (!stranger) {
        stranger = new eLum::Stranger(userId);
        if (!strangers->AddPerson(stranger)) {
            delete stranger;
            return;
        }
    }
    auto* request = new StrangerRequest{groupId, userId};
    // The request enters the set and the callback is registered before the summary is asked for,
    // because OnStrangerSummary ignores a context that is not in the set.
    WaitingStrangers().insert(request);
    stranger->RegisterCallBackFun(request, &OnStrangerSummary);
    stranger->ReqSummary();
}

int CGroupMember::PendingStrangerRequests()
{
    return WaitingStrangers().size();
}

void CGroupMember::DropStrangerRequests()
{
    eLum::StrangerManager* strangers = eLum::PersonService::GetInstance().GetStrangerManager();
    // Callbacks are taken off before the memory is freed. The set itself is not changed inside the
    // loop; its pointers are stale until the clear that follows, so nothing that reads them may be
    // put in between.
    for (StrangerRequest* request : WaitingStrangers()) {
        if (eLum::Person* person = strangers ? strangers->GetPerson(request->userId) : nullptr)
            person->UnRegisterCallBackFun(request, &OnStrangerSummary);
        delete request;
    }
    WaitingStrangers().clear();
}
