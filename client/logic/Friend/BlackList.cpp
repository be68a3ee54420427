/*
 * Queues black-list requests through one process-wide sender and mirrors accepted changes in a
 * list guarded by m_mutex. A change is posted first and applied locally once the sender answers 0;
 * the server's own answer is not awaited. SetLocalList replaces the whole copy, and readers get a
 * copy or a yes-or-no answer under the same lock.
 */
#include "client/logic/Friend/BlackList.h"

#include "client/core/KovEventMgr.h"
#include "client/logic/Login/CUser.h"

namespace {

BlackList::Sender& InstalledSender()
{
    static BlackList::Sender sender;
    return sender;
}

}  // namespace

void BlackList::SetSender(const Sender& sender)
{
    InstalledSender() = sender;
}

bool BlackList::HasSender()
{
    return static_cast<bool>(InstalledSender().setList);
}

BlackList::BlackList() = default;
BlackList::~BlackList() = default;

void BlackList::RequestGetBlackList()
{
    eLum::ReqGetBlackList request;
    request.userID = CUser::GetInstance()->GetSysID();
    request.startNum = -1;
    if (InstalledSender().getList)
        InstalledSender().getList(GetNextSequenceId(), request);
}

// Operation 1 adds the user locally; a different value takes the removal branch. The return value
// is void, so a caller that must know whether the change was queued uses PostSetBlackList.
void BlackList::RequestSetBlackList(const QString& userID, int operation, bool flag)
{
    eLum::ReqSetBlackdata request;
    request.userID = CUser::GetInstance()->GetSysID();
    request.oprType = operation;
    request.flag = flag;
    BlackListItem entry;
    entry.name = userID;
    request.blackList.append(entry);
    // The local list follows a change only when it went out, so it never drifts from the server
    // because of a request that was not sent.
    if (!PostSetBlackList(request))
        return;
    if (operation == 1)
        AddLocal(entry);
    else
        RemoveLocal(entry);
}

bool BlackList::PostSetBlackList(const eLum::ReqSetBlackdata& request)
{
    if (!InstalledSender().setList)
        return false;
    return InstalledSender().setList(GetNextSequenceId(), request) == 0;
}

void BlackList::AddLocal(const BlackListItem& item)
{
    RMutexGuard guard(&m_mutex);
    // A user already listed is overwritten in place, so repeated adds leave one entry.
    const int at = m_list.indexOf(item);
    if (at >= 0)
        m_list[at] = item;
    else
        m_list.append(item);
}

void BlackList::RemoveLocal(const BlackListItem& item)
{
    RMutexGuard guard(&m_mutex);
    if (!m_list.isEmpty())
        m_list.removeOne(item);
}

void BlackList::SetLocalList(const QList<BlackListItem>& items)
{
    RMutexGuard guard(&m_mutex);
    m_list = items;
}

QList<BlackListItem> BlackList::GetBlackList() const
{
    RMutexGuard guard(&m_mutex);
    return m_list;
}

bool BlackList::IsInBlackList(const QString& userID) const
{
    // The probe carries just the name, so the lookup depends on BlackListItem comparing by name.
    BlackListItem probe;
    probe.name = userID;
    RMutexGuard guard(&m_mutex);
    return m_list.contains(probe);
}
