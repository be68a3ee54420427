// From the program's start to its login window on the screen, five times, each from a fresh home
// folder against the local operator; beside, in the same run, the floor: this program started
// again as a bare Qt window with the same login button, found the same way (the button as the
// accessibility interface shows it). Prints the median and the spread of each, their ratio, and
// the resident memory of each at the moment the window showed. Goal: the login window within 1 s.
// Without an X server of its own the program starts itself again under tests/run-under-xvfb-wm and
// a private session bus.
#include "bench/common/Targets.h"
#include "tests/e2e/Desktop.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 5;
constexpr double kTargetMs = 1000;
const char kBareFlag[] = "--bare-login-window";

// The floor's window: a plain widget with the login button's name.
int BareWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("login"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QPushButton(QString::fromUtf8("登录")));
    window.resize(430, 330);
    window.show();
    return app.exec();
}

// The resident memory of a process now, in MB (0 when it cannot be read).
double ResidentMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

struct Figures
{
    std::vector<double> ms;
    std::vector<double> mb;
    static double Median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return v.empty() ? -1 : v[v.size() / 2];
    }
    static double Spread(const std::vector<double>& v)
    {
        return v.empty() ? 0 : *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
    }
};

bool LoginButton(const e2e::Node& n)
{
    return n.role == "push button" && n.name == QString::fromUtf8("登录");
}

// The bare window started and found as the program's login window is.
bool BareRound(e2e::Screen& screen, const std::string& self, Figures* floor)
{
    QProcess bare;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    bare.setProcessEnvironment(env);
    bare.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer clock;
    clock.start();
    bare.start(QString::fromStdString(self), {QString::fromLatin1(kBareFlag)});
    if (!bare.waitForStarted(10000))
        return false;
    bool found = false;
    mireltest::WaitFor(
        [&] {
            for (const e2e::Node& n : screen.Tree(bare.processId()))
                found = found || LoginButton(n);
            if (found || bare.state() != QProcess::Running)
                return true;
            QThread::msleep(30);  // as the program's own wait pauses between two looks
            return false;
        },
        60000);
    const double ms = clock.nsecsElapsed() / 1e6;
    if (found) {
        floor->ms.push_back(ms);
        floor->mb.push_back(ResidentMb(bare.processId()));
    }
    bare.kill();
    bare.waitForFinished(5000);
    return found;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == kBareFlag)
        return BareWindow(argc, argv);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0)
        return 1;
    self[n] = '\0';
    // The programs need an X server with a window manager and a session bus of their own.
    if (qEnvironmentVariableIsEmpty("MIREL_START_BENCH_SESSION")) {
        setenv("MIREL_START_BENCH_SESSION", "1", 1);
        const std::string wrapper = std::string(MIREL_SOURCE_DIR) + "/tests/run-under-xvfb-wm";
        std::vector<char*> args = {const_cast<char*>("dbus-run-session"), const_cast<char*>("--"),
                                   const_cast<char*>(wrapper.c_str()), self};
        for (int i = 1; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("dbus-run-session", args.data());
        std::perror("dbus-run-session");
        return 1;
    }
    QApplication app(argc, argv);
    e2e::Screen screen;
    if (!screen.Ready()) {
        std::fprintf(stderr, "start_bench: %s\n", qPrintable(screen.Error()));
        return 1;
    }
    e2e::Operator op;
    if (!op.Ready()) {
        std::fprintf(stderr, "start_bench: the operator did not start\n%s", qPrintable(op.Output()));
        return 1;
    }
    Figures program, floor;
    bool all = true;
    for (int round = 0; round < kRounds; ++round) {
        e2e::Person alice(QStringLiteral("alice"), QStringLiteral("alice-password"), screen, op);
        QElapsedTimer clock;
        clock.start();
        const bool shown = alice.Start();
        const double ms = clock.nsecsElapsed() / 1e6;
        if (shown) {
            program.ms.push_back(ms);
            program.mb.push_back(ResidentMb(alice.Pid()));
        } else {
            std::fprintf(stderr, "start_bench: %s\n", qPrintable(alice.Error()));
            all = false;
        }
        alice.Kill();
        all = BareRound(screen, self, &floor) && all;
    }
    const double median = Figures::Median(program.ms), floorMedian = Figures::Median(floor.ms);
    std::printf("\nstart to the login window, %d rounds (a fresh home each)\n", kRounds);
    std::printf(
        "  the program: median %.0f ms, spread %.0f ms, %.0f MB resident (target: within %.0f ms) %s\n",
        median, Figures::Spread(program.ms), Figures::Median(program.mb), kTargetMs,
        all ? benchsupport::AtMost(median, kTargetMs) : "MISSED (a start failed)");
    std::printf(
        "  floor, a bare Qt window with the same button: median %.0f ms, spread %.0f ms, %.0f MB resident\n",
        floorMedian, Figures::Spread(floor.ms), Figures::Median(floor.mb));
    if (floorMedian > 0)
        std::printf("  ratio program/floor: %.2f\n", median / floorMedian);
    return all ? 0 : 1;
}
