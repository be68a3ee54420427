/*
 * Reacts to the friend manager's signals to release messages held for unknown senders. List
 * changes release friends directly, while a fetched profile goes through Profile, which tries the
 * friend release first and falls back to the stranger path, or is parked in m_kept until the timer
 * finds the friend list ready.
 */
#include "client/app/ProgramSenderProfiles.h"

#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Message/MessageManager.h"

ProgramSenderProfiles::ProgramSenderProfiles()
{
    CFriendMgr* friends = CFriendMgr::GetInstance();
    connect(friends, &CFriendMgr::signalGetUserInfoByUserIDResult, this,
            [this](const QString& userId, bool ok, const Msg_CAB2APP_GetFriendDetails& profile) {
                if (ok)
                    Profile(userId, profile);
            });
    const auto releaseFriends = [] { CMessageMgr::GetInstance()->ReleaseKnownSenders(); };
    connect(friends, &CFriendMgr::signalFriendListChanged, this, releaseFriends);
    connect(friends, &CFriendMgr::signalNewFriendAdded, this, releaseFriends);
    m_listWait.setInterval(1000);
    connect(&m_listWait, &QTimer::timeout, this, &ProgramSenderProfiles::ApplyKeptProfiles);
}

void ProgramSenderProfiles::Profile(const QString& userId, const Msg_CAB2APP_GetFriendDetails& profile)
{
    CFriendMgr* friends = CFriendMgr::GetInstance();
    CMessageMgr* messages = CMessageMgr::GetInstance();
    if (!messages->HoldsMessagesOf(userId))
        return;
    if (!friends->IsFriendListReady()) {
        // A newer profile of the same user replaces the kept one, and start() begins the
        // one-second wait afresh.
        m_kept.insert(userId, profile);
        m_listWait.start();
        return;
    }
    // A friend by now is released with the friend list, never as a stranger.
    messages->ReleaseKnownSenders();
    // Asked again because the release above may just have delivered this sender's messages as a
    // friend's; then no stranger row may be stored.
    if (!messages->HoldsMessagesOf(userId))
        return;
    friends->SaveStrangerProfile(profile);
    StrangerProfile stranger;
    stranger.m_strUserId = profile.UserID;
    stranger.m_strAccount = profile.Account;
    stranger.m_strName = profile.DisplayName.isEmpty() ? profile.Name : profile.DisplayName;
    stranger.m_strPhotoUrl = profile.PhotoURL;
    messages->Process_Cab_FriendDetail({stranger});
}

void ProgramSenderProfiles::ApplyKeptProfiles()
{
    if (!CFriendMgr::GetInstance()->IsFriendListReady())
        return;
    // Stopping and emptying come before the loop because Profile may keep a profile again and
    // restart the timer; doing either afterwards would lose that.
    m_listWait.stop();
    const QMap<QString, Msg_CAB2APP_GetFriendDetails> kept = m_kept;
    m_kept.clear();
    for (auto it = kept.begin(); it != kept.end(); ++it)
        Profile(it.key(), it.value());
}
