// Moves one file of the largest size the operator's upload server takes (100 MiB) up to it (both steps of the
// upload service) and down again from nginx (the download service), each in a child process of its own, and
// does the same with curl (a streamed POST of the file with the same headers, a GET into a file). Prints each
// run's peak resident memory (the child's maximum resident set) and wall time, checks that every
// stored and fetched file equals the source, and prints the ratios against curl. The services keep
// no body in memory, so their peak must stay below 50 MB whatever the file's size (the target; the
// times beside curl's are shown). The download child takes nginx as the file server a login answer
// names, so the download service's check of the address is the one a user's download passes.
//
//   transfer_bench [--size MB]   (at most the upload server's bound)
#include "bench/common/LoginServers.h"
#include "client/core/KovAuthMgr.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/MsgHeader.h"
#include "client/db/ServerAddressMap.h"
#include "client/logic/Message/UploadFileReq.h"
#include "client/logic/Transfer/DownloadService.h"
#include "client/logic/Transfer/FileTransferManager.h"
#include "client/logic/Transfer/UploadService.h"
#include "client/logic/Transfer/UploadTask.h"
#include "operator/upload/UploadServer.h"
#include "tests/peers/NginxPeer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

QString g_root;

QString Root()
{
    return g_root;
}

// Waits on the event loop for one event of the id and keeps its body.
class ResultWaiter : public QObject
{
public:
    explicit ResultWaiter(qint32 msgId) : m_msgId(msgId) { KovEventMgr::GetInstance()->Attach(this); }
    ~ResultWaiter() override { KovEventMgr::GetInstance()->Detach(this); }
    // Gives up after ten minutes, far beyond any run, so that a lost result fails the run.
    QByteArray Wait(bool* done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_done && timer.elapsed() < 600000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        *done = m_done;
        return m_body;
    }

protected:
    void customEvent(QEvent* event) override
    {
        const KovBaseEvent* base = dynamic_cast<const KovBaseEvent*>(event);
        if (base && base->GetMsgId() == m_msgId) {
            m_body = base->GetBody();
            m_done = true;
        }
    }

private:
    qint32 m_msgId;
    QByteArray m_body;
    bool m_done = false;
};

// Child: one upload through the service; prints the download address, exits 0 on success.
int ChildUpload(const QString& rifUrl, const QString& file, const QString& dataRoot)
{
    g_root = dataRoot + "/";
    SetUserDataRootSource(&Root);
    KovAuthMgr::GetInstance().SetAuthInfo("sys", "bench", "bench-token", 30);
    benchsupport::TakeLoginServers({{"rifurl", rifUrl}});
    ResultWaiter waiter(CUploadTask::kResultEventId);
    if (CUploadService::GetInstance()->UploadFile(1, file, TransferContext{10, 0}, "bench", 1) != 0)
        return 2;
    bool done = false;
    const QByteArray body = waiter.Wait(&done);
    if (!done)
        return 3;
    UploadFileResultInfo info;
    ObjectFromByteStream(body.constData(), body.size(), &info);
    return info.m_result == UploadFileResult_Success ? 0 : 1;
}

// Child: one download through the service into `target`, from the server the login answer names.
int ChildDownload(const QString& server, const QString& url, const QString& target)
{
    benchsupport::TakeLoginServers({{"rifurl", server}});
    ResultWaiter waiter(CDownloadService::kResultEvent);
    if (CDownloadService::GetInstance()->DownloadFile(2, url, target, TransferContext{4, 0}, "bench", 1) !=
        0) {
        std::fprintf(stderr, "transfer_bench: the download service refused %s\n", qPrintable(url));
        return 2;
    }
    bool done = false;
    const QByteArray body = waiter.Wait(&done);
    if (!done)
        return 3;
    DownloadFileResultInfo info;
    ObjectFromByteStream(body.constData(), body.size(), &info);
    return info.m_result == DownloadFileResult_Success ? 0 : 1;
}

struct Run
{
    bool ok = false;
    long peakKb = 0;
    double seconds = 0;
};

// Runs a program and waits for it; its own peak resident set from the kernel's accounting.
Run RunChild(const std::vector<std::string>& args)
{
    QElapsedTimer timer;
    timer.start();
    Run run;
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0)
        return run;
    int status = 0;
    struct rusage usage = {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.peakKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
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

bool MakeSource(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, '\0');
    quint32 x = 12345;
    for (int i = 0; i < block.size(); ++i) {
        x = x * 1103515245u + 12345u;
        block[i] = static_cast<char>(x >> 24);
    }
    for (qint64 written = 0; written < size; written += block.size()) {
        block[0] = static_cast<char>(written >> 20);
        if (file.write(block.constData(), qMin<qint64>(block.size(), size - written)) < 0)
            return false;
    }
    return true;
}

// The first step for curl's run: an upload task and its redirection address.
bool AskForTask(const QString& base, qint64 size, QString* redirect, QString* taskId)
{
    UploadFileReq request;
    request.m_strAccount = "bench";
    request.m_uOperation = 1;
    request.m_uFileCount = 1;
    request.m_uTotalSize = static_cast<quint32>(size);
    UploadContentInfo content;
    content.m_uSize = static_cast<quint32>(size);
    content.m_strPath = "/curl/source.bin";
    request.m_contentList.append(content);
    UploadFileRep answer;
    FileTransferManager manager("Mozilla/5.0");
    manager.SetRequestHeader("Content-Type", QString::fromLatin1(CUploadTask::kFirstContentType));
    const int status = manager.UploadFileRequest(base + QLatin1String(CUploadTask::kUploadPath), request,
                                                 answer, FileTransferManager::kPost);
    if (status != 200 || answer.m_details.isEmpty())
        return false;
    *redirect = answer.m_details.first().m_strRedirectionUrl;
    *taskId = answer.m_details.first().m_strUploadTaskId;
    return !redirect->isEmpty();
}

void Print(const char* what, const Run& run, double megabytes)
{
    std::printf("%-28s %s  peak RSS %7.1f MB  %6.2f s  %7.1f MB/s\n", what, run.ok ? "ok  " : "FAIL",
                run.peakKb / 1024.0, run.seconds, run.seconds > 0 ? megabytes / run.seconds : 0.0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--child-upload" && argc == 5) {
        QCoreApplication app(argc, argv);
        return ChildUpload(argv[2], argv[3], argv[4]);
    }
    if (argc >= 2 && std::string(argv[1]) == "--child-download" && argc == 5) {
        QCoreApplication app(argc, argv);
        return ChildDownload(argv[2], argv[3], argv[4]);
    }
    // The largest file a user may send: the upload server refuses a larger one before its bytes.
    const qint64 largest = mirelpeers::UploadServer::kMaxFileBytes >> 20;
    qint64 megabytes = largest;
    if (argc == 3 && std::string(argv[1]) == "--size")
        megabytes = std::atoll(argv[2]);
    if (megabytes < 1 || megabytes > largest) {
        std::fprintf(stderr, "transfer_bench: --size takes 1 to %lld MB, the upload server's bound\n",
                     largest);
        return 2;
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const qint64 size = megabytes << 20;
    const QString source = dir.filePath("www/source.bin");
    QDir().mkpath(dir.filePath("www"));
    QDir().mkpath(dir.filePath("data"));
    if (!MakeSource(source, size)) {
        std::fprintf(stderr, "transfer_bench: cannot write %s\n", qPrintable(source));
        return 1;
    }
    const QByteArray digest = Sha256Of(source);

    mirelpeers::UploadServer server;
    mirelpeers::NginxPeer nginx;
    if (!server.Start(dir.filePath("store")) || !nginx.Start(dir.filePath("www"))) {
        std::fprintf(stderr, "transfer_bench: cannot start the upload server or nginx\n");
        return 1;
    }
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    std::printf("transfer_bench: %lld MB through loopback servers (upload server, nginx)\n",
                static_cast<long long>(megabytes));

    const Run upload = RunChild({self, "--child-upload", (server.BaseUrl() + "/").toStdString(),
                                 source.toStdString(), dir.filePath("data").toStdString()});
    bool same = upload.ok && !server.Tasks().empty() && Sha256Of(server.Tasks().back().file) == digest;

    QString redirect;
    QString taskId;
    Run curlUpload;
    if (AskForTask(server.BaseUrl(), size, &redirect, &taskId)) {
        curlUpload = RunChild(
            {"curl", "-sS", "-o", "/dev/null", "-X", "POST", "-H", "Expect:", "-H",
             "Content-Type: application/octet-stream", "-H", "Range: bytes=0-" + std::to_string(size - 1),
             "-H", "contentSize: " + std::to_string(size), "-H", "uploadTaskID: " + taskId.toStdString(),
             "--data-binary", "@" + source.toStdString(), redirect.toStdString()});
        // curl reads a --data-binary file whole; -T streams it, so both are shown.
        QString redirect2;
        QString taskId2;
        same = same && curlUpload.ok && Sha256Of(server.Task(taskId).file) == digest;
        if (AskForTask(server.BaseUrl(), size, &redirect2, &taskId2)) {
            const Run streamed = RunChild({"curl", "-sS", "-o", "/dev/null", "-X", "POST", "-H",
                                           "Expect:", "-H", "Range: bytes=0-" + std::to_string(size - 1),
                                           "-H", "contentSize: " + std::to_string(size), "-H",
                                           "uploadTaskID: " + taskId2.toStdString(), "-T",
                                           source.toStdString(), redirect2.toStdString()});
            same = same && streamed.ok && Sha256Of(server.Task(taskId2).file) == digest;
            Print("upload, service", upload, megabytes);
            Print("upload, curl --data-binary", curlUpload, megabytes);
            Print("upload, curl -T", streamed, megabytes);
            curlUpload = streamed;
        }
    }

    const QString fetched = dir.filePath("fetched/by-service.bin");
    const Run download = RunChild({self, "--child-download", nginx.Url("/").toStdString(),
                                   nginx.Url("/source.bin?id=1").toStdString(), fetched.toStdString()});
    const QString curlTarget = dir.filePath("by-curl.bin");
    const Run curlDownload =
        RunChild({"curl", "-sS", "-o", curlTarget.toStdString(), nginx.Url("/source.bin").toStdString()});
    same = same && download.ok && curlDownload.ok && Sha256Of(fetched) == digest &&
           Sha256Of(curlTarget) == digest;
    Print("download, service", download, megabytes);
    Print("download, curl", curlDownload, megabytes);

    const bool lean = upload.peakKb < 50 * 1024 && download.peakKb < 50 * 1024;
    std::printf("files equal to the source: %s\n", same ? "yes" : "NO");
    std::printf("peak RSS below 50 MB: %s\n", lean ? "yes" : "NO");
    std::printf("peak RSS: upload %.1f MB, download %.1f MB (target: below 50 MB) %s\n",
                upload.peakKb / 1024.0, download.peakKb / 1024.0, same && lean ? "met" : "MISSED");
    if (curlUpload.peakKb > 0 && curlDownload.peakKb > 0 && curlUpload.seconds > 0 &&
        curlDownload.seconds > 0) {
        const double up = upload.seconds / curlUpload.seconds, down = download.seconds / curlDownload.seconds;
        std::printf("ratio upload   service/curl -T: memory %.2f, time %.2f (shown, no target)\n",
                    static_cast<double>(upload.peakKb) / curlUpload.peakKb, up);
        std::printf("ratio download service/curl:    memory %.2f, time %.2f (shown, no target)\n",
                    static_cast<double>(download.peakKb) / curlDownload.peakKb, down);
    }
    server.Stop();
    nginx.Stop();
    return same && lean ? 0 : 1;
}
