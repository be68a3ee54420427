// The feed-and-settings worker: one thread that takes the settings requests from its queue in
// order, posts each to the feed-and-settings server as an XML document with the user's Basic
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

class OSEHttpConnection;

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
    // The answer part of a delivery document: an empty answer, or one that names no "resultCode"
    // in any letter case, becomes the open tag <result resultCode="status">; otherwise "Result" is
    // written "result".
    static QString AnswerPart(const QString& answer, int status);
    // The delivery document of a common-configuration result: the request text, then the answer
    // part.
    static QString DeliveryDocument(const QString& request, const QString& answerPart);

private:
    int _On_Set_SMS_DND(const QByteArray& body);
    int _On_Query_Dnd_Rule(const QByteArray& body);
    int _On_Modify_Plcy(const QByteArray& body);
    int _On_Query_Plcy(const QByteArray& body);
    int _On_Set_CommonConfig(const QByteArray& body);
    int _On_Query_CommonConfig(const QByteArray& body);
    int _On_Query_SyncUploadTaskInfo(const QByteArray& body, eLum::ELumObject* receiver);
    int _On_SetBlackList(const QByteArray& body);
    int _On_GetBlackList(const QByteArray& body);

    // A connection with the user agent "Mozilla/5.0", the time-out, the abort flag and the current
    // Authorization value.
    void Prepare(OSEHttpConnection& connection);
    QByteArray UrlOf(qint32 msgId) const;
    // One XML text exchange (content type "text/xml; charset=UTF-8"): the status or the kit's
    // error, and the answer text when there is one.
    int ExchangeText(qint32 msgId, const QString& request, QString* answer);
    // The do-not-disturb and policy handlers: one record exchange with a SOAP action; the result
    // record is posted when `success` says so, else an empty false result.
    template <typename Request, typename Result, typename Success>
    int ExchangeRecord(qint32 msgId, const QByteArray& body, const char* soapAction, Success success,
                       bool echoRequest);
    // The common-configuration handlers: the request text and the answer part as one delivery
    // document, always posted with result true.
    int ExchangeCommonConfig(qint32 msgId, const QByteArray& body, const char* logName);
    // The black-list handlers: the request read from the body, sent as its document; the answer
    // read into `result`. Gives the request.
    template <typename Request, typename Result, typename Code, typename Read>
    Request ExchangeBlackList(qint32 msgId, const QByteArray& body, Result* result, Code code, Read read);
    // A serialised record, posted; 0 when posted and `result`, else -1.
    template <typename Record>
    int PostRecord(qint32 msgId, const Record& record, bool result);
    // Logs the failure and posts an empty false result; -1.
    int PostFailure(qint32 msgId, int status);

    const QString m_baseUrl;
    bool m_attached = false;
    std::atomic<bool> m_abort{false};
};
