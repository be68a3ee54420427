#include "client/services/OSE/OSERequester.h"

#include "client/core/ELumObject.h"
#include "client/core/KovEventMgr.h"
#include "client/core/MsgHeader.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/OSE/KovOSEEvent.h"
#include "client/services/OSE/OSEMessageIds.h"
#include "client/services/OSE/OSEWorkerInterface.h"
#include "client/services/common/ServiceQueue.h"
#include "xml/CXML.h"

#include <QtCore/QHash>

#include <mutex>

namespace {

// Per receiver address: the answers still due to the object there, and the answers still on their
// way to an object that withdrew from that address. Answers reach the GUI thread in the order their
// queries were queued, so the first `skipped` answers for an address are the withdrawn object's,
// even when a new object has come to live at the same address since.
struct DueAnswers
{
    int due = 0;
    int skipped = 0;
};

std::mutex g_receiversLock;
QHash<eLum::ELumObject*, DueAnswers>& DueReceivers()
{
    static QHash<eLum::ELumObject*, DueAnswers> receivers;
    return receivers;
}

void ExpectAnswer(eLum::ELumObject* receiver)
{
    if (!receiver)
        return;
    std::lock_guard<std::mutex> lock(g_receiversLock);
    ++DueReceivers()[receiver].due;
}

// Takes back an expectation whose request was not queued.
void ForgetOne(eLum::ELumObject* receiver)
{
    std::lock_guard<std::mutex> lock(g_receiversLock);
    auto entry = DueReceivers().find(receiver);
    if (entry == DueReceivers().end())
        return;
    if (entry->due > 0)
        --entry->due;
    if (entry->due == 0 && entry->skipped == 0)
        DueReceivers().erase(entry);
}

template <typename Record>
int OSERequest(qint32 msgId, quint32 seqId, eLum::ELumObject* receiver, const Record& record)
{
    char* bytes = nullptr;
    int length = 0;
    ObjectToByteStream(record, &bytes, &length);
    if (!bytes || length <= 0) {
        delete[] bytes;
        RCS_LOG(0, "OSERequest", "[cabRequest]The stream or len is error : msgid=%d, seqid=%d", msgId,
                static_cast<qint32>(seqId));
        return eLum::OSERequester::kNoStream;
    }
    const int result = eLum::OSERequester::PostRequestToWorker(msgId, seqId, receiver, bytes, length);
    delete[] bytes;
    return result;
}

}  // namespace

namespace eLum {

QString SyncUploadTaskQueryXml(const QString& account)
{
    CXML xml;
    xml.AddElem("syncUploadTaskInfo");
    xml.AddChildElem("account", account.toUtf8().constData());
    return QString::fromUtf8(xml.GetDoc().c_str());
}

int OSERequester::QuerySyncUploadTaskInfo(quint32 seqId, ELumObject* receiver, const QString& text)
{
    // Only this query's answer goes to its receiver; the expectation is set before the message is
    // queued so that the answer can never arrive first.
    ExpectAnswer(receiver);
    const int result = OSERequest(kMsgOseQuerySyncUploadTask, seqId, receiver, text);
    if (result != kQueued)
        ForgetOne(receiver);
    return result;
}

int OSERequester::ReqSetBlackList(quint32 seqId, ELumObject* receiver, const ReqSetBlackdata& record)
{
    return OSERequest(kMsgOseSetBlackList, seqId, receiver, record);
}

int OSERequester::ReqestGetBlackList(quint32 seqId, ELumObject* receiver, const ReqGetBlackList& record)
{
    return OSERequest(kMsgOseGetBlackList, seqId, receiver, record);
}

int OSERequester::PostRequestToWorker(qint32 msgId, quint32 seqId, ELumObject* receiver, const char* bytes,
                                      int length)
{
    static const char kFn[] = "OSERequester::PostRequestToWorker";
    const QByteArray headerBytes = ServiceQueue::HeaderBytes(msgId, seqId, length);
    if (headerBytes.isEmpty()) {
        RCS_LOG(0, kFn, "The stream or len is error : msgid=%d, seqid=%d", msgId, static_cast<qint32>(seqId));
        return kNoStream;
    }
    int result = kQueued;
    OSEWorkerInterface* ose = OSEWorkerInterface::Get();
    if (!ose) {
        result = kNoWorker;
    } else if (ose->Message(headerBytes.constData(), headerBytes.size(), receiver, bytes, length) != 0) {
        RCS_LOG(0, kFn, "%s", "Message failed!");
        result = kRefused;
    }
    return result;
}

void OSERequester::WithdrawReceiver(ELumObject* receiver)
{
    std::lock_guard<std::mutex> lock(g_receiversLock);
    auto entry = DueReceivers().find(receiver);
    if (entry == DueReceivers().end())
        return;
    // Its answers still come, and are dropped.
    entry->skipped += entry->due;
    entry->due = 0;
    if (entry->skipped == 0)
        DueReceivers().erase(entry);
}

bool OSERequester::TakeReceiver(ELumObject* receiver)
{
    std::lock_guard<std::mutex> lock(g_receiversLock);
    auto entry = DueReceivers().find(receiver);
    if (entry == DueReceivers().end())
        return false;
    bool handOver = false;
    if (entry->skipped > 0) {
        --entry->skipped;
    } else if (entry->due > 0) {
        --entry->due;
        handOver = true;
    }
    if (entry->due == 0 && entry->skipped == 0)
        DueReceivers().erase(entry);
    return handOver;
}

OSEResponser::OSEResponser()
{
    KovEventMgr::GetInstance()->Attach(this);
}

OSEResponser::~OSEResponser()
{
    KovEventMgr::GetInstance()->Detach(this);
}

void OSEResponser::customEvent(QEvent* event)
{
    auto* answer = dynamic_cast<KovOSEEvent*>(event);
    if (!answer)
        return;
    ELumObject* receiver = answer->GetTarget();
    // Every answer is counted off, so that the count of each address stays true; only a started
    // responder hands it over.
    if (!receiver || !OSERequester::TakeReceiver(receiver) || !m_handing)
        return;
    receiver->CustomEvent(answer);
}

OSEServer& OSEServer::GetInstance()
{
    // The bus is made first, so it outlives the holder (whose responder detaches from it at exit).
    KovEventMgr::GetInstance();
    static OSEServer server;
    return server;
}

OSEServer::OSEServer() : m_responser(new OSEResponser()) {}

OSEServer::~OSEServer()
{
    delete m_responser;
}

void OSEServer::Start()
{
    m_responser->SetHanding(true);
}

void OSEServer::Stop()
{
    m_responser->SetHanding(false);
}

bool OSEServer::IsStarted() const
{
    return m_responser->IsHanding();
}

}  // namespace eLum
