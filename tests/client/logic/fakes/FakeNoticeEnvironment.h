// The friend, group and account logic as a test scripts them for the pending events: friends,
// strangers, groups with their policies and details, unread stored group messages, the own
// account, the user settings and the contact pictures. Installed for its lifetime.
#pragma once

#include "client/logic/Notify/NoticeEnvironment.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

namespace fakes {

// Answers the notice logic from in-memory tables that a test fills directly or through addFriend
// and addGroup. The tables are read at the moment of each question, so a test may change them
// between two events. Requests that would act on something, which are the hermit timer, saving a
// detail and marking a group read, leave a line in `calls`; plain questions leave none. An unknown
// group's summary or detail comes from the base class, while the other lookups fall back to a
// default value.
class FakeNoticeEnvironment : public NoticeEnvironment
{
public:
    // The members have their defaults before this body runs, so the logic can ask as soon as the
    // object is set.
    FakeNoticeEnvironment() { NoticeEnvironment::Set(this); }
    // Sets null whichever environment is current, so keep one instance alive at a time: the end of
    // one would also take out another.
    ~FakeNoticeEnvironment() override { NoticeEnvironment::Set(nullptr); }

    void addFriend(const QString& id, const QString& name, const QString& face)
    {
        CFriendSummary s;
        s.m_strUserID = id;
        s.m_strNickName = name;
        s.m_strFacePath = face;
        friends.insert(id, s);
    }
    // Fills both the summary and the detail table so that the two agree. The logo goes to the
    // summary only. Adding an id again replaces both entries.
    void addGroup(const QString& id, const QString& name, int type, const QString& logo = QString())
    {
        CGroupSummary g;
        g.m_strGroupID = id;
        g.m_strGroupName = name;
        g.m_nGroupType = type;
        g.m_strLogoPath = logo;
        groups.insert(id, g);
        CGroupDetail d;
        d.m_strGroupID = id;
        d.m_strGroupName = name;
        d.m_nGroupType = type;
        details.insert(id, d);
    }

    bool isFriend(const QString& userId) const override { return friends.contains(userId); }
    CFriendSummary GetFriendSummaryInfo(const QString& userId) const override
    {
        return friends.value(userId);
    }
    bool GetStrangerSummaryInfo(const QString& userId, CFriendSummary& summary) const override
    {
        // An unknown stranger leaves the caller's summary as it was.
        if (!strangers.contains(userId))
            return false;
        summary = strangers.value(userId);
        return true;
    }
    void StartFriendHermitTimer(const QString& userId) override
    {
        calls << QStringLiteral("hermit(%1)").arg(userId);
    }
    CGroupSummary GetGroupSummary(const QString& groupId) const override
    {
        if (groups.contains(groupId))
            return groups.value(groupId);
        return NoticeEnvironment::GetGroupSummary(groupId);
    }
    int GetGroupMsgPolicy(const QString& groupId) const override { return policies.value(groupId, 0); }
    bool GetGroupDetail(const QString& groupId, CGroupDetail& detail) const override
    {
        if (!details.contains(groupId))
            return NoticeEnvironment::GetGroupDetail(groupId, detail);
        detail = details.value(groupId);
        return true;
    }
    void SaveGroupDetail(const CGroupDetail& detail) override
    {
        // A later GetGroupDetail sees the saved detail, but `groups` is not touched, so the
        // summary keeps its old name and type.
        details.insert(detail.m_strGroupID, detail);
        calls << QStringLiteral("save(%1)").arg(detail.m_strGroupID);
    }
    void SetGroupMsgRecvFlag(const QString& groupId) override
    {
        // Only logged: the messages in `unread` stay until the test removes them.
        calls << QStringLiteral("read(%1)").arg(groupId);
    }
    QList<CMessage> GetUnReadGroupMsgRecord(const QString& groupId) const override
    {
        return unread.value(groupId);
    }
    QString GetUserID() const override { return ownId; }
    QString GetPrimaryMobile() const override { return mobile; }
    int UserInt(const QString& key, int defaultValue) const override
    {
        // A key stored as 0 answers 0; the default is for absent keys only.
        return ints.contains(key) ? ints.value(key) : defaultValue;
    }
    QString UserString(const QString& key, const QString& defaultValue) const override
    {
        return strings.contains(key) ? strings.value(key) : defaultValue;
    }
    bool GetReceiveFeedsPolicy() const override { return feeds; }
    QString ContactFaceFile(const QString& bareId) const override { return faces.value(bareId); }
    // The logo a test gave the group.
    QString GroupLogoPath(const CGroupSummary& group) const override { return group.m_strLogoPath; }
    QString SkinBackgroundFolder() const override { return QStringLiteral("skin/"); }
    QString MakePublicGroupHeadPic(const QString& logoPath, const QString& groupId) const override
    {
        // Logo "a.png" of group "g1" gives "a.png.g1.png"; with composePublic off the path is
        // empty.
        return composePublic ? logoPath + QLatin1Char('.') + groupId + QStringLiteral(".png") : QString();
    }
    // Counts up before use, so the first id is "uuid-1" and a test can predict each one.
    QString CreateUuidString() const override { return QStringLiteral("uuid-%1").arg(++uuidCount); }

    QHash<QString, CFriendSummary> friends;
    QHash<QString, CFriendSummary> strangers;
    QHash<QString, CGroupSummary> groups;
    QHash<QString, CGroupDetail> details;
    QHash<QString, int> policies;
    QHash<QString, QList<CMessage>> unread;
    QHash<QString, int> ints;
    QHash<QString, QString> strings;
    // Keyed by bare id and filled by the test itself: the face given to addFriend does not get
    // here.
    QHash<QString, QString> faces;
    QString ownId = QStringLiteral("10000");
    QString mobile = QStringLiteral("13800000000");
    bool feeds = true;
    bool composePublic = true;
    mutable int uuidCount = 0;
    QStringList calls;
};

}  // namespace fakes
