// 500 black-list reads, one after the other, through the requester and the feed-and-settings
// worker against the operator's feed-and-settings server (on an upload server listener of its own,
// with the Basic credentials checked), beside one curl sending the same 500 POSTs to the same server
// in the same run, one after the other over the connection it keeps (as the worker's client does),
// each checked for its answer. Each worker read waits for its result event before the next is
// queued. Prints both wall times and the ratio beside its target (at most 1.5 times curl's),
// "MISSED" where it is missed.
#include "bench/common/Targets.h"
#include "client/core/KovAuthMgr.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/services/OSE/OSEApi.h"
#include "client/services/OSE/OSEMessageIds.h"
#include "client/services/OSE/OSERequester.h"
#include "operator/common/OperatorStore.h"
#include "operator/ose/OseServer.h"
#include "operator/upload/UploadServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kReads = 500;

class Counter : public QObject
{
public:
    int answered = 0;
    int succeeded = 0;

protected:
    void customEvent(QEvent* event) override
    {
        if (const auto* e = dynamic_cast<const KovBaseEvent*>(event)) {
            if (e->GetMsgId() == kMsgOseGetBlackList) {
                ++answered;
                succeeded += e->GetResult() ? 1 : 0;
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    mirelpeers::OseServer ose;
    mirelpeers::UploadServer upload([](const QString& user, const QString& token) {
        return user == QLatin1String("alice") && token == QLatin1String("bench-token");
    });
    // The server keeps its state in the operator's database, as the operator program runs it.
    mirelpeers::OperatorStore store;
    QString error;
    if (!store.Open(tmp.path() + "/operator.db", &error) || !ose.Open(&store))
        return 1;
    mirelpeers::UploadServer::DocumentRoute route;
    route.accepts = &mirelpeers::OseServer::Handles;
    route.answer = [&ose](const mirelpeers::UploadPeerRequest& request, const QString& userId, int* status,
                          QByteArray* body) { ose.Answer(userId, request.path, request.body, status, body); };
    upload.AddDocumentRoute(route);
    if (!upload.Start(tmp.path() + "/uploads"))
        return 1;
    KovAuthMgr::GetInstance().SetAuthInfo(QStringLiteral("sys1"), QStringLiteral("alice"),
                                          QStringLiteral("bench-token"), 30);
    OSE_Init(upload.BaseUrl() + QStringLiteral("/"));
    Counter counter;
    KovEventMgr::GetInstance()->Attach(&counter);

    eLum::ReqGetBlackList request;
    request.userID = QStringLiteral("sys1");
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kReads; ++i) {
        if (eLum::OSERequester::ReqestGetBlackList(i, nullptr, request) != eLum::OSERequester::kQueued)
            return 1;
        while (counter.answered <= i)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    const double ours = clock.nsecsElapsed() / 1e9;
    KovEventMgr::GetInstance()->Detach(&counter);
    OSE_Uninit();

    // The same document, headers and credentials for curl.
    const QString body = tmp.path() + "/get.xml";
    QFile file(body);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(eLum::MakeGetBlackListXml(request).toUtf8());
    file.close();
    const QString auth = QStringLiteral("Authorization: Basic ") +
                         QString::fromLatin1(QByteArray("alice:bench-token").toBase64());
    const QString url = upload.BaseUrl() + QStringLiteral("/lumeriaApp/openIntf/ISubExt/getBlackList");
    // One process, the requests one after another (each with its own options after "next"): curl
    // keeps its connection to the server between them. Each answer's status goes to the output.
    QString config;
    for (int i = 0; i < kReads; ++i)
        config +=
            QStringLiteral(
                "url = \"%1\"\noutput = \"/dev/null\"\nrequest = \"POST\"\nuser-agent = \"Mozilla/5.0\"\n"
                "header = \"Content-Type: text/xml; charset=UTF-8\"\nheader = \"%2\"\n"
                "data-binary = \"@%3\"\nwrite-out = \"%{http_code}\\n\"\n%4")
                .arg(url, auth, body, i + 1 < kReads ? QStringLiteral("next\n") : QString());
    QFile requests(tmp.path() + "/requests.conf");
    if (!requests.open(QIODevice::WriteOnly))
        return 1;
    requests.write(config.toUtf8());
    requests.close();
    clock.restart();
    QProcess curlProcess;
    curlProcess.start(QStringLiteral("curl"),
                      {QStringLiteral("-s"), QStringLiteral("-K"), requests.fileName()});
    if (!curlProcess.waitForFinished(600000) || curlProcess.exitCode() != 0)
        return 1;
    const double curl = clock.nsecsElapsed() / 1e9;
    upload.Stop();
    const int curlAnswered = int(curlProcess.readAllStandardOutput().split('\n').count("200"));

    std::printf("black-list reads: %d, %d succeeded; curl %d answered 200\n", kReads, counter.succeeded,
                curlAnswered);
    std::printf("worker %.3f s (%.2f ms each), curl %.3f s (%.2f ms each)\n", ours, ours * 1000 / kReads,
                curl, curl * 1000 / kReads);
    const bool same = counter.succeeded == kReads && curlAnswered == kReads;
    std::printf("ratio worker/curl %.2f (target at most 1.5) %s\n", ours / curl,
                same ? benchsupport::AtMost(ours / curl, 1.5) : "MISSED (not every read answered)");
    return same ? 0 : 1;
}
