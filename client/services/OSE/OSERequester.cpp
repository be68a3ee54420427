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

// The receivers with answers still due, and how many.
std::mutex g_receiversLock;
QHash<eLum::ELumObject*, int>& DueReceivers()
{
    static QHash<eLum::ELumObject*, int> receivers;
    return receivers;
}

void ExpectAnswer(eLum::ELumObject* receiver)
{
    if (!receiver)
        return;
    std::lock_guard<std::mutex> lock(g_receiversLock);
    ++DueReceivers()[receiver];
}

// Takes back an expectation whose request was not queued.
void ForgetOne(eLum::ELumObject* receiver)
{
    eLum::OSERequester::TakeReceiver(receiver);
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
    DueReceivers().remove(receiver);
}

bool OSERequester::TakeReceiver(ELumObject* receiver)
{
    std::lock_guard<std::mutex> lock(g_receiversLock);
    auto due = DueReceivers().find(receiver);
    if (due == DueReceivers().end())
        return false;
    if (--due.value() <= 0)
        DueReceivers().erase(due);
    return true;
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
    if (!receiver || !OSERequester::TakeReceiver(receiver))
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

OSEServer::~OSEServer()
{
    Stop();
}

void OSEServer::Start()
{
    if (!m_responser)
        m_responser = new OSEResponser();
}

void OSEServer::Stop()
{
    delete m_responser;
    m_responser = nullptr;
}

}  // namespace eLum
