// The feed-and-settings worker: one thread that takes the feed and settings requests from its
// queue in order, posts each to the feed-and-settings server as an XML document with the user's Basic
// authorization and posts the result to the event bus: a KovBaseEvent with the request's result
// id and the sequence id 1001, or, for the sync-upload-task query, a KovOSEEvent addressed to the
// object that asked.
//
// It attaches itself to KovAuthMgr, which hands it the user id and token at login and at every
// token refresh; each request reads the authorization value whole under the observer's lock.
// Stopping sets an abort flag that ends the exchange in progress, and items still queued then are
// dropped, so the thread is joined promptly and never killed.
#pragma once

#include "client/core/CIMEffectiveManager.h"
#include "client/core/KovAuthMgr.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>

namespace eLum {
class ELumObject;
}

class OSEWorker : public CIMEffectiveManager, public KovAuthObserver
{
public:
    static constexpr qint32 kStackSize = 0;
    static constexpr qint32 kCapacity = 50000;
    static constexpr int kTimeoutMs = 30000;

    // Keeps the base address (it ends with "/"; paths are appended as they stand) and attaches to
    // KovAuthMgr.
    explicit OSEWorker(const QString& baseUrl);
    // Ends a running exchange, joins the thread, then detaches from KovAuthMgr.
    ~OSEWorker() override;

    bool OffDuty(qint32 timeoutMs) override;

    // Reads the MsgHeader and runs the handler of its message id; other ids are dropped. 0.
    int OnMessage(MessageItem* item) override;

    // "Basic " and the Base64 of "<user id>:<token>" (GBK bytes).
    QString BuildAuth() override;

    // Posts a KovBaseEvent (msgId, seqId, a copy of the body, result); true when posted.
    bool PostResponseToAPP(int msgId, int seqId, const char* body, int bodyLen, bool result);
    // The same as a KovOSEEvent addressed to the receiver.
    bool PostResponseToAPP(eLum::ELumObject* receiver, int msgId, int seqId, const char* body, int bodyLen,
                           bool result);

    const QString& GetBaseUrl() const { return m_baseUrl; }

    // The path after the base address of a message id ("" for an id the worker does not serve).
    static const char* PathOf(qint32 msgId);
    // Whether the id is one of the feed requests or the two feed receive configuration requests.
    static bool IsFeedRequest(qint32 msgId);
    // The id of the result event of a request: the request's own id for the settings services,
    // the next id for the feed requests, and 0x900E for both feed pages 0x900D and 0x9011.
    static qint32 ResultIdOf(qint32 msgId);
    // The answer part of a delivery document: an empty answer, or one that names no "resultCode"
    // in any letter case, becomes the open tag <result resultCode="status">; otherwise "Result" is
    // written "result".
    static QString AnswerPart(const QString& answer, int status);
    // The delivery document of a common-configuration result: the request text, then the answer
    // part.
    static QString DeliveryDocument(const QString& request, const QString& answerPart);

    // The result event a handler posts for one exchange.
    struct Outcome
    {
        bool result = false;
        QByteArray body;
    };
    // Reads the server's answer to a request of `msgId` whose queued body is `requestBody`, as the
    // handler of that id does: `status` is the HTTP status or the kit's error, `answer` the answer
    // text (empty when none came). Every answer, whatever it holds, gives an outcome: a failed
    // rule or policy exchange gives false with no body, a failed black-list exchange false with
    // the record (the requested users of a change, no entries of a read), a common-configuration
    // or sync-upload-task exchange true with the status tag in place of an unusable answer, a feed
    // exchange its answer record (true on status 200 or 201, whatever the answer held; false with
    // empty fields otherwise), which carries the request it answers in both cases.
    static Outcome ReadAnswer(qint32 msgId, const QByteArray& requestBody, int status, const QString& answer);

private:
    // The document sent for a queued request of `msgId`.
    QString RequestText(qint32 msgId, const QByteArray& body) const;
    // One request of the dispatch table: POST of its document with the user agent "Mozilla/5.0",
    // the time-out, the abort flag, the current Authorization value and the headers of its kind,
    // then the outcome of the answer posted (addressed to `receiver` for the sync-upload-task
    // query). 0 after a successful exchange, -1 otherwise.
    int Handle(qint32 msgId, const QByteArray& body, eLum::ELumObject* receiver);

    const QString m_baseUrl;
    bool m_attached = false;
    std::atomic<bool> m_abort{false};
};
