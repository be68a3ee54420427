/*
 * Answers the questions of the pending events by passing them on to the singletons and free
 * functions that own the data, and keeps the one pointer that decides which environment answers.
 * Callers go through Get(), which returns the installed object or a built-in fallback, so a
 * subclass can replace single answers by overriding them. The methods keep no data of their own;
 * the installed pointer is the shared state, without a lock.
 */
#include "client/logic/Notify/NoticeEnvironment.h"

#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/db/KovSetting.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Message/MessageManager.h"

namespace {

// Not owned: whoever installs an environment calls Set(nullptr) before destroying it, or Get()
// would return a dangling reference.
NoticeEnvironment* g_installed = nullptr;

}  // namespace

NoticeEnvironment::~NoticeEnvironment() = default;

bool NoticeEnvironment::isFriend(const QString& userId) const
{
    return CFriendMgr::GetInstance()->isFriend(userId);
}

CFriendSummary NoticeEnvironment::GetFriendSummaryInfo(const QString& userId) const
{
    return CFriendMgr::GetInstance()->GetFriendSummaryInfo(userId);
}

bool NoticeEnvironment::GetStrangerSummaryInfo(const QString& userId, CFriendSummary& summary) const
{
    return CFriendMgr::GetInstance()->GetStrangerSummaryInfo(userId, summary);
}

void NoticeEnvironment::StartFriendHermitTimer(const QString& userId)
{
    CFriendMgr::GetInstance()->StartFriendHermitTimer(userId);
}

CGroupSummary NoticeEnvironment::GetGroupSummary(const QString& groupId) const
{
    CGroupSummary summary = CGroupMgr::GetInstance()->GetGroupSummary(groupId);
    // The summary carries the requested id whatever the manager returned, because groupIcon hands
    // m_strGroupID on when it makes a public group's picture.
    summary.m_strGroupID = groupId;
    return summary;
}

int NoticeEnvironment::GetGroupMsgPolicy(const QString& groupId) const
{
    return CGroupMgr::GetInstance()->GetGroupMsgPolicy(groupId);
}

bool NoticeEnvironment::GetGroupDetail(const QString& groupId, CGroupDetail& detail) const
{
    // Cleared first so that nothing from the caller's earlier use of the object survives a failed
    // load. The id is set beforehand and does not depend on the group being stored.
    detail = CGroupDetail();
    detail.m_strGroupID = groupId;
    return CGroup::LoadGroupDetailFromDB(groupId, detail);
}

void NoticeEnvironment::SaveGroupDetail(const CGroupDetail& detail)
{
    CGroup::Save2DB(detail);
}

void NoticeEnvironment::SetGroupMsgRecvFlag(const QString& groupId)
{
    CGroup::SetMsgRecvFlag(groupId);
}

QList<CMessage> NoticeEnvironment::GetUnReadGroupMsgRecord(const QString& groupId) const
{
    QList<CMessage> unread;
    CMessageMgr::GetInstance()->GetUnReadGroupMsgRecord(groupId, unread);
    return unread;
}

QString NoticeEnvironment::GetUserID() const
{
    return CUser::GetInstance()->GetUserID();
}

QString NoticeEnvironment::GetPrimaryMobile() const
{
    return CUser::GetInstance()->GetPrimaryMobile();
}

int NoticeEnvironment::UserInt(const QString& key, int defaultValue) const
{
    KovSetting* settings = KovSetting::GetInstance();
    // The inner call runs first: its result, the config value or defaultValue, is the fallback for
    // the read in user scope. A stored user value therefore wins over both.
    return settings->GetIntValue(key, settings->GetConfigInt(key, defaultValue), KovSetting::kUserScope);
}

QString NoticeEnvironment::UserString(const QString& key, const QString& defaultValue) const
{
    KovSetting* settings = KovSetting::GetInstance();
    return settings->GetStringValue(key, settings->GetConfigString(key, defaultValue),
                                    KovSetting::kUserScope);
}

bool NoticeEnvironment::GetReceiveFeedsPolicy() const
{
    return KovSetting::GetInstance()->GetReceiveFeedsPolicy();
}

QString NoticeEnvironment::ContactFaceFile(const QString& bareId) const
{
    // Only a plain account name can name a file: an id with a separator or dots is not looked up.
    if (bareId.isEmpty() || bareId.contains(QLatin1Char('/')) || bareId.contains(QLatin1Char('\\')) ||
        bareId.contains(QLatin1String("..")))
        return QString();
    // GetUserID() is virtual, so an environment that overrides it also changes the folder searched
    // here. An empty folder ends the search with an empty result.
    const QString folder = GetClientPath(kPathUserContactFace, GetUserID());
    return folder.isEmpty() ? QString() : FindFileByBaseName(folder, bareId);
}

QString NoticeEnvironment::GroupLogoPath(const CGroupSummary& group) const
{
    // Works on a copy, so the caller's const summary stays as it is.
    return CGroupSummary(group).GetLogoPath();
}

QString NoticeEnvironment::SkinBackgroundFolder() const
{
    return GetClientPath(kPathSkinBackground);
}

QString NoticeEnvironment::MakePublicGroupHeadPic(const QString& logoPath, const QString& groupId) const
{
    // The leading :: picks the free function; without it the name would find this method again and
    // recurse without end.
    return ::MakePublicGroupHeadPic(logoPath, groupId);
}

QString NoticeEnvironment::CreateUuidString() const
{
    return ::CreateUuidString();
}

NoticeEnvironment& NoticeEnvironment::Get()
{
    static NoticeEnvironment fallback;
    // The fallback is built on the first call and lives until the program ends, so references to
    // it stay valid.
    return g_installed ? *g_installed : fallback;
}

void NoticeEnvironment::Set(NoticeEnvironment* environment)
{
    g_installed = environment;
}

QString NoticeEnvironment::DefaultHeadPath()
{
    return QStringLiteral("../Resources/Skins_1/Background/Friend_DefaultHead_0.png");
}
