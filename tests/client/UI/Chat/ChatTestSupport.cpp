/*
 * Gives each test its surroundings and reads a message view's page by running scripts in it. SetUp
 * remembers the working folder before changing it, and TearDown puts it back and removes the data
 * root source. A derived fixture therefore calls the base SetUp first and deletes its windows
 * before the base TearDown. Js and Html put waiting inserts into the page before reading, and the
 * other page readers go through Js.
 */
#include "tests/client/UI/Chat/ChatTestSupport.h"

#include "client/core/KovPathFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtWebKitWidgets/QWebFrame>
#include "tests/client/UI/common/ChatWindowServicesForTests.h"

namespace {

// The windows these suites open find the program's own services (fixtures install doubles over them).
const bool kChatWindowServices = uitest::InstallBeforeEveryTest(uitest::InstallChatWindowServices);

// Kept at file level because the root source is a plain function, which cannot reach a fixture's
// members.
QString g_root;

QString Root()
{
    return g_root;
}

QString Quote(const QString& s)
{
    QString q = s;
    // Backslashes are doubled first; in the other order the one added before a quote would be
    // doubled too and the quote would end the literal.
    q.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

}  // namespace

void ChatFixture::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    oldCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(mireltest::BinaryPath(QStringLiteral("bin"))));
    g_root = dir.filePath(QStringLiteral("data")) + QLatin1Char('/');
    QDir().mkpath(g_root);
    SetUserDataRootSource(&Root);
    KOVXU::MsgListWidget::SetClearViewTimeout(20000);
}

void ChatFixture::TearDown()
{
    SetUserDataRootSource(nullptr);
    QDir::setCurrent(oldCurrent);
}

// What the page shows once the event loop has come round: the inserts waiting for it go in first.
QVariant ChatFixture::Js(KOVXU::MsgListWidget* view, const QString& script)
{
    view->flushInserts();
    return view->webView->page()->mainFrame()->evaluateJavaScript(script);
}

QString ChatFixture::Html(KOVXU::MsgListWidget* view)
{
    view->flushInserts();
    return view->webView->page()->mainFrame()->toHtml();
}

int ChatFixture::Messages(KOVXU::MsgListWidget* view)
{
    // Counts ids that begin with msg_ but not with msg_root, so the container is left out.
    return Js(view,
              QStringLiteral("(function(){var n=0,d=document.getElementsByTagName('div');"
                             "for(var i=0;i<d.length;++i)if(/^msg_(?!root)/.test(d[i].id))++n;return n;})()"))
        .toInt();
}

bool ChatFixture::Exists(KOVXU::MsgListWidget* view, const QString& id)
{
    return Js(view, QStringLiteral("document.getElementById(%1)!==null").arg(Quote(id))).toBool();
}

QString ChatFixture::TextOf(KOVXU::MsgListWidget* view, const QString& id)
{
    return Js(view,
              QStringLiteral("(function(){var e=document.getElementById(%1);return e?e.textContent:null;})()")
                  .arg(Quote(id)))
        .toString();
}

// Builds a text from bob to alice, stamped with the current time. An empty report means the sender
// asked for none.
CMessage ChatFixture::Received(const QString& id, const QString& body, const QString& report)
{
    CMessage m;
    m.m_strMsgID = id;
    m.m_strBody = body;
    m.m_strTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    m.m_fromMessagePartner = CMessagePartner(QStringLiteral("bob"), Partner_User);
    m.m_toMessagePartner = CMessagePartner(QStringLiteral("alice"), Partner_User);
    m.m_iMsgContentType = 1;
    m.m_strReportRequest = report;
    m.m_strMsgType = QStringLiteral("chat");
    return m;
}
