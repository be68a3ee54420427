// The web page dialog on a real page from a local server: loading, the one-instance flag, cookies
// that end with the dialog, local files and other schemes refused, an https page trusted only with
// the configured CA, links within the site followed and others handed out, a load cut short by
// closing, and the dialog's place.
#include "client/UI/Base/ScreenInfo.h"
#include "client/UI/Dialog/IEBrowseDlg.h"
#include "client/UI/Dialog/IEBrowsePage.h"

#include <gtest/gtest.h>

#include "operator/auth/HttpPeerServer.h"
#include "operator/common/LocalCertificate.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWebKit/QWebElement>
#include <QtWebKitWidgets/QWebFrame>
#include <QtWebKitWidgets/QWebView>

#include <memory>

namespace {

using KOVXU::IEBrowseDlg;
using KOVXU::IEBrowsePage;
using mirelpeers::HttpPeerAnswer;
using mirelpeers::HttpPeerRequest;

class WebPageDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If the server does not start, the fatal failure in SetUp keeps the test body from
        // running.
        ASSERT_TRUE(m_server.Start([](const HttpPeerRequest& r) { return Answer(r); }));
        // The link handler is static and captures this fixture, so TearDown has to clear it before
        // m_handedOut is destroyed.
        IEBrowsePage::setLinkHandler([this](const QUrl& url) { m_handedOut << url; });
        KOVXU::ScreenInfo::setProvider([] { return QRect(0, 0, 1280, 800); });
    }
    void TearDown() override
    {
        IEBrowsePage::setLinkHandler({});
        KOVXU::ScreenInfo::setProvider({});
        m_server.ReleaseHeld();
        m_server.Stop();
    }

    // Static and free of fixture state, so that the https test can serve the same pages from its
    // second server.
    static HttpPeerAnswer Answer(const HttpPeerRequest& r)
    {
        HttpPeerAnswer a;
        a.contentType = "text/html;charset=UTF-8";
        if (r.path == "/bind") {
            // Path=/ makes the cookie valid for /second too, and without an expiry date it is a
            // session cookie.
            a.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("session=abc; Path=/")));
            // The links are blocks of 200 by 30 pixels, which gives Click() a sure target. Names
            // under .invalid never resolve, so the foreign link cannot reach a real host. The two
            // pictures with local addresses are there for the test that loads nothing but the web.
            a.body =
                "<html><head><title>bind</title></head><body>"
                "<a id='same' href='/second' style='display:block;width:200px;height:30px'>same</a>"
                "<a id='other' href='http://other.invalid/help' "
                "style='display:block;width:200px;height:30px'>other</a>"
                "<a id='blank' href='/popup' target='_blank' "
                "style='display:block;width:200px;height:30px'>blank</a>"
                "<img src='file:///etc/hostname'><img src='qrc:/x.png'></body></html>";
        } else if (r.path == "/second") {
            a.body = "<html><head><title>second</title></head><body>ok</body></html>";
        } else if (r.path == "/slow") {
            a.body = "<html><body>late</body></html>";
            // The answer stays with the server until ReleaseHeld(), which keeps the load
            // unfinished for as long as a test needs.
            a.hold = true;
        } else {
            // /popup ends here as well; the link test expects that it is never requested.
            a.status = 404;
            a.body = "none";
        }
        return a;
    }

    // Loads path into the dialog; true when the load finished well.
    bool Load(IEBrowseDlg& d, const QString& path)
    {
        QSignalSpy finished(d.browser(), &QWebView::loadFinished);
        // The spy is already connected, so even an immediate finish is counted. On a timeout the
        // && below stops before last() is called on an empty list.
        d.Navigate(m_server.BaseUrl() + path);
        // The first page of a process also starts the engine: slow under a sanitizer on a busy machine.
        return mireltest::WaitFor([&] { return finished.count() > 0; }, 30000) &&
               finished.last().at(0).toBool();
    }

    int RequestsFor(const QByteArray& path) const
    {
        int n = 0;
        for (const HttpPeerRequest& r : m_server.Requests())
            n += r.path == path ? 1 : 0;
        return n;
    }

    void Click(IEBrowseDlg& d, const char* id)
    {
        // The element's geometry is in page coordinates, which match the view's as long as the
        // page is not scrolled. The ASSERT after it leaves only this helper, not the calling test.
        const QWebElement link = d.browser()->page()->mainFrame()->findFirstElement(QString("#%1").arg(id));
        ASSERT_FALSE(link.isNull());
        QTest::mouseClick(d.browser(), Qt::LeftButton, Qt::NoModifier, link.geometry().center());
    }

    mirelpeers::HttpPeerServer m_server;
    QList<QUrl> m_handedOut;
};

TEST_F(WebPageDlgTest, LoadsThePageAndIsTheOnlyInstance)
{
    // The flag is static, so a dialog left alive by an earlier test would show up here.
    EXPECT_FALSE(IEBrowseDlg::hasInstance());
    {
        IEBrowseDlg d;
        d.setDlgTitle(QString::fromUtf8("绑定微博"));
        EXPECT_TRUE(IEBrowseDlg::hasInstance());
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("绑定微博"));
        d.show();
        ASSERT_TRUE(Load(d, "/bind"));
        EXPECT_EQ(d.browser()->title(), "bind");
    }
    EXPECT_FALSE(IEBrowseDlg::hasInstance());
}

TEST_F(WebPageDlgTest, CookiesEndWithTheDialog)
{
    {
        IEBrowseDlg d;
        ASSERT_TRUE(Load(d, "/bind"));
        ASSERT_TRUE(Load(d, "/second"));
        // The first load set the cookie and the second must send it back; back() is the request
        // for /second.
        EXPECT_EQ(m_server.Requests().back().headers.value("cookie"), "session=abc");
    }
    // Cleared before the new dialog loads, so that the single request counted below is its own.
    m_server.ClearRequests();
    IEBrowseDlg fresh;
    ASSERT_TRUE(Load(fresh, "/second"));
    ASSERT_EQ(m_server.Requests().size(), 1u);
    EXPECT_FALSE(m_server.Requests().front().headers.contains("cookie"));
}

TEST_F(WebPageDlgTest, LoadsNothingButTheWeb)
{
    IEBrowseDlg d;
    // The page must have finished loading first: naturalWidth is 0 for a picture still under way
    // as well as for one that was refused.
    ASSERT_TRUE(Load(d, "/bind"));
    // The page's local pictures stay empty.
    EXPECT_EQ(d.browser()
                  ->page()
                  ->mainFrame()
                  ->evaluateJavaScript("var n = 0; for (var i of document.images) n += i.naturalWidth; n")
                  .toInt(),
              0);

    // Whatever asks the page's network for a local file gets an error and nothing is read.
    QSignalSpy refused(d.page()->networkAccess(), &KOVXU::IEBrowseNetworkAccess::requestRefused);
    for (const char* address :
         {"file:///etc/hostname", "qrc:/Icon/Skins_1/Icon/friendPro.png", "ftp://127.0.0.1/x"}) {
        // The caller owns a reply returned by get(), so the unique_ptr frees it at the end of each
        // round, after its error and content were read.
        std::unique_ptr<QNetworkReply> reply(d.page()->networkAccess()->get(QNetworkRequest(QUrl(address))));
        ASSERT_TRUE(mireltest::WaitFor([&] { return reply->isFinished(); }));
        EXPECT_NE(reply->error(), QNetworkReply::NoError) << address;
        EXPECT_TRUE(reply->readAll().isEmpty());
    }
    // One refusal for each of the three addresses. The spy was made after /bind had loaded, so the
    // page's own two pictures are not in the count.
    EXPECT_EQ(refused.count(), 3);

    // The dialog itself opens web addresses only.
    for (const char* address :
         {"file:///etc/passwd", "qrc:/Icon/Skins_1/Icon/friendPro.png", "javascript:1"}) {
        d.Navigate(address);
        // A refused address must leave the page loaded at the start in place, so the path is still
        // /bind in each round.
        EXPECT_EQ(d.browser()->url().path(), "/bind") << address;
    }
}

// The operator's gateway may carry a certificate of a private CA: the page loads when that CA is
// the configured one and fails (never shown, no request answered) when it is not.
TEST_F(WebPageDlgTest, AnHttpsPageLoadsOnlyWithTheConfiguredCa)
{
    // Declared before the server that uses its certificate files, so the directory is removed only
    // after that server is gone.
    QTemporaryDir dir;
    mirelpeers::LocalCertificate certificates;
    ASSERT_TRUE(certificates.Make(dir.path(), {QStringLiteral("localhost")}));
    mirelpeers::HttpPeerServer tls;
    ASSERT_TRUE(tls.Start([](const HttpPeerRequest& r) { return Answer(r); }, certificates.CertFile(),
                          certificates.KeyFile()));
    const QString url = QStringLiteral("https://127.0.0.1:%1/bind").arg(tls.Port());
    for (const bool trusted : {false, true}) {
        IEBrowseDlg d;
        // Set before Navigate(), because the connection that call opens is judged by the CA known
        // at that moment.
        d.page()->networkAccess()->setCaFile(trusted ? certificates.CaFile() : QString());
        d.show();
        QSignalSpy finished(d.browser(), &QWebView::loadFinished);
        d.Navigate(url);
        ASSERT_TRUE(mireltest::WaitFor([&] { return finished.count() > 0; }, 30000)) << trusted;
        EXPECT_EQ(finished.last().at(0).toBool(), trusted);
        EXPECT_EQ(d.browser()->title() == "bind", trusted);
    }
    // Both rounds use the same server: the round without the CA breaks off before a request is
    // answered and adds 0, the one with it adds 1.
    ASSERT_EQ(tls.Requests().size(), 1u);
    tls.Stop();
}

TEST_F(WebPageDlgTest, LinksWithinTheSiteAreFollowedOthersHandedOut)
{
    IEBrowseDlg d;
    d.resize(765, 520);
    d.show();
    // Clicks go to positions in the view, so the window has to be on screen with its final size
    // before the page is laid out in it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    ASSERT_TRUE(Load(d, "/bind"));

    Click(d, "other");
    ASSERT_TRUE(mireltest::WaitFor([&] { return m_handedOut.size() == 1; }));
    EXPECT_EQ(m_handedOut.at(0), QUrl("http://other.invalid/help"));

    Click(d, "blank");
    ASSERT_TRUE(mireltest::WaitFor([&] { return m_handedOut.size() == 2; }));
    // A link that wants a new window is handed out even though it points to the same site; the
    // server must see no request for it.
    EXPECT_EQ(m_handedOut.at(1).path(), "/popup");
    EXPECT_EQ(RequestsFor("/popup"), 0);

    // A new spy, so that the finish waited for belongs to the click and not to the load of /bind.
    QSignalSpy finished(d.browser(), &QWebView::loadFinished);
    Click(d, "same");
    ASSERT_TRUE(mireltest::WaitFor([&] { return finished.count() > 0; }));
    EXPECT_EQ(d.browser()->title(), "second");
    // Still the two from before: the followed link was not handed out in addition.
    EXPECT_EQ(m_handedOut.size(), 2);
}

TEST_F(WebPageDlgTest, ClosingWhileLoadingStopsTheLoad)
{
    auto d = std::make_unique<IEBrowseDlg>();
    QPointer<QWebView> view = d->browser();
    d->Navigate(m_server.BaseUrl() + "/slow");
    // Once the server holds the request the load is certainly under way, so the dialog is
    // destroyed in the middle of it.
    ASSERT_TRUE(mireltest::WaitFor([&] { return m_server.HeldCount() == 1; }));
    d.reset();
    EXPECT_TRUE(view.isNull());
    EXPECT_FALSE(IEBrowseDlg::hasInstance());
    // The held answer finds nobody waiting.
    m_server.ReleaseHeld();
    // The condition is never true, so this simply runs for 50 ms, time in which a late answer to
    // the destroyed view would do its damage. The result is ignored on purpose.
    mireltest::WaitFor([] { return false; }, 50);
}

TEST_F(WebPageDlgTest, CentredAcrossAndKeptBelowTheTop)
{
    struct Case
    {
        QRect area;
        QRect geometry;
    };
    // Across, 1280 / 2 - 765 / 2 = 640 - 382 = 258. Down, (800 - 520) / 2 = 140. The second area
    // is lower than the dialog: 30 + (400 - 520) / 2 = -30 would lie above its top, so y is held
    // at 30.
    const Case cases[] = {{{0, 0, 1280, 800}, {640 - 382, 140, 765, 520}},
                          {{0, 30, 1024, 400}, {512 - 382, 30, 765, 520}}};
    for (const Case& c : cases) {
        KOVXU::ScreenInfo::setProvider([&] { return c.area; });
        // Built after the provider is set and never shown, so the constructor alone must place it.
        IEBrowseDlg d;
        EXPECT_EQ(d.geometry(), c.geometry);
    }
}

}  // namespace
