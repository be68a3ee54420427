#include "client/logic/Transfer/ReBrokenTransfer.h"

#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/MsgHeader.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Transfer/UploadService.h"
#include "client/logic/Transfer/UploadTaskInfo.h"
#include "client/services/OSE/KovOSEEvent.h"
#include "client/services/OSE/OSERequester.h"

#include <atomic>

namespace {

std::atomic<SyncUploadTaskQuerySender> g_querySender{nullptr};

}  // namespace

void SetSyncUploadTaskQuerySender(SyncUploadTaskQuerySender sender)
{
    g_querySender.store(sender);
}

namespace eLum {

namespace {

std::recursive_mutex& RegistryLock()
{
    return ReBrokenTransferRegistry::GetInstance().Lock();
}

}  // namespace

ReBrokenTransfer::ReBrokenTransfer(const QString& peer, const QString& msgId, const QString& taskId,
                                   const QString& path)
    : m_peer(peer), m_msgId(msgId), m_taskId(taskId), m_path(path)
{
}

ReBrokenTransfer::~ReBrokenTransfer()
{
    // An answer still on its way finds no receiver.
    OSERequester::WithdrawReceiver(this);
}

bool ReBrokenTransfer::Start()
{
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    if (m_queryCount >= kMaxQueries)
        return m_queryPending;
    if (m_queryPending)
        return true;
    ++m_queryCount;
    m_queryPending = true;
    const SyncUploadTaskQuerySender sender = g_querySender.load();
    const int code = sender ? sender(GetNextSequenceId(), this, MakeSyncUploadTaskInfoXml(m_account)) : 3;
    if (code != 2) {
        // A query that never left can bring no answer: the transfer does not wait for one.
        RCS_LOG(1, "ReBrokenTransfer::Start", "The sync upload task query failed : code=%d", code);
        m_queryPending = false;
        return false;
    }
    return true;
}

int ReBrokenTransfer::CustomEvent(QEvent* event)
{
    // The feed-and-settings worker addresses its answer as a KovOSEEvent.
    if (const auto* addressed = dynamic_cast<const KovOSEEvent*>(event))
        return addressed->GetMsgId() == kSyncUploadTaskAnswer ? OnSyncUploadTaskInfo(addressed->GetBody())
                                                              : 1;
    const KovBaseEvent* answer = dynamic_cast<const KovBaseEvent*>(event);
    if (!answer || answer->GetMsgId() != kSyncUploadTaskAnswer)
        return 1;
    return OnSyncUploadTaskInfo(answer->GetBody());
}

int ReBrokenTransfer::OnSyncUploadTaskInfo(const QByteArray& text)
{
    UploadTaskInfo* resumed = nullptr;
    QString path;
    {
        std::lock_guard<std::recursive_mutex> lock(RegistryLock());
        m_queryPending = false;
        const SyncUploadTaskResult answer(m_taskId, text);
        if (answer.resultCode != 0) {
            PostTransferEvent(kQueryFailed, m_msgId);
            return 3;
        }
        const UploadTaskInfo task = answer.FindTask(m_taskId);
        if (!task.IsUsable()) {
            PostTransferEvent(kNoTask, m_msgId);
            return 3;
        }
        // A transfer that finished meanwhile has nothing left to send.
        if (m_finished || !IsFileExist(m_path))
            return 3;
        resumed = new UploadTaskInfo(task);
        resumed->peer = m_peer;
        resumed->msgID = m_msgId;
        resumed->message = m_message;
        resumed->downloadURL = m_downloadUrl;
        path = m_path;
    }
    const int started = CUploadService::GetInstance()->UploadFile(
        20, path, TransferContext::Make(20, resumed), QString(), -1);
    if (started == -1) {
        delete resumed;
        return 3;
    }
    return 2;
}

void ReBrokenTransfer::PostTransferEvent(qint32 msgId, const QString& messageId)
{
    char* bytes = nullptr;
    int length = 0;
    ObjectToByteStream(messageId, &bytes, &length);
    KovEventMgr::Post(new KovBaseEvent(msgId, 1000, QByteArray(bytes, length), true));
    delete[] bytes;
}

int ReBrokenTransfer::RegisterCallBackFun(CallBackFun function, qintptr data)
{
    if (!function || !data)
        return 5;
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    if (m_callBacks.contains(function))
        return 10;
    m_callBacks.insert(function, data);
    return 2;
}

bool ReBrokenTransfer::UnRegisterCallBackFun(CallBackFun function)
{
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    return m_callBacks.remove(function) > 0;
}

void ReBrokenTransfer::Notify(qintptr argument)
{
    QMap<CallBackFun, qintptr> callBacks;
    {
        std::lock_guard<std::recursive_mutex> lock(RegistryLock());
        callBacks = m_callBacks;
    }
    for (auto it = callBacks.constBegin(); it != callBacks.constEnd(); ++it)
        it.key()(it.value(), argument);
}

bool ReBrokenTransfer::HasCallBacks() const
{
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    return !m_callBacks.isEmpty();
}

void ReBrokenTransfer::SetAccount(const QString& account)
{
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    m_account = account;
}

void ReBrokenTransfer::SetMessage(const CMessage& message)
{
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    m_message = message;
}

void ReBrokenTransfer::SetDownloadUrl(const QString& url)
{
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    m_downloadUrl = url;
}

void ReBrokenTransfer::SetFinished(bool finished)
{
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    m_finished = finished;
}

QString ReBrokenTransfer::Peer() const
{
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    return m_peer;
}

QString ReBrokenTransfer::MsgId() const
{
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    return m_msgId;
}

QString ReBrokenTransfer::TaskId() const
{
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    return m_taskId;
}

QString ReBrokenTransfer::Path() const
{
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    return m_path;
}

qint32 ReBrokenTransfer::QueryCount() const
{
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    return m_queryCount;
}

bool ReBrokenTransfer::QueryPending() const
{
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    return m_queryPending;
}

bool ReBrokenTransfer::Finished() const
{
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    return m_finished;
}

}  // namespace eLum

ReBrokenTransferRegistry& ReBrokenTransferRegistry::GetInstance()
{
    static ReBrokenTransferRegistry registry;
    return registry;
}

ReBrokenTransferRegistry::~ReBrokenTransferRegistry()
{
    qDeleteAll(m_transfers);
}

eLum::ReBrokenTransfer* ReBrokenTransferRegistry::Create(const QString& peer, const QString& msgId,
                                                         const QString& taskId, const QString& path)
{
    if (taskId.isEmpty() || path.isEmpty())
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto* transfer = new eLum::ReBrokenTransfer(peer, msgId, taskId, path);
    m_transfers.append(transfer);
    return transfer;
}

eLum::ReBrokenTransfer* ReBrokenTransferRegistry::FindByTaskID(const QString& taskId) const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    for (eLum::ReBrokenTransfer* transfer : m_transfers) {
        if (transfer->TaskId() == taskId)
            return transfer;
    }
    return nullptr;
}

bool ReBrokenTransferRegistry::Remove(eLum::ReBrokenTransfer* transfer)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A transfer with a pending query is the receiver of its answer: it stays until that arrives.
    if (!transfer || transfer->HasCallBacks() || transfer->QueryPending())
        return false;
    if (!m_transfers.removeOne(transfer))
        return false;
    delete transfer;
    return true;
}

void ReBrokenTransferRegistry::RestartAll()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const QList<eLum::ReBrokenTransfer*> transfers = m_transfers;
    for (eLum::ReBrokenTransfer* transfer : transfers) {
        if (transfer->QueryPending())
            continue;
        if (transfer->Finished() || !transfer->Start())
            Remove(transfer);
    }
}

int ReBrokenTransferRegistry::Count() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_transfers.size();
}

void ReBrokenTransferRegistry::Clear()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const QList<eLum::ReBrokenTransfer*> transfers = m_transfers;
    for (eLum::ReBrokenTransfer* transfer : transfers) {
        if (!transfer->QueryPending()) {
            m_transfers.removeOne(transfer);
            delete transfer;
        }
    }
}
