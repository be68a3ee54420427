// File transfer through the operator's stream host: chatlink in this process sends a file to a
// second chatlink in a process of its own (commands 301/302, notifications up to 4099), the bytes
// going through the stream host's SOCKS5 proxy over loopback. Beside it, the floor: two socat
// processes copy the same file through the same proxy (each sends the SOCKS5 greeting and connect
// request itself, the proxy joins them as it joins the two chatlinks).
//
// Figures: MB/s (wall clock, from the offer to the receiver's end) and CPU seconds (this process:
// the sender, the proxy and the XMPP server; the children: the receiving chatlink or the two
// socats), and the ratio of the rates. Goal: at least half the floor's rate. Memory: the peak
// resident size of this process and of the receiving chatlink after a 50 MB and after a 500 MB
// transfer; the goal is that it does not grow with the file.
#include "bench/common/Targets.h"
#include "components/chatlink/core/ServiceIds.h"
#include "operator/xmpp/StreamHostModule.h"
#include "operator/xmpp/XmppServer.h"
#include "tests/components/chatlink/remote/LocalChatlink.h"
#include "tests/components/chatlink/remote/RemoteChatlink.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

const char kMsg[] = "{869708E6-2222-f6b7-0CB1-18E284867B6A}";

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double CpuOf(int who)
{
    rusage u{};
    getrusage(who, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long ChildrenPeakKb()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_maxrss;
}

long SelfPeakKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

bool MakeFile(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    std::mt19937_64 random(5);
    std::string block(1 << 20, '\0');
    for (qint64 done = 0; done < size;) {
        for (size_t i = 0; i + 8 <= block.size(); i += 8) {
            const uint64_t v = random();
            std::memcpy(&block[i], &v, 8);
        }
        const qint64 n = std::min<qint64>(size - done, static_cast<qint64>(block.size()));
        if (file.write(block.data(), n) != n)
            return false;
        done += n;
    }
    return true;
}

QByteArray Sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

struct Run
{
    bool ok = false;
    double seconds = 0;
    double selfCpu = 0;
    double childCpu = 0;
};

// One transfer between the two chatlinks; the receiving chatlink is started for it and ended
// after it, so that its CPU and peak memory are counted among the children.
Run ChatlinkTransfer(mirelpeers::XmppServer& server, mireltest::LocalChatlink& local, const QString& source,
                     const QString& target)
{
    Run run;
    mireltest::RemoteChatlink remote;
    if (!remote.Start())
        return run;
    remote.Command("reg", 101, mireltest::RegisterDocument("bob@mirel.test/pc", "token-bob", server.Port()));
    if (!remote.Next("reg", 4096, nullptr))
        return run;
    const std::string probe = "<im><to>x@mirel.test</to><file>/nonexistent</file></im>";
    const double readyBy = Now() + 20;
    while (remote.Command("msg", 301, probe) == 1209 && Now() < readyBy) {
    }
    remote.Clear();
    const double cpu0 = CpuOf(RUSAGE_SELF);
    const double children0 = CpuOf(RUSAGE_CHILDREN);
    const double start = Now();
    std::string answer;
    if (local.Command(kMsg, 301, "<im><to>bob@mirel.test</to><file>" + source.toStdString() + "</file></im>",
                      &answer) != 0)
        return run;
    mireltest::RemoteNote offer;
    if (!remote.Next("msg", 4096, &offer, 20000))
        return run;
    if (remote.Command("msg", 302,
                       "<im><id>" + mireltest::ChildText(offer.document, "id") + "</id><file>" +
                           target.toStdString() + "</file><offset>0</offset></im>") != 0)
        return run;
    mireltest::RemoteNote end;
    if (!remote.Next("msg", 4099, &end, 600000))
        return run;
    run.seconds = Now() - start;
    run.selfCpu = CpuOf(RUSAGE_SELF) - cpu0;
    remote.Stop();
    run.childCpu = CpuOf(RUSAGE_CHILDREN) - children0;
    run.ok = true;
    return run;
}

// The same file through the same proxy by two socat processes.
Run SocatTransfer(mirelpeers::StreamHostModule& host, const QString& source, const QString& target)
{
    Run run;
    const QString destination = mirelpeers::StreamHostModule::Destination(
        QStringLiteral("floor-sid"), QStringLiteral("alice@mirel.test"), QStringLiteral("bob@mirel.test"));
    // The greeting (05 01 00) and the connect request for the 40-character destination, in octal
    // escapes for the shell's printf.
    const QString handshake = QStringLiteral("\\005\\001\\000\\005\\001\\000\\003\\050") + destination +
                              QStringLiteral("\\000\\000");
    const QString proxy = QStringLiteral("TCP:127.0.0.1:%1").arg(host.Proxy().Port());
    // The proxy answers 2 + 47 bytes before the stream's data. Each socat runs a small script
    // beside the files, which writes the handshake and then the file, or skips the answer and
    // keeps the rest.
    const QString folder = QFileInfo(target).absolutePath();
    const QString receive = folder + QStringLiteral("/receive.sh");
    const QString send = folder + QStringLiteral("/send.sh");
    for (const auto& script : {std::make_pair(receive, QStringLiteral("tail -c +50 > '%1'\n").arg(target)),
                               std::make_pair(send, QStringLiteral("cat '%1'\n").arg(source))}) {
        QFile file(script.first);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return run;
        file.write((QStringLiteral("printf '%1'\n").arg(handshake) + script.second).toUtf8());
    }
    QProcess receiver;
    receiver.start(QStringLiteral("socat"),
                   {QStringLiteral("-b65536"), proxy, QStringLiteral("EXEC:/bin/sh %1").arg(receive)});
    QProcess sender;
    sender.start(QStringLiteral("socat"),
                 {QStringLiteral("-b65536"), proxy, QStringLiteral("EXEC:/bin/sh %1").arg(send)});
    if (!receiver.waitForStarted() || !sender.waitForStarted())
        return run;
    const double cpu0 = CpuOf(RUSAGE_SELF);
    const double children0 = CpuOf(RUSAGE_CHILDREN);
    const double start = Now();
    const double giveUp = start + 20;
    while (!host.Proxy().Activate(destination.toStdString()) && Now() < giveUp) {
    }
    if (!receiver.waitForFinished(600000) || !sender.waitForFinished(600000)) {
        std::fprintf(stderr, "socat did not finish\n");
        return run;
    }
    if (receiver.exitCode() != 0 || sender.exitCode() != 0)
        std::fprintf(stderr, "socat: %s %s\n", receiver.readAllStandardError().constData(),
                     sender.readAllStandardError().constData());
    run.seconds = Now() - start;
    run.selfCpu = CpuOf(RUSAGE_SELF) - cpu0;
    run.childCpu = CpuOf(RUSAGE_CHILDREN) - children0;
    run.ok = true;
    return run;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 small = 50ll << 20;
    const qint64 large = 500ll << 20;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    const QString received = dir.filePath(QStringLiteral("received.bin"));
    const QString copied = dir.filePath(QStringLiteral("copied.bin"));

    mirelpeers::XmppServer server;
    mirelpeers::XmppServerOptions options;
    options.record = false;
    if (!server.Start(options))
        return 1;
    server.AddAccount({QStringLiteral("alice@mirel.test"), QString(), QStringLiteral("token-alice")});
    server.AddAccount({QStringLiteral("bob@mirel.test"), QString(), QStringLiteral("token-bob")});
    auto host = std::make_shared<mirelpeers::StreamHostModule>();
    server.AddModule(host);
    mireltest::LocalChatlink local;
    if (!local.Start())
        return 1;
    local.SetCounter([](const mireltest::LocalNote&) {});
    local.Command(CHATLINK::kRegisterId, 101,
                  mireltest::RegisterDocument("alice@mirel.test/pc", "token-alice", server.Port()));
    const double readyBy = Now() + 20;
    while (local.Command(kMsg, 301, "<im><to>x@mirel.test</to><file>/nonexistent</file></im>") == 1209 &&
           Now() < readyBy) {
    }

    long peakSelf[2] = {0, 0};
    long peakChild[2] = {0, 0};
    Run chatlink;
    int index = 0;
    for (qint64 size : {small, large}) {
        if (!MakeFile(source, size)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(source));
            return 1;
        }
        chatlink = ChatlinkTransfer(server, local, source, received);
        if (!chatlink.ok || Sha256Of(received) != Sha256Of(source)) {
            std::fprintf(stderr, "the %lld MB transfer failed\n", size >> 20);
            return 1;
        }
        peakSelf[index] = SelfPeakKb();
        peakChild[index] = ChildrenPeakKb();
        ++index;
        QFile::remove(received);
    }
    const Run floor = SocatTransfer(*host, source, copied);
    const bool floorOk = floor.ok && Sha256Of(copied) == Sha256Of(source);
    if (!floorOk)
        std::fprintf(stderr, "floor: %d, copied %lld bytes\n", floor.ok ? 1 : 0,
                     static_cast<long long>(QFileInfo(copied).size()));
    local.Stop();
    server.Stop();

    const double mb = static_cast<double>(large) / (1 << 20);
    const double rate = mb / chatlink.seconds;
    std::printf(
        "chatlink: 500 MB in %.2f s, %.0f MB/s; CPU %.2f s here (sender, proxy, server) + %.2f s receiver\n",
        chatlink.seconds, rate, chatlink.selfCpu, chatlink.childCpu);
    if (floorOk) {
        const double floorRate = mb / floor.seconds;
        std::printf("socat floor: 500 MB in %.2f s, %.0f MB/s; CPU %.2f s here (proxy) + %.2f s socat\n",
                    floor.seconds, floorRate, floor.selfCpu, floor.childCpu);
        std::printf("ratio chatlink/floor %.2f (target: >= 0.50) %s\n", rate / floorRate,
                    benchsupport::AtLeast(rate / floorRate, 0.5));
    } else {
        std::printf("socat floor: failed\n");
    }
    std::printf(
        "peak resident size: this process %ld kB after 50 MB, %ld kB after 500 MB; receiving chatlink %ld "
        "kB, "
        "%ld kB (target: no growth with the file, at most a fifth more after 500 MB) %s\n",
        peakSelf[0], peakSelf[1], peakChild[0], peakChild[1],
        peakSelf[0] > 0 && peakChild[0] > 0 && peakSelf[1] <= peakSelf[0] * 1.2 &&
                peakChild[1] <= peakChild[0] * 1.2
            ? "met"
            : "MISSED");
    return floorOk ? 0 : 1;
}
