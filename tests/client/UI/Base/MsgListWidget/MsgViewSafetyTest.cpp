// Other people's text on the page: script, event-handler, CSS, frame and URL payloads fed through
// every path that carries a peer's text must show as text, run nothing and fetch nothing; the page
// loads only local files, navigates only to its template, and hands link clicks to the program.
#include "tests/client/UI/Base/MsgListWidget/MsgViewFixture.h"

#include "client/UI/Base/MsgListWidget/MsgViewPage.h"
#include "tests/common/TestSupport.h"

#include <QtGui/QDesktopServices>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWebKit/QWebSettings>
#include <QtWebKitWidgets/QWebFrame>

using KOVXU::MsgListWidget;

namespace {

// Each payload sets a mark on the body when its script runs, or asks for a remote address.
const char* const kPayloads[] = {
    "<script>document.body.setAttribute('data-hit','script')</script>",
    "<img src=x onerror=\"document.body.setAttribute('data-hit','onerror')\">",
    "<svg onload=\"document.body.setAttribute('data-hit','svg')\"></svg>",
    "<style>body{background:url(http://127.0.0.1:9/css.png)}</style>",
    "<div style=\"background:url(http://127.0.0.1:9/inline.png)\">s</div>",
    "<iframe src=\"http://127.0.0.1:9/frame\"></iframe>",
    "<meta http-equiv=\"refresh\" content=\"0;url=http://127.0.0.1:9/meta\">",
    "<a href=\"javascript:document.body.setAttribute('data-hit','js')\">x</a>",
    "\"><img src=\"http://127.0.0.1:9/attr.png\">",
    "' onmouseover='document.body.setAttribute(\"data-hit\",\"quote\")' x='",
    "http://127.0.0.1:9/x.png\"onmouseover=\"document.body.setAttribute('data-hit','url')\"",
    "www.example.com/<script>document.body.setAttribute('data-hit','www')</script>",
    "[<img src=http://127.0.0.1:9/emo.png>]",
};

// Adds a watch on the page's requests to the base fixture. SetUp starts recording, a test feeds
// the view, Settle gives the page time, and ExpectNothingRanOrFetched then reads both the page and
// the record. The order matters: checks made before Settle could pass only because a load or
// script had not started yet.
class MsgViewSafetyTest : public MsgViewTest
{
protected:
    void SetUp() override
    {
        MsgViewTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is asked for
        // here before `view` is used.
        if (HasFatalFailure())
            return;
        // The slot is a lambda with no receiver object, so the returned handle is what TearDown
        // uses to end the connection.
        connect = QObject::connect(view->viewPage()->networkAccess(), &MsgViewNetworkAccess::requestSeen,
                                   [this](const QUrl& url) {
                                       // Requests for local schemes are expected, since the
                                       // template itself is loaded from files; any other address
                                       // is kept in full so that a failure can print it.
                                       if (!MsgViewNetworkAccess::IsLocalScheme(url.scheme()))
                                           remote << url.toString();
                                   });
    }
    void TearDown() override
    {
        // Cut before the base teardown, so a request made during it no longer reaches the lambda,
        // which writes to this object. After a SetUp that stopped early the handle is empty and
        // this call just returns false.
        QObject::disconnect(connect);
        MsgViewTest::TearDown();
    }
    // Lets the page load what it wants to load and run what it would run.
    void Settle()
    {
        // The condition is never true, so the wait runs to its limit of 300 instead of ending
        // early. There is no event to wait for when the expected result is that nothing happens.
        mireltest::WaitFor([] { return false; }, 300);
    }
    // Looks for three separate signs: a mark left by a script that ran, payload markup that became
    // real elements, and a request that went out. An element is reported even if its script has
    // not fired.
    void ExpectNothingRanOrFetched()
    {
        EXPECT_EQ(Js(QStringLiteral("document.body.getAttribute('data-hit')")).toString(), QString());
        EXPECT_EQ(Count(QStringLiteral("#msg_root script, #msg_root iframe, #msg_root style, #msg_root meta, "
                                       "#msg_root svg, #msg_root [onerror], #msg_root [onload]")),
                  0);
        // Links of class audio may carry this handler, so they are left out; on any other element
        // under the message root it counts as a payload's.
        EXPECT_EQ(Count(QStringLiteral("#msg_root [onmouseover]:not(a.audio)")), 0);
        // The selector compares attribute values by case, hence the two spellings.
        EXPECT_EQ(Count(QStringLiteral("#msg_root a[href^=javascript], #msg_root a[href^=JAVASCRIPT]")), 0);
        EXPECT_TRUE(remote.isEmpty()) << remote.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(view->webView->url().toString().endsWith(QStringLiteral("Template/index.html")));
    }

    QMetaObject::Connection connect;
    // Non-local addresses requested since SetUp, in order; one list for the whole test, never
    // emptied between steps.
    QStringList remote;
};

TEST_F(MsgViewSafetyTest, PeerTextOfEveryKindShowsAsText)
{
    QList<CMessage> batch;
    // Numbers the payloads so that messages get ids of their own: the first payload yields t0, l0,
    // c0, n0, x0 and h0, the next t1, l1 and so on.
    int n = 0;
    for (const char* payload : kPayloads) {
        const QString p = QString::fromUtf8(payload);
        CMessage text = TextMessage(QStringLiteral("t%1").arg(n), p, QString(), p);
        CMessage location = TextMessage(QStringLiteral("l%1").arg(n), p, QString(), p);
        // The content type picks how a message is drawn, so the payload is also put into the extra
        // fields that go with each kind.
        location.m_multiMediaInfo.m_eType = 5;
        location.m_multiMediaInfo.m_strRemark = p;
        location.m_multiMediaInfo.m_strContent = p;
        CMessage chartlet = TextMessage(QStringLiteral("c%1").arg(n), p, QString(), p);
        chartlet.m_multiMediaInfo.m_eType = 4;
        chartlet.m_strEmojiTtid = p;
        CMessage notice = TextMessage(QStringLiteral("n%1").arg(n), p, QString(), p);
        notice.m_iMsgContentType = 4;
        batch << text << location << chartlet << notice;
        // These three calls go to the view directly, beside the batch, with the payload in names
        // and texts and, for the received file, in a path.
        view->appendNotify(p, p, QStringLiteral("x%1").arg(n));
        view->appendHistoryMessage(QStringLiteral("h"), p, p, false, QStringLiteral("h%1").arg(n), true);
        view->appendReceivedFile(p, p, {QString(), QStringLiteral("/tmp/") + p});
        ++n;
    }
    // The whole batch goes in as one list, four messages for each of the 13 payloads, 52 in all.
    // The loop after it sends each payload again as a list of one.
    view->appendMessageList(batch, QString(), false);
    for (const char* payload : kPayloads)
        view->appendMessageList({TextMessage(QStringLiteral("s"), QString::fromUtf8(payload))}, QString(),
                                false);
    Settle();
    ExpectNothingRanOrFetched();
    const QString shown = Js(QStringLiteral("document.getElementById('msg_root').textContent")).toString();
    // textContent gives the text with its tags only if they were escaped. Had the payload become a
    // real script element, its body would be there but the surrounding tags would not.
    EXPECT_TRUE(
        shown.contains(QStringLiteral("<script>document.body.setAttribute('data-hit','script')</script>")));
    EXPECT_TRUE(
        shown.contains(QStringLiteral("<style>body{background:url(http://127.0.0.1:9/css.png)}</style>")));
}

TEST_F(MsgViewSafetyTest, NothingRemoteLoadsEvenFromMarkupThatSlippedIn)
{
    // Markup that a caller put in unescaped by mistake still fetches nothing remote.
    view->appendMsgContent(false, QStringLiteral("t"),
                           QStringLiteral("<img src=\"http://127.0.0.1:9/raw.png\"><link rel=\"stylesheet\" "
                                          "href=\"https://127.0.0.1:9/raw.css\">"),
                           QStringLiteral("Ann"), 0, QStringLiteral("r"), false);
    Settle();
    // Checked before the navigation attempts below, so an entry here can come only from the
    // markup.
    EXPECT_TRUE(remote.isEmpty()) << remote.join(QLatin1Char(' ')).toStdString();

    // Script of the page cannot navigate, open windows or reach a plugin.
    Js(QStringLiteral("window.location.href='http://127.0.0.1:9/away'"));
    // The negation turns a null or undefined result into true, so the check holds when no window
    // object comes back.
    EXPECT_TRUE(Js(QStringLiteral("!window.open('http://127.0.0.1:9/win')")).toBool());
    // Setting location.href only schedules the navigation, so the page's address means something
    // only after this wait.
    Settle();
    EXPECT_TRUE(view->webView->url().toString().endsWith(QStringLiteral("Template/index.html")));
    QWebSettings* s = view->webView->page()->settings();
    EXPECT_FALSE(s->testAttribute(QWebSettings::PluginsEnabled));
    EXPECT_FALSE(s->testAttribute(QWebSettings::JavaEnabled));
    EXPECT_FALSE(s->testAttribute(QWebSettings::JavascriptCanOpenWindows));
    EXPECT_FALSE(s->testAttribute(QWebSettings::LocalContentCanAccessRemoteUrls));
    EXPECT_EQ(Count(QStringLiteral("#msg_root")), 1);
}

// Captures what would go to the desktop's browser.
class BrowserCatcher : public QObject
{
    Q_OBJECT
public slots:
    // QDesktopServices calls its handler by slot name, so this has to stay a slot under the name
    // "open" that the registrations use.
    void open(const QUrl& url) { opened << url; }

public:
    QList<QUrl> opened;
};

TEST_F(MsgViewSafetyTest, LinkClicksGoToTheProgramAndOnlyWebAddressesToTheBrowser)
{
    BrowserCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    // Registered as well so that a file address passed on to the desktop would show up in the
    // catcher.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    // Created before the click, so the single signal counted at the end also shows that the https
    // click did not emit one.
    QSignalSpy clicked(view.get(), &MsgListWidget::signalClickedLinkUrl);

    view->appendMessageList(
        {TextMessage(QStringLiteral("u"), QStringLiteral("see https://example.com/a?b=1"))}, QString(),
        false);
    // A real click on the link in the page.
    const QVariantList box =
        Js(QStringLiteral(
               "(function(){var r=document.querySelector('#msg_u a[href^=https]').getBoundingClientRect();"
               "return [r.left+r.width/2, r.top+r.height/2, r.width];})()"))
            .toList();
    // Without a matching link the script yields no list, and this stops the test before box.at()
    // reads past the end. The width check then makes sure there is something to click.
    ASSERT_EQ(box.size(), 3);
    ASSERT_GT(box.at(2).toDouble(), 0.0);
    // The rectangle is relative to the visible page, so its centre serves directly as a position
    // in the web view: left 40 and width 100 give x = 90.
    const QPoint centre(static_cast<int>(box.at(0).toDouble()), static_cast<int>(box.at(1).toDouble()));
    QTest::mouseClick(view->webView, Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_TRUE(mireltest::WaitFor([&] { return !catcher.opened.isEmpty(); }));
    EXPECT_EQ(catcher.opened.first(), QUrl(QStringLiteral("https://example.com/a?b=1")));
    EXPECT_TRUE(view->webView->url().toString().endsWith(QStringLiteral("Template/index.html")));

    // Schemes that merely contain "http" are the program's, never the browser's.
    catcher.opened.clear();
    view->onLinkClickedUrl(QUrl(QStringLiteral("http3wurl://urllink//page")));
    view->onLinkClickedUrl(QUrl(QStringLiteral("xhttp://evil/x")));
    view->onLinkClickedUrl(QUrl(QStringLiteral("file:///etc/passwd")));
    view->onLinkClickedUrl(QUrl(QStringLiteral("javascript:alert(1)")));
    EXPECT_TRUE(catcher.opened.isEmpty());
    // Of the four addresses only the first is reported: its scheme arrives as Http3wUrl and the
    // last part of its path as page.
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toString(), QStringLiteral("Http3wUrl"));
    EXPECT_EQ(clicked.at(0).at(1).toString(), QStringLiteral("page"));
    for (const char* scheme : {"https", "http", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

}  // namespace

#include "MsgViewSafetyTest.moc"

// Behind a right-to-left override that the text leaves open, a link is still laid out left to
// right: its first character stands left of its last, so it reads as the address it leads to.
TEST_F(MsgViewSafetyTest, ALinkIsLaidOutLeftToRightBehindAnOverride)
{
    // The address is written so that, drawn right to left, its tail would come first and read as
    // an https address of another site.
    const QString rlo(QChar(0x202E));
    view->appendRecvTelMessage(
        TextMessage(QStringLiteral("rlo"),
                    QStringLiteral("login at ") + rlo +
                        QStringLiteral("http://evil.example.net/?moc.knab.www//:sptth")),
        QStringLiteral("Ann"));
    // Measures one-character ranges at both ends of the link's text node. If no link was made the
    // script returns null, the list is empty and the size check fails.
    const QVariantList x =
        Js(QStringLiteral("(function(){var a=document.querySelector('#msg_rlo a[href^=\"http\"]');"
                          "if(!a)return null;var t=a.firstChild,r=document.createRange();"
                          "r.setStart(t,0);r.setEnd(t,1);var first=r.getBoundingClientRect();"
                          "r.setStart(t,t.length-1);r.setEnd(t,t.length);var last=r.getBoundingClientRect();"
                          "return [first.left,first.top,last.left,last.top];})()"))
            .toList();
    ASSERT_EQ(x.size(), 4);
    // Left edges show the direction only within one line; if the address wrapped, its last
    // character could stand further left even in left-to-right order.
    EXPECT_EQ(x[1].toDouble(), x[3].toDouble());  // on one line
    EXPECT_LT(x[0].toDouble(), x[2].toDouble());
}
