// The microblog service against the operator's gateway or scripted answers: the requester queues on
// the worker, the worker posts to the gateway, and results reach the platform list (on the GUI
// thread) and the event bus.
#include "client/core/KovAuthMgr.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/MsgHeader.h"
#include "client/core/RcsLogHolder.h"
#include "client/core/UrlConfigMap.h"
#include "client/core/log/LogOne.h"
#include "client/services/Microblog/MicroblogHttpConnection.h"
#include "client/services/Microblog/MicroblogMessages.h"
#include "client/services/Microblog/MicroblogPlatList.h"
#include "client/services/Microblog/MicroblogServer.h"
#include "client/services/Microblog/MicroblogWork.h"
#include "operator/auth/HttpPeerServer.h"
#include "operator/microblog/MicroblogGateway.h"
#include "tests/client/core/ConfigFixture.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include <atomic>

using mirelpeers::HttpPeerAnswer;
using mirelpeers::HttpPeerRequest;
using mirelpeers::HttpPeerServer;
using namespace eLum;

namespace {

struct SeenEvent
{
    qint32 msgId;
    qint32 seqId;
    bool result;
};

class EventSink : public QObject
{
public:
    EventSink() { KovEventMgr::GetInstance()->Attach(this); }
    ~EventSink() override { KovEventMgr::GetInstance()->Detach(this); }

    bool WaitCount(int count, int timeoutMs = 30000)
    {
        return mireltest::WaitFor([&] { return events.size() >= count; }, timeoutMs);
    }
    QList<SeenEvent> events;

protected:
    void customEvent(QEvent* event) override
    {
        if (const auto* e = dynamic_cast<const KovBaseEvent*>(event))
            if ((e->GetMsgId() & 0xFF00) == 0xB000)
                events.append(SeenEvent{e->GetMsgId(), e->GetSeqId(), e->GetResult()});
    }
};

// What the platform list's listener and a record's observer saw, and on which thread.
struct Seen
{
    int listCalls = 0;
    int observerCalls = 0;
    bool changed = false;
    bool offGuiThread = false;
};

void OnList(void* context, MicroblogPlatList*)
{
    auto* seen = static_cast<Seen*>(context);
    ++seen->listCalls;
    seen->offGuiThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
}

void OnBind(void* context, bool changed, ThirdMicroblogInfo*)
{
    auto* seen = static_cast<Seen*>(context);
    ++seen->observerCalls;
    seen->changed = changed;
    seen->offGuiThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
}

const char kPassword[] = "mb-secret-password";
const char kToken[] = "alice-token-1234";

class MicroblogServiceTest : public ConfigFixture
{
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        ASSERT_TRUE(gateway.Open(tmp.path() + "/microblog"));
        QJsonObject config{{"microblog", QJsonObject{{"failText", "#fail"}}}};
        gateway.Load(config);
        ASSERT_TRUE(http.Start([this](const HttpPeerRequest& r) { return gateway.Handle(r); }));
        logPath = (tmp.path() + "/trace.log").toStdString();
        savedLog = *RcsMessageLogHandle();
        log = CreateLog(logPath.c_str());
        log->SetLevel(3);
        *RcsMessageLogHandle() = log;
        KovAuthMgr::GetInstance().SetAuthInfo(QStringLiteral("sys-alice"), QStringLiteral("alice"),
                                              QString::fromLatin1(kToken), 3600);
    }
    void TearDown() override
    {
        MicroblogServer::GetInstance().Stop();
        *RcsMessageLogHandle() = savedLog;
        http.Stop();
        ConfigFixture::TearDown();
    }

    void StartAgainst(const QString& base)
    {
        UrlConfigMap::GetInstance().Replace({{QStringLiteral("mbplaturl"), base + QStringLiteral("/")}});
        MicroblogServer::GetInstance().Stop();
        MicroblogServer::GetInstance().Start();
        ASSERT_NE(MicroblogServer::GetInstance().GetRequester(), nullptr);
        ASSERT_NE(MicroblogServer::GetInstance().GetPlatList(), nullptr);
    }

    // The platform list as the gateway gives it, after the listener was told.
    ThirdMicroblogInfo* Platform(Seen& seen)
    {
        MicroblogPlatList* list = MicroblogServer::GetInstance().GetPlatList();
        list->SetSecondListener(&seen, &OnList);
        const int before = seen.listCalls;
        MicroblogServer::GetInstance().QueryPlatList();
        EXPECT_TRUE(mireltest::WaitFor([&] { return seen.listCalls > before; }, 30000));
        return list->FindPlat(QStringLiteral("SINA_WEIBO"));
    }

    // A text post of several pieces in one request, as the worker takes it.
    int PostPieces(quint32 seqId, const QStringList& pieces)
    {
        auto* request = new ReleaseMicroblog();
        for (const QString& piece : pieces)
            request->AddText(piece);
        request->SetKovAccount(QStringLiteral("alice"));
        request->SetKovToken(QString::fromLatin1(kToken));
        return MicroblogServer::GetInstance().GetRequester()->PostRequestToWorker(
            kMsgMbRelease, seqId, request, "ReleaseServlet", 14);
    }

    QByteArray LogText()
    {
        QFile file(QString::fromStdString(logPath));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    int PostsTo(const char* path) const
    {
        int n = 0;
        for (const HttpPeerRequest& r : http.Requests())
            n += r.path == path ? 1 : 0;
        return n;
    }

    mirelpeers::MicroblogGateway gateway{[](const QString& user, const QString& token) {
        return user == QLatin1String("alice") && token == QLatin1String(kToken);
    }};
    HttpPeerServer http;
    EventSink sink;
    std::string logPath;
    LogOne* savedLog = nullptr;
    LogOne* log = nullptr;
};

}  // namespace

TEST_F(MicroblogServiceTest, BindPostAndUnbindThroughTheGateway)
{
    StartAgainst(http.BaseUrl());
    Seen seen;
    ThirdMicroblogInfo* platform = Platform(seen);
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->GetBindState(), kMbUnbound);
    MicroblogRequester* requester = MicroblogServer::GetInstance().GetRequester();

    // Before any binding the gateway asks for one.
    EXPECT_EQ(requester->ReleaseServlet(40, QStringLiteral("too early")), MicroblogRequester::kQueued);
    ASSERT_TRUE(sink.WaitCount(1));
    EXPECT_EQ(sink.events[0].msgId, kMsgMbNeedBind);
    EXPECT_EQ(sink.events[0].seqId, 40);
    EXPECT_FALSE(sink.events[0].result);

    ASSERT_TRUE(platform->AddObserver(&seen, &OnBind));
    platform->SetBindState(kMbBinding);
    EXPECT_EQ(requester->BindThridPlatform(41, QStringLiteral("SINA_WEIBO"), QStringLiteral("alice@weibo"),
                                           QString::fromLatin1(kPassword), platform),
              MicroblogRequester::kQueued);
    ASSERT_TRUE(sink.WaitCount(2));
    EXPECT_EQ(sink.events[1].msgId, kMsgMbBind);
    EXPECT_EQ(sink.events[1].seqId, 41);
    EXPECT_TRUE(sink.events[1].result);
    // The record took the result before the event reached the bus.
    EXPECT_EQ(platform->GetBindState(), kMbBound);
    EXPECT_TRUE(platform->IsBind());
    EXPECT_EQ(platform->mbaccount, "alice@weibo");
    EXPECT_FALSE(platform->weibouserid.isEmpty());
    EXPECT_EQ(seen.observerCalls, 1);
    EXPECT_TRUE(seen.changed);

    // Three pieces in one request, all accepted, about a second apart, and one result.
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(PostPieces(42, {QStringLiteral("一"), QStringLiteral("二 \U0001F600"), QStringLiteral("三")}),
              MicroblogRequester::kQueued);
    ASSERT_TRUE(sink.WaitCount(3));
    EXPECT_GE(timer.elapsed(), 2000);
    EXPECT_EQ(sink.events[2].msgId, kMsgMbRelease);
    EXPECT_EQ(sink.events[2].seqId, 42);
    EXPECT_TRUE(sink.events[2].result);
    const auto posts = gateway.BindingOf(QStringLiteral("alice")).posts;
    ASSERT_EQ(posts.size(), 3);
    EXPECT_EQ(posts[1].text, QStringLiteral("二 \U0001F600"));

    // Piece two is refused with "0203": two requests, one need-bind event, no post result.
    const int before = PostsTo("/servlet/ReleaseServlet");
    EXPECT_EQ(PostPieces(43, {QStringLiteral("a"), QStringLiteral("b #fail"), QStringLiteral("c")}),
              MicroblogRequester::kQueued);
    ASSERT_TRUE(sink.WaitCount(4));
    EXPECT_EQ(sink.events[3].msgId, kMsgMbNeedBind);
    EXPECT_EQ(sink.events[3].seqId, 43);
    EXPECT_EQ(PostsTo("/servlet/ReleaseServlet") - before, 2);

    // A picture: credentials in the form, none in a header, the exact length.
    QByteArray picture(70000, '\0');
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<char>(i * 13);
    const QString file = tmp.path() + "/shot.jpg";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(picture);
    out.close();
    EXPECT_EQ(requester->ReleaseServletPic(44, file, QString()), MicroblogRequester::kQueued);
    ASSERT_TRUE(sink.WaitCount(5));
    EXPECT_EQ(sink.events[4].msgId, kMsgMbReleasePic);
    EXPECT_TRUE(sink.events[4].result);
    const HttpPeerRequest sent = http.Requests().back();
    EXPECT_EQ(sent.path, "/servlet/ReleasePicServlet");
    EXPECT_FALSE(sent.headers.contains("authorization"));
    EXPECT_EQ(sent.headers.value("content-length").toInt(), sent.body.size());
    EXPECT_TRUE(sent.headers.value("content-type").startsWith("multipart/form-data; boundary="));
    const auto kept = gateway.BindingOf(QStringLiteral("alice")).posts;
    ASSERT_EQ(kept.size(), 5);
    EXPECT_EQ(kept.back().text, QStringLiteral("分享图片"));
    EXPECT_EQ(kept.back().pictureName, "shot.jpg");
    QFile held(tmp.path() + "/microblog/" + kept.back().pictureFile);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    EXPECT_TRUE(held.readAll() == picture);

    // Unbind: the record is unbound with an empty account.
    platform->SetBindState(kMbUnbinding);
    EXPECT_EQ(
        requester->UnBindThridPlatform(45, QStringLiteral("SINA_WEIBO"), QString(), QString(), platform),
        MicroblogRequester::kQueued);
    ASSERT_TRUE(sink.WaitCount(6));
    EXPECT_EQ(sink.events[5].msgId, kMsgMbUnbind);
    EXPECT_TRUE(sink.events[5].result);
    EXPECT_EQ(platform->GetBindState(), kMbUnbound);
    EXPECT_FALSE(platform->IsBind());
    EXPECT_TRUE(platform->mbaccount.isEmpty());
    EXPECT_EQ(seen.observerCalls, 2);
    EXPECT_FALSE(seen.offGuiThread);

    // Every XML request carried the Basic credentials of the user id and token.
    for (const HttpPeerRequest& r : http.Requests()) {
        if (r.path != "/servlet/ReleasePicServlet") {
            EXPECT_EQ(r.headers.value("authorization"),
                      "Basic " + QByteArray(QByteArray("alice:") + kToken).toBase64());
        }
    }
    // Neither the token nor the microblog password reached the log.
    MicroblogServer::GetInstance().Stop();
    const QByteArray text = LogText();
    EXPECT_TRUE(text.contains("BindMBlogAccount")) << text.right(2000).constData();
    EXPECT_FALSE(text.contains(kToken));
    EXPECT_FALSE(text.contains(kPassword));
    EXPECT_FALSE(text.contains(QByteArray(QByteArray("alice:") + kToken).toBase64()));
}

TEST_F(MicroblogServiceTest, FailedExchangesFallBackAndStrayItemsAreIgnored)
{
    // Nothing listens there: the bind fails and the record falls back.
    HttpPeerServer closed;
    ASSERT_TRUE(closed.Start([](const HttpPeerRequest&) { return HttpPeerAnswer(); }));
    const QString gone = closed.BaseUrl();
    closed.Stop();
    StartAgainst(gone);
    MicroblogPlatList* list = MicroblogServer::GetInstance().GetPlatList();
    ThirdMicroblogStatus listed;
    listed.weiboid = QStringLiteral("SINA_WEIBO");
    list->Update({listed});
    ThirdMicroblogInfo* platform = list->FindPlat(QStringLiteral("SINA_WEIBO"));
    ASSERT_NE(platform, nullptr);
    platform->SetBindState(kMbBinding);
    MicroblogRequester* requester = MicroblogServer::GetInstance().GetRequester();
    ASSERT_EQ(requester->BindThridPlatform(7, QStringLiteral("SINA_WEIBO"), QStringLiteral("u"),
                                           QString::fromLatin1(kPassword), platform),
              MicroblogRequester::kQueued);
    // A list refresh that drops the platform while its request runs: the record lives on.
    list->Update({});
    ASSERT_TRUE(sink.WaitCount(1));
    EXPECT_EQ(sink.events[0].msgId, kMsgMbBind);
    EXPECT_FALSE(sink.events[0].result);

    // Against the gateway: a result id queued as a request, and a record of the wrong class for
    // its id, send nothing and raise nothing.
    StartAgainst(http.BaseUrl());
    requester = MicroblogServer::GetInstance().GetRequester();
    EXPECT_EQ(requester->PostRequestToWorker(kMsgMbNeedBind, 8, new ReleaseMicroblog(), "x", 1),
              MicroblogRequester::kQueued);
    EXPECT_EQ(requester->PostRequestToWorker(kMsgMbBind, 9, new ReleaseMicroblog(), "x", 1),
              MicroblogRequester::kQueued);
    // A search after them shows they were handled (the worker takes items in order).
    Seen seen;
    ASSERT_NE(Platform(seen), nullptr);
    EXPECT_EQ(http.Requests().size(), 1u);
    EXPECT_EQ(sink.events.size(), 1);
}

TEST_F(MicroblogServiceTest, AFullQueueRefusesThePostAndDestroysItsRecord)
{
    HttpPeerServer held;
    ASSERT_TRUE(held.Start([](const HttpPeerRequest&) {
        HttpPeerAnswer a;
        a.hold = true;
        return a;
    }));
    StartAgainst(held.BaseUrl());
    MicroblogRequester* requester = MicroblogServer::GetInstance().GetRequester();
    ASSERT_EQ(requester->ReleaseServlet(1, QStringLiteral("first")), MicroblogRequester::kQueued);
    ASSERT_TRUE(mireltest::WaitFor([&] { return held.HeldCount() == 1; }, 20000));
    MicroblogWork* worker = MicroblogWorkInterface::GetWorker();
    ASSERT_NE(worker, nullptr);
    for (int i = 0; i < worker->GetCapacity(); ++i)
        ASSERT_EQ(requester->ReleaseServlet(2, QStringLiteral("queued")), MicroblogRequester::kQueued) << i;
    // The refused record is destroyed here (the leak checker of the sanitizer build sees it).
    EXPECT_EQ(requester->ReleaseServlet(3, QStringLiteral("refused")), MicroblogRequester::kRefused);
    EXPECT_EQ(worker->GetDropCount(), 1);
    // Stopping ends the held exchange and destroys what is still queued, unsent.
    MicroblogServer::GetInstance().Stop();
    held.ReleaseHeld();
    EXPECT_LT(held.Requests().size(), 10u);
    EXPECT_TRUE(LogText().contains("Message failed!"));
    held.Stop();
}

TEST_F(MicroblogServiceTest, ConnectionResultCodes)
{
    std::atomic<int> status{200};
    std::atomic<int> proxyAsks{0};
    HttpPeerServer scripted;
    ASSERT_TRUE(scripted.Start([&](const HttpPeerRequest&) {
        HttpPeerAnswer a;
        a.status = status.load();
        if (a.status == 407 && proxyAsks.fetch_add(1) > 0)
            a.status = 200;
        if (a.status == 200 || a.status == 201)
            a.body = status.load() == 200 ? QByteArray() : QByteArray("<mb><retn>0</retn></mb>");
        return a;
    }));
    const QByteArray url = scripted.BaseUrl().toUtf8() + "/servlet/BindMBlogAccount";
    struct Case
    {
        int status;
        int result;
        qint32 code;
    };
    const Case cases[] = {{200, -1, -1}, {302, 2, -1}, {500, 2, -1}, {201, 0, 0}, {407, 0, 0}};
    for (const Case& c : cases) {
        status = c.status;
        proxyAsks = 0;
        MicroblogHttpConnection connection("Mozilla/5.0");
        connection.SetTimeout(10000);
        RequestSearchThirdMicroblog request;
        ReponseSearchThirdMicroblog answer;
        EXPECT_EQ(connection.RequestMicroblog(url.constData(), request, answer, 1), c.result) << c.status;
        EXPECT_EQ(answer.resultCode, c.code) << c.status;
    }
    const size_t sent = scripted.Requests().size();
    MicroblogHttpConnection connection("Mozilla/5.0");
    RequestSearchThirdMicroblog request;
    ReponseSearchThirdMicroblog answer;
    EXPECT_EQ(connection.RequestMicroblog("", request, answer, 1), -1);
    EXPECT_EQ(connection.RequestMicroblog(nullptr, QByteArray("x"), answer, 1), -1);
    EXPECT_EQ(connection.RequestMicroblog("ftp://127.0.0.1/x", request, answer, 1), 1);
    EXPECT_EQ(scripted.Requests().size(), sent);
    // The XML type by default; a picture post's own type replaces it.
    status = 201;
    connection.AddHeader("Content-Type", "multipart/form-data; boundary=abc");
    EXPECT_EQ(connection.RequestMicroblog(url.constData(), QByteArray("--abc--\r\n"), answer, 1), 0);
    EXPECT_EQ(scripted.Requests().back().headers.value("content-type"), "multipart/form-data; boundary=abc");
    EXPECT_EQ(scripted.Requests()[0].headers.value("content-type"), "text/xml;charset=UTF-8");
    scripted.Stop();
}
