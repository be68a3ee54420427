// Download sessions and URL probes against real servers on loopback: nginx for files and
// statuses, tinyproxy for a proxy that wants credentials, and a canned-answer peer for answers
// a correct server never gives (short bodies, lower-case header names).
#include "client/core/rcs/RThreadPool.h"
#include "client/core/rcs/RcsHttpLog.h"
#include "client/core/rcs/RcsHttpSession.h"
#include "tests/common/TestSupport.h"
#include "tests/peers/CannedHttpPeer.h"
#include "tests/peers/NginxPeer.h"
#include "tests/peers/ProxyPeer.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Finished
{
    int calls = 0;
    Rcs::RDownloadResult last;
};

void RecordFinished(void* context, Rcs::RDownloadResult* result)
{
    Finished* finished = static_cast<Finished*>(context);
    ++finished->calls;
    finished->last = *result;
}

std::mutex g_logMutex;
std::vector<std::string> g_log;

void CaptureLog(int, const std::string& text)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_log.push_back(text);
}

class RcsHttpSessionPeer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid() && m_out.isValid());
        WriteFile(m_root.path() + "/file.bin", QByteArray(10000, 'x'));
        WriteFile(m_root.path() + "/small.txt", "tiny");
        ASSERT_TRUE(m_nginx.Start(m_root.path()));
        Rcs::SetHttpLogSink(&CaptureLog);
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_log.clear();
    }
    void TearDown() override { Rcs::SetHttpLogSink(nullptr); }

    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    std::string Url(const char* path) const { return m_nginx.Url(path).toStdString(); }
    std::string Out(const char* name) const { return (m_out.path() + "/" + name).toStdString(); }
    static bool Exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

    QTemporaryDir m_root;
    QTemporaryDir m_out;
    mirelpeers::NginxPeer m_nginx;
};

TEST_F(RcsHttpSessionPeer, DownloadWritesFileAndReportsToFinishedProcedure)
{
    Rcs::RHttpSession session("Mozilla/5.0");
    Finished finished;
    session.SetFinishedCallback(&RecordFinished, &finished);
    const std::string path = Out("file.bin");
    ASSERT_TRUE(session.DownloadFile(Url("/file.bin"), path, true));
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).size(), 10000);
    EXPECT_EQ(session.GetContentLength(), 10000u);
    EXPECT_EQ(session.GetBytesReceived(), 10000u);
    ASSERT_EQ(finished.calls, 1);
    EXPECT_TRUE(finished.last.success);
    EXPECT_EQ(finished.last.url, Url("/file.bin"));
    EXPECT_EQ(finished.last.localPath, path);

    // The next download of the same session counts afresh.
    ASSERT_TRUE(session.DownloadFile(Url("/small.txt"), Out("small.txt"), true));
    EXPECT_EQ(session.GetContentLength(), 4u);
    EXPECT_EQ(session.GetBytesReceived(), 4u);
}

TEST_F(RcsHttpSessionPeer, FailedStatusesLeaveNoFileAndKeepAnExistingOne)
{
    Rcs::RHttpSession session("Mozilla/5.0");
    Finished finished;
    session.SetFinishedCallback(&RecordFinished, &finished);
    EXPECT_FALSE(session.DownloadFile(Url("/missing.bin"), Out("missing.bin"), true));
    EXPECT_FALSE(Exists(Out("missing.bin")));
    ASSERT_EQ(finished.calls, 1);
    EXPECT_FALSE(finished.last.success);

    WriteFile(QString::fromStdString(Out("kept.txt")), "old content");
    EXPECT_FALSE(session.DownloadFile(Url("/status/500"), Out("kept.txt"), true));
    QFile kept(QString::fromStdString(Out("kept.txt")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old content"));
}

TEST_F(RcsHttpSessionPeer, EmptyUrlOrPathIsRefusedAndExistingFileIsKeptWithoutOverwrite)
{
    Rcs::RHttpSession session("Mozilla/5.0");
    Finished finished;
    session.SetFinishedCallback(&RecordFinished, &finished);
    EXPECT_FALSE(session.DownloadFile("", Out("a"), true));
    EXPECT_FALSE(session.DownloadFile(Url("/small.txt"), "", true));
    EXPECT_EQ(finished.calls, 0);

    WriteFile(QString::fromStdString(Out("present.txt")), "mine");
    EXPECT_TRUE(session.DownloadFile(Url("/small.txt"), Out("present.txt"), false));
    EXPECT_EQ(finished.calls, 0);
    EXPECT_EQ(QFileInfo(QString::fromStdString(Out("present.txt"))).size(), 4);  // "mine", not fetched
}

TEST_F(RcsHttpSessionPeer, ProbeStatusesForHeadAndGet)
{
    struct Case
    {
        const char* path;
        bool exists;
    };
    const Case cases[] = {{"/small.txt", true},   {"/status/201", true},   {"/status/204", true},
                          {"/status/304", true},  {"/status/400", false},  {"/status/404", false},
                          {"/status/500", false}, {"/nothing-here", false}};
    for (int method : {Rcs::kHttpHead, Rcs::kHttpGet}) {
        for (const Case& c : cases) {
            Rcs::RHttpSession session("Mozilla/5.0");
            session.SetMethod(method);
            session.SetTimeout(10000);
            EXPECT_EQ(session.QueryUrlFileExists(Url(c.path)), c.exists) << c.path << " method " << method;
        }
    }
    Rcs::RHttpSession session("Mozilla/5.0");
    EXPECT_FALSE(session.QueryUrlFileExists(""));
    EXPECT_FALSE(session.QueryUrlFileExists("no url at all"));
    std::lock_guard<std::mutex> lock(g_logMutex);
    ASSERT_GE(g_log.size(), 2u);
    EXPECT_EQ(g_log[g_log.size() - 2], "The URL is empty!");
    EXPECT_EQ(g_log.back(), "URL parse failed!");
}

TEST_F(RcsHttpSessionPeer, UnreachableServerIsAFailure)
{
    mirelpeers::CannedHttpPeer canned;
    ASSERT_TRUE(canned.Start(""));
    const std::string url = canned.Url("/x");
    canned.Stop();  // nothing listens on the port any more
    Rcs::RHttpSession session("Mozilla/5.0");
    EXPECT_FALSE(session.QueryUrlFileExists(url));
    EXPECT_FALSE(session.DownloadFile(url, Out("x"), true));
    EXPECT_FALSE(Exists(Out("x")));
}

struct PoolFinished
{
    std::atomic<int> calls{0};
    std::atomic<bool> success{false};
    std::thread::id thread;
};

void RecordPoolFinished(void* context, Rcs::RDownloadResult* result)
{
    PoolFinished* finished = static_cast<PoolFinished*>(context);
    finished->thread = std::this_thread::get_id();
    finished->success = result->success;
    ++finished->calls;
}

TEST_F(RcsHttpSessionPeer, PoolDownloadRunsOnAPoolThread)
{
    Rcs::RThreadPool pool(1, 2);
    Rcs::RHttpSession session("Mozilla/5.0");
    PoolFinished finished;
    session.SetFinishedCallback(&RecordPoolFinished, &finished);
    session.SetThreadPool(&pool);
    ASSERT_TRUE(session.DownloadFile(Url("/file.bin"), Out("pooled.bin"), true));
    ASSERT_TRUE(mireltest::WaitFor([&] { return finished.calls.load() == 1; }, 10000));
    EXPECT_TRUE(finished.success);
    EXPECT_NE(finished.thread, std::this_thread::get_id());
    EXPECT_EQ(QFileInfo(QString::fromStdString(Out("pooled.bin"))).size(), 10000);

    // The client's own finished procedure deletes the session on the pool thread.
    Rcs::RHttpClient client;
    Rcs::RHttpSession* listed = client.CreateSession("Mozilla/5.0");
    listed->SetFinishedCallback(&Rcs::RHttpClient::DownloadFinished, &client);
    listed->SetThreadPool(&pool);
    ASSERT_TRUE(listed->DownloadFile(Url("/small.txt"), Out("pooled.txt"), true));
    EXPECT_TRUE(mireltest::WaitFor([&] { return client.SessionCount() == 0; }, 10000));
}

TEST(RcsHttpSessionCanned, BodyLengthRules)
{
    QTemporaryDir out;
    struct Case
    {
        const char* name;
        std::string answer;
        bool success;
        uint32_t contentLength;
    };
    const Case cases[] = {
        {"short body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly this", false,
         0},
        {"lower-case header name", "HTTP/1.1 200 OK\r\ncontent-length: 5\r\nConnection: close\r\n\r\nfive!",
         true, 5},
        {"no length, ended by close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil the end", true, 0},
        {"created", "HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok", true, 2},
        {"redirect to nowhere", "HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n", false, 0},
    };
    for (const Case& c : cases) {
        mirelpeers::CannedHttpPeer canned;
        ASSERT_TRUE(canned.Start(c.answer));
        Rcs::RHttpSession session("Mozilla/5.0");
        const std::string path = (out.path() + "/body").toStdString();
        EXPECT_EQ(session.DownloadFile(canned.Url("/f"), path, true), c.success) << c.name;
        EXPECT_EQ(QFileInfo::exists(QString::fromStdString(path)), c.success) << c.name;
        if (c.success) {
            EXPECT_EQ(session.GetContentLength(), c.contentLength) << c.name;
        }
        QFile::remove(QString::fromStdString(path));
    }
}

TEST(RcsHttpSessionCanned, RequestCarriesMethodAgentAndHeaderLines)
{
    mirelpeers::CannedHttpPeer canned;
    ASSERT_TRUE(canned.Start("HTTP/1.1 204 No Content\r\n\r\n"));
    Rcs::RHttpSession session("Mozilla/5.0");
    session.SetMethod(Rcs::kHttpDelete);
    session.AddHeader("Authorization: ", "token-1");
    session.AddHeader("Cache-Control: ", "no-cache");
    EXPECT_EQ(session.GetExtraHeaders(), "Authorization: token-1\r\nCache-Control: no-cache\r\n");
    EXPECT_TRUE(session.QueryUrlFileExists(canned.Url("/probe?q=1")));
    const auto requests = canned.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& head = requests.front();
    EXPECT_EQ(head.rfind("DELETE /probe?q=1 HTTP/1.1\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("User-Agent: Mozilla/5.0\r\n"), std::string::npos);
    EXPECT_NE(head.find("Accept: */*\r\n"), std::string::npos);
    EXPECT_NE(head.find("Authorization: token-1\r\n"), std::string::npos);
    EXPECT_NE(head.find("Cache-Control: no-cache\r\n"), std::string::npos);
}

TEST_F(RcsHttpSessionPeer, ClientSessionsGoThroughTheProxyWithCredentials)
{
    mirelpeers::ProxyPeer proxy;
    ASSERT_TRUE(proxy.Start("mirel", "pr0xy-pass"));

    Rcs::RHttpClient client;
    Rcs::RProxySetting setting;
    setting.type = 1;
    setting.host = "127.0.0.1";
    setting.port = proxy.Port();
    setting.user = "mirel";
    setting.password = "pr0xy-pass";
    client.SetProxy(setting);

    Rcs::RHttpSession* session = client.CreateSession("Mozilla/5.0");
    ASSERT_EQ(client.SessionCount(), 1u);
    session->SetFinishedCallback(&Rcs::RHttpClient::DownloadFinished, &client);
    EXPECT_TRUE(session->DownloadFile(Url("/file.bin"), Out("proxied.bin"), true));
    EXPECT_EQ(QFileInfo(QString::fromStdString(Out("proxied.bin"))).size(), 10000);
    EXPECT_EQ(client.SessionCount(), 0u);  // the finished procedure deleted the session
    EXPECT_NE(proxy.Log().indexOf("file.bin"), -1);

    setting.password = "wrong";
    client.SetProxy(setting);
    Rcs::RHttpSession* refused = client.CreateSession("Mozilla/5.0");
    EXPECT_FALSE(refused->DownloadFile(Url("/file.bin"), Out("refused.bin"), true));
    EXPECT_FALSE(Exists(Out("refused.bin")));
    EXPECT_FALSE(refused->QueryUrlFileExists(Url("/file.bin")));  // 407 is no success
    EXPECT_TRUE(client.CloseSession(refused));
    EXPECT_EQ(client.SessionCount(), 0u);

    // A direct client does not hand its (unused) proxy to its sessions.
    setting.type = 0;
    client.SetProxy(setting);
    Rcs::RHttpSession* direct = client.CreateSession("Mozilla/5.0");
    EXPECT_TRUE(direct->QueryUrlFileExists(Url("/small.txt")));
    client.CloseSession(direct);
}

}  // namespace
