// MirelLite: shows the page named by its first argument in the companion window. At most one
// instance runs; a second start ends at once with -1, unless the running one was left behind by a
// program that has gone, which it then ends and replaces. SIGTERM (how the main program and the
// updater end a companion, and what it gets when the program that started it ends in any way)
// closes the window like its close button, so the program ends with 0.
#include "client/core/MiniWindowMarker.h"
#include "companion/NewsHomePage.h"
#include "companion/SingleInstanceGuard.h"

#include <QtCore/QFile>
#include <QtCore/QResource>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtWebKitWidgets/QWebView>
#include <QtWidgets/QApplication>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

MIREL_DEFINE_MINI_WINDOW_MARKER()

namespace {

// Created before main, like the named mutex of the program it stands for.
companion::SingleInstanceGuard g_instanceGuard(companion::kInstanceMutexName);

// The parent at the start, noted before main: the companion belongs to the program that started it.
const pid_t g_starter = ::getppid();

int g_termPipe[2] = {-1, -1};

void OnTerminate(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_termPipe[1], &byte, 1);
    errno = saved;
}

// Closes the window on SIGTERM from the event loop (the handler itself only writes a byte).
void CloseOnTerminate(NewsHomePage* window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_termPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_termPipe[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window]() {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(g_termPipe[0], &byte, 1);
        window->close();
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

// Test hook: with MIREL_LITE_REPORT naming a file, the program appends "title <page title>" when
// the page has loaded and "exit <code>" as it ends.
void Report(const QString& line)
{
    const QByteArray path = qgetenv("MIREL_LITE_REPORT");
    if (path.isEmpty())
        return;
    QFile file(QString::fromLocal8Bit(path));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write((line + "\n").toUtf8());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc <= 1)
        return 0;
    // The window goes with the program that started it, however that program ends (a crash or a
    // kill included): its end sends SIGTERM where the system delivers it, which closes the window,
    // and the window also looks for its starter every second (below). A starter that has ended
    // before this was set leaves nothing to wait for. A started program inherits the signal mask
    // of the thread that started it, so SIGTERM is let through here in any case.
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    ::sigprocmask(SIG_UNBLOCK, &terminate, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != g_starter)
        return 0;
    if (g_instanceGuard.alreadyRunning() && !g_instanceGuard.EndLeftOver(3000))
        return -1;
    // File names and the argument stay UTF-8 as the system has them (the main program passes the
    // URL so); 8-bit texts of the program's own files are read through GbkText.
    QResource::registerResource(QStringLiteral("miniweb.qrc"));
    QApplication app(argc, argv);
    const QString url = QString::fromUtf8(argv[1]);
    int result;
    {
        NewsHomePage window(url, nullptr, Qt::WindowFlags());
        QObject::connect(window.webView(), &QWebView::loadFinished, &window,
                         [&window](bool) { Report("title " + window.webView()->title()); });
        CloseOnTerminate(&window);
        // Besides the signal, a look every second: the window closes once its starter has gone
        // (this process is then someone else's child).
        QTimer starterGone;
        QObject::connect(&starterGone, &QTimer::timeout, &window, [&window] {
            if (::getppid() != g_starter)
                window.close();
        });
        starterGone.start(1000);
        window.show();
        result = app.exec();
    }
    Report(QString("exit %1").arg(result));
    return result;
}
