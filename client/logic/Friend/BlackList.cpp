#include "client/logic/Friend/BlackList.h"

#include "client/core/KovEventMgr.h"
#include "client/logic/Login/CUser.h"

namespace {

BlackList::Sender& InstalledSender()
{
    static BlackList::Sender sender;
    return sender;
}

void WriteItems(QDataStream& out, const QList<BlackListItem>& items)
{
    out << static_cast<quint32>(items.size());
    for (const BlackListItem& item : items)
        out << item;
}

// Reads entry by entry without reserving the announced count, so that a count the bytes do not
// back costs nothing.
void ReadItems(QDataStream& in, QList<BlackListItem>& items)
{
    items.clear();
    quint32 count = 0;
    in >> count;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        BlackListItem item;
        in >> item;
        if (in.status() != QDataStream::Ok)
            break;
        items.append(item);
    }
}

}  // namespace

QDataStream& operator<<(QDataStream& out, const BlackListItem& r)
{
    return out << r.userID << r.name << r.retCode << r.retDesc;
}

QDataStream& operator>>(QDataStream& in, BlackListItem& r)
{
    return in >> r.userID >> r.name >> r.retCode >> r.retDesc;
}

namespace eLum {

QDataStream& operator<<(QDataStream& out, const RespSetBlackdata& r)
{
    out << r.oprType << r.flag << r.retCode << r.retDesc;
    WriteItems(out, r.entries);
    return out;
}

QDataStream& operator>>(QDataStream& in, RespSetBlackdata& r)
{
    in >> r.oprType >> r.flag >> r.retCode >> r.retDesc;
    ReadItems(in, r.entries);
    return in;
}

QDataStream& operator<<(QDataStream& out, const RespGetBlackList& r)
{
    out << r.retCode << r.retDesc;
    WriteItems(out, r.blackList);
    return out;
}

QDataStream& operator>>(QDataStream& in, RespGetBlackList& r)
{
    in >> r.retCode >> r.retDesc;
    ReadItems(in, r.blackList);
    return in;
}

}  // namespace eLum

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
    BlackListItem probe;
    probe.name = userID;
    RMutexGuard guard(&m_mutex);
    return m_list.contains(probe);
}
