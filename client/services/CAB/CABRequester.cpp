/*
 * Sends the requests of person objects to the worker and brings the answers back to them. Both
 * search methods go through the CABRequest template, which makes the body bytes, and
 * PostRequestToWorker, which adds the header and queues both with the receiver. CABResponse
 * listens at the event manager for as long as it lives and passes an answer on only after the
 * stranger manager has confirmed the receiver and its pending sequence id.
 */
#include "client/services/CAB/CABRequester.h"

#include "client/core/KovEventMgr.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/CAB/CABMessageIds.h"
#include "client/services/CAB/CABWorkerInterface.h"
#include "client/services/CAB/KovCABEvent.h"
#include "client/services/CAB/Person.h"
#include "client/services/CAB/PersonManager.h"
#include "client/services/CAB/PersonService.h"

namespace eLum {

int CABRequester::SearchPerson(qint32 seqId, ELumObject* receiver, const CABRequestSearchUser& request)
{
    return CABRequest(kMsgCABSearchUsers, seqId, receiver, request);
}

int CABRequester::SearchPersonDetailInfo(qint32 seqId, ELumObject* receiver,
                                         const CABRequestGetInfoByUserID& request)
{
    return CABRequest(kMsgCABGetFriendInfoByUserID, seqId, receiver, request);
}

// Stands outside the CABRequest template so that the header needs no logging include.
void CABRequester::LogNoBytes(qint32 msgId, qint32 seqId)
{
    RCS_LOG(0, "CABRequester::CABRequest", "[cabRequest]The stream or len is error : msgid=%d, seqid=%d",
            msgId, seqId);
}

// The body stays the caller's; CABRequest frees it as soon as this returns. The header bytes are
// made here and freed here on each path.
int CABRequester::PostRequestToWorker(qint32 msgId, qint32 seqId, ELumObject* receiver, const char* body,
                                      qint32 bodyLength)
{
    static const char kFn[] = "CABRequester::PostRequestToWorker";
    MsgHeader header;
    header.msgId = static_cast<quint32>(msgId);
    header.seqId = static_cast<quint32>(seqId);
    header.bodyLength = static_cast<quint32>(bodyLength < 0 ? 0 : bodyLength);
    char* headerBytes = nullptr;
    int headerLength = 0;
    // All three signs of failure are checked because a zero result alone does not prove that there
    // are bytes to send. Deleting a null pointer does nothing, so the branch may free the buffer
    // in every case.
    if (MsgHeaderToByteStream(header, &headerBytes, &headerLength) != 0 || !headerBytes ||
        headerLength <= 0) {
        delete[] headerBytes;
        RCS_LOG(0, kFn, "The stream or len is error : msgid=%d, seqid=%d", msgId, seqId);
        return 6;
    }
    CABWorkerInterface::Instance();
    const qint32 rc = CABWorkerInterface::Message(headerBytes, headerLength, receiver, body, bodyLength);
    delete[] headerBytes;
    if (rc != 0) {
        RCS_LOG(1, kFn, "%s", "Message failed!");
        return 8;
    }
    return 2;
}

CABResponse::CABResponse()
{
    KovEventMgr::GetInstance()->Attach(this);
}

// Pairs with the Attach in the constructor, so the event manager is told before this object is
// gone.
CABResponse::~CABResponse()
{
    KovEventMgr::GetInstance()->Detach(this);
}

void CABResponse::customEvent(QEvent* event)
{
    if (!event || event->type() != static_cast<QEvent::Type>(KovCABEvent::kType))
        return;
    KovCABEvent* answer = static_cast<KovCABEvent*>(event);
    // An answer without a receiver is not meant for a person and is left alone without a log line.
    ELumObject* receiver = answer->GetReceiver();
    if (!receiver)
        return;
    // The receiver is only a pointer: use it only while the current stranger manager holds that
    // person and the person waits for this answer.
    StrangerManager* strangers = PersonService::GetInstance().GetStrangerManager();
    Person* person = strangers ? strangers->FindByReceiver(receiver) : nullptr;
    // The person is looked up first and asked for the sequence id second. The receiver's own
    // method is called only after both have succeeded, since the pointer may outlive its object.
    if (!person || !person->TakePending(answer->GetSeqId())) {
        RCS_LOG(2, "CABResponse::customEvent", "an answer for a person that is gone, msgid=%d, seqid=%d",
                answer->GetMsgId(), answer->GetSeqId());
        return;
    }
    receiver->CustomEvent(event);
}

}  // namespace eLum
