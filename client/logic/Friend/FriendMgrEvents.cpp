// The friend manager's event handler and the address-book results.
#include "client/logic/Friend/CFriendMgr.h"

void CFriendMgr::customEvent(QEvent* event)
{
    QObject::customEvent(event);
}

bool CFriendMgr::GetPureAddrBookSectionList(QList<AddrBookFriend>& friends, QList<AddrBookFriend>& users,
                                            QList<AddrBookFriend>& others) const
{
    if (!m_listAddrBookFriend.isEmpty() || !m_listAddrBookUser.isEmpty() || !m_listAddrBookOther.isEmpty()) {
        friends = m_listAddrBookFriend;
        users = m_listAddrBookUser;
        others = m_listAddrBookOther;
    }
    return m_bAddrBookRequested;
}
