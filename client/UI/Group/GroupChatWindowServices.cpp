/*
 * Answers the group chat window's questions by passing each call to the group, message, media or
 * user manager, or to the one-to-one window's services, and keeps no copy of the answers. Signals
 * travel the other way: the constructor ties the managers' signals to the signals of the base
 * class, which is all a window connects to. A single pointer holds the services in use.
 * makeProgramServices builds the default object, setInstance puts an object in place, and instance
 * must find one there before a window asks for it. A forwarding object can stand in front of
 * another one and replace single answers.
 */
#include "client/UI/Group/GroupChatWindowServices.h"

#include "client/UI/Chat/ChatWindowServices.h"
#include "client/api/MediaManager.h"
#include "client/core/MissingServices.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMember.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Message/MessageManager.h"

#include <QtGui/QCursor>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolTip>

namespace KOVXU {

namespace {

// The program's managers. The media devices, the desktop and the boxes are those the one-to-one
// window uses, so both windows answer alike.
class ProgramGroupChatServices : public GroupChatWindowServices
{
public:
    // Signals are tied to signals, so arguments pass on unchanged without slots. Chat() is asked
    // here already, so the one-to-one window's services have to be in place before this object is
    // built. Later calls ask Chat() anew, while these connections stay with the object found now.
    ProgramGroupChatServices()
    {
        CGroupMgr* groups = CGroupMgr::GetInstance();
        connect(groups, &CGroupMgr::Signal_MsgPolicyChange, this, &GroupChatWindowServices::MsgPolicyChanged);
        // Both policy signals end in the same relayed signal, so a receiver tells the groups apart
        // by the detail it gets.
        connect(groups, &CGroupMgr::Signal_SessionMsgPolicyChange, this,
                &GroupChatWindowServices::MsgPolicyChanged);
        connect(groups, &CGroupMgr::Response_SubmitGroupConfig, this,
                &GroupChatWindowServices::GroupConfigSubmitted);
        connect(groups, &CGroupMgr::Signal_GroupConfigUpdate, this,
                &GroupChatWindowServices::GroupConfigUpdated);
        connect(groups, &CGroupMgr::Response_GetGroupMember, this,
                &GroupChatWindowServices::MemberListAnswered);
        ChatWindowServices* chat = Chat();
        connect(chat, &ChatWindowServices::MediaEvent, this, &GroupChatWindowServices::MediaEvent);
        connect(chat, &ChatWindowServices::MediaRecordFinished, this,
                &GroupChatWindowServices::MediaRecordFinished);
        connect(chat, &ChatWindowServices::MediaUploadEvent, this,
                &GroupChatWindowServices::MediaUploadEvent);
        connect(chat, &ChatWindowServices::NetworkStatus, this, &GroupChatWindowServices::NetworkStatus);
    }

    static ChatWindowServices* Chat() { return ChatWindowServices::instance(); }

    QString MyUserId() override { return CUser::GetInstance()->GetUserID(); }
    bool IsOffline() override { return CUser::GetInstance()->IsOffline(); }
    void RegisterNetListener(NetObserver* listener) override { Chat()->RegisterNetListener(listener); }
    void UnregisterNetListener(NetObserver* listener) override { Chat()->UnregisterNetListener(listener); }

    int MyAffiliation(const QString& groupId) override
    {
        return CGroupMgr::GetInstance()->GetGroupSummary(groupId).m_nAffiliation;
    }
    int GroupType(const QString& groupId) override { return CGroup(groupId).GetGroupType(); }
    QString GroupName(const QString& groupId) override { return CGroup(groupId).GetGroupName(); }
    QString MemberDisplayName(const QString& groupId, const QString& userId) override
    {
        return CGroupMember(groupId, userId).GetDisplayName();
    }
    int OnlineMembers(const QString& groupId) override { return CGroup(groupId).GetOnlineNumber(); }
    int TotalMembers(const QString& groupId) override { return CGroup(groupId).GetTotalNumber(); }
    int MsgPolicy(const QString& groupId) override
    {
        return CGroupMgr::GetInstance()->GetGroupMsgPolicy(groupId);
    }
    // Only the id and the new policy are filled in; the other fields of the group detail keep
    // their defaults.
    bool RequestMsgPolicy(const QString& groupId, int policy) override
    {
        CGroupDetail group;
        group.m_strGroupID = groupId;
        group.m_nMsgPolicy = policy;
        // The request carries the own description and logo too: the stored ones, so they stay.
        CGroupMember self(groupId, MyUserId());
        return self.Request_SetDetail(group, self.GetDetail());
    }

    int SendGroupMessage(const QString& localId, const QString& groupId, const QString& text,
                         const CMultiMediaInfo& media) override
    {
        return CMessageMgr::GetInstance()->SendGroupPublicMessage(localId, groupId, text, media);
    }
    // The list starts empty, so the caller gets an empty one when the manager adds nothing.
    QList<CMessage> UnreadMessages(const QString& groupId) override
    {
        QList<CMessage> messages;
        CMessageMgr::GetInstance()->GetUnReadGroupMsgRecord(groupId, messages);
        return messages;
    }
    void MarkRead(const QString& groupId) override { CGroup::SetMsgRecvFlag(groupId); }
    bool StoredMessage(const QString& groupId, const QString& messageId, CMessage& out) override
    {
        // The index takes the message id first and the group id second, the reverse of this
        // method's parameters. Both are strings, so a swap would compile and look up another key.
        // The result 0 means found and becomes true.
        return Chat()->GetMessageByIndex(MakeGroupMessageIndex(messageId, groupId), out) == 0;
    }
    int RequestDownloadVideo(const QString& groupId, const QString& messageId) override
    {
        return CMessageMgr::GetInstance()->RequestDownloadVideo(MakeGroupMessageIndex(messageId, groupId));
    }

    bool IsRecording() override { return MediaManager::GetInstance()->IsRecording(); }
    bool IsPreviewing() override { return MediaManager::GetInstance()->IsPreviewing(); }
    bool IsMediaLocked() override { return MediaManager::GetInstance()->IsMediaLocked(); }
    bool CheckPlayConflict(int& code) override { return Chat()->CheckPlayConflict(code); }
    // The file plays no part: the answer depends on the window alone, and the conflict code is
    // dropped, so the caller learns just yes or no.
    bool CheckRecordConflict(const QString&, int window) override
    {
        int code = 0;
        return Chat()->CheckVideoPlayConflict(window, code);
    }
    int PlayAudio(const QString& file) override { return Chat()->PlayAudio(file); }
    int StopPlaying() override { return Chat()->StopPlaying(); }
    QString PlayingAudioFile() override { return Chat()->PlayingAudioFile(); }
    void ClaimMedia(MediaObserver* window, int kind) override { Chat()->ClaimMedia(window, kind); }

    QString ImageFolder() override { return CMessage::GetImageFolder(); }
    bool OpenLocalFile(const QString& path) override { return Chat()->OpenLocalFile(path); }

    void ShowTip(QWidget* parent, const QString& title, const QString& text, int iconType) override
    {
        Chat()->ShowTip(parent, title, text, iconType);
    }
    void ShowMessage(QWidget* parent, const QString& title, const QString& text, int iconType) override
    {
        Chat()->ShowMessage(parent, title, text, iconType);
    }
    bool Ask(QWidget* parent, const QString& title, const QString& text) override
    {
        return Chat()->Ask(parent, title, text);
    }
    // Qt hides a visible tip when the text is empty.
    void ShowToolTip(const QPoint& globalPos, const QString& text, QWidget* over) override
    {
        QToolTip::showText(globalPos, text, over);
    }
    void PopupMenu(QMenu* menu, const QPoint& globalPos, bool modal) override
    {
        // exec runs a nested event loop until the menu closes, so other events are handled before
        // it returns; popup returns at once, so the menu must outlive this call. The chosen entry
        // is reported by its triggered signal either way, hence exec's result is not used.
        if (modal)
            menu->exec(globalPos);
        else
            menu->popup(globalPos);
    }
    QPoint CursorPos() override { return QCursor::pos(); }
};

// Not owned. Whoever installs an object keeps it alive and sets null or another object before
// destroying it.
GroupChatWindowServices* g_installed = nullptr;

}  // namespace

GroupChatWindowServices::GroupChatWindowServices() = default;
GroupChatWindowServices::~GroupChatWindowServices() = default;

GroupChatWindowServices* GroupChatWindowServices::instance()
{
    return &InstalledServices(g_installed, "KOVXU::GroupChatWindowServices");
}

// Builds the object without installing it. The caller owns the result and has to keep it while it
// is installed.
std::unique_ptr<GroupChatWindowServices> GroupChatWindowServices::makeProgramServices()
{
    return std::make_unique<ProgramGroupChatServices>();
}

// The former object is not deleted, and connections made to it stay with it.
void GroupChatWindowServices::setInstance(GroupChatWindowServices* services)
{
    g_installed = services;
}

// The default target is whatever is installed at the moment of construction. A forwarder built
// first and installed afterwards therefore calls the earlier object and not itself. The target is
// held by plain pointer and must outlive the calls made through this object.
ForwardingGroupChatServices::ForwardingGroupChatServices(GroupChatWindowServices* target) : m_target(target)
{
    using S = GroupChatWindowServices;
    // Overriding an answer in a subclass does not stop these relays: the target's signals still
    // arrive.
    connect(target, &S::MsgPolicyChanged, this, &S::MsgPolicyChanged);
    connect(target, &S::GroupConfigSubmitted, this, &S::GroupConfigSubmitted);
    connect(target, &S::GroupConfigUpdated, this, &S::GroupConfigUpdated);
    connect(target, &S::MemberListAnswered, this, &S::MemberListAnswered);
    connect(target, &S::MediaEvent, this, &S::MediaEvent);
    connect(target, &S::MediaRecordFinished, this, &S::MediaRecordFinished);
    connect(target, &S::MediaUploadEvent, this, &S::MediaUploadEvent);
    connect(target, &S::NetworkStatus, this, &S::NetworkStatus);
}

}  // namespace KOVXU
