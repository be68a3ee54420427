// What the pending events ask of the friend, group, message and account logic and of the
// settings: whether an id is a friend and its summary, a group's summary, receive policy, stored
// detail and unread messages, the signed-in user, the user settings over "conf/config.ini", and
// the picture files of contacts and groups. The default answers the friend questions from the
// friend manager, the group questions from the group manager, the stored groups and the message
// manager's stored group messages, and reads the settings store. Tests install their own. Read and
// set on the GUI thread.
#pragma once

#include "client/logic/Message/CMessage.h"
#include "client/logic/Notify/NoticeRecords.h"

#include <QtCore/QList>
#include <QtCore/QString>

class NoticeEnvironment
{
public:
    virtual ~NoticeEnvironment();

    // Friends.
    virtual bool isFriend(const QString& userId) const;
    // The friend's summary; an empty one (empty user id) for a non-friend.
    virtual CFriendSummary GetFriendSummaryInfo(const QString& userId) const;
    // A stored stranger's summary; false when there is none.
    virtual bool GetStrangerSummaryInfo(const QString& userId, CFriendSummary& summary) const;
    // Shows a friend who is invisible, offline or on short messages as active for a while.
    virtual void StartFriendHermitTimer(const QString& userId);

    // Groups.
    virtual CGroupSummary GetGroupSummary(const QString& groupId) const;
    // The receive policy the group manager holds (1 to 5), 0 when none is known.
    virtual int GetGroupMsgPolicy(const QString& groupId) const;
    // The group's stored detail; false when the group is not stored.
    virtual bool GetGroupDetail(const QString& groupId, CGroupDetail& detail) const;
    virtual void SaveGroupDetail(const CGroupDetail& detail);
    // Marks the group's stored messages read.
    virtual void SetGroupMsgRecvFlag(const QString& groupId);
    // The group's unread stored messages.
    virtual QList<CMessage> GetUnReadGroupMsgRecord(const QString& groupId) const;

    // The signed-in user.
    virtual QString GetUserID() const;
    virtual QString GetPrimaryMobile() const;

    // User settings: the stored value, else the value of the key in "conf/config.ini", else
    // defaultValue.
    virtual int UserInt(const QString& key, int defaultValue) const;
    virtual QString UserString(const QString& key, const QString& defaultValue) const;
    // Whether new feeds are announced on the broadcast button.
    virtual bool GetReceiveFeedsPolicy() const;

    // Pictures: the file in the account's contact-face folder whose base name is bareId (empty
    // when there is none), the skin background folder (ending in "/") and the public-group
    // picture made from a logo (empty when none could be made).
    virtual QString ContactFaceFile(const QString& bareId) const;
    // The picture of a group known by its summary (the summary's logo rule).
    virtual QString GroupLogoPath(const CGroupSummary& group) const;
    virtual QString SkinBackgroundFolder() const;
    virtual QString MakePublicGroupHeadPic(const QString& logoPath, const QString& groupId) const;

    // A new UUID text, the id of a call-note placeholder.
    virtual QString CreateUuidString() const;

    // The installed environment, never null.
    static NoticeEnvironment& Get();
    // Installs `environment` (not owned; null restores the default).
    static void Set(NoticeEnvironment* environment);

    // "../Resources/Skins_1/Background/Friend_DefaultHead_0.png".
    static QString DefaultHeadPath();
};
