// The way a person object talks to the address-book worker directly: its request goes into the
// worker's queue naming the person as the receiver, and the answer comes back as a KovCABEvent
// that CABResponse hands to the person -- when that person still exists and still waits for it.
#pragma once

#include "client/core/MsgHeader.h"
#include "client/services/CAB/CABRequests.h"

#include <QtCore/QObject>

namespace eLum {

class ELumObject;

class CABRequester
{
public:
    // 0x2004 and 0x2003 with the receiver; see CABRequest.
    static int SearchPerson(qint32 seqId, ELumObject* receiver, const CABRequestSearchUser& request);
    static int SearchPersonDetailInfo(qint32 seqId, ELumObject* receiver,
                                      const CABRequestGetInfoByUserID& request);

    // 2 when the worker took the request, 6 when it could not be made into bytes, 8 when the worker
    // refused it.
    template <typename T>
    static int CABRequest(qint32 msgId, qint32 seqId, ELumObject* receiver, const T& record);
    static int PostRequestToWorker(qint32 msgId, qint32 seqId, ELumObject* receiver, const char* body,
                                   qint32 bodyLength);

private:
    static void LogNoBytes(qint32 msgId, qint32 seqId);
};

template <typename T>
int CABRequester::CABRequest(qint32 msgId, qint32 seqId, ELumObject* receiver, const T& record)
{
    char* body = nullptr;
    int length = 0;
    ObjectToByteStream(record, &body, &length);
    if (!body || length <= 0) {
        delete[] body;
        LogNoBytes(msgId, seqId);
        return 6;
    }
    const int rc = PostRequestToWorker(msgId, seqId, receiver, body, length);
    delete[] body;
    return rc;
}

// Hands the answers addressed to a person to that person, on the GUI thread. Answers whose person
// is gone (the service was stopped and its strangers deleted) or that the person no longer waits
// for are dropped.
class CABResponse : public QObject
{
public:
    CABResponse();
    ~CABResponse() override;

protected:
    void customEvent(QEvent* event) override;
};

}  // namespace eLum
