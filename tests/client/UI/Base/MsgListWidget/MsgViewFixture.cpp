/*
 * Builds a shown message view of 600 by 400 on the built page template for each test and reads the
 * page back through its script. SetUp moves into the program folder, loads an empty page and stops
 * the test unless the root block is there; TearDown undoes the folder change and empties the
 * shared progress registry. Js and Count put waiting inserts into the page before they look, and
 * the other readers go through Js, so a test sees what it appended without running the event loop.
 */
#include "tests/client/UI/Base/MsgListWidget/MsgViewFixture.h"

#include "client/UI/Base/MsgListWidget/MediaProgressRegistry.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtWebKitWidgets/QWebFrame>

void MsgViewTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    // The view finds its templates as "../Resources/..." from the program folder.
    oldCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(mireltest::BinaryPath(QStringLiteral("bin"))));
    MediaProgressRegistry::GetInstance()->Clear();
    view = std::make_unique<KOVXU::MsgListWidget>();
    view->resize(600, 400);
    view->show();
    // The spy has to exist before clearView starts the load, or an early finish signal would be
    // missed and the wait would run out.
    QSignalSpy loaded(view.get(), &KOVXU::MsgListWidget::signalLoadFinished);
    view->clearView();
    ASSERT_TRUE(mireltest::WaitFor([&] { return loaded.count() > 0; }));
    ASSERT_TRUE(Exists(QStringLiteral("msg_root")));
}

void MsgViewTest::TearDown()
{
    // The view goes first, while the registry and the current folder are still as it found them.
    view.reset();
    MediaProgressRegistry::GetInstance()->Clear();
    QDir::setCurrent(oldCurrent);
}

// What the page shows once the event loop has come round: the inserts waiting for it go in first.
QVariant MsgViewTest::Js(const QString& script) const
{
    view->flushInserts();
    return view->webView->page()->mainFrame()->evaluateJavaScript(script);
}

int MsgViewTest::Count(const QString& selector) const
{
    view->flushInserts();
    return view->webView->page()->mainFrame()->findAllElements(selector).count();
}

static QString Quote(const QString& s)
{
    QString q = s;
    // Backslashes are doubled before quotes are escaped; the other order would double the
    // backslash just put before a quote. a'b becomes 'a\'b'.
    q.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

QString MsgViewTest::Attr(const QString& id, const QString& name) const
{
    // One arg call replaces both places in a single pass, so a %2 inside an id stays text. A
    // missing element and a missing attribute both read as an empty string.
    return Js(QStringLiteral(
                  "(function(){var e=document.getElementById(%1);return e?e.getAttribute(%2):null;})()")
                  .arg(Quote(id), Quote(name)))
        .toString();
}

QString MsgViewTest::Style(const QString& id, const QString& property) const
{
    // This is the inline style only; a width that comes from a style sheet reads as empty.
    return Js(QStringLiteral("(function(){var e=document.getElementById(%1);return e?e.style[%2]:null;})()")
                  .arg(Quote(id), Quote(property)))
        .toString();
}

QString MsgViewTest::Inner(const QString& id) const
{
    return Js(QStringLiteral("(function(){var e=document.getElementById(%1);return e?e.innerHTML:null;})()")
                  .arg(Quote(id)))
        .toString();
}

QString MsgViewTest::Text(const QString& id) const
{
    return Js(QStringLiteral("(function(){var e=document.getElementById(%1);return e?e.textContent:null;})()")
                  .arg(Quote(id)))
        .toString();
}

bool MsgViewTest::Exists(const QString& id) const
{
    return Js(QStringLiteral("document.getElementById(%1)!==null").arg(Quote(id))).toBool();
}

QStringList MsgViewTest::Blocks() const
{
    return Js(QStringLiteral("(function(){var r=[],c=document.getElementById('msg_root').children;"
                             "for(var i=0;i<c.length;++i)r.push(c[i].id);return r;})()"))
        .toStringList();
}

int MsgViewTest::MessagesIn(const QString& blockId) const
{
    return Js(QStringLiteral("(function(){var n=0,c=document.getElementById(%1).children;"
                             "for(var i=0;i<c.length;++i)if(c[i].id.indexOf('msg_')===0)++n;return n;})()")
                  .arg(Quote(blockId)))
        .toInt();
}

QString MsgViewTest::Picture(const QString& name, int width, int height) const
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

CMessage MsgViewTest::TextMessage(const QString& id, const QString& body, const QString& time,
                                  const QString& sender)
{
    CMessage m;
    m.m_strMsgID = id;
    m.m_strBody = body;
    // Messages given no time share this fixed one, so no result depends on the day of the run.
    m.m_strTime = time.isEmpty() ? QStringLiteral("2012-05-06 10:00:00") : time;
    m.m_fromMessagePartner = CMessagePartner(sender, Partner_User);
    m.m_iMsgContentType = 1;
    return m;
}
