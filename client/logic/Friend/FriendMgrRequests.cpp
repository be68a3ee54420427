// The outgoing requests of the friend manager and the add-friend request object.
#include "client/logic/Friend/AddFriendReq.h"
#include "client/logic/Friend/CFriendMgr.h"

#include <QtCore/QTimer>

AddFriendReq::AddFriendReq(const QString& userID) : m_strUserID(userID) {}

AddFriendReq::~AddFriendReq() = default;

bool AddFriendReq::StopTimer()
{
    return false;
}

void AddFriendReq::SetFriendDetails(const Msg_CAB2APP_GetFriendDetails& details)
{
    m_details = details;
}

void AddFriendReq::SlotReqTimeout() {}

int CFriendMgr::ReqToGetBlackList()
{
    if (m_pBlackList)
        m_pBlackList->RequestGetBlackList();
    return 0;
}

void CFriendMgr::onAddReqTimeout(const QString&) {}
