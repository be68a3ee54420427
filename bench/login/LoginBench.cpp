// The whole login road against the local operator program: from LoginManager::Login to state 2
// (authentication over HTTPS, the register command, chatlink's XMPP login, the register result),
// 20 times, with a logout between two logins; beside the bare TCP+TLS connect time to the same
// authentication server in the same run, the floor of any login. Prints median and worst of each.
#include "bench/common/Targets.h"
#include "client/core/DirectoryLayout.h"
#include "client/core/KovPathFunctions.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Login/LoginServices.h"
#include "client/services/AAS/AASWorkerInterface.h"
#include "tests/common/TestSupport.h"
#include "tests/components/chatlink/remote/LocalChatlink.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslSocket>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Both loops use this count, so the login and floor medians come from equally many samples.
constexpr int kRounds = 20;

// Stands in for the services LoginManager calls during a login: client setup does nothing and the
// host shutdown reports success at once, so neither adds time to a round. The 7 matches the show
// value main passes to Login.
class QuietServices : public LoginServices
{
public:
    void InitClients(const QString&, const QString&) override {}
    int CurrentUserShow() override { return 7; }
    bool ShutDownHost() override { return true; }
};

// Root is registered as a plain function and can't carry the temporary path itself, so the path
// sits here and must be set before anything asks for the data root.
QString g_root;
QString Root()
{
    return g_root;
}

// Takes the samples by value, so sorting leaves the caller's vector in run order. Needs at least
// one sample. With 20, the median is index 10, the upper of the two middle values, not their
// average.
void Report(const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-28s median %8.2f ms   worst %8.2f ms   (%zu runs)\n", what, ms[ms.size() / 2], ms.back(),
                ms.size());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    g_root = tmp.path() + "/data/";
    QDir().mkpath(g_root);
    SetUserDataRootSource(&Root);
    const QString program = tmp.path() + "/bin/";
    QDir().mkpath(program + "conf");
    SetProgramDir(program);

    QProcess op;
    op.start(mireltest::BinaryPath("bin/mirel-operator"), {"--data", tmp.path() + "/operator"});
    QByteArray out;
    if (!op.waitForStarted(10000) || !mireltest::WaitFor(
                                         [&] {
                                             // Each read drains the pipe, so the pieces are
                                             // gathered in `out`; "ready" and its newline may
                                             // arrive in separate reads.
                                             out += op.readAllStandardOutput();
                                             return out.contains("ready\n") ||
                                                    op.state() == QProcess::NotRunning;
                                         },
                                         60000)) {
        std::fprintf(stderr, "the operator did not start\n%s", out.constData());
        return 1;
    }
    QMap<QString, QString> printed;
    // Keeps only lines of exactly two words, as name and value; "ready" has one and drops out. A
    // value with a space in it would be dropped too.
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            printed.insert(QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1]));
    }
    {
        // The enclosing block closes the file, which flushes it to disk before the login code
        // needs the settings.
        QFile config(program + "conf/config.ini");
        config.open(QIODevice::WriteOnly);
        config.write("[AASUrl]\nAASUrl=https://" + printed.value("auth").toUtf8() + "\n[Tls]\nCaFile=" +
                     printed.value("ca").toUtf8() + "\n[Domain]\nZorvclientXmppDomain=@mirel.test/pc\n");
    }

    // The floor: TCP and TLS to the authentication server, nothing more.
    const QString host = printed.value("auth").section(':', 0, 0);
    const quint16 port = static_cast<quint16>(printed.value("auth").section(':', 1).toUInt());
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(printed.value("ca")));
    std::vector<double> floor;
    for (int i = 0; i < kRounds; ++i) {
        QSslSocket socket;
        socket.setSslConfiguration(tls);
        // The certificate is checked against this name instead of the host dialled, which comes
        // from the operator's output.
        socket.setPeerVerifyName(QStringLiteral("mirel.test"));
        QElapsedTimer clock;
        clock.start();
        socket.connectToHostEncrypted(host, port);
        if (!socket.waitForEncrypted(10000)) {
            socket.setPeerVerifyMode(QSslSocket::VerifyNone);
            std::fprintf(stderr, "TLS connect failed: %s\n", qPrintable(socket.errorString()));
            return 1;
        }
        // Nanoseconds to milliseconds, so 2,500,000 becomes 2.5. Taken before the disconnect,
        // which is not part of the floor.
        floor.push_back(clock.nsecsElapsed() / 1e6);
        socket.disconnectFromHost();
    }

    // Started once, ahead of the login clocks, so its start-up is in no sample.
    mireltest::LocalChatlink local;
    if (!local.Start())
        return 1;
    QuietServices services;
    std::vector<double> logins;
    {
        // Scoped so that the manager is destroyed before the teardown below, while `services`,
        // which it points to, still exists.
        LoginManager manager(&services);
        const qint32 show = 7;
        for (int i = 0; i < kRounds; ++i) {
            QElapsedTimer clock;
            clock.start();
            manager.Login(QStringLiteral("alice"), QStringLiteral("alice-password"), &show);
            // The wait ends on any state other than kLogging, so a refused login shows up at once
            // instead of after 60 s; the second test then tells success from failure. It relies on
            // Login having entered kLogging by the time it returns.
            if (!mireltest::WaitFor([&] { return manager.GetLoginState() != LoginManager::kLogging; },
                                    60000) ||
                manager.GetLoginState() != LoginManager::kLogined) {
                std::fprintf(stderr, "login %d failed (state %d)\n", i, manager.GetLoginState());
                return 1;
            }
            logins.push_back(clock.nsecsElapsed() / 1e6);
            manager.Logout();
            // Logout may finish later, so kOffline is awaited before the next Login, outside the
            // measured time.
            mireltest::WaitFor([&] { return manager.GetLoginState() == LoginManager::kOffline; }, 20000);
        }
    }
    AAS_Uninit();
    local.Stop();
    op.terminate();
    op.waitForFinished(10000);

    Report("login to state 2", logins);
    Report("TCP+TLS connect (floor)", floor);
    // Report sorted only its own copies, so these are sorted again; the same middle index makes
    // the ratio agree with the medians printed above.
    std::vector<double> a = logins, b = floor;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    const double median = a[a.size() / 2];
    std::printf("median ratio login / floor: %.1f\n", median / b[b.size() / 2]);
    std::printf("median login to state 2: %.1f ms (target: under 1000 ms) %s\n", median,
                benchsupport::AtMost(median, 1000));
    // Zero means that the run completed; a missed target shows only in the printed verdict.
    return 0;
}
