// Downloads through the service: the address rule of the type, the two result events in their
// order with the pair bookkeeping, a created folder, and the answers that fail.
#include "client/core/UrlConfigMap.h"
#include "client/logic/Transfer/DownloadService.h"
#include "operator/auth/HttpPeerServer.h"
#include "tests/client/logic/Transfer/TransferEvents.h"
#include "tests/peers/NginxPeer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThreadPool>

namespace {

// Adds one wait to the shared fixture. The temporary folder, the credentials and the recorder in
// m_events come from TransferFixture, which builds them anew for each test.
class DownloadServiceTest : public TransferFixture
{
protected:
    // Waits for every result of `count` downloads and the service's bookkeeping of them.
    void WaitForResults(int count)
    {
        // The order matters. The recorded events show that the results have arrived, but a pool
        // thread may still be finishing its task, so the pool is drained next. Only then are the
        // remaining posted events delivered. Qt does not deliver events posted during a
        // sendPostedEvents() call within that same call, so the second call picks up whatever the
        // first one's handlers posted.
        EXPECT_TRUE(m_events->WaitForCount(CDownloadService::kResultEvent, count));
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
    }
};

}  // namespace

TEST(DownloadTaskUrl, TheTypeIsAppendedExceptToAvatarAddresses)
{
    // Neither the type nor the address decides alone: type 1 leaves this address as it is, type 2
    // extends the same address, and type 1 still extends the /file address. Each address already
    // has a query, so the parameter is joined with "&".
    const QString avatar = "http://h/v1/photos/profiles/7?size=1";
    EXPECT_EQ(CDownloadTask::RequestUrl(1, avatar), avatar);
    EXPECT_EQ(CDownloadTask::RequestUrl(2, avatar), avatar + "&type=2");
    EXPECT_EQ(CDownloadTask::RequestUrl(1, "http://h/file?id=3"), QString("http://h/file?id=3&type=1"));
}

TEST_F(DownloadServiceTest, FetchesIntoANewFolderAndPostsBothResultsInOrder)
{
    // MakeFile opens its file without creating folders, so www has to exist first.
    QDir().mkpath(m_folder.FilePath("www"));
    // The size is 3145745 bytes, which MakeFile writes as 48 blocks of 64 KiB and a rest of 17
    // bytes, so the served file does not end on a block boundary.
    const QString served = MakeFile("www/pic.jpg", 3 * 1024 * 1024 + 17);
    mirelpeers::NginxPeer nginx;
    ASSERT_TRUE(nginx.Start(m_folder.FilePath("www")));
    // The service checks an address against the configured servers, so the peer has to be entered
    // before the first DownloadFile call; otherwise the call would return -1.
    UrlConfigMap::GetInstance().Replace({{"rifurl", nginx.Url("/")}});

    CDownloadService* service = CDownloadService::GetInstance();
    const QString url = nginx.Url("/pic.jpg?id=1");
    // Nothing in the test creates deep/er, so a file at this path shows that the download made
    // both folder levels.
    const QString target = m_folder.FilePath("deep/er/pic.jpg");
    // The context value needs more than 32 bits. Cut down to 32 bits it would come back as
    // 0x34567890, and the comparison with the decoded result further down would fail.
    ASSERT_EQ(service->DownloadFile(2, url, target, TransferContext{4, 0x1234567890LL}, "msg-7", 5), 0);
    EXPECT_TRUE(service->IsUrlDownloading(url, target));
    // The same pair again starts a second task; the first result removes the pair.
    ASSERT_EQ(service->DownloadFile(2, url, target, TransferContext{4, 0x1234567890LL}, "msg-7", 5), 0);
    // Two tasks were accepted, so two result events are due even though both share one address and
    // one target.
    WaitForResults(2);
    EXPECT_FALSE(service->IsUrlDownloading(url, target));
    EXPECT_EQ(Sha256Of(target), Sha256Of(served));

    QList<qint32> order;
    // Progress events arrive in the same list and are skipped here, so the order covers the two
    // result ids alone.
    for (const SeenEvent& event : m_events->Events()) {
        if (event.msgId == CDownloadService::kServiceResultEvent ||
            event.msgId == CDownloadService::kResultEvent)
            order.append(event.msgId);
    }
    // The literal numbers pin the ids themselves: changing either constant breaks this list even
    // if the order stays right. The list also shows that the two events of one task stay next to
    // each other and do not interleave with those of the other task.
    EXPECT_EQ(order, (QList<qint32>{0x700A, 0x7009, 0x700A, 0x7009}));
    const SeenEvent first = m_events->Events(CDownloadService::kResultEvent).first();
    EXPECT_EQ(first.seqId, 888);
    EXPECT_EQ(m_events->Events(CDownloadService::kServiceResultEvent).first().seqId, 889);
    const DownloadFileResultInfo info = EventRecorder::Download(first);
    // The requester gets back the address it passed in, without the type parameter that was added
    // for the request.
    EXPECT_EQ(info.m_strUrl, url);
    EXPECT_EQ(info.m_strLocalPath, target);
    EXPECT_EQ(info.m_result, DownloadFileResult_Success);
    EXPECT_EQ(info.m_iType, 2);
    EXPECT_EQ(info.m_context.kind, 4);
    EXPECT_EQ(info.m_context.data, 0x1234567890LL);

    const QList<SeenEvent> progress = m_events->Events(CDownloadService::kProgressEvent);
    // This has to be an ASSERT, because first() and last() below may not be called on an empty
    // list.
    ASSERT_FALSE(progress.isEmpty());
    // The first progress event carries the HTTP status as its value and the content length as its
    // text, here 200 and "3145745". The transfer id and the number are the last two arguments of
    // DownloadFile, passed through unchanged.
    const DownloadProgressData head = EventRecorder::Progress(progress.first());
    EXPECT_EQ(head.m_iValue, 200);
    EXPECT_EQ(head.m_strStep, QString::number(3 * 1024 * 1024 + 17));
    EXPECT_EQ(head.m_strTransferId, QString("msg-7"));
    EXPECT_EQ(head.m_iNumber, 5);
    EXPECT_EQ(EventRecorder::Progress(progress.last()).m_strStep, QString("END"));
}

// Four downloads fail in four ways: a 200 without a body, a 201 with one, a 404, and a connection
// to a port where no server was started. Each still has to post a result, or the wait for four
// would time out.
TEST_F(DownloadServiceTest, EmptyAnswersAndOtherStatusesFail)
{
    mirelpeers::HttpPeerServer server;
    ASSERT_TRUE(server.Start([](const mirelpeers::HttpPeerRequest& request) {
        mirelpeers::HttpPeerAnswer answer;
        answer.contentType = "application/octet-stream";
        // /empty matches neither branch and gets the default answer, a 200 with no body.
        if (request.path == "/created") {
            answer.status = 201;
            answer.body = "made";
        } else if (request.path == "/missing") {
            answer.status = 404;
            answer.body = "no";
        }
        return answer;
    }));
    // Port 1 is listed as a configured server so that the last download passes the address check
    // and fails in the transfer. A refused address would return -1 at once, and this test needs
    // its result event.
    UrlConfigMap::GetInstance().Replace(
        {{"rifurl", server.BaseUrl() + "/"}, {"portalurl", "http://127.0.0.1:1/"}});
    CDownloadService* service = CDownloadService::GetInstance();
    const char* paths[] = {"/empty", "/created", "/missing"};
    // The targets become f/empty, f/created and f/missing in a folder that does not exist yet.
    // Whether f/created exists is left unchecked; the test asks only for its result to be a
    // failure.
    for (const char* path : paths)
        service->DownloadFile(2, server.BaseUrl() + path + "?a=b", m_folder.FilePath(QString("f") + path),
                              TransferContext{4, 0}, "", -1);
    // This target is a bare name with no folder part.
    service->DownloadFile(2, "http://127.0.0.1:1/x?a=b", "nofolder", TransferContext{4, 0}, "", -1);
    WaitForResults(4);
    for (const SeenEvent& event : m_events->Events(CDownloadService::kResultEvent))
        EXPECT_EQ(EventRecorder::Download(event).m_result, DownloadFileResult_Failure);
    EXPECT_FALSE(QFile::exists(m_folder.FilePath("f/empty")));
    EXPECT_FALSE(QFile::exists(m_folder.FilePath("f/missing")));
    // The type travels as a parameter, and the requester sees the address without it.
    for (const auto& request : server.Requests())
        EXPECT_TRUE(request.target.endsWith("?a=b&type=2")) << request.target.constData();
    // The downloads run in parallel, so any of the four may finish first. All four addresses end
    // in "?a=b", which makes the check independent of that order.
    EXPECT_EQ(
        EventRecorder::Download(m_events->Events(CDownloadService::kResultEvent).first()).m_strUrl.right(4),
        QString("?a=b"));
}

// Media addresses come from peers: one on a server the login answer does not name (here another
// port of the same loopback host) is refused at once and never requested, while the operator's
// own server on the next port is asked. Addresses that are no web addresses are refused too.
TEST_F(DownloadServiceTest, AddressesOffTheOperatorsServersAreNeverRequested)
{
    mirelpeers::HttpPeerServer operatorServer;
    mirelpeers::HttpPeerServer stranger;
    auto answer = [](const mirelpeers::HttpPeerRequest&) {
        mirelpeers::HttpPeerAnswer a;
        a.contentType = "image/png";
        a.body = "picture";
        return a;
    };
    ASSERT_TRUE(operatorServer.Start(answer));
    ASSERT_TRUE(stranger.Start(answer));
    UrlConfigMap::GetInstance().Replace(
        {{"rifurl", operatorServer.BaseUrl() + "/"}, {"xmppaddr", stranger.BaseUrl().mid(7)}});
    CDownloadService* service = CDownloadService::GetInstance();
    // In order: a server outside the permitted ones, a local file, another scheme, a web address
    // with an empty host, and text with no scheme.
    const QString refused[] = {stranger.BaseUrl() + "/get?fileid=p.png", "file:///etc/passwd",
                               "ftp://127.0.0.1/x", "http:///get", "nothing"};
    for (const QString& url : refused) {
        const QString target = m_folder.FilePath("in/refused.png");
        EXPECT_EQ(service->DownloadFile(2, url, target, TransferContext{4, 0}, "", -1), -1)
            << url.toStdString();
        // A refusal must leave no pair behind, or the address would count as downloading with no
        // result to clear it.
        EXPECT_FALSE(service->IsUrlDownloading(url, target));
    }
    ASSERT_EQ(service->DownloadFile(2, operatorServer.BaseUrl() + "/get?fileid=p.png",
                                    m_folder.FilePath("in/taken.png"), TransferContext{4, 0}, "", -1),
              0);
    // The wait also drains the pool, so a request to the stranger from a running task would be on
    // record before the counts below are read.
    WaitForResults(1);
    EXPECT_EQ(operatorServer.Requests().size(), 1u);
    EXPECT_TRUE(stranger.Requests().empty());
    EXPECT_FALSE(QFile::exists(m_folder.FilePath("in/refused.png")));
    EXPECT_TRUE(QFile::exists(m_folder.FilePath("in/taken.png")));
}
