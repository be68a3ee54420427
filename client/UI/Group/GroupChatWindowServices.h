// What the group chat window asks of the rest of the program: the current user, the group
// manager (the group's summary, type, name, member names and counts, the own message policy and
// its change), the message manager (sending into the group, the unread and stored messages, video
// downloads), the media devices, the desktop (opening a picture, the user's Image folder), the
// modal boxes, tool tips and menus. The window reaches them through one replaceable object, so it
// can be built and tested without a session; the default object calls the program's managers. The
// managers' signals the window follows are relayed through this object's signals.
//
// GUI thread only.
#pragma once

#include "client/logic/Group/GroupRecords.h"
#include "client/logic/Message/CMessage.h"
#include "client/logic/Message/CMultiMediaInfo.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QString>

#include <memory>

class MediaObserver;
class NetObserver;
class QAction;
class QMenu;
class QWidget;

namespace KOVXU {

class GroupChatWindowServices : public QObject
{
    Q_OBJECT
public:
    ~GroupChatWindowServices() override;

    // The services in use; the program's wiring installs them (a window that finds none stops the
    // program). The caller keeps ownership of what it sets; null removes them.
    static GroupChatWindowServices* instance();
    static void setInstance(GroupChatWindowServices* services);
    // The program's services: the current user, the group, friend, message and media managers.
    static std::unique_ptr<GroupChatWindowServices> makeProgramServices();

    // ---- The current user ----
    virtual QString MyUserId() = 0;
    virtual bool IsOffline() = 0;
    virtual void RegisterNetListener(NetObserver* listener) = 0;
    virtual void UnregisterNetListener(NetObserver* listener) = 0;

    // ---- The group ----
    // The own affiliation (3 admin, 4 owner) and the group's type and name (the id when it has
    // none) as the group manager and the stored group know them.
    virtual int MyAffiliation(const QString& groupId) = 0;
    virtual int GroupType(const QString& groupId) = 0;
    virtual QString GroupName(const QString& groupId) = 0;
    // A member's name in the group (nick, else the names the program knows, else the id).
    virtual QString MemberDisplayName(const QString& groupId, const QString& userId) = 0;
    virtual int OnlineMembers(const QString& groupId) = 0;
    virtual int TotalMembers(const QString& groupId) = 0;
    // The own message policy of the group (0 never set).
    virtual int MsgPolicy(const QString& groupId) = 0;
    // Submits a new own message policy (1 to 5); the answer comes back as MsgPolicyChanged.
    virtual bool RequestMsgPolicy(const QString& groupId, int policy) = 0;

    // ---- Messages ----
    virtual int SendGroupMessage(const QString& localId, const QString& groupId, const QString& text,
                                 const CMultiMediaInfo& media) = 0;
    // The group's unread messages in stored order, and marking the group's messages read.
    virtual QList<CMessage> UnreadMessages(const QString& groupId) = 0;
    virtual void MarkRead(const QString& groupId) = 0;
    // One stored message of the group; false when there is none.
    virtual bool StoredMessage(const QString& groupId, const QString& messageId, CMessage& out) = 0;
    // Asks the message manager for the video of a stored group message.
    virtual int RequestDownloadVideo(const QString& groupId, const QString& messageId) = 0;

    // ---- Media devices ----
    // Recording, previewing and locked for a call, each as the media manager tells.
    virtual bool IsRecording() = 0;
    virtual bool IsPreviewing() = 0;
    virtual bool IsMediaLocked() = 0;
    bool MediaIdle() { return !IsRecording() && !IsPreviewing() && !IsMediaLocked(); }
    // The play check: false when no audio output device exists; `code` 1 audio or 2 video playing.
    virtual bool CheckPlayConflict(int& code) = 0;
    // Whether a video may play in the video area now (false while a recording runs there).
    virtual bool CheckRecordConflict(const QString& file, int window) = 0;
    virtual int PlayAudio(const QString& file) = 0;
    virtual int StopPlaying() = 0;
    virtual QString PlayingAudioFile() = 0;
    // This window claims the devices (1 audio, 2 video), or null and 0 to give them up.
    virtual void ClaimMedia(MediaObserver* window, int kind) = 0;

    // ---- Desktop ----
    // The user's folder of received and sent pictures.
    virtual QString ImageFolder() = 0;
    // Opens a local file with the desktop's program for it; false when that fails.
    virtual bool OpenLocalFile(const QString& path) = 0;

    // ---- Boxes, tips and menus ----
    // The modal tip box of refusals (icon type 2 failure) and the modal message box (1 warning).
    virtual void ShowTip(QWidget* parent, const QString& title, const QString& text, int iconType) = 0;
    virtual void ShowMessage(QWidget* parent, const QString& title, const QString& text, int iconType) = 0;
    // A two-button question; true when the user agreed.
    virtual bool Ask(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void ShowToolTip(const QPoint& globalPos, const QString& text, QWidget* over) = 0;
    // Pops a menu up at a global point; modal runs it to its end. The chosen entry triggers.
    virtual void PopupMenu(QMenu* menu, const QPoint& globalPos, bool modal) = 0;
    // The cursor's global position.
    virtual QPoint CursorPos() = 0;

signals:
    // The group manager's answers and notices (policy changes of groups and chat bars, own
    // configuration submissions, configuration updates, member-list answers).
    void MsgPolicyChanged(CGroupDetail group);
    void GroupConfigSubmitted(QString error, CGroupDetail group);
    void GroupConfigUpdated(CGroupDetail group);
    void MemberListAnswered(QString groupId, int error, QString reason);
    // The media manager's events and finished recordings, the message manager's media upload
    // results, and the login manager's network status (-1 lost, 1 online, 2 and 3 other).
    void MediaEvent(int event, int type, QString file);
    void MediaRecordFinished(QString file, int type, int milliseconds);
    void MediaUploadEvent(CMessage message, int result, bool snapshot);
    void NetworkStatus(int status);

protected:
    GroupChatWindowServices();
};

// Services that hand every question to other services (the program's by default) and relay
// their signals: what replaces a few answers (a client under test, a benchmark, the screenshots)
// overrides just those.
class ForwardingGroupChatServices : public GroupChatWindowServices
{
public:
    explicit ForwardingGroupChatServices(GroupChatWindowServices* target = instance());

    QString MyUserId() override { return m_target->MyUserId(); }
    bool IsOffline() override { return m_target->IsOffline(); }
    void RegisterNetListener(NetObserver* listener) override { m_target->RegisterNetListener(listener); }
    void UnregisterNetListener(NetObserver* listener) override { m_target->UnregisterNetListener(listener); }
    int MyAffiliation(const QString& groupId) override { return m_target->MyAffiliation(groupId); }
    int GroupType(const QString& groupId) override { return m_target->GroupType(groupId); }
    QString GroupName(const QString& groupId) override { return m_target->GroupName(groupId); }
    QString MemberDisplayName(const QString& groupId, const QString& userId) override
    {
        return m_target->MemberDisplayName(groupId, userId);
    }
    int OnlineMembers(const QString& groupId) override { return m_target->OnlineMembers(groupId); }
    int TotalMembers(const QString& groupId) override { return m_target->TotalMembers(groupId); }
    int MsgPolicy(const QString& groupId) override { return m_target->MsgPolicy(groupId); }
    bool RequestMsgPolicy(const QString& groupId, int policy) override
    {
        return m_target->RequestMsgPolicy(groupId, policy);
    }
    int SendGroupMessage(const QString& localId, const QString& groupId, const QString& text,
                         const CMultiMediaInfo& media) override
    {
        return m_target->SendGroupMessage(localId, groupId, text, media);
    }
    QList<CMessage> UnreadMessages(const QString& groupId) override
    {
        return m_target->UnreadMessages(groupId);
    }
    void MarkRead(const QString& groupId) override { m_target->MarkRead(groupId); }
    bool StoredMessage(const QString& groupId, const QString& messageId, CMessage& out) override
    {
        return m_target->StoredMessage(groupId, messageId, out);
    }
    int RequestDownloadVideo(const QString& groupId, const QString& messageId) override
    {
        return m_target->RequestDownloadVideo(groupId, messageId);
    }
    bool IsRecording() override { return m_target->IsRecording(); }
    bool IsPreviewing() override { return m_target->IsPreviewing(); }
    bool IsMediaLocked() override { return m_target->IsMediaLocked(); }
    bool CheckPlayConflict(int& code) override { return m_target->CheckPlayConflict(code); }
    bool CheckRecordConflict(const QString& file, int window) override
    {
        return m_target->CheckRecordConflict(file, window);
    }
    int PlayAudio(const QString& file) override { return m_target->PlayAudio(file); }
    int StopPlaying() override { return m_target->StopPlaying(); }
    QString PlayingAudioFile() override { return m_target->PlayingAudioFile(); }
    void ClaimMedia(MediaObserver* window, int kind) override { m_target->ClaimMedia(window, kind); }
    QString ImageFolder() override { return m_target->ImageFolder(); }
    bool OpenLocalFile(const QString& path) override { return m_target->OpenLocalFile(path); }
    void ShowTip(QWidget* parent, const QString& title, const QString& text, int iconType) override
    {
        m_target->ShowTip(parent, title, text, iconType);
    }
    void ShowMessage(QWidget* parent, const QString& title, const QString& text, int iconType) override
    {
        m_target->ShowMessage(parent, title, text, iconType);
    }
    bool Ask(QWidget* parent, const QString& title, const QString& text) override
    {
        return m_target->Ask(parent, title, text);
    }
    void ShowToolTip(const QPoint& globalPos, const QString& text, QWidget* over) override
    {
        m_target->ShowToolTip(globalPos, text, over);
    }
    void PopupMenu(QMenu* menu, const QPoint& globalPos, bool modal) override
    {
        m_target->PopupMenu(menu, globalPos, modal);
    }
    QPoint CursorPos() override { return m_target->CursorPos(); }

private:
    GroupChatWindowServices* m_target;
};

}  // namespace KOVXU
