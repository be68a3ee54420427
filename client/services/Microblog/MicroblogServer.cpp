#include "client/services/Microblog/MicroblogServer.h"

#include "client/core/KovEventMgr.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/services/Microblog/MicroblogMessages.h"
#include "client/services/Microblog/MicroblogPlatList.h"
#include "client/services/Microblog/MicroblogWork.h"
#include "client/services/common/ServiceQueue.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

namespace eLum {

namespace {

constexpr int kServerErr = 0;
constexpr int kServerInf = 2;
constexpr qint32 kStopTimeoutMs = 1000;

MicroblogWorkInterface* g_interface = nullptr;
MicroblogWork* g_pstMicroblogWorker = nullptr;
// The serial of the service's worker (0 for none), read by the jobs the worker hands over.
std::atomic<quint64> g_currentSerial{0};
// Held while a job is posted and taken by the job before it runs: Qt's posted-event queue orders
// the two already, but behind a lock of its library that race checkers cannot see.
std::mutex g_handOver;

template <typename Request>
void Credit(Request& request, MicroblogWork* worker)
{
    if (!worker)
        return;
    // One consistent pair: the newest completed credentials of the observer.
    const KovAuthSnapshot snapshot = worker->GetAuthSnapshot();
    request.SetKovAccount(snapshot.userId);
    request.SetKovToken(snapshot.token);
}

}  // namespace

// ----- the worker's front -----

qint32 MicroblogWorkInterface::Init()
{
    RCS_FUNC_TRACE("MicroblogWorkInterface::Init");
    if (!g_interface)
        g_interface = new MicroblogWorkInterface();
    if (!g_pstMicroblogWorker)
        g_pstMicroblogWorker = new MicroblogWork();
    g_currentSerial.store(g_pstMicroblogWorker->Serial());
    if (!g_pstMicroblogWorker->OnDuty()) {
        RCS_LOG(kServerErr, "MicroblogWorkInterface::Init", "%s", "g_pstMicroblogWorker->OnDuty() failed!");
        return 1;
    }
    return 0;
}

qint32 MicroblogWorkInterface::Uninit()
{
    RCS_FUNC_TRACE("MicroblogWorkInterface::Uninit");
    delete g_interface;
    g_interface = nullptr;
    MicroblogWork* worker = g_pstMicroblogWorker;
    if (!worker) {
        RCS_LOG(kServerErr, "MicroblogWorkInterface::Uninit", "%s", "NULL == g_pstMicroblogWorker");
        return 1;
    }
    // From here on nothing the old worker handed over runs.
    g_currentSerial.store(0);
    g_pstMicroblogWorker = nullptr;
    worker->OffDuty(kStopTimeoutMs);
    // The destructor ends the exchange in progress and joins the thread.
    delete worker;
    return 0;
}

qint32 MicroblogWorkInterface::Message(const char* header, qint32 headerLength, ELumObject* request,
                                       const char* body, qint32 bodyLength)
{
    static const char kFn[] = "MicroblogWorkInterface::Message";
    if (!header || !body || headerLength <= 0 || bodyLength <= 0) {
        RCS_LOG(kServerErr, kFn, "%s", "参数不合法!");
        return 1;
    }
    if (!g_pstMicroblogWorker) {
        RCS_LOG(kServerErr, kFn, "%s", "NULL == g_pstMicroblogWorker");
        return 1;
    }
    // One zeroed buffer with a zero byte after the body that the item's length does not count.
    std::unique_ptr<char[]> joined(new char[static_cast<size_t>(headerLength) + bodyLength + 1]());
    std::memcpy(joined.get(), header, static_cast<size_t>(headerLength));
    std::memcpy(joined.get() + headerLength, body, static_cast<size_t>(bodyLength));
    if (!g_pstMicroblogWorker->Queue(joined.get(), headerLength + bodyLength, request)) {
        RCS_LOG(kServerErr, kFn, "%s", "g_pstMicroblogWorker->Message failed!");
        return 1;
    }
    return 0;
}

MicroblogWorkInterface* MicroblogWorkInterface::Instance()
{
    if (!g_interface && Init() != 0)
        RCS_LOG(kServerErr, "MicroblogWorkInterface::Instance", "%s", "Init MicroblogWorker failed!");
    return g_interface;
}

MicroblogWork* MicroblogWorkInterface::GetWorker()
{
    return g_pstMicroblogWorker;
}

void MicroblogWorkInterface::RunOnGuiThread(quint64 workerSerial, std::function<void()> job)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    std::lock_guard<std::mutex> posting(g_handOver);
    QMetaObject::invokeMethod(
        app,
        [workerSerial, job = std::move(job)] {
            {
                std::lock_guard<std::mutex> taken(g_handOver);
            }
            if (workerSerial != 0 && g_currentSerial.load() == workerSerial)
                job();
        },
        Qt::QueuedConnection);
}

// ----- the requester -----

int MicroblogRequester::PostRequestToWorker(qint32 msgId, quint32 seqId, ELumObject* request,
                                            const char* text, int textLength)
{
    static const char kFn[] = "MicroblogRequester::PostRequestToWorker";
    RCS_FUNC_TRACE(kFn);
    std::unique_ptr<ELumObject> owned(request);
    const QByteArray header = ServiceQueue::HeaderBytes(msgId, seqId, textLength);
    if (header.isEmpty()) {
        RCS_LOG(kServerErr, kFn, "The stream or len is error : msgid=%d, seqid=%d", msgId,
                static_cast<qint32>(seqId));
        return kNoHeader;
    }
    if (!MicroblogWorkInterface::Instance() ||
        MicroblogWorkInterface::Message(header.constData(), header.size(), request, text, textLength) != 0) {
        RCS_LOG(kServerErr, kFn, "%s", "Message failed!");
        return kRefused;
    }
    // The worker's now.
    owned.release();
    return kQueued;
}

int MicroblogRequester::searcThridPlatform(quint32 seqId)
{
    auto* request = new RequestSearchThirdMicroblog();
    Credit(*request, MicroblogWorkInterface::GetWorker());
    static const char kText[] = "searcThridPlatform";
    return PostRequestToWorker(kMsgMbSearch, seqId, request, kText, static_cast<int>(std::strlen(kText)));
}

int MicroblogRequester::BindOrUnbind(qint32 msgId, quint32 seqId, const QString& weiboid,
                                     const QString& account, const QString& password, const char* state,
                                     ThirdMicroblogInfo* platform)
{
    // The request shares the record with the list, so a refresh in between cannot free it.
    MicroblogPlatList* list = MicroblogServer::GetInstance().GetPlatList();
    std::shared_ptr<ThirdMicroblogInfo> shared = list ? list->SharePlat(platform) : nullptr;
    auto* request = new RequestBindOrUnbingThirdMicroblog(weiboid, account, password,
                                                          QString::fromLatin1(state), std::move(shared));
    Credit(*request, MicroblogWorkInterface::GetWorker());
    const char* text = msgId == kMsgMbBind ? "BindThridPlatform" : "UnBindThridPlatform";
    return PostRequestToWorker(msgId, seqId, request, text, static_cast<int>(std::strlen(text)));
}

int MicroblogRequester::BindThridPlatform(quint32 seqId, const QString& weiboid, const QString& account,
                                          const QString& password, ThirdMicroblogInfo* platform)
{
    return BindOrUnbind(kMsgMbBind, seqId, weiboid, account, password, "1", platform);
}

int MicroblogRequester::UnBindThridPlatform(quint32 seqId, const QString& weiboid, const QString& account,
                                            const QString& password, ThirdMicroblogInfo* platform)
{
    return BindOrUnbind(kMsgMbUnbind, seqId, weiboid, account, password, "2", platform);
}

int MicroblogRequester::ReleaseServlet(quint32 seqId, const QString& text)
{
    RCS_LOG(kServerInf, "MicroblogRequester::ReleaseServlet", "%s",
            "start shared!--------------------------002");
    auto* request = new ReleaseMicroblog();
    request->AddText(text);
    Credit(*request, MicroblogWorkInterface::GetWorker());
    static const char kText[] = "ReleaseServlet";
    return PostRequestToWorker(kMsgMbRelease, seqId, request, kText, static_cast<int>(std::strlen(kText)));
}

int MicroblogRequester::ReleaseServletPic(quint32 seqId, const QString& picturePath, const QString& text)
{
    auto* request = new ReleaseSendMicroblogPic(picturePath, text);
    Credit(*request, MicroblogWorkInterface::GetWorker());
    static const char kText[] = "ReleaseServletPic";
    return PostRequestToWorker(kMsgMbReleasePic, seqId, request, kText, static_cast<int>(std::strlen(kText)));
}

// ----- the service -----

MicroblogServer& MicroblogServer::GetInstance()
{
    static MicroblogServer server;
    return server;
}

MicroblogServer::~MicroblogServer()
{
    // At process end the worker may be gone already; only what is left is stopped.
    delete m_requester;
    m_requester = nullptr;
    delete m_platList;
    m_platList = nullptr;
    if (MicroblogWorkInterface::GetWorker())
        MicroblogWorkInterface::Uninit();
}

void MicroblogServer::Start()
{
    if (!MicroblogWorkInterface::Instance()) {
        RCS_LOG(kServerErr, "MicroblogServer::Start", "%s", "The MicroblogInterface can not be null.");
        return;
    }
    if (!m_platList)
        m_platList = new MicroblogPlatList();
    if (!m_requester)
        m_requester = new MicroblogRequester(MicroblogWorkInterface::GetWorker());
    RCS_LOG(kServerInf, "MicroblogServer::Start", "%s", "microblog service started");
}

void MicroblogServer::Stop()
{
    delete m_requester;
    m_requester = nullptr;
    delete m_platList;
    m_platList = nullptr;
    if (MicroblogWorkInterface::Uninit() != 0)
        RCS_LOG(kServerErr, "MicroblogServer::Stop", "%s", "MicroblogWorkInterface::Uninit failed!");
}

void MicroblogServer::QueryPlatList()
{
    if (m_requester)
        m_requester->searcThridPlatform(GetNextSequenceId());
}

}  // namespace eLum
