// The HTTP file transfer requests against real servers: the progress protocol, the one resend
// after a proxy's 407, downloads that count only with a body and leave the target alone otherwise,
// and a proxy that wants credentials.
#include "client/logic/Message/UploadFileReq.h"
#include "client/logic/Transfer/FileTransferManager.h"
#include "client/services/common/ServiceConnection.h"
#include "operator/auth/HttpPeerServer.h"
#include "tests/client/logic/Transfer/TransferEvents.h"
#include "tests/peers/NginxPeer.h"
#include "tests/peers/ProxyPeer.h"

#include <QtCore/QFile>

#include <mutex>
#include <vector>

namespace {

// One call of the progress callback. The texts are copied into strings, so a step stays readable
// whatever the manager does with its buffers after the call.
struct Step
{
    qint32 value;
    std::string step;
    std::string transferId;
    qint32 number;
};

// Guards g_steps. The progress callback is a plain function pointer without a context argument, so
// the steps have to go to a global.
std::mutex g_stepsLock;
std::vector<Step> g_steps;

// Both texts must be non-null, because std::string cannot be built from a null pointer.
void RecordStep(qint32 value, const char* step, const char* transferId, qint32 number)
{
    std::lock_guard<std::mutex> lock(g_stepsLock);
    g_steps.push_back(Step{value, step, transferId, number});
}

// Swapping hands out the steps and empties the global list under one lock, so no step is lost or
// returned twice.
std::vector<Step> TakeSteps()
{
    std::lock_guard<std::mutex> lock(g_stepsLock);
    std::vector<Step> steps;
    steps.swap(g_steps);
    return steps;
}

// The setting that the reader lambdas return. They capture nothing and read this global when
// called, so a test can fill it before its requests without building a new reader type.
TransportProxySetting g_proxy;

class FileTransferManagerTest : public TransferFixture
{
protected:
    // Clears the proxy reader and any leftover steps, both of which are global and would otherwise
    // reach the next test.
    void TearDown() override
    {
        ServiceConnection::SetProxySettingReader(nullptr);
        TakeSteps();
        TransferFixture::TearDown();
    }
};

// A file that cannot be opened gives an empty array, the same as an empty file, so this cannot
// tell the two apart.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// One upload produces a fixed sequence of steps: the sent chunks, the status with the content
// length, BEGIN, the received bytes, SUCESS and END. The test walks the sequence from the front
// and checks the last two steps from the back, because the number of chunks in between is not
// fixed.
TEST_F(FileTransferManagerTest, ReportsProgressInTheProtocolOrder)
{
    mirelpeers::HttpPeerServer server;
    ASSERT_TRUE(server.Start([](const mirelpeers::HttpPeerRequest&) {
        mirelpeers::HttpPeerAnswer answer;
        answer.body = "<result><resultCode>0</resultCode></result>";
        return answer;
    }));
    const QByteArray body(300 * 1024, 'b');
    FileTransferManager manager("Mozilla/5.0");
    manager.SetTimeout(30000);
    manager.SetProgressCallBack(&RecordStep);
    // The starting text shows that the manager replaces the answer: appended output would fail the
    // comparison below.
    QByteArray answer = "untouched";
    const int status = manager.UploadFileProcess(server.BaseUrl() + "/up", body.constData(), body.size(),
                                                 &answer, "msg-1", 3, FileTransferManager::kPost);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(answer, QByteArray("<result><resultCode>0</resultCode></result>"));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].body, body);
    EXPECT_EQ(server.Requests()[0].headers.value("user-agent"), QByteArray("Mozilla/5.0"));
    EXPECT_EQ(server.Requests()[0].headers.value("content-type"), QByteArray("text/xml;UTF-8"));

    const std::vector<Step> steps = TakeSteps();
    // The leading SendProgress steps each carry the size of one chunk, not a running total, so
    // their values are added up to the 307200 bytes of the body. Afterwards i points at the first
    // step of the answer.
    size_t i = 0;
    qint64 sent = 0;
    while (i < steps.size() && steps[i].step == "SendProgress")
        sent += steps[i++].value;
    EXPECT_EQ(sent, body.size());
    // At least four steps must remain: the status, BEGIN, SUCESS and END. The ASSERT keeps the
    // indexing below inside the vector.
    ASSERT_LT(i + 3, steps.size());
    // 200 with its Content-Length before BEGIN, then the bytes read so far, then END.
    EXPECT_EQ(steps[i].value, 200);
    // The content length travels as text. This answer is 43 bytes long, so the step is "43" with
    // the value 200, and SUCESS later carries 43 as its value.
    EXPECT_EQ(steps[i].step, std::to_string(answer.size()));
    EXPECT_EQ(steps[i + 1].step, "BEGIN");
    EXPECT_EQ(steps[i + 1].value, 1);
    EXPECT_EQ(steps.back().step, "END");
    EXPECT_EQ(steps[steps.size() - 2].step, "SUCESS");
    EXPECT_EQ(steps[steps.size() - 2].value, answer.size());
    for (const Step& step : steps) {
        EXPECT_EQ(step.transferId, "msg-1");
        EXPECT_EQ(step.number, 3);
    }
}

TEST_F(FileTransferManagerTest, AProxyThatRefusesTwiceEndsTheRequestAfterTwoSends)
{
    // The fake server stands in for a proxy that answers every request with 407.
    mirelpeers::HttpPeerServer proxy;
    ASSERT_TRUE(proxy.Start([](const mirelpeers::HttpPeerRequest&) {
        mirelpeers::HttpPeerAnswer answer;
        answer.status = 407;
        answer.headers.append(
            qMakePair(QByteArray("Proxy-Authenticate"), QByteArray("Basic realm=\"proxy\"")));
        answer.body = "denied";
        return answer;
    }));
    // Starting from a default setting drops any field that an earlier test filled in.
    g_proxy = TransportProxySetting();
    g_proxy.proxyType = 1;
    g_proxy.recordReadable = true;
    g_proxy.server = "127.0.0.1";
    g_proxy.port = proxy.Port();
    g_proxy.user = "user";
    g_proxy.password = "wrong";
    ServiceConnection::SetProxySettingReader([] { return g_proxy; });

    const QString target = m_folder.FilePath("never.bin");
    FileTransferManager manager("Mozilla/5.0");
    // An arbitrary start value: finding it unchanged afterwards shows that a failed download does
    // not write to the counter at all, not even a zero.
    qint64 written = -5;
    // The top-level domain .invalid is reserved and does not resolve, so a 407 for this address
    // can come only through the proxy.
    EXPECT_EQ(manager.DownloadFileProcess("http://files.invalid/a?x=1", nullptr, &written, target, "", -1,
                                          FileTransferManager::kGet),
              407);
    // The first send and one resend. A third request would mean that the manager keeps trying with
    // credentials the proxy has already refused.
    EXPECT_EQ(proxy.Requests().size(), 2u);
    EXPECT_EQ(written, -5);
    EXPECT_FALSE(QFile::exists(target));

    // Resets the record so that the upload is counted on its own; otherwise the total would be
    // four.
    proxy.ClearRequests();
    UploadFileReq request;
    UploadFileRep answer;
    EXPECT_EQ(
        manager.UploadFileRequest("http://upload.invalid/x", request, answer, FileTransferManager::kPost),
        407);
    EXPECT_EQ(proxy.Requests().size(), 2u);
    // The body of the refusal, "denied", must not end up in the answer object.
    EXPECT_TRUE(answer.m_strResultCode.isEmpty());
}

// The returned status alone does not tell whether a file was written: an empty answer returns 200
// like a good one, so a caller also has to look at the byte count or at the file. The last step
// shows that the manager creates no folders: its target lies under a missing path, and the result
// is -1 although the server has a body to give.
TEST_F(FileTransferManagerTest, DownloadsCountOnlyWithABodyAndLeaveTheTargetAloneOtherwise)
{
    mirelpeers::HttpPeerServer server;
    ASSERT_TRUE(server.Start([](const mirelpeers::HttpPeerRequest& request) {
        mirelpeers::HttpPeerAnswer answer;
        answer.contentType = "application/octet-stream";
        if (request.path == "/created") {
            answer.status = 201;
            answer.body = "made";
        } else if (request.path == "/empty") {
            answer.body.clear();
        } else if (request.path == "/missing") {
            answer.status = 404;
            answer.body = "not here";
        }
        return answer;
    }));
    // One path on the server, the status the manager should return for it, and whether the old
    // target should be replaced.
    struct Case
    {
        const char* path;
        int status;
        bool replaced;
    };
    const Case cases[] = {{"/created", 201, true}, {"/empty", 200, false}, {"/missing", 404, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString target = m_folder.FilePath("target.bin");
        QFile::remove(target);
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        // Closing flushes the old content to disk before the download touches the same path.
        old.close();
        FileTransferManager manager("Mozilla/5.0");
        qint64 written = -1;
        EXPECT_EQ(manager.DownloadFileProcess(server.BaseUrl() + c.path, nullptr, &written, target, "", -1,
                                              FileTransferManager::kGet),
                  c.status);
        EXPECT_EQ(ReadAll(target), c.replaced ? QByteArray("made") : QByteArray("old"));
        // "made" has four bytes. In the other cases the counter keeps the -1 it started with.
        EXPECT_EQ(written, c.replaced ? 4 : -1);
    }
    // An empty answer creates no file where there was none.
    const QString fresh = m_folder.FilePath("fresh.bin");
    // No old file exists this time, which separates leaving a target alone from creating an empty
    // one.
    FileTransferManager manager("Mozilla/5.0");
    qint64 written = 0;
    EXPECT_EQ(manager.DownloadFileProcess(server.BaseUrl() + "/empty", nullptr, &written, fresh, "", -1,
                                          FileTransferManager::kGet),
              200);
    EXPECT_FALSE(QFile::exists(fresh));
    // A target that cannot be written is -1.
    EXPECT_EQ(manager.DownloadFileProcess(server.BaseUrl() + "/created", nullptr, &written,
                                          m_folder.FilePath("no/such/folder/file"), "", -1,
                                          FileTransferManager::kGet),
              -1);
}

// The nginx address is on the loopback host, yet the refusals come from the proxy. That shows that
// local addresses are not exempt from the proxy setting.
TEST_F(FileTransferManagerTest, FetchesThroughAProxyThatWantsCredentials)
{
    mirelpeers::NginxPeer nginx;
    QDir().mkpath(m_folder.FilePath("www"));
    QFile page(m_folder.FilePath("www/file.bin"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(QByteArray(5000, 'p'));
    // The page has to be closed, and so be complete on disk, before nginx serves it.
    page.close();
    ASSERT_TRUE(nginx.Start(m_folder.FilePath("www")));
    mirelpeers::ProxyPeer proxy;
    ASSERT_TRUE(proxy.Start("proxyuser", "proxypass"));

    struct Case
    {
        const char* user;
        const char* password;
        int status;
    };
    // tinyproxy asks for credentials with 407 (sent twice, then given up) and refuses wrong ones
    // with 401.
    for (const Case& c :
         {Case{"proxyuser", "proxypass", 200}, Case{"proxyuser", "wrong", 401}, Case{"", "", 407}}) {
        SCOPED_TRACE(c.password);
        g_proxy = TransportProxySetting();
        g_proxy.proxyType = 1;
        g_proxy.recordReadable = true;
        g_proxy.server = "127.0.0.1";
        g_proxy.port = proxy.Port();
        g_proxy.user = c.user;
        g_proxy.password = c.password;
        ServiceConnection::SetProxySettingReader([] { return g_proxy; });
        const QString target = m_folder.FilePath("through-proxy.bin");
        // The first case leaves a good file here. Without the removal, the check that a refused
        // download creates no file would fail in the second case.
        QFile::remove(target);
        FileTransferManager manager("Mozilla/5.0");
        qint64 written = 0;
        EXPECT_EQ(manager.DownloadFileProcess(nginx.Url("/file.bin?type=2"), nullptr, &written, target, "",
                                              -1, FileTransferManager::kGet),
                  c.status);
        EXPECT_EQ(QFile::exists(target), c.status == 200);
        // The counter starts at 0, so a refused download has to leave it there, while the good one
        // sets it to the 5000 bytes of the page.
        EXPECT_EQ(written, c.status == 200 ? 5000 : 0);
    }
}
