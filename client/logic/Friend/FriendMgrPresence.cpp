// The friend manager's status lookups, the secretary contact's presence, the avatar URL rule, the
// hermit display, the trimming of stored stranger conversations and the black-list answers.
#include "client/core/ClientConfig.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBAPI.h"
#include "client/db/DBMessage.h"
#include "client/logic/Friend/AddFriendReq.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Friend/FriendHermitTimer.h"
#include "client/logic/Friend/FriendSettings.h"
#include "client/logic/Login/CUser.h"

#include <QtCore/QCoreApplication>

#include <algorithm>

namespace {

const char kPresenceFn[] = "CFriendMgr";
#define PRESENCE_LOG(level, ...) RCS_LOG((level), kPresenceFn, __VA_ARGS__)

}  // namespace

void CFriendMgr::OnFaceUrl(QString& url, const QString& sysID)
{
    if (!url.contains(QLatin1String("/v1/photos/profiles")))
        return;
    if (sysID.isEmpty()) {
        PRESENCE_LOG(0, "face url without a system id");
        return;
    }
    if (!url.contains(QLatin1String("&DorvexUserID=")))
        url += QStringLiteral("&DorvexUserID=") + sysID;
}

QString CFriendMgr::GetFriendMirelEmailByUserID(const QString& userID)
{
    return userID + QLatin1Char('@') + GetOperatorMailDomain();
}

bool CFriendMgr::GetDispalyNameByUserID(const QString& userID, QString& name) const
{
    auto f = m_mapFriend.constFind(userID);
    if (f == m_mapFriend.constEnd()) {
        PRESENCE_LOG(2, "he/she is not your friend.");
        return false;
    }
    name = f->GetShowName();
    return true;
}

bool CFriendMgr::GetFriendFaceByUserID(const QString& userID, QString& facePath) const
{
    auto f = m_mapFriend.constFind(userID);
    if (f == m_mapFriend.constEnd()) {
        PRESENCE_LOG(2, "he/she is not your friend.");
        return false;
    }
    facePath = f->m_strFacePath;
    return true;
}

bool CFriendMgr::GetFriendOnlineTypeByUserID(const QString& userID, int& type) const
{
    auto f = m_mapFriend.constFind(userID);
    if (f == m_mapFriend.constEnd()) {
        PRESENCE_LOG(2, "he/she is not your friend.");
        return false;
    }
    const int s = f->GetStatus();
    if (s == 10)
        type = 2;
    else if (IsVisibleOnlineStatus(s))
        type = f->GetClientType() == 1 ? 1 : 0;
    else
        type = 3;
    return true;
}

bool CFriendMgr::GetOnlineStatusByUserID(const QString& userID, int& status)
{
    auto f = m_mapFriend.find(userID);
    if (f == m_mapFriend.end()) {
        PRESENCE_LOG(2, "he/she is not your friend.");
        return false;
    }
    if (userID == SecretaryAccount() && !IsVisibleOnlineStatus(f->GetStatus()) &&
        !CUser::GetInstance()->IsOffline()) {
        f->SetPresence(7);
        emit signalFriendSummaryChanged(userID, *f);
    }
    status = f->GetStatus();
    return true;
}

void CFriendMgr::SetFriendShowStatus(const QString& userID, int presence)
{
    auto f = m_mapFriend.find(userID);
    if (f == m_mapFriend.end() || f->m_iPresenceShow == 10)
        return;
    f->SetPresence(presence);
    emit signalFriendSummaryChanged(userID, *f);
}

void CFriendMgr::InitSecretarySmsOnlinePs()
{
    if (!IsOnlineStatus(CUser::GetInstance()->GetMyStatus()))
        return;
    const QString secretary = SecretaryAccount();
    for (auto f = m_mapFriend.begin(); f != m_mapFriend.end(); ++f) {
        if (f.key() == secretary) {
            if (IsVisibleOnlineStatus(f->GetStatus()))
                continue;
            f->SetPresence(7);
        } else if (f->m_iHomeLocation == 1) {
            f->SetPresence(10);
        } else {
            continue;
        }
        emit signalFriendSummaryChanged(f.key(), *f);
    }
}

void CFriendMgr::onUserStatusChanged(bool ok, int myStatus)
{
    if (!ok)
        return;
    const QString secretary = SecretaryAccount();
    auto sec = m_mapFriend.find(secretary);
    if (myStatus == 8) {
        // Offline, nobody is active any more: the hermit periods end with the presence.
        StopAllHermitTimers();
        if (sec != m_mapFriend.end()) {
            sec->SetPresence(8);
            emit signalFriendSummaryChanged(secretary, *sec);
        }
        for (auto f = m_mapFriend.begin(); f != m_mapFriend.end(); ++f) {
            if (f.key() == secretary || !IsVisibleOnlineStatus(f->GetStatus()))
                continue;
            f->SetPresence(8);
            f->m_strStatusText = QStringLiteral("");
            emit signalFriendSummaryChanged(f.key(), *f);
        }
        return;
    }
    if (IsOnlineStatus(myStatus) && sec != m_mapFriend.end() && !IsVisibleOnlineStatus(sec->GetStatus())) {
        sec->SetPresence(7);
        emit signalFriendSummaryChanged(secretary, *sec);
    }
}

void CFriendMgr::SendConfirmDlgClosed(const QString& userID)
{
    auto it = m_mapAddSended.find(userID);
    if (it == m_mapAddSended.end())
        return;
    AddFriendReq* request = it.value();
    m_mapAddSended.erase(it);
    for (auto c = m_mapAddContexts.begin(); c != m_mapAddContexts.end();) {
        if (c.value() == request)
            c = m_mapAddContexts.erase(c);
        else
            ++c;
    }
    if (!m_mapAddSending.values().contains(request))
        delete request;
}

void CFriendMgr::OnHermitEvent(const KovHermitEvent& event)
{
    if (CUser::GetInstance()->IsOffline())
        return;
    auto f = m_mapFriend.find(event.GetUserID());
    if (f == m_mapFriend.end())
        return;
    if (event.IsShowOnline())
        f->m_iStatus = 7;
    else if (!f->m_bHermit)
        f->m_iStatus = f->m_iPresenceShow;
    emit signalFriendSummaryChanged(f.key(), *f);
}

void CFriendMgr::StopAllHermitTimers()
{
    RMutexGuard guard(&m_mutexHermit);
    for (auto t = m_mapHermitTimer.begin(); t != m_mapHermitTimer.end(); ++t) {
        auto f = m_mapFriend.find(t.key());
        if (f != m_mapFriend.end()) {
            f->m_bHermit = false;
            f->m_iStatus = f->m_iPresenceShow;
        }
        delete t.value();
    }
    m_mapHermitTimer.clear();
}

namespace {

// Presence shows under which an active friend is shown online for a while: invisible, offline,
// short messages.
bool LooksAbsent(int show)
{
    return show == 6 || show == 8 || show == 10;
}

void PostHermitEvent(const QString& userID, bool showOnline)
{
    QCoreApplication::postEvent(CFriendMgr::GetInstance(), new KovHermitEvent(userID, showOnline));
}

}  // namespace

void CFriendMgr::MarkFriendHermit(const QString& userID)
{
    if (CUser::GetInstance()->IsOffline())
        return;
    auto f = m_mapFriend.find(userID);
    if (f == m_mapFriend.end())
        return;
    if (LooksAbsent(f->GetPresenceShow()))
        PostHermitEvent(userID, true);
    f->m_bHermit = true;
}

void CFriendMgr::StartFriendHermitTimer(const QString& userID)
{
    if (CUser::GetInstance()->IsOffline())
        return;
    auto f = m_mapFriend.find(userID);
    if (f == m_mapFriend.end())
        return;
    if (LooksAbsent(f->GetPresenceShow())) {
        {
            RMutexGuard guard(&m_mutexHermit);
            FriendHermitTimer*& timer = m_mapHermitTimer[userID];
            if (!timer)
                timer = new FriendHermitTimer(userID);
            timer->Start(m_iHermitPeriodMs);
        }
        PostHermitEvent(userID, true);
    }
    f->m_bHermit = false;
}

void CFriendMgr::ClearStrangerSessions()
{
    const int keep = GetMaxStrangerCount();
    const QString own = OwnSysID();
    if (keep < 0 || own.isEmpty())
        return;
    QList<MessageSessionRow> sessions;
    DBMessage::DB_MSG_GetStrangerMsgSessionRecord(own, sessions);
    if (sessions.size() <= keep)
        return;
    // The oldest conversations go first; the store gives no order of its own.
    std::stable_sort(
        sessions.begin(), sessions.end(),
        [](const MessageSessionRow& a, const MessageSessionRow& b) { return a.msgTime < b.msgTime; });
    const int remove = keep == 0 ? sessions.size() : sessions.size() - keep;
    for (int i = 0; i < remove; ++i) {
        const QString& userID = sessions.at(i).sessionID;
        DBMessage::DB_MSG_DeleteOneFriendMsgsRecord(own, userID);
        DBAPI::isMyStrangerDel(userID);
    }
}

void CFriendMgr::Process_MsgSetBlackList(const eLum::RespSetBlackdata& answer)
{
    if (!m_pBlackList)
        PRESENCE_LOG(0, "%s", "黑名单列表不存在。");
    if (answer.retCode == QLatin1String("0")) {
        for (const BlackListItem& entry : answer.entries) {
            auto f = m_mapFriend.find(entry.name);
            if (f == m_mapFriend.end())
                continue;
            if (answer.oprType == 1) {
                f->m_bBlocked = true;
            } else {
                // Clearing the blocked flag reveals the friend's own presence, which the block only
                // hid; with the flag the friend stays shown offline.
                f->m_bBlocked = false;
                if (answer.flag)
                    f->SetPresence(8);
            }
            emit signalFriendSummaryChanged(f.key(), *f);
        }
    } else if (m_pBlackList) {
        // The server kept its list: the local change made when the request went out is undone.
        for (const BlackListItem& entry : answer.entries) {
            if (answer.oprType == 1)
                m_pBlackList->RemoveLocal(entry);
            else
                m_pBlackList->AddLocal(entry);
        }
    }
    KeepBlackList();
    emit signalSetBlackListResp(answer);
}

void CFriendMgr::Process_MsgGetBlackList(const eLum::RespGetBlackList& answer)
{
    if (!m_pBlackList) {
        PRESENCE_LOG(0, "%s", "黑名单列表不存在。");
        return;
    }
    if (answer.retCode != QLatin1String("0"))
        return;
    m_pBlackList->SetLocalList(answer.blackList);
    for (const BlackListItem& entry : answer.blackList) {
        auto f = m_mapFriend.find(entry.name);
        if (f != m_mapFriend.end())
            f->m_bBlocked = true;
    }
    KeepBlackList();
    emit signalGetBlackListResp();
}
