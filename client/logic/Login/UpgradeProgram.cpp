#include "client/logic/Login/UpgradeProgram.h"

#include "client/core/ClientConfig.h"
#include "client/core/DirectoryLayout.h"
#include "client/core/HostDefaults.h"
#include "client/core/UrlConfigMap.h"
#include "client/core/log/LogOne.h"
#include "client/core/rcs/RcsLogSlots.h"

#include "platform/httpkit/HttpConnection.h"
#include "platform/httpkit/OutputStream.h"
#include "platform/win/Process.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QUrl>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include <exception>
#include <string>
#include <vector>

namespace {

const char kCheckPath[] = "/OUS/webService/checkVersion.action";
constexpr int kVersionServerPort = 8080;
constexpr int kCheckTimeoutMs = 30000;

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile sig_atomic_t g_terminationDuringWait = 0;

void OnTerminationDuringWait(int signalNumber)
{
    g_terminationDuringWait = signalNumber;
}

// Catches the termination signals for the wait on the updater, before the updater starts: a
// signal sent once it is up (it may be quick to show itself) still ends the wait.
void CatchTerminationSignals(struct sigaction (&previous)[3])
{
    struct sigaction action = {};
    action.sa_handler = OnTerminationDuringWait;
    sigemptyset(&action.sa_mask);
    g_terminationDuringWait = 0;
    for (int i = 0; i < 3; ++i)
        sigaction(kTerminationSignals[i], &action, &previous[i]);
}

void RestoreTerminationSignals(const struct sigaction (&previous)[3])
{
    for (int i = 0; i < 3; ++i)
        sigaction(kTerminationSignals[i], &previous[i], nullptr);
}

// Waits for the updater until it ends or the program is asked to end. Afterwards the program's
// own handlers are back; a termination signal that arrived meanwhile is raised again for them, or,
// when the program had none yet (the wait at start-up), the program ends at once with code 0, as
// its normal end would: nothing has been set up that needs taking down.
void WaitForUpdater(win::Process& updater, const std::string& program, const struct sigaction (&previous)[3])
{
    // On the GUI thread of a running application (the update item) the windows go on painting
    // and the timers and sockets are served while the updater runs; the user's input is held
    // until it has ended. At start-up there is no application object yet: a plain wait.
    QCoreApplication* app = QCoreApplication::instance();
    const bool serveEvents = app && QThread::currentThread() == app->thread();
    while (!updater.Wait(serveEvents ? 10 : 50) && g_terminationDuringWait == 0) {
        if (serveEvents)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 40);
    }
    RestoreTerminationSignals(previous);
    const int signalNumber = g_terminationDuringWait;
    if (signalNumber == 0) {
        RCS_LOG(2, "StartUpgradeProgram", "updater ended with %d", updater.ExitCode());
        return;
    }
    RCS_LOG(2, "StartUpgradeProgram", "signal %d while %s runs", signalNumber, program.c_str());
    for (int i = 0; i < 3; ++i) {
        if (kTerminationSignals[i] == signalNumber && previous[i].sa_handler == SIG_DFL &&
            !(previous[i].sa_flags & SA_SIGINFO))
            std::_Exit(0);
    }
    raise(signalNumber);
}

}  // namespace

QStringList BuildUpgradeArguments(int style)
{
    return {QStringLiteral("-a:server_type:TEVLO_OMNI"), QStringLiteral("-a:check_time:30"),
            QStringLiteral("-a:local_version:") + GetProgramVersion(),
            QStringLiteral("-a:server_url:\"") + UrlConfigMap::GetOUSUrl() + QLatin1Char('"'),
            style == 1 ? QStringLiteral("-a:upgrade_style:auto") : QStringLiteral("-a:upgrade_style:manual")};
}

bool StartUpgradeProgram(int style, bool* checkFailed)
{
    if (checkFailed)
        *checkFailed = false;
    const std::string program = (GetProgramDir() + "upgrade/upgrade").toLocal8Bit().toStdString();
    if (access(program.c_str(), F_OK) != 0) {
        RCS_LOG(2, "StartUpgradeProgram", "no updater at %s", program.c_str());
        const bool answered = SendVersionCheck();
        if (checkFailed)
            *checkFailed = !answered;
        return true;
    }
    std::vector<std::string> arguments;
    for (const QString& argument : BuildUpgradeArguments(style))
        arguments.push_back(argument.toLocal8Bit().toStdString());
    win::Process updater;
    struct sigaction previous[3];
    CatchTerminationSignals(previous);
    if (!updater.Start(program, arguments)) {
        RestoreTerminationSignals(previous);
        RCS_LOG(0, "StartUpgradeProgram", "cannot start %s", program.c_str());
        return false;
    }
    WaitForUpdater(updater, program, previous);
    return false;
}

QByteArray VersionCheckBody()
{
    // The version text is fixed, its closing quote included: the version server expects it so.
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
        "<rule name=\"DeviceName\">PC</rule>"
        "<rule name=\"OSVersion\">Windows</rule>"
        "<rule name=\"Version\">2.0.1\"</rule></root>");
}

QString GetVersionServer()
{
    const QUrl fallback(QString::fromUtf8(HostDefaults::kVersionServer));
    const QString host =
        fallback.host() + QLatin1Char(':') + QString::number(fallback.port(kVersionServerPort));
    return ReadConfigString(QStringLiteral("VersionServer"), QStringLiteral("VersionServer"), host).trimmed();
}

bool SendVersionCheck()
{
    try {
        // The setting names a host and maybe a port, nothing else: anything that would change the
        // scheme or the path of the request is refused.
        QUrl url(QStringLiteral("http://") + GetVersionServer());
        if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() ||
            !(url.path().isEmpty() || url.path() == QLatin1String("/")) || url.hasQuery() ||
            url.hasFragment()) {
            RCS_LOG(0, "SendVersionCheck", "%s", "the version server setting is not a host");
            return false;
        }
        url.setPort(url.port(kVersionServerPort));
        url.setPath(QString::fromLatin1(kCheckPath));
        httpkit::HttpConnection connection{std::string()};
        connection.SetProxy(2, std::string(), 0, std::string(), std::string());
        connection.SetTimeout(kCheckTimeoutMs);
        // The only header a POST would add on its own; the request goes without it.
        connection.SetRequestHeader("Content-Type", std::string());
        if (connection.Open(url.toString(QUrl::FullyEncoded).toStdString(), httpkit::HttpConnection::kPost) !=
            0) {
            RCS_LOG(0, "SendVersionCheck", "%s", "cannot open the request");
            return false;
        }
        const QByteArray body = VersionCheckBody();
        httpkit::StringOutputStream answer;
        const int status = connection.Request(body.constData(), static_cast<size_t>(body.size()), answer);
        RCS_LOG(2, "SendVersionCheck", "version check answered %d", status);
        return status >= 200 && status < 300;
    } catch (const std::exception&) {
        RCS_LOG(0, "SendVersionCheck", "%s", "the version check failed");
    }
    return false;
}
