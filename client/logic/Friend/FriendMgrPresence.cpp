// The friend manager's status lookups, the secretary contact's presence, the avatar URL rule and
// the hermit display.
#include "client/core/KovTextFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Friend/AddFriendReq.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Friend/FriendHermitTimer.h"
#include "client/logic/Friend/FriendSettings.h"
#include "client/logic/Login/CUser.h"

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
