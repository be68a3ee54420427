/*
 * Turns queued address-book requests into REST calls and posts the outcomes to the GUI thread as
 * events. OnMessage splits a queue item into header and body and picks a handler by message id.
 * Most handlers decode a probe copy of the record to build the URL, then call Exchange, which
 * decodes the body again, sends it with the current credentials and posts the serialized result.
 * Creating a contact list and fetching a face run their own exchange, because they also post a
 * filled answer on failure. What the handlers share is the base URL, read in the constructor, and
 * the abort flag raised by OffDuty and the destructor.
 */
#include "client/services/CAB/CABWorker.h"

#include "client/core/GbkText.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/MsgHeader.h"
#include "client/core/RcsClientApp.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/ServerAddressMap.h"
#include "client/services/CAB/CABMessageIds.h"
#include "client/services/CAB/CABResults.h"
#include "client/services/CAB/CABUrlRules.h"
#include "client/services/CAB/JsonHttpTransport.h"
#include "client/services/CAB/KovCABEvent.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

constexpr int kWorkerErr = 0;
constexpr int kWorkerWar = 1;
constexpr int kWorkerInf = 2;
const char kWorkerAgent[] = "im";

// The C rule for a decimal text: leading blanks, a sign, then digits; 0 without a leading number.
int LeadingNumber(const QString& text)
{
    // An empty text gives 0, so _On_Update_SelfInfo takes an answer without a result code as a
    // success; "12abc" gives 12.
    return std::atoi(text.toUtf8().constData());
}

bool InSet(int status, std::initializer_list<int> set)
{
    return std::find(set.begin(), set.end(), status) != set.end();
}

}  // namespace

// One queued request as the handlers see it.
struct CABWorker::Job
{
    qint32 msgId = 0;
    qint32 seqId = 0;
    QByteArray body;
    eLum::ELumObject* receiver = nullptr;
};

// The server address is read here and kept, so the handlers build their URLs on the value found at
// construction. A failed attach is logged and remembered in m_attached, and construction goes on.
CABWorker::CABWorker() : CIMEffectiveManager(kStackSize, kCapacity), m_baseUrl(ReadBaseUrl())
{
    m_attached = KovAuthMgr::GetInstance().Attach(this);
    if (!m_attached)
        RCS_LOG(kWorkerErr, "CABWorker::CABWorker", "%s", "KovAuthMgr::GetInstance().Attach failed!");
}

CABWorker::~CABWorker()
{
    // The flag goes up before the join so that a transfer in progress is told to stop instead of
    // holding the join until its timeout. The join belongs in this destructor, ahead of Detach,
    // because the thread may be inside a handler that still uses m_abort, m_baseUrl and the auth
    // snapshot.
    m_abort.store(true);
    JoinThread();
    if (!KovAuthMgr::GetInstance().Detach(this))
        RCS_LOG(kWorkerErr, "CABWorker::~CABWorker", "%s", "KovAuthMgr::GetInstance().Detach failed!");
}

bool CABWorker::OffDuty(qint32 timeoutMs)
{
    // Raised before the base class shuts down; in the reverse order the shutdown could spend its
    // timeout on a request that has not been told to stop.
    m_abort.store(true);
    return CIMEffectiveManager::OffDuty(timeoutMs);
}

QString CABWorker::ReadBaseUrl()
{
    return GbkText::FromBytes(GetServerCabGroupUrl());
}

// Builds an HTTP Basic credential: id "a" and token "b" become "a:b" and then "Basic YTpi". The
// first colon ends the id on the receiving side, so an id must not contain one.
QString CABWorker::BuildAuth()
{
    const QByteArray pair = (GetSysId() + QLatin1Char(':') + GetToken()).toUtf8();
    return QStringLiteral("Basic ") + QString::fromLatin1(pair.toBase64());
}

bool CABWorker::PostResponseToAPP(qint32 msgId, qint32 seqId, const char* bytes, qint32 length, bool result)
{
    return PostResponseToAPP(nullptr, msgId, seqId, bytes, length, result);
}

// An empty payload is logged but still posted, so the GUI thread gets the ids and the `result`
// flag even when there is no record. The return value is true on every path and says nothing about
// delivery.
bool CABWorker::PostResponseToAPP(eLum::ELumObject* receiver, qint32 msgId, qint32 seqId, const char* bytes,
                                  qint32 length, bool result)
{
    const bool empty = !bytes || length <= 0;
    if (empty)
        RCS_LOG(kWorkerWar, "CABWorker::PostResponseToAPP",
                "输入参数不合法 NULL == pBodyStream || 0 >= iBodyLen, msgid=%d, seqid=%d!", msgId, seqId);
    // The payload lives only in the event, so nothing of it stays with this thread after the post.
    QByteArray payload = empty ? QByteArray() : QByteArray(bytes, length);
    // The receiver decides the event class; the casts give both branches the common base type that
    // the conditional operator needs.
    eLum::KovEvent* event =
        receiver
            ? static_cast<eLum::KovEvent*>(new eLum::KovCABEvent(msgId, seqId, payload, result, receiver))
            : static_cast<eLum::KovEvent*>(new KovBaseEvent(msgId, seqId, payload, result));
    // QByteArray shares its data by reference count, so this reference is dropped before the post,
    // not after: the GUI thread may handle the event as soon as it is posted.
    payload = QByteArray();
    KovEventMgr::Post(event);
    return true;
}

// Returns 0 without an answer when the application is not running, -1 for a malformed item or an
// unknown id, and otherwise the handler's own code. No event is posted in those first cases.
int CABWorker::OnMessage(MessageItem* item)
{
    static const char kFn[] = "CABWorker::OnMessage";
    Rcs::RcsClientApp* app = Rcs::RcsClientApp::GetInstance();
    if (!app || !app->IsRunning())
        return 0;
    const int headerSize = GetMsgHeaderSize();
    // The length must cover the header before it is read. This also keeps `available` below from
    // going negative; an item of exactly the header size passes with an empty body.
    if (!item || !item->pData || item->iLength < headerSize) {
        RCS_LOG(kWorkerErr, kFn, "%s", "MsgHeaderFromByteStream failed!");
        return -1;
    }
    MsgHeader header;
    MsgHeaderFromByteStream(item->pData, item->iLength, &header);
    Job job;
    job.msgId = static_cast<qint32>(header.msgId);
    job.seqId = static_cast<qint32>(header.seqId);
    // The body as the header counts it, never past the end of the item.
    const int available = item->iLength - headerSize;
    // With 100 bytes available, a counted length of 40 gives 40 and one of 300 gives 100. The
    // comparison is unsigned, so a huge count cannot turn into a negative length.
    const int length =
        static_cast<int>(std::min<quint32>(header.bodyLength, static_cast<quint32>(available)));
    // This constructor copies the bytes, so the job does not depend on the item's buffer, and it
    // adds the terminating zero that the "%s" log in _On_Get_OthersFace needs.
    job.body = QByteArray(item->pData + headerSize, length);
    RCS_LOG(kWorkerInf, kFn, "CABWorker::OnMessage, MsgID = %d, SeqId = %d", job.msgId, job.seqId);
    switch (job.msgId) {
        case kMsgCABGetContactLists:
            return _On_Get_FriendList(job);
        case kMsgCABGetFriendDetails:
            return _On_Get_FriendInfo(job);
        case kMsgCABGetFriendInfoByUserID:
            // Only this request and the user search pass the item's target on; for the others the
            // receiver stays null and Exchange posts the plain event.
            job.receiver = item->pTarget;
            return _On_Get_FriendInfoByUserID(job);
        case kMsgCABSearchUsers:
            job.receiver = item->pTarget;
            return _On_Search_Friend(job);
        case kMsgCABRequestAddrBook:
            return _On_Search_AddrBook(job);
        case kMsgCABRequestAddrBookUserID:
            return _On_Get_AddrBook_UserID(job);
        case kMsgCABRequestSuggest:
            return _On_Search_FriendMakeKnow(job);
        case kMsgCABUpdateSelfInfo:
            return _On_Update_SelfInfo(job);
        case kMsgCABGetSelfInfo:
            return _On_Get_SelfInfo(job);
        case kMsgCABCreateContactList:
            return _On_Create_ContactList(job);
        case kMsgCABUpdateContactList:
            return _On_Update_ContactList(job);
        case kMsgCABDeleteContactList:
            return _On_Delete_ContactList(job);
        case kMsgCABEditFriendInfo:
            return _On_Modify_Remark(job);
        case kMsgCABMove2ContactList:
            return _On_Move2_ContactList(job);
        case kMsgCABSetPersonalAvatar:
            return _On_Set_PersonalAvatar(job);
        case kMsgCABGetFriendRemarkInfo:
            return _On_Get_FriendRemarkInfo(job);
        case kMsgCABGetPersonalAvatar:
            return _On_Get_PersonalAvatar(job);
        // Both ids share one handler, which looks at job.msgId again to choose the address.
        case kMsgCABGetMyAppInfo:
        case kMsgCABGetSysAppInfo:
            return _On_Get_AppInfo(job);
        case kMsgCABAddApp:
            return _On_Add_App(job);
        case kMsgCABDeleteApp:
            return _On_Del_App(job);
        case kMsgCABGetOthersFace:
            return _On_Get_OthersFace(job);
        default:
            return -1;
    }
}

// Applies the credentials, the limit in milliseconds and the abort flag to a fresh transport. The
// transport gets the address of m_abort, so it must not outlive the worker; the handlers keep it
// as a local variable.
void CABWorker::Prepare(JsonHttpTransport& transport, const KovAuthSnapshot& auth, qint32 timeoutMs) const
{
    transport.setTimeout(timeoutMs);
    transport.setRequestHeader("Authorization", auth.authorization.toUtf8());
    transport.setAbortFlag(&m_abort);
}

QString CABWorker::Url(const QString& pathAndQuery) const
{
    // The slash is added here, so `pathAndQuery` starts without one, as in "v1/profiles/me".
    // JoinServerPath works the other way round and expects the path to bring its own slash.
    return m_baseUrl + QLatin1Char('/') + pathAndQuery;
}

// The REST pattern: read the request record, exchange it, and post the result record when the
// status is in the success set (receiver form when asked and the item has a receiver); post the
// empty answer otherwise. `before` runs on (request, result) before the exchange, `after` on
// (request, result, status) after it and only on success.
template <typename Request, typename Result, typename Before, typename After>
int CABWorker::Exchange(const Job& job, const QString& url, qint32 method, std::initializer_list<int> success,
                        bool receiverForm, Before before, After after)
{
    static const char kFn[] = "CABWorker::Exchange";
    Request request;
    // An empty body ends the job with a log line and -1; no request is sent and no event is
    // posted.
    if (job.body.isEmpty()) {
        RCS_LOG(kWorkerErr, kFn, "%s", "ObjectFromByteStream failed!");
        return -1;
    }
    ObjectFromByteStream(job.body.constData(), job.body.size(), &request);
    // One snapshot supplies both the credential and the timeout, so a change of login during the
    // request cannot mix old and new values.
    const KovAuthSnapshot auth = GetAuthSnapshot();
    JsonHttpTransport transport(kWorkerAgent);
    // The snapshot's timeout is scaled to milliseconds: 30 becomes 30000.
    Prepare(transport, auth, static_cast<qint32>(auth.timeOut) * 1000);
    Result result;
    // Runs ahead of the exchange, so the fields it sets are already in the record when the answer
    // is read into it.
    before(request, result);
    const int status = transport.requestJson(url, &request, &result, method);
    // Whatever was read into `result` is dropped on this path; the GUI thread gets the ids, an
    // empty payload and a false flag. The empty payload also adds the warning from
    // PostResponseToAPP to the log.
    if (!InSet(status, success)) {
        RCS_LOG(kWorkerErr, kFn, "The return code is error : %d", status);
        PostResponseToAPP(job.msgId, job.seqId, nullptr, 0, false);
        return -1;
    }
    // `after` can still refuse an accepted status by returning false, which posts the same empty
    // answer as a bad status.
    if (!after(request, result, status)) {
        PostResponseToAPP(job.msgId, job.seqId, nullptr, 0, false);
        return -1;
    }
    // ObjectToByteStream hands over an array that this function must release with delete[] on each
    // way out. Releasing it after the post is fine, because PostResponseToAPP copies the bytes
    // first.
    char* bytes = nullptr;
    int length = 0;
    ObjectToByteStream(result, &bytes, &length);
    if (!bytes || length <= 0) {
        delete[] bytes;
        RCS_LOG(kWorkerErr, kFn, "%s", "ObjectToByteStream failed!");
        RCS_LOG(kWorkerErr, kFn, "The stream or len is error : msgid=%d, seqid=%d", job.msgId, job.seqId);
        return -1;
    }
    const bool posted = (receiverForm && job.receiver)
                            ? PostResponseToAPP(job.receiver, job.msgId, job.seqId, bytes, length, true)
                            : PostResponseToAPP(job.msgId, job.seqId, bytes, length, true);
    delete[] bytes;
    if (!posted) {
        RCS_LOG(kWorkerErr, kFn, "PostResponseToAPP failed : msgid=%d, seqid=%d", job.msgId, job.seqId);
        return -1;
    }
    return 0;
}

// Short form for requests that carry nothing over from request to result: plain event, a `before`
// that does nothing and an `after` that accepts.
template <typename Request, typename Result>
int CABWorker::Exchange(const Job& job, const QString& url, qint32 method, std::initializer_list<int> success)
{
    return Exchange<Request, Result>(
        job, url, method, success, false, [](Request&, Result&) {},
        [](Request&, Result&, int) { return true; });
}

int CABWorker::_On_Get_FriendList(const Job& job)
{
    // The query parts follow in this order, each only when set; the worker always asks with the
    // record's default black-list mask, which does not travel in the byte stream.
    CABRequestGetContactList probe;
    // This decoding serves only the URL; Exchange decodes the body again for the record it sends.
    // An empty body leaves the probe at its defaults and is then refused by Exchange, so the URL
    // built from it is not used. The other handlers with a probe work the same way.
    if (!job.body.isEmpty())
        ObjectFromByteStream(job.body.constData(), job.body.size(), &probe);
    QStringList parts;
    if (!probe.T.isEmpty())
        parts << QStringLiteral("T=") + CABUrlRules::Encoded(probe.T);
    if (!probe.LV.isEmpty())
        parts << QStringLiteral("LV=") + CABUrlRules::Encoded(probe.LV);
    const QString withBlk = CABRequestGetContactList().WithBLK;
    if (!withBlk.isEmpty())
        parts << QStringLiteral("WithBLK=") + CABUrlRules::Encoded(withBlk);
    // With T "5", no LV and a mask "x" the query reads "T=5&WithBLK=x". Joining a list puts "&"
    // only between the parts that are present.
    return Exchange<CABRequestGetContactList, Msg_CAB2APP_GetContactLists>(
        job, Url(QStringLiteral("v1/profiles/all/friends/v2?") + parts.join(QLatin1Char('&'))),
        JsonHttpTransport::kGet, {200});
}

int CABWorker::_On_Get_FriendInfo(const Job& job)
{
    CABRequestFriendDetail probe;
    if (!job.body.isEmpty())
        ObjectFromByteStream(job.body.constData(), job.body.size(), &probe);
    QString path = QStringLiteral("v1/profiles/");
    // Encoding keeps a "/" or "?" inside an id from altering the path. Id "12" with T "3" gives
    // "v1/profiles/12?T=3".
    if (!probe.UserID.isEmpty())
        path += CABUrlRules::Encoded(probe.UserID);
    if (!probe.T.isEmpty())
        path += QStringLiteral("?T=") + CABUrlRules::Encoded(probe.T);
    return Exchange<CABRequestFriendDetail, Msg_CAB2APP_GetFriendDetails>(job, Url(path),
                                                                          JsonHttpTransport::kGet, {200});
}

int CABWorker::_On_Get_FriendInfoByUserID(const Job& job)
{
    return Exchange<CABRequestGetInfoByUserID, struFriendDetiailInfoSet>(
        job, Url(QStringLiteral("v1/profiles/get/multi")), JsonHttpTransport::kPost, {200}, true,
        [](CABRequestGetInfoByUserID&, struFriendDetiailInfoSet&) {},
        [](CABRequestGetInfoByUserID& request, struFriendDetiailInfoSet& result, int) {
            // Copied from the request after the exchange, so the receiver can tell which of its
            // requests this answer belongs to.
            result.Context = request.Context;
            return true;
        });
}

int CABWorker::_On_Search_Friend(const Job& job)
{
    CABRequestSearchUser probe;
    if (!job.body.isEmpty())
        ObjectFromByteStream(job.body.constData(), job.body.size(), &probe);
    QString path = QStringLiteral("v1/profiles/all?");
    // A zero count is left out of the query. The "&" can sit at the end of this piece because
    // StartIndex follows in every case: count 20, start 1, mode 2 give
    // "Count=20&StartIndex=1&RstMode=2".
    if (probe.Count != 0)
        path += QStringLiteral("Count=%1&").arg(probe.Count);
    path += QStringLiteral("StartIndex=%1&RstMode=%2").arg(probe.StartIndex).arg(probe.RstMode);
    return Exchange<CABRequestSearchUser, Msg_CAB2APP_SearchUsers>(
        job, Url(path), JsonHttpTransport::kPost, {200}, true,
        [](CABRequestSearchUser& request, Msg_CAB2APP_SearchUsers& result) {
            result.SearchContext = request.SearchContext;
        },
        [](CABRequestSearchUser& request, Msg_CAB2APP_SearchUsers& result, int status) {
            // This is "200" whenever it runs, since 200 is the only accepted status; other
            // statuses reach the GUI thread as an empty answer without this field.
            result.Status = QString::number(status);
            result.Filters = request.Filters;
            return true;
        });
}

int CABWorker::_On_Search_AddrBook(const Job& job)
{
    CABReqAddrBook probe;
    if (!job.body.isEmpty())
        ObjectFromByteStream(job.body.constData(), job.body.size(), &probe);
    const QString path = QStringLiteral("v1/contacts/me/get/all?PageStartIndex=%1&RstMode=%2")
                             .arg(probe.PageStartIndex)
                             .arg(probe.RstMode);
    return Exchange<CABReqAddrBook, Msg_CAB2APP_GetAddrBook>(job, Url(path), JsonHttpTransport::kPost, {200});
}

int CABWorker::_On_Get_AddrBook_UserID(const Job& job)
{
    return Exchange<CABReqAddrBookUserID, Msg_CAB2APP_GetAddrBookUserID>(
        job, Url(QStringLiteral("v1/contacts/user/me/get/all")), JsonHttpTransport::kGet, {200});
}

int CABWorker::_On_Search_FriendMakeKnow(const Job& job)
{
    return Exchange<CABRequestSuggest, Msg_CAB2APP_GetSuggest>(
        job, Url(QStringLiteral("v1/profiles/all/suggest/v2")), JsonHttpTransport::kPost, {200});
}

int CABWorker::_On_Update_SelfInfo(const Job& job)
{
    return Exchange<CABRequestUpdateSelfInfo, Msg_CAB2APP_UpdateSelfInfoRst>(
        job, Url(QStringLiteral("v1/profiles/me")), JsonHttpTransport::kPut, {200}, false,
        [](CABRequestUpdateSelfInfo& request, Msg_CAB2APP_UpdateSelfInfoRst& result) {
            // The event thus returns the submitted profile together with the server's answer, so
            // the GUI thread need not keep its own copy.
            result.Request = request;
        },
        [](CABRequestUpdateSelfInfo&, Msg_CAB2APP_UpdateSelfInfoRst& result, int) {
            // A 200 that carries a non-zero result code is a refusal.
            if (LeadingNumber(result.resultCode) != 0) {
                RCS_LOG(kWorkerErr, "CABWorker::_On_Update_SelfInfo", "The return code is error : %d",
                        LeadingNumber(result.resultCode));
                // Exchange then posts an empty answer with a false flag, so the server's code
                // appears in the log but not in the event.
                return false;
            }
            return true;
        });
}

int CABWorker::_On_Get_SelfInfo(const Job& job)
{
    return Exchange<CABRequestGetSelfInfo, Msg_CAB2APP_GetSelfInfoRst>(
        job, Url(QStringLiteral("v1/profiles/me")), JsonHttpTransport::kGet, {200});
}

// Does not use Exchange, because a failed creation is posted as a filled record that holds the
// request and a result code.
int CABWorker::_On_Create_ContactList(const Job& job)
{
    static const char kFn[] = "CABWorker::_On_Create_ContactList";
    if (job.body.isEmpty()) {
        RCS_LOG(kWorkerErr, kFn, "%s", "ObjectFromByteStream failed!");
        return -1;
    }
    CreateContactList request;
    ObjectFromByteStream(job.body.constData(), job.body.size(), &request);
    const KovAuthSnapshot auth = GetAuthSnapshot();
    JsonHttpTransport transport(kWorkerAgent);
    Prepare(transport, auth, static_cast<qint32>(auth.timeOut) * 1000);
    Msg_CAB2APP_CreateContaceListRst result;
    const int status = transport.requestJson(Url(QStringLiteral("v1/contactlists/me")), &request, &result,
                                             JsonHttpTransport::kPost);
    result.Request = request;
    // The flag turns false only when an error status comes without a server code. Status 409 with
    // code 0 gives resultCode 409 and false; status 409 with code 7 keeps 7 and true. The receiver
    // must therefore read resultCode as well as the flag.
    bool flag = true;
    const bool ok = status == 200 || status == 201;
    if (!ok) {
        RCS_LOG(kWorkerErr, kFn, "The return code is error : %d", status);
        // Without a code of the server's own the status (or the network error) stands in for it.
        if (result.resultCode == 0) {
            result.resultCode = status;
            flag = false;
        }
    }
    char* bytes = nullptr;
    int length = 0;
    ObjectToByteStream(result, &bytes, &length);
    if (!bytes || length <= 0) {
        delete[] bytes;
        RCS_LOG(kWorkerErr, kFn, "The stream or len is error : msgid=%d, seqid=%d", job.msgId, job.seqId);
        return -1;
    }
    PostResponseToAPP(job.msgId, job.seqId, bytes, length, flag);
    delete[] bytes;
    // Follows the HTTP status alone, so it can be -1 although the event was posted with a true
    // flag.
    return ok ? 0 : -1;
}

namespace {

// Copies the request record into the result record after a successful exchange.
template <typename Request, typename Result>
auto CopyRequest()
{
    return [](Request& request, Result& result, int) {
        result.Request = request;
        return true;
    };
}

// Fills the `before` place for handlers that need only an `after`, since the full form of Exchange
// takes both.
template <typename Request, typename Result>
auto NothingBefore()
{
    return [](Request&, Result&) {};
}

}  // namespace

int CABWorker::_On_Update_ContactList(const Job& job)
{
    return Exchange<UpdateContactList, Msg_CAB2APP_UpdateContaceListRst>(
        job, Url(QStringLiteral("v1/contactlists/me")), JsonHttpTransport::kPut, {200}, false,
        NothingBefore<UpdateContactList, Msg_CAB2APP_UpdateContaceListRst>(),
        CopyRequest<UpdateContactList, Msg_CAB2APP_UpdateContaceListRst>());
}

int CABWorker::_On_Delete_ContactList(const Job& job)
{
    DeleteContactList probe;
    if (!job.body.isEmpty())
        ObjectFromByteStream(job.body.constData(), job.body.size(), &probe);
    // 404 counts as success, so a list the server does not find is reported to the GUI thread like
    // a deleted one. The mode travels in the query, the record itself in the POST body.
    return Exchange<DeleteContactList, Msg_CAB2APP_DeleteContaceListRst>(
        job, Url(QStringLiteral("v1/contactlists/me/del/multi?DelMode=%1").arg(probe.DelMode)),
        JsonHttpTransport::kPost, {200, 404}, false,
        NothingBefore<DeleteContactList, Msg_CAB2APP_DeleteContaceListRst>(),
        CopyRequest<DeleteContactList, Msg_CAB2APP_DeleteContaceListRst>());
}

int CABWorker::_On_Modify_Remark(const Job& job)
{
    CABFriendInfoSet probe;
    if (!job.body.isEmpty())
        ObjectFromByteStream(job.body.constData(), job.body.size(), &probe);
    // A record whose coder() is empty ends here, before any request and without an event.
    if (job.body.isEmpty() || probe.coder().isEmpty())
        return -1;
    return Exchange<CABFriendInfoSet, Msg_CAB2APP_EditFriendInfo>(
        job, Url(QStringLiteral("v1/friendmemos")), JsonHttpTransport::kPut, {200}, false,
        NothingBefore<CABFriendInfoSet, Msg_CAB2APP_EditFriendInfo>(),
        CopyRequest<CABFriendInfoSet, Msg_CAB2APP_EditFriendInfo>());
}

int CABWorker::_On_Move2_ContactList(const Job& job)
{
    Move2ContactList probe;
    if (!job.body.isEmpty())
        ObjectFromByteStream(job.body.constData(), job.body.size(), &probe);
    QString path = QStringLiteral("v1/contactlists/me");
    // The test is for null, not for empty: an empty but non-null id still adds its part.
    // Destination "5" and source "3" give "v1/contactlists/me/5?SrcListID=3"; if either is null,
    // the path stays as it is.
    if (!probe.DestListID.isNull() && !probe.SrcListID.isNull())
        path += QLatin1Char('/') + CABUrlRules::Encoded(probe.DestListID) + QStringLiteral("?SrcListID=") +
                CABUrlRules::Encoded(probe.SrcListID);
    return Exchange<Move2ContactList, Msg_CAB2APP_Move2ContaceListRst>(
        job, Url(path), JsonHttpTransport::kPut, {200}, false,
        NothingBefore<Move2ContactList, Msg_CAB2APP_Move2ContaceListRst>(),
        CopyRequest<Move2ContactList, Msg_CAB2APP_Move2ContaceListRst>());
}

int CABWorker::_On_Set_PersonalAvatar(const Job&)
{
    return 0;
}

int CABWorker::_On_Get_FriendRemarkInfo(const Job& job)
{
    return Exchange<CABReqGetFriendRemarkInfo, CABGetFriendRemarkInfo>(
        job, Url(QStringLiteral("v1/friendmemos/get/multi")), JsonHttpTransport::kPost, {200}, false,
        NothingBefore<CABReqGetFriendRemarkInfo, CABGetFriendRemarkInfo>(),
        CopyRequest<CABReqGetFriendRemarkInfo, CABGetFriendRemarkInfo>());
}

int CABWorker::_On_Get_PersonalAvatar(const Job&)
{
    return 0;
}

int CABWorker::_On_Get_AppInfo(const Job& job)
{
    CABGetAppInfo probe;
    if (!job.body.isEmpty())
        ObjectFromByteStream(job.body.constData(), job.body.size(), &probe);
    const bool system = job.msgId == kMsgCABGetSysAppInfo;
    // The configured base keeps its own scheme: an https server is never asked over plain http.
    QString url = Url(system ? QStringLiteral("v1/apps/sys/get/all") : QStringLiteral("v1/apps/me/get/all"));
    // `first` tracks whether the "?" has been used. A system request with V "7", Type 2 and
    // devtype "pc" ends in "?V=7&Type=2&devtype=pc"; a personal one with a null V ends in
    // "?devtype=pc".
    bool first = true;
    if (!probe.V.isNull()) {
        url += QStringLiteral("?V=") + CABUrlRules::Encoded(probe.V);
        first = false;
    }
    if (system && probe.Type != 0) {
        url += (first ? QLatin1Char('?') : QLatin1Char('&')) + QStringLiteral("Type=%1").arg(probe.Type);
        first = false;
    }
    url += (first ? QLatin1Char('?') : QLatin1Char('&')) + QStringLiteral("devtype=") +
           CABUrlRules::Encoded(probe.devtype);
    // A 404 is accepted here too and is posted as a result with a true flag, so the receiver has
    // to look at the record's own code and list.
    return Exchange<CABGetAppInfo, Msg_CAB2APP_AppInfo>(
        job, url, JsonHttpTransport::kGet, {200, 201, 404}, false,
        NothingBefore<CABGetAppInfo, Msg_CAB2APP_AppInfo>(),
        [](CABGetAppInfo& request, Msg_CAB2APP_AppInfo& result, int) {
            // Taken from the request even for the personal list, where the type is not sent to the
            // server.
            result.Type = request.Type;
            return true;
        });
}

int CABWorker::_On_Add_App(const Job& job)
{
    return Exchange<CABAppIDs, CABAppResult>(job, Url(QStringLiteral("v1/apps/me")), JsonHttpTransport::kPost,
                                             {200, 201});
}

int CABWorker::_On_Del_App(const Job& job)
{
    return Exchange<CABAppIDs, CABAppResult>(job, Url(QStringLiteral("v1/apps/me/del/multi")),
                                             JsonHttpTransport::kPost, {200, 201});
}

// Unlike the other handlers it reads XML text, not a byte stream, and it posts an XML answer on
// every path, including the refused ones.
int CABWorker::_On_Get_OthersFace(const Job& job)
{
    static const char kFn[] = "CABWorker::_On_Get_OthersFace";
    const QString xml = QString::fromUtf8(job.body);
    RCS_LOG(kWorkerInf, kFn, "请求头像 内容%s", job.body.constData());
    CAB_GetFriendFace request;
    request.FromXml(xml);
    CAB_GetFaceResult answer;
    // The answer goes out under a fixed sequence number, so the user id and face type are what
    // link it to the request.
    answer.friendUserID = request.friendUserID;
    answer.faceType = request.faceType;
    answer.facePath = QStringLiteral("");
    int rc = -1;

    // The folder and the credentials come from the same snapshot, so a picture fetched for one
    // account is not filed under another.
    const KovAuthSnapshot auth = GetAuthSnapshot();
    QString url;
    // The picture may only land in the current account's contact-picture folder.
    const QString folder = GetClientPath(kPathUserContactFace, auth.userId);
    // Both checks come before the transport exists, and `url` is filled only when this first one
    // succeeds. A refusal skips the download but still falls through to the post below.
    if (!CABUrlRules::JoinServerPath(m_baseUrl, request.faceUrl, &url)) {
        RCS_LOG(kWorkerErr, kFn, "%s", "the picture address is not a path of the address-book server");
    } else if (!CABUrlRules::IsFileInFolder(folder, request.facePath)) {
        RCS_LOG(kWorkerErr, kFn, "%s", "the picture file is outside the contact-picture folder");
    } else {
        JsonHttpTransport transport(kWorkerAgent);
        // The face download has its own fixed limit, already in milliseconds, in place of the
        // snapshot's timeout.
        Prepare(transport, auth, kFaceTimeoutMs);
        transport.setRequestHeader("Content-Type", "application/json; charset=UTF-8");
        transport.setRequestHeader("Content-Encoding", "gzip");
        QString picture;
        const int status = transport.requestJson(url, QString::fromLatin1(JsonHttpTransport::kPictureTag),
                                                 picture, JsonHttpTransport::kGet);
        if (status == 200 || status == 201) {
            const std::string written =
                SaveBase64Picture(picture.toStdString(), request.facePath.toLocal8Bit().toStdString());
            // An empty name means that no file was written; rc then stays -1 and the answer's path
            // stays empty. On success the answer carries the name that SaveBase64Picture returned,
            // not the requested one.
            if (!written.empty()) {
                answer.isSuccess = true;
                answer.facePath = QString::fromLocal8Bit(written.c_str());
                rc = 0;
            }
        } else {
            RCS_LOG(kWorkerErr, kFn, "The return code is error : %d", status);
        }
    }
    const QByteArray bytes = answer.ToXml().toUtf8();
    // The flag is true even after a failure, so the outcome has to be read from the XML itself.
    PostResponseToAPP(kMsgCABGetOthersFace, kCABOthersFaceAnswerSeq, bytes.constData(), bytes.size(), true);
    return rc;
}
