// mirel_companion_screenshots: the companion web window with a local page, normal and maximised,
// rendered offscreen into the folder given as the argument.
#include "companion/NewsHomePage.h"
#include "tools/screenshots/LayoutCheck.h"

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWebKitWidgets/QWebView>
#include <QtWidgets/QApplication>

#include <cstdio>

// Writes a small HTML page into a temporary directory, loads it into a NewsHomePage and grabs that
// window twice, first at its normal size and then maximised. The save results are combined in ok,
// which shots::ExitCode turns into the exit status.
int main(int argc, char** argv)
{
    // The platform plugin is chosen while QApplication is constructed, so the variable has to be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QTemporaryDir dir;
    QFile page(dir.path() + "/news.html");
    if (!dir.isValid() || !page.open(QIODevice::WriteOnly))
        return 1;
    page.write(
        "<html><head><meta charset='utf-8'><title>Today</title></head>"
        "<body style='font-family:sans-serif;margin:12px'><h2 style='color:#e05b00'>Today's news</h2>"
        "<p>The portal page the main program opens, served from a local file.</p>"
        "<ul><li>First item</li><li>Second item</li><li>Third item</li></ul></body></html>");
    // Closing flushes the buffered text, so the web view reads a complete page.
    page.close();

    NewsHomePage window(QUrl::fromLocalFile(page.fileName()).toString());
    QEventLoop loop;
    QObject::connect(window.webView(), &QWebView::loadFinished, &loop, &QEventLoop::quit);
    // loadFinished is emitted for a failed load too; the timer bounds the wait at 10 seconds if it
    // does not arrive.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    window.show();
    loop.exec();
    shots::CheckLayout(&window, QStringLiteral("companion-normal"));
    bool ok = window.grab().save(out + "/companion-normal.png");
    window.showMaximized();
    QCoreApplication::processEvents();
    shots::CheckLayout(&window, QStringLiteral("companion-maximised"));
    // save() stands left of the && so that the second picture is written even when the first one
    // failed.
    ok = window.grab().save(out + "/companion-maximised.png") && ok;
    std::printf("screenshots: companion-normal.png, companion-maximised.png in %s\n", qPrintable(out));
    return shots::ExitCode(ok ? 0 : 1);
}
