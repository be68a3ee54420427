#include "client/app/MyApp.h"

#include "client/core/desktop/KovHotKey.h"

#include <QtCore/QMetaMethod>
#include <QtCore/QSocketNotifier>
#include <QtDBus/QDBusMetaType>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace {

// Written by the signal handler, read by the notifier on the GUI thread.
int g_terminationPipe[2] = {-1, -1};

void OnTermination(int)
{
    const char byte = 1;
    if (g_terminationPipe[1] >= 0) {
        ssize_t ignored = ::write(g_terminationPipe[1], &byte, 1);
        (void)ignored;
    }
}

}  // namespace

MyApp::MyApp(int& argc, char** argv) : QApplication(argc, argv)
{
    // On X11 the platform plug-in's accessibility bridge starts Qt's D-Bus thread with the first
    // item view, and that thread registers Qt's D-Bus types in the process-wide type registry
    // that this thread reads on every string-based connect. Registering them here first leaves
    // the registry written by this thread alone (the D-Bus thread then only finds them).
    QDBusMetaType::typeToSignature(QMetaType::User);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_terminationPipe) == 0) {
        m_termination = new QSocketNotifier(g_terminationPipe[0], QSocketNotifier::Read, this);
        connect(m_termination, &QSocketNotifier::activated, this, &MyApp::onTerminationSignal);
        struct sigaction action = {};
        action.sa_handler = OnTermination;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signalNumber : {SIGTERM, SIGINT, SIGHUP})
            sigaction(signalNumber, &action, nullptr);
    }
    // Presses of the registered global hot keys arrive as key grabs on the X server; they are
    // handed on as the system's hot-key message would be (id, then the modifier flags in the low
    // and the virtual-key code in the high 16 bits).
    connect(
        &KovHotKeyFilter::Instance(), &KovHotKeyFilter::sigHotKeyCombination, this,
        [this](QWidget*, int id, uint modifiers, uint virtualKey) {
            const quintptr lParam = (static_cast<quintptr>(virtualKey & 0xFFFF) << 16) | (modifiers & 0xFFFF);
            winEventFilter(kHotKeyMessage, static_cast<quintptr>(id), static_cast<qintptr>(lParam), nullptr);
        });
}

MyApp::~MyApp()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signalNumber, &action, nullptr);
    for (int& fd : g_terminationPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void MyApp::onTerminationSignal()
{
    char byte;
    ssize_t ignored = ::read(g_terminationPipe[0], &byte, 1);
    (void)ignored;
    if (isSignalConnected(QMetaMethod::fromSignal(&MyApp::terminationRequested)))
        emit terminationRequested();
    else
        quit();
}

bool MyApp::TranslateHotKey(unsigned message, quintptr wParam, qintptr lParam, int* id, uint* modifiers,
                            uint* key)
{
    if (message != kHotKeyMessage)
        return false;
    *id = static_cast<int>(wParam);
    *modifiers = static_cast<uint>(static_cast<quintptr>(lParam) & 0xFFFF);
    *key = static_cast<uint>((static_cast<quintptr>(lParam) >> 16) & 0xFFFF);
    return true;
}

bool MyApp::winEventFilter(unsigned message, quintptr wParam, qintptr lParam, long*)
{
    int id = 0;
    uint modifiers = 0, key = 0;
    if (TranslateHotKey(message, wParam, lParam, &id, &modifiers, &key))
        emit hotkeyEvent(id, modifiers, key);
    return false;
}
