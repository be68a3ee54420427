// The login page pictures: which pair Init picks, and the query against a small picture server:
// when it downloads, what it stores, when it switches, and that the stored keys are written on the
// GUI thread once the query thread has handed them over; last, the pair of the operator's
// start-picture server.
#include "client/core/UrlConfigMap.h"
#include "client/db/DBAccount.h"
#include "client/db/DBSysConfig.h"
#include "client/logic/Login/StartPicMgr.h"
#include "operator/auth/HttpPeerServer.h"
#include "operator/portal/StartPictureServer.h"
#include "tests/client/db/DbTestSupport.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

using mirelpeers::HttpPeerAnswer;
using mirelpeers::HttpPeerRequest;

namespace {

// Gives each test a database, a built-in and a cache folder under tmp, a local HTTP server and a
// manager pointed at all of them. Work is split over two threads: the query thread fetches the
// document and the pictures, while the rows are written on the test's own thread when it handles
// events. Tests therefore check files and requests right after RunQuery, but wait or process
// events before they judge what Stored returns.
class StartPicTest : public dbtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        DBAccount::init();
        ASSERT_NE(sysDBCon, nullptr);
        builtIn = tmp.path() + "/builtin/";
        cache = tmp.path() + "/cache/";
        ASSERT_TRUE(QDir().mkpath(builtIn));
        ASSERT_TRUE(QDir().mkpath(cache));
        manager.reset(new StartPicMgr);
        manager->SetFoldersForTesting(builtIn, cache);
        // The lambda reads the field at each call, so the manager sees the fixed day of the
        // fixture and the period checks do not depend on the clock.
        manager->SetTodayForTesting([this] { return today; });
        ASSERT_TRUE(server.Start([this](const HttpPeerRequest& r) { return Answer(r); }));
        // The address is read after Start and put into a process-wide map; TearDown empties the
        // map again so that the next test does not inherit it.
        UrlConfigMap::GetInstance().Replace({{QStringLiteral("portalurl"), server.BaseUrl()}});
    }

    void TearDown() override
    {
        // The manager goes first because its query thread may still be talking to the server.
        // Plain member destruction would run the other way round, as server and document are
        // declared after manager. The connections are globals, so they are set to null after the
        // delete. This also runs when an ASSERT in SetUp has failed, with manager possibly still
        // null.
        manager.reset();
        server.Stop();
        UrlConfigMap::GetInstance().Replace({});
        delete accountDBCon;
        accountDBCon = nullptr;
        delete sysDBCon;
        sysDBCon = nullptr;
        DbFixture::TearDown();
    }

    // A picture's body repeats the requested path, so a stored file shows which address it came
    // from: /pics/a.png yields "picture /pics/a.png". Unknown paths get 404.
    HttpPeerAnswer Answer(const HttpPeerRequest& request)
    {
        HttpPeerAnswer answer;
        if (request.path == StartPicMgr::kQueryPath) {
            std::lock_guard<std::mutex> guard(docLock);
            answer.body = document;
        } else if (request.path.startsWith("/pics/")) {
            answer.contentType = "image/png";
            answer.body = "picture " + request.path;
        } else {
            answer.status = 404;
        }
        // Read without the lock, which is why a test may change holdPath only while no query is
        // running.
        answer.hold = request.path == holdPath;
        return answer;
    }

    void SetDocument(const QByteArray& doc)
    {
        std::lock_guard<std::mutex> guard(docLock);
        document = doc;
    }

    // A null address leaves its element out of the document, which is how a test builds an
    // incomplete answer. The period is fixed to the whole of 2026, so it contains the fixture's
    // today.
    QByteArray Doc(const QString& stamp, const QString& url0 = "/pics/a.png",
                   const QString& url1 = "/pics/b.jpg")
    {
        QString text = "<root>";
        if (!url0.isNull())
            text += "<resUrl>" + server.BaseUrl() + url0 + "</resUrl>";
        if (!url1.isNull())
            text += "<resLoginUrl>" + server.BaseUrl() + url1 + "</resLoginUrl>";
        text += "<timestamp>" + stamp + "</timestamp><validStart>20260101</validStart>";
        text += "<validEnd>20261231</validEnd></root>";
        return text.toUtf8();
    }

    // The call's result is not looked at; the tests take an empty text as "not stored".
    static QString Stored(const QString& key)
    {
        ConfigPair pair;
        DBSysConfig::DB_Config_GetConfig(key, pair);
        return pair.second;
    }

    // A failed ASSERT leaves only this helper, not the calling test, which goes on. The same holds
    // for Touch and RunQuery.
    void Store(const QList<ConfigPair>& rows) { ASSERT_EQ(DBSysConfig::DB_Config_SaveConfig(rows), 1); }

    // A file that is missing or cannot be opened reads as empty, so a comparison with the expected
    // picture fails instead of needing its own check.
    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void Touch(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    // Runs the query thread to its end; events posted by it are still waiting.
    void RunQuery()
    {
        manager->StartQuery();
        ASSERT_TRUE(mireltest::WaitFor([this] { return manager->IsStopped(); }));
    }

    // Paths are compared exactly, and the count covers everything since the last ClearRequests.
    int Requests(const QByteArray& path) const
    {
        int n = 0;
        for (const HttpPeerRequest& r : server.Requests())
            n += r.path == path ? 1 : 0;
        return n;
    }

    QString builtIn, cache;
    QDate today = QDate(2026, 6, 15);
    std::unique_ptr<StartPicMgr> manager;
    mirelpeers::HttpPeerServer server;
    std::mutex docLock;
    QByteArray document;
    QByteArray holdPath;  // set before the query starts
};

// Both ends of the period count as inside. With today at 20260615, a period starting or ending on
// 20260615 is current, while one ending on 20260614 or starting on 20260616 is not.
TEST_F(StartPicTest, InitUsesTheCachedPairOnlyWhenCompleteAndCurrent)
{
    struct Case
    {
        const char* name;
        QString start, end;
        bool file1;
        bool cached;
    } cases[] = {
        {"inside the period", "20260101", "20261231", true, true},
        {"period begins today", "20260615", "20260701", true, true},
        {"period ends today", "20260101", "20260615", true, true},
        {"period ended yesterday", "20260101", "20260614", true, false},
        {"period begins tomorrow", "20260616", "20260701", true, false},
        {"period not stored", "", "", true, false},
        {"second picture missing", "20260101", "20261231", false, false},
    };
    Touch(cache + "7_0.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second picture is removed and made anew in each round, so no case profits from the
        // file of the one before it; the first picture stays throughout.
        QFile::remove(cache + "7_01.png");
        if (c.file1)
            Touch(cache + "7_01.png");
        Store({{"StartPic0", "7_0.png"},
               {"StartPic1", "7_01.png"},
               {"timestamp", "7"},
               {"valid_start", c.start},
               {"valid_end", c.end}});
        // The same manager is initialised again for each case, so Init must also be able to go
        // back from the cached pair to the built-in one, as in the fourth case.
        manager->Init();
        if (c.cached) {
            EXPECT_EQ(manager->GetStartBackground0(), cache + "7_0.png");
            EXPECT_EQ(manager->GetStartBackground1(), cache + "7_01.png");
        } else {
            EXPECT_EQ(manager->GetStartBackground0(), builtIn + "Background_0.png");
            EXPECT_EQ(manager->GetStartBackground1(), builtIn + "Background_01.png");
        }
    }
}

TEST_F(StartPicTest, FirstQueryDownloadsStoresOnTheGuiThreadAndShowsThePairNextStart)
{
    // The file names come from the timestamp, a fixed suffix and the extension of the address: 42
    // with a.png and b.jpg gives 42_0.png and 42_01.jpg.
    SetDocument(Doc("42"));
    manager->Init();
    RunQuery();
    EXPECT_EQ(ReadFile(cache + "42_0.png"), "picture /pics/a.png");
    EXPECT_EQ(ReadFile(cache + "42_01.jpg"), "picture /pics/b.jpg");
    // The query thread has only handed the writes over.
    EXPECT_EQ(Stored("StartPic0"), "");
    // Only the first key is waited for and the other four are read at once, so the test relies on
    // all five being written together.
    ASSERT_TRUE(mireltest::WaitFor([] { return !Stored("StartPic0").isEmpty(); }));
    EXPECT_EQ(Stored("StartPic0"), "42_0.png");
    EXPECT_EQ(Stored("StartPic1"), "42_01.jpg");
    EXPECT_EQ(Stored("timestamp"), "42");
    EXPECT_EQ(Stored("valid_start"), "20260101");
    EXPECT_EQ(Stored("valid_end"), "20261231");
    // The built-in pair stays for this run; the next start takes the new one.
    EXPECT_EQ(manager->GetStartBackground0(), builtIn + "Background_0.png");
    // A second manager on the same folders and database plays the next program start.
    StartPicMgr next;
    next.SetFoldersForTesting(builtIn, cache);
    next.SetTodayForTesting([this] { return today; });
    next.Init();
    EXPECT_EQ(next.GetStartBackground0(), cache + "42_0.png");
    EXPECT_EQ(next.GetStartBackground1(), cache + "42_01.jpg");
}

TEST_F(StartPicTest, FirstQueryMakesTheCacheFolderWithItsParents)
{
    // A first start: the cache folder below the user data root does not exist, nor its parent.
    const QString fresh = tmp.path() + "/root/Public/DB/";
    manager->SetFoldersForTesting(builtIn, fresh);
    SetDocument(Doc("42"));
    manager->Init();
    RunQuery();
    EXPECT_EQ(ReadFile(fresh + "42_0.png"), "picture /pics/a.png");
    EXPECT_EQ(ReadFile(fresh + "42_01.jpg"), "picture /pics/b.jpg");
    EXPECT_TRUE(mireltest::WaitFor([] { return Stored("StartPic0") == "42_0.png"; }));
}

TEST_F(StartPicTest, SameTimestampWithBothFilesDownloadsNothing)
{
    Touch(cache + "9_0.png");
    Touch(cache + "9_01.jpg");
    Store({{"StartPic0", "9_0.png"},
           {"StartPic1", "9_01.jpg"},
           {"timestamp", "9"},
           {"valid_start", "20260101"},
           {"valid_end", "20261231"}});
    manager->Init();
    // The stored timestamp, both files and a current period all match, so the query is still sent
    // once but no picture is fetched.
    SetDocument(Doc("9"));
    RunQuery();
    EXPECT_EQ(Requests(StartPicMgr::kQueryPath), 1);
    EXPECT_EQ(Requests("/pics/a.png") + Requests("/pics/b.jpg"), 0);
}

// Differs from the case above only in the stored period, which ended on 20251231. An equal
// timestamp must not keep an expired pair from being fetched again.
TEST_F(StartPicTest, ExpiredPairIsDownloadedAgainWithTheSameTimestamp)
{
    Touch(cache + "9_0.png");
    Touch(cache + "9_01.jpg");
    Store({{"StartPic0", "9_0.png"},
           {"StartPic1", "9_01.jpg"},
           {"timestamp", "9"},
           {"valid_start", "20250101"},
           {"valid_end", "20251231"}});
    manager->Init();
    EXPECT_EQ(manager->GetStartBackground0(), builtIn + "Background_0.png");
    SetDocument(Doc("9"));
    RunQuery();
    EXPECT_EQ(Requests("/pics/a.png"), 1);
    EXPECT_EQ(Requests("/pics/b.jpg"), 1);
    // The timestamp is 9 before and after, so only the new end of the period shows that the rows
    // were written.
    ASSERT_TRUE(mireltest::WaitFor([] { return Stored("valid_end") == "20261231"; }));
}

TEST_F(StartPicTest, IncompleteAnswerDownloadsButStoresNothing)
{
    SetDocument(Doc("5", "/pics/a.png", QString()));
    manager->Init();
    RunQuery();
    // The first picture is fetched and stays in the cache although the pair never becomes
    // complete; without the rows, Init has no pair to pick.
    EXPECT_TRUE(QFile::exists(cache + "5_0.png"));
    // Gives a handed-over write the chance to run, so the empty values below mean that there was
    // none and not that it is still waiting.
    QCoreApplication::processEvents();
    EXPECT_EQ(Stored("StartPic0"), "");
    EXPECT_EQ(Stored("timestamp"), "");
}

TEST_F(StartPicTest, UrlWithoutExtensionEndsTheNameInADot)
{
    // The extension is looked for in the last part of the path only. The dot in dir.v2 must not
    // count, or the second name would carry a slash.
    SetDocument(Doc("6", "/pics/plain", "/pics/dir.v2/other"));
    manager->Init();
    RunQuery();
    ASSERT_TRUE(mireltest::WaitFor([] { return !Stored("StartPic0").isEmpty(); }));
    EXPECT_EQ(Stored("StartPic0"), "6_0.");
    EXPECT_EQ(Stored("StartPic1"), "6_01.");
    EXPECT_TRUE(QFile::exists(cache + "6_0."));
}

TEST_F(StartPicTest, NamesFromTheServerStayInTheCacheFolder)
{
    // The timestamp becomes the start of a file name, so "../../x" would lead two folders above
    // the cache and "a/b" into a subfolder. Such answers are dropped before the first picture is
    // requested.
    for (const QString& stamp : {QString("../../x"), QString(".hidden"), QString("a/b")}) {
        SCOPED_TRACE(stamp.toStdString());
        // Each round needs a new manager, as one manager sends its query only once.
        StartPicMgr one;
        one.SetFoldersForTesting(builtIn, cache);
        SetDocument(Doc(stamp));
        server.ClearRequests();
        one.StartQuery();
        ASSERT_TRUE(mireltest::WaitFor([&one] { return one.IsStopped(); }));
        EXPECT_EQ(Requests("/pics/a.png"), 0);
    }
}

// A downloaded pair in use is swapped during the run, unlike the built-in pair, which stays until
// the next start. The old files are deleted as well.
TEST_F(StartPicTest, NewPairReplacesADownloadedPairInUse)
{
    Touch(cache + "1_0.png");
    Touch(cache + "1_01.jpg");
    Store({{"StartPic0", "1_0.png"},
           {"StartPic1", "1_01.jpg"},
           {"timestamp", "1"},
           {"valid_start", "20260101"},
           {"valid_end", "20261231"}});
    manager->Init();
    ASSERT_EQ(manager->GetStartBackground0(), cache + "1_0.png");
    SetDocument(Doc("2"));
    RunQuery();
    // StartPic0 is already filled here, so the wait is for the timestamp to go from 1 to 2. The
    // paths and the deleted files are checked without another wait, so both must be done by the
    // time the rows can be read.
    ASSERT_TRUE(mireltest::WaitFor([] { return Stored("timestamp") == "2"; }));
    EXPECT_EQ(Stored("StartPic0"), "2_0.png");
    EXPECT_EQ(manager->GetStartBackground0(), cache + "2_0.png");
    EXPECT_EQ(manager->GetStartBackground1(), cache + "2_01.jpg");
    EXPECT_FALSE(QFile::exists(cache + "1_0.png"));
    EXPECT_FALSE(QFile::exists(cache + "1_01.jpg"));
}

TEST_F(StartPicTest, FailedQueryKeepsEverythingAndOnlyTheFirstStartQueries)
{
    SetDocument("<root><resUrl>");  // no document
    manager->Init();
    RunQuery();
    // The second call must start nothing, even though the first query failed: the manager is
    // stopped right after it and the server has still seen one request.
    manager->StartQuery();
    EXPECT_TRUE(manager->IsStopped());
    EXPECT_EQ(Requests(StartPicMgr::kQueryPath), 1);
    EXPECT_EQ(Requests("/pics/a.png"), 0);
    EXPECT_EQ(manager->GetStartBackground0(), builtIn + "Background_0.png");
}

// A server that keeps the query or a picture waiting does not hold the program's end for the
// 30-second time-out: the stop ends the exchange at once, and nothing is handed over.
TEST_F(StartPicTest, StopEndsAQueryOrDownloadThatWaitsForTheServer)
{
    // The first round holds the query itself, the second holds the second picture, so the stop is
    // tried in both kinds of exchange.
    for (const QByteArray& path : {QByteArray(StartPicMgr::kQueryPath), QByteArray("/pics/b.jpg")}) {
        SCOPED_TRACE(path.constData());
        manager.reset(new StartPicMgr);
        manager->SetFoldersForTesting(builtIn, cache);
        server.ClearRequests();
        holdPath = path;
        SetDocument(Doc("9"));
        manager->Init();
        manager->StartQuery();
        // Makes sure the thread is really waiting for the server; an earlier stop could pass
        // without an exchange to break off.
        ASSERT_TRUE(mireltest::WaitFor([this] { return server.HeldCount() == 1; }));
        QElapsedTimer stop;
        stop.start();
        manager->StopQuery();
        // Ten seconds leaves room for a slow machine and is still far below the 30-second
        // time-out, so a stop that waits for that would fail here.
        EXPECT_LT(stop.elapsed(), 10000);
        EXPECT_TRUE(manager->IsStopped());
        QCoreApplication::processEvents();
        EXPECT_EQ(Stored("timestamp"), "");
        // Lets the held request go, so the next round counts its own single held request from
        // zero.
        server.ReleaseHeld();
    }
}

TEST_F(StartPicTest, OperatorPicturesReachTheCacheThroughThePortalAddress)
{
    // Declared before pictureHttp, whose handler keeps a reference to it, so it is destroyed after
    // that server.
    mirelpeers::StartPictureServer pictures;
    pictures.SetPair("77", "20260601", "20260630");
    mirelpeers::HttpPeerServer pictureHttp;
    ASSERT_TRUE(pictureHttp.Start([&pictures](const HttpPeerRequest& r) { return pictures.Handle(r); }));
    // The base address is read once the server has started, and must be set before the query
    // because the document names the pictures by full address.
    pictures.SetPictureBase(pictureHttp.BaseUrl());
    // The login answer's portal address ends in "/": the query path then starts with "//".
    UrlConfigMap::GetInstance().Replace({{QStringLiteral("portalurl"), pictureHttp.BaseUrl() + "/"}});
    manager->Init();
    RunQuery();
    ASSERT_TRUE(mireltest::WaitFor([] { return Stored("timestamp") == "77"; }));
    // The rows hold bare file names, not paths; the cache folder has to be put in front.
    EXPECT_EQ(ReadFile(cache + Stored("StartPic0")), mirelpeers::StartPictureServer::Picture(0));
    EXPECT_EQ(ReadFile(cache + Stored("StartPic1")), mirelpeers::StartPictureServer::Picture(1));
    StartPicMgr next;
    next.SetFoldersForTesting(builtIn, cache);
    next.SetTodayForTesting([this] { return today; });
    next.Init();
    // The operator's period runs from 20260601 to 20260630 and so contains today, which lets the
    // next start pick the pair.
    EXPECT_EQ(next.GetStartBackground0(), cache + "77_0.png");
    pictureHttp.Stop();
}

// The document names where the pictures are; only the operator's servers that the configuration
// or the login answer names are asked. Anything else is a failed download that is never requested:
// nothing is stored and the login page keeps its built-in pictures.
TEST_F(StartPicTest, PicturesComeOnlyFromTheOperatorsServers)
{
    mirelpeers::HttpPeerServer elsewhere;  // a loopback server nobody named
    ASSERT_TRUE(elsewhere.Start([](const HttpPeerRequest&) {
        HttpPeerAnswer answer;
        answer.contentType = "image/png";
        answer.body = "not the operator's";
        return answer;
    }));
    const QString named = server.BaseUrl();
    const QString other = elsewhere.BaseUrl();
    struct Case
    {
        QString url0, url1;
        bool downloaded;
    } cases[] = {
        {named + "/pics/a.png", named + "/pics/b.jpg", true},
        {named + "/pics/a.png", other + "/pics/b.jpg", false},
        {other + "/pics/a.png", named + "/pics/b.jpg", false},
        {QString(named).replace("127.0.0.1", "localhost") + "/pics/a.png", named + "/pics/b.jpg", false},
        {"ftp://127.0.0.1/a.png", named + "/pics/b.jpg", false},
    };
    int stamp = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url0.toStdString() + " " + c.url1.toStdString());
        // The cases use 101 to 105, so no case can pass or skip its download because of a
        // timestamp stored by an earlier one.
        const QString timestamp = QString::number(++stamp);
        SetDocument(("<root><resUrl>" + c.url0 + "</resUrl><resLoginUrl>" + c.url1 +
                     "</resLoginUrl><timestamp>" + timestamp +
                     "</timestamp><validStart>20260101</validStart><validEnd>20261231</validEnd></root>")
                        .toUtf8());
        manager.reset(new StartPicMgr);
        manager->SetFoldersForTesting(builtIn, cache);
        manager->SetTodayForTesting([this] { return today; });
        manager->Init();
        RunQuery();
        if (c.downloaded) {
            EXPECT_TRUE(mireltest::WaitFor([&] { return Stored("timestamp") == timestamp; }));
        } else {
            QCoreApplication::processEvents();
            // The row of the first case, 101, is still in the database, so the check is for "not
            // this timestamp" and not for an empty value.
            EXPECT_NE(Stored("timestamp"), timestamp);
        }
    }
    // Asked of the other server itself and over all cases: an address that is not allowed must not
    // even be contacted, not just have its answer thrown away.
    EXPECT_TRUE(elsewhere.Requests().empty());
    elsewhere.Stop();
}

}  // namespace
