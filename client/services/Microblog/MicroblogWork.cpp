#include "client/services/Microblog/MicroblogWork.h"

#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/MsgHeader.h"
#include "client/core/UrlConfigMap.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/Microblog/MicroblogHttpConnection.h"
#include "client/services/Microblog/MicroblogMessages.h"
#include "client/services/Microblog/MicroblogPlatList.h"
#include "client/services/Microblog/MicroblogServer.h"

#include <chrono>
#include <memory>
#include <thread>

namespace eLum {

namespace {

constexpr int kWorkErr = 0;
constexpr int kWorkWar = 1;
constexpr int kWorkInf = 2;
constexpr int kWorkPost = 1;
const char kWorkUserAgent[] = "Mozilla/5.0";

std::atomic<quint64> g_serials{0};

// A connection for one XML request: the user agent, the time-out, the stop flag and the current
// Authorization value (read whole under the observer's lock).
std::unique_ptr<MicroblogHttpConnection> XmlConnection(const KovAuthObserver& credentials,
                                                       const std::atomic<bool>* abort)
{
    auto connection = std::make_unique<MicroblogHttpConnection>(kWorkUserAgent);
    connection->SetTimeout(MicroblogWork::kTimeoutMs);
    connection->SetAbortFlag(abort);
    connection->AddHeader("Authorization", credentials.GetAuthorization().toLatin1().constData());
    return connection;
}

void PostResult(qint32 msgId, quint32 seqId, bool result)
{
    KovEventMgr::Post(new KovBaseEvent(msgId, static_cast<qint32>(seqId), QByteArray(), result));
}

}  // namespace

MicroblogWork::MicroblogWork()
    : CIMEffectiveManager(0, kCapacity),
      m_baseUrl(UrlConfigMap::GetMbPlatUrl().toUtf8()),
      m_serial(++g_serials)
{
    m_attached = KovAuthMgr::GetInstance().Attach(this);
    if (!m_attached)
        RCS_LOG(kWorkErr, "MicroblogWork::MicroblogWork", "%s", "KovAuthMgr::GetInstance().Attach failed!");
}

MicroblogWork::~MicroblogWork()
{
    m_abort.store(true);
    JoinThread();
    if (!KovAuthMgr::GetInstance().Detach(this))
        RCS_LOG(kWorkWar, "MicroblogWork::~MicroblogWork", "%s", "KovAuthMgr::GetInstance().Detach failed!");
    // Requests the thread never took out.
    std::lock_guard<std::mutex> hold(m_pendingLock);
    for (ELumObject* request : m_pending)
        delete request;
    m_pending.clear();
}

bool MicroblogWork::OffDuty(qint32 timeoutMs)
{
    m_abort.store(true);
    return CIMEffectiveManager::OffDuty(timeoutMs);
}

QString MicroblogWork::BuildAuth()
{
    const QByteArray pair = (GetUserId() + QLatin1Char(':') + GetToken()).toUtf8();
    return QStringLiteral("Basic ") + QString::fromLatin1(pair.toBase64());
}

bool MicroblogWork::Queue(const char* data, qint32 length, ELumObject* request)
{
    if (request) {
        std::lock_guard<std::mutex> hold(m_pendingLock);
        m_pending.insert(request);
    }
    if (Message(data, length, request, true, true))
        return true;
    if (request) {
        std::lock_guard<std::mutex> hold(m_pendingLock);
        m_pending.erase(request);
    }
    return false;
}

bool MicroblogWork::Adopt(ELumObject* request)
{
    std::lock_guard<std::mutex> hold(m_pendingLock);
    return m_pending.erase(request) == 1;
}

void MicroblogWork::Pause()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPauseMs);
    while (!m_abort.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

int MicroblogWork::OnMessage(MessageItem* item)
{
    static const char kFn[] = "MicroblogWork::OnMessage";
    // The request object is the worker's from here on, whatever happens to the item.
    std::unique_ptr<ELumObject> request(item && item->pTarget && Adopt(item->pTarget) ? item->pTarget
                                                                                      : nullptr);
    const int headerSize = GetMsgHeaderSize();
    if (headerSize <= 0) {
        RCS_LOG(kWorkErr, kFn, "%s", "MsgHeader小于0!");
        return -1;
    }
    if (!item || !item->pData || item->iLength < headerSize) {
        RCS_LOG(kWorkErr, kFn, "%s", "MsgHeaderFromByteStream failed!");
        return -1;
    }
    // Requests still queued when the worker stops are destroyed unsent.
    if (IsStopping())
        return 0;
    MsgHeader header;
    MsgHeaderFromByteStream(item->pData, item->iLength, &header);
    RCS_LOG(kWorkInf, kFn, "MicroblogWorker::OnMessage, MsgID = %d, SeqId = %d",
            static_cast<qint32>(header.msgId), static_cast<qint32>(header.seqId));
    const char* body = item->pData + headerSize;
    const int length = item->iLength - headerSize;
    switch (header.msgId) {
        case kMsgMbBind:
            _OnBindMicroblogPlat(header, body, length, request.get());
            break;
        case kMsgMbUnbind:
            _OnUnbindMicroblogPlat(header, body, length, request.get());
            break;
        case kMsgMbSearch:
            _OnQueryMicroblogPlatInfoList(header, body, length, request.get());
            break;
        case kMsgMbRelease:
            _OnReleaseServlet(header, body, length, request.get());
            break;
        case kMsgMbReleasePic:
            _OnReleasePicServlet(header, body, length, request.get());
            break;
        default:
            break;
    }
    return 0;
}

void MicroblogWork::_OnBindMicroblogPlat(const MsgHeader& header, const char*, int, ELumObject* request)
{
    RCS_FUNC_TRACE("MicroblogWork::_OnBindMicroblogPlat");
    BindOrUnbind(header, request, true);
}

void MicroblogWork::_OnUnbindMicroblogPlat(const MsgHeader& header, const char*, int, ELumObject* request)
{
    RCS_FUNC_TRACE("MicroblogWork::_OnUnbindMicroblogPlat");
    BindOrUnbind(header, request, false);
}

void MicroblogWork::BindOrUnbind(const MsgHeader& header, ELumObject* object, bool bind)
{
    auto* request = dynamic_cast<RequestBindOrUnbingThirdMicroblog*>(object);
    if (!request)
        return;
    const auto connection = XmlConnection(*this, &m_abort);
    ResponseBindOrUnbingThirdMicroblog answer;
    connection->RequestMicroblog(GetBindUrl().constData(), *request, answer, kWorkPost);
    // The result goes to the record and then to the bus on the GUI thread, where the list and its
    // records live; the record travels with it, so it is released there too.
    std::shared_ptr<ThirdMicroblogInfo> platform = request->TakePlatform();
    const QString account = bind ? request->GetMbAccount() : QString();
    const qint32 code = answer.resultCode;
    const QString userId = answer.weibouserid;
    const qint32 msgId = static_cast<qint32>(header.msgId);
    const quint32 seqId = header.seqId;
    MicroblogWorkInterface::RunOnGuiThread(m_serial, [platform, code, userId, account, msgId, seqId] {
        if (platform)
            platform->ApplyBindResult(code, userId, account);
        PostResult(msgId, seqId, code == 0);
    });
}

void MicroblogWork::_OnQueryMicroblogPlatInfoList(const MsgHeader&, const char*, int, ELumObject* object)
{
    RCS_FUNC_TRACE("MicroblogWork::_OnQueryMicroblogPlatInfoList");
    auto* request = dynamic_cast<RequestSearchThirdMicroblog*>(object);
    if (!request)
        return;
    const auto connection = XmlConnection(*this, &m_abort);
    ReponseSearchThirdMicroblog answer;
    connection->RequestMicroblog(GetSearchUrl().constData(), *request, answer, kWorkPost);
    if (answer.resultCode != 0)
        return;
    RCS_LOG(kWorkInf, "MicroblogWork::_OnQueryMicroblogPlatInfoList", "%s", "Get Thrid Microblog Platform. ");
    const QList<ThirdMicroblogStatus> platforms = answer.platforms;
    MicroblogWorkInterface::RunOnGuiThread(m_serial, [platforms] {
        if (MicroblogPlatList* list = MicroblogServer::GetInstance().GetPlatList())
            list->Update(platforms);
    });
}

void MicroblogWork::_OnReleaseServlet(const MsgHeader& header, const char*, int, ELumObject* object)
{
    RCS_FUNC_TRACE("MicroblogWork::_OnReleaseServlet");
    auto* request = dynamic_cast<ReleaseMicroblog*>(object);
    if (!request)
        return;
    RCS_LOG(kWorkInf, "MicroblogWork::_OnReleaseServlet", "%s", "start shared!--------------------------003");
    ReleaseMicroblog answer;
    for (const QString& text : request->GetTexts()) {
        if (m_abort.load())
            return;
        const auto connection = XmlConnection(*this, &m_abort);
        request->SetStatus(text);
        connection->RequestMicroblog(GetReleaseUrl().constData(), *request, answer, kWorkPost);
        if (answer.GetRetn() == ReleaseMicroblog::NeedBindCode()) {
            PostResult(kMsgMbNeedBind, header.seqId, false);
            return;
        }
        Pause();
    }
    PostResult(kMsgMbRelease, header.seqId, answer.IsSuccess());
}

void MicroblogWork::_OnReleasePicServlet(const MsgHeader& header, const char*, int, ELumObject* object)
{
    RCS_FUNC_TRACE("MicroblogWork::_OnReleasePicServlet");
    auto* request = dynamic_cast<ReleaseSendMicroblogPic*>(object);
    if (!request)
        return;
    MicroblogHttpConnection connection(kWorkUserAgent);
    connection.AddHeader("Content-Type", request->GetContentType().toUtf8().constData());
    connection.SetTimeout(kTimeoutMs);
    connection.SetAbortFlag(&m_abort);
    // No Authorization header: the credentials travel in the form parts.
    const QByteArray body = request->BuildBody();
    connection.AddHeader("Content-Length", QByteArray::number(body.size()).constData());
    ReleaseMicroblog answer;
    connection.RequestMicroblog(GetReleasePicUrl().constData(), body, answer, kWorkPost);
    Pause();
    if (answer.GetRetn() == ReleaseMicroblog::NeedBindCode())
        PostResult(kMsgMbNeedBind, header.seqId, false);
    else
        PostResult(kMsgMbReleasePic, header.seqId, answer.IsSuccess());
}

}  // namespace eLum
