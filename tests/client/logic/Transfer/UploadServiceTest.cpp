// Uploads against the operator's upload server: the inline limit, the headers of both steps, the
// answers that end an upload, and a large upload cut off half way that resumes from the offset the
// server reports and leaves a byte-identical file.
#include "client/core/KovAuthMgr.h"
#include "client/core/KovPathFunctions.h"
#include "client/db/ServerAddressMap.h"
#include "client/logic/Message/CMessage.h"
#include "client/logic/Transfer/FileTransferManager.h"
#include "client/logic/Transfer/ReBrokenTransfer.h"
#include "client/logic/Transfer/UploadService.h"
#include "client/logic/Transfer/UploadTask.h"
#include "client/logic/Transfer/UploadTaskInfo.h"
#include "operator/upload/UploadServer.h"
#include "tests/client/logic/Transfer/TransferEvents.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

// Runs each test against its own upload server, which stores its files in the test's temporary
// folder.
class UploadServiceTest : public TransferFixture
{
protected:
    // The server has to be running before its address is known, and the address has to be in the
    // map before an upload looks it up. The base TearDown resets the map.
    void SetUp() override
    {
        TransferFixture::SetUp();
        ASSERT_TRUE(m_server.Start(m_folder.FilePath("store")));
        QMap<QString, QString> addresses;
        addresses.insert("rifurl", m_server.BaseUrl() + "/");
        FillServerAddressMap(addresses);
        CUploadService::GetInstance();
    }
    // The base TearDown waits for the running uploads, so the server may stop only after it; in
    // the other order those uploads would lose their server.
    void TearDown() override
    {
        TransferFixture::TearDown();
        m_server.Stop();
    }

    // Uploads and waits for the one result.
    UploadFileResultInfo UploadAndWait(const QString& path, const TransferContext& context,
                                       int* events = nullptr)
    {
        // Each upload uses the same message id and number, which the progress checks expect to
        // find again. The wait below is satisfied by a result that is already recorded, so a test
        // that uploads more than once calls Clear() in between.
        EXPECT_EQ(CUploadService::GetInstance()->UploadFile(1, path, context, "msg-id", 7), 0);
        EXPECT_TRUE(m_events->WaitForCount(CUploadTask::kResultEventId, 1));
        // The first result may not be the last. Draining the pool and delivering the posted events
        // twice brings in any further result, so the count passed out through events is final.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        const QList<SeenEvent> results = m_events->Events(CUploadTask::kResultEventId);
        if (events)
            *events = results.size();
        // If no result arrived, the expectation above has already failed; the default object
        // merely spares first() an empty list.
        return results.isEmpty() ? UploadFileResultInfo() : EventRecorder::Upload(results.first());
    }

    mirelpeers::UploadServer m_server;
};

// The folder in which uploads keep their temporary copies for the account set in the fixture.
QString TempFolderOfAlice()
{
    return GetClientPath(kPathUserTemp, "alice");
}

}  // namespace

// The inline limit is 102400 bytes: a file one byte smaller travels inside the first request,
// while a file of exactly that size takes a second one.
TEST_F(UploadServiceTest, SmallFilesGoInlineAndLargeOnesTakeTheSecondStep)
{
    struct Case
    {
        qint64 size;
        bool inline_;
        const char* range;
    };
    // The range names the first and the last byte, so it ends at the size minus one: 102400 bytes
    // give "bytes=0-102399".
    const Case cases[] = {
        {102399, true, nullptr}, {102400, false, "bytes=0-102399"}, {307200, false, "bytes=0-307199"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        m_server.ClearRequests();
        m_events->Clear();
        const QString path = MakeFile(QString("photo%1.JPG").arg(c.size), c.size);
        const UploadFileResultInfo result = UploadAndWait(path, TransferContext{10, 0});
        EXPECT_EQ(result.m_result, UploadFileResult_Success);
        EXPECT_EQ(result.m_strLocalPath, path);
        EXPECT_EQ(result.m_context.kind, 10);
        const std::vector<mirelpeers::UploadPeerRequest> requests = m_server.Requests();
        ASSERT_EQ(requests.size(), c.inline_ ? 1u : 2u);

        const mirelpeers::UploadPeerRequest& first = requests[0];
        EXPECT_EQ(first.path, QByteArray(CUploadTask::kUploadPath));
        EXPECT_EQ(first.headers.value("content-type"),
                  QByteArray("multipart/related;boundary=\"---------------------------7d9950509b4\""));
        // The user name and the token come from the SetAuthInfo call in TransferFixture::SetUp.
        // The second request must carry the same value.
        EXPECT_EQ(first.headers.value("authorization"),
                  "Basic " + QByteArray("alice:alice-token").toBase64());
        EXPECT_TRUE(first.body.contains("<account>alice</account>"));
        EXPECT_TRUE(first.body.contains(QByteArray("<totalSize>") + QByteArray::number(c.size)));
        // An inline body holds the whole file plus the multipart text around it, so it is larger
        // than the file. Otherwise the body holds the description alone and stays well below the
        // smallest file of that kind.
        EXPECT_EQ(first.body.size() > c.size, c.inline_);

        const std::vector<mirelpeers::UploadPeerTask> tasks = m_server.Tasks();
        ASSERT_FALSE(tasks.empty());
        // Earlier rounds may have left tasks of their own, so the newest one, at the end, belongs
        // to this upload.
        const mirelpeers::UploadPeerTask& task = tasks.back();
        EXPECT_TRUE(task.complete());
        EXPECT_EQ(Sha256Of(task.file), Sha256Of(path));
        // The download address carries the file's kind, which the receiver stores it under, and
        // the file's key, which lets the receiver fetch it.
        EXPECT_EQ(result.m_strDownloadUrl,
                  m_server.BaseUrl() + "/download?fileid=" + task.taskId + ".JPG&key=" + task.key);
        if (!c.inline_) {
            const mirelpeers::UploadPeerRequest& second = requests[1];
            EXPECT_EQ(second.headers.value("range"), QByteArray(c.range));
            EXPECT_EQ(second.headers.value("contentsize"), QByteArray::number(c.size));
            EXPECT_EQ(second.headers.value("uploadtaskid"), task.taskId.toUtf8());
            EXPECT_EQ(second.headers.value("authorization"), first.headers.value("authorization"));
            EXPECT_TRUE(second.headers.value("content-type").startsWith("img/jpg; name="));
            EXPECT_TRUE(second.headers.value("content-type").endsWith(".JPG"));
            EXPECT_EQ(second.bodyBytes, c.size);
            // Progress of the second step: the sent chunks add up to the file.
            qint64 sent = 0;
            // Each SendProgress event carries the size of one chunk and not a running total. Steps
            // with other texts are skipped, because their values are not sent bytes.
            for (const SeenEvent& event : m_events->Events(CUploadTask::kProgressEventId)) {
                const DownloadProgressData progress = EventRecorder::Progress(event);
                EXPECT_EQ(progress.m_strTransferId, QString("msg-id"));
                EXPECT_EQ(progress.m_iNumber, 7);
                if (progress.m_strStep == "SendProgress")
                    sent += progress.m_iValue;
            }
            EXPECT_EQ(sent, c.size);
        }
    }
    // The temporary copies go when their uploads end.
    EXPECT_TRUE(QDir(TempFolderOfAlice()).entryList(QDir::Files).isEmpty());
}

// The extension is compared without regard to case, but the name keeps its spelling: c.Amr gives
// "audio/amr; name=c.Amr". An extension outside the known ones, or none at all, yields the bare
// name without a type.
TEST(UploadTaskText, ContentTypesFollowTheExtensionWithoutRegardToCase)
{
    struct Case
    {
        const char* name;
        const char* type;
    };
    const Case cases[] = {{"a.JPG", "img/jpg; name=a.JPG"},
                          {"b.png", "img/png; name=b.png"},
                          {"c.Amr", "audio/amr; name=c.Amr"},
                          {"d.mp4", "video/mp4; name=d.mp4"},
                          {"e.gif", "e.gif"},
                          {"noext", "noext"}};
    for (const Case& c : cases)
        EXPECT_EQ(CUploadTask::ContentTypeOf(c.name), QString(c.type)) << c.name;

    // A missing code element and an empty answer both give "NoValid", which a caller can tell from
    // any number the server sends.
    EXPECT_EQ(CUploadTask::GetResultCode("<result><resultCode>0</resultCode></result>"), QString("0"));
    EXPECT_EQ(CUploadTask::GetResultCode("<result><other/></result>"), QString("NoValid"));
    EXPECT_EQ(CUploadTask::GetResultCode(""), QString("NoValid"));
}

TEST_F(UploadServiceTest, AnswersThatEndTheUpload)
{
    // With 204800 bytes the file is above the inline limit, so a second request would follow if
    // the first answer asked for one.
    const QString large = MakeFile("clip.mp4", 200 * 1024);
    struct Case
    {
        const char* name;
        int status;
        QByteArray answer;
        UploadFileResult result;
        size_t requests;
    };
    // The answer has a download address and a task id but no redirection address, and it is the
    // redirection address that sends an upload into its second step.
    const QByteArray noRedirect =
        "<result resultCode=\"0\"><array length=\"1\"><uploadFileForURLResult><contentName>x</contentName>"
        "<downloadUrl>http://files.test/x?id=1</downloadUrl><uploadTaskID>77</uploadTaskID>"
        "</uploadFileForURLResult></array></result>";
    // The "status" case uses the same good body as the first case, so its failure comes from the
    // 500 alone. The expected request count is 1 throughout: none of these answers may lead to a
    // second step.
    const Case cases[] = {
        // A large file the server needs no bytes for is done after the first step.
        {"no redirection", 200, noRedirect, UploadFileResult_Success, 1},
        {"error code", 200, "<result resultCode=\"5\"><array length=\"0\"/></result>",
         UploadFileResult_Failure, 1},
        {"no detail", 200, "<result resultCode=\"0\"></result>", UploadFileResult_Failure, 1},
        {"status", 500, noRedirect, UploadFileResult_Failure, 1},
        {"no download address", 200,
         "<result resultCode=\"0\"><array "
         "length=\"1\"><uploadFileForURLResult><uploadTaskID>78</uploadTaskID>"
         "</uploadFileForURLResult></array></result>",
         UploadFileResult_Failure, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.ClearRequests();
        // UploadAndWait would otherwise find the result of the previous case and return that one.
        m_events->Clear();
        m_server.ScriptNextAnswer(CUploadTask::kUploadPath, c.status, c.answer);
        int events = 0;
        const UploadFileResultInfo result = UploadAndWait(large, TransferContext{10, 0}, &events);
        EXPECT_EQ(events, 1);
        EXPECT_EQ(result.m_result, c.result);
        EXPECT_EQ(m_server.Requests().size(), c.requests);
        // A download address comes with a success and with nothing else.
        EXPECT_EQ(result.m_strDownloadUrl.isEmpty(), c.result != UploadFileResult_Success);
    }

    // A server that cuts the bytes off: an upload that cannot be resumed (no message) fails.
    m_events->Clear();
    m_server.ClearRequests();
    // The context value is 0, so there is no message to resume the upload for. The failure is
    // posted at once, and the registry stays empty.
    m_server.DropNextUploadAfter(50000);
    EXPECT_EQ(UploadAndWait(large, TransferContext{10, 0}).m_result, UploadFileResult_Failure);
    EXPECT_EQ(ReBrokenTransferRegistry::GetInstance().Count(), 0);
}

// The two cases end at different points. A missing file is turned down by the call itself with -1
// and no task starts; an empty file is accepted with 0 and fails later through a result event. The
// server hears of neither.
TEST_F(UploadServiceTest, MissingAndEmptyFilesPostNothingOrAFailureWithoutARequest)
{
    EXPECT_EQ(CUploadService::GetInstance()->UploadFile(1, m_folder.FilePath("nothing.jpg"),
                                                        TransferContext{10, 0}, "", -1),
              -1);
    const QString empty = MakeFile("empty.jpg", 0);
    EXPECT_EQ(UploadAndWait(empty, TransferContext{10, 0}).m_result, UploadFileResult_Failure);
    EXPECT_EQ(m_events->Count(CUploadTask::kResultEventId), 1);
    EXPECT_TRUE(m_server.Requests().empty());
}

namespace {

// The sync-upload-task query as the feed-and-settings worker would send it: POSTed to the
// server's task-info address, the answer handed to the receiver on the GUI thread.
mirelpeers::UploadServer* g_queryServer = nullptr;
// Counts the queries; atomic because the sender can be called from a pool thread while the test
// reads the value.
std::atomic<int> g_queries{0};

// Hands the answers over to the GUI thread under a lock of its own, so the hand-over is visible to
// race checkers; the posted event only wakes the relay.
class AnswerRelay : public QObject
{
public:
    // Called on the thread that sent the query. The answer goes into the list before the event is
    // posted, so the relay finds it when it wakes up.
    void Hand(eLum::ELumObject* receiver, const QByteArray& answer)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // Building the array from pointer and size makes a deep copy. A plain copy would share
            // its data with the sending thread.
            m_answers.push_back({receiver, QByteArray(answer.constData(), answer.size())});
        }
        // Posted after the lock is released. Qt takes ownership of the event and deletes it.
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }

protected:
    void customEvent(QEvent*) override
    {
        // The answers are taken out under the lock and delivered without it. Delivery runs
        // transfer code that may send another query, and a call of Hand() on this thread would
        // then block on a lock it already holds. One wake-up can deliver several answers, in which
        // case a later one finds the list empty.
        std::vector<std::pair<eLum::ELumObject*, QByteArray>> answers;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            answers.swap(m_answers);
        }
        for (const auto& delivery : answers) {
            KovBaseEvent answer(eLum::ReBrokenTransfer::kSyncUploadTaskAnswer, 1001, delivery.second, true);
            // The receiver is still alive here, because the registry does not remove a transfer
            // whose query is pending.
            delivery.first->CustomEvent(&answer);
        }
    }

private:
    std::mutex m_lock;
    std::vector<std::pair<eLum::ELumObject*, QByteArray>> m_answers;
};

// Not owned. It points to the relay on the stack of the running test and is set back to null at
// its end.
AnswerRelay* g_relay = nullptr;

// Sends the request synchronously on the caller's thread. It returns 2, meaning sent, even if the
// request fails: the answer is then empty, which a transfer reads as result code -1.
int QueryTheServer(quint32, eLum::ELumObject* receiver, const QString& text)
{
    ++g_queries;
    FileTransferManager manager("Mozilla/5.0");
    manager.SetTimeout(30000);
    manager.SetRequestHeader("Content-Type", "text/xml; charset=UTF-8");
    manager.SetRequestHeader("Authorization", CUploadService::GetInstance()->GetAuthorization());
    const QByteArray body = text.toUtf8();
    QByteArray answer;
    manager.UploadFileProcess(g_queryServer->BaseUrl() + mirelpeers::UploadServer::kTaskInfoPath,
                              body.constData(), body.size(), &answer, QByteArray(), -1,
                              FileTransferManager::kPost);
    // The answer is already on its way before this function returns, so a transfer can receive it
    // while its call to the sender is still running.
    g_relay->Hand(receiver, answer);
    return 2;
}

}  // namespace

// Four requests make up the run: the address request, the bytes that break off after 200000, the
// query for the task, and the remaining bytes. The first upload must stay silent about its
// failure, since its resumption reports the outcome.
TEST_F(UploadServiceTest, AnUploadCutOffHalfWayResumesFromWhereTheServerSays)
{
    // Created on the test's thread, so the answers are delivered there when the wait below
    // processes events.
    AnswerRelay relay;
    g_relay = &relay;
    g_queryServer = &m_server;
    g_queries = 0;
    SetSyncUploadTaskQuerySender(&QueryTheServer);

    const QString path = MakeFile("video.mp4", 500000);
    CMessage message;
    message.m_strMsgID = "msg-42";
    message.m_toMessagePartner = CMessagePartner("bob", Partner_User);
    // The context carries this pointer and not the message itself, so the object has to outlive
    // the upload. The test owns it and deletes it at the end.
    CMessage* copy = new CMessage(message);
    m_server.DropNextUploadAfter(200000);
    ASSERT_EQ(CUploadService::GetInstance()->UploadFile(2, path, TransferContext::Make(3, copy), "msg-42", 3),
              0);

    // The broken upload posts nothing; its resumption posts the one result, of kind 20.
    ASSERT_TRUE(m_events->WaitForCount(CUploadTask::kResultEventId, 1));
    // Draining the pool first makes the count below meaningful: a late result from the broken
    // upload would show up as a second event.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    const QList<SeenEvent> results = m_events->Events(CUploadTask::kResultEventId);
    ASSERT_EQ(results.size(), 1);
    const UploadFileResultInfo result = EventRecorder::Upload(results.first());
    EXPECT_EQ(result.m_result, UploadFileResult_Success);
    EXPECT_EQ(result.m_context.kind, 20);
    EXPECT_EQ(result.m_strLocalPath, path);
    // The direct upload result carries the download address, but a resumed one leaves it empty;
    // its details come through the task info in the context.
    EXPECT_TRUE(result.m_strDownloadUrl.isEmpty());
    EXPECT_EQ(g_queries.load(), 1);

    // The event carries a raw pointer to a heap object, and the receiver of the result has to free
    // it. The unique_ptr does that here, also when an assertion ends the test early.
    std::unique_ptr<UploadTaskInfo> info(result.m_context.Pointer<UploadTaskInfo>());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->msgID, QString("msg-42"));
    EXPECT_EQ(info->peer, QString("bob"));
    EXPECT_EQ(info->message.m_strMsgID, QString("msg-42"));
    ASSERT_EQ(info->fileUploadInfos.size(), 1);
    // The offset is what the server has stored, and it matches the point where the connection was
    // cut.
    EXPECT_EQ(info->fileUploadInfos[0].pgs, 200000);

    const std::vector<mirelpeers::UploadPeerRequest> requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 4u);  // address, cut-off bytes, task query, the rest
    EXPECT_EQ(requests[1].bodyBytes, 200000);
    EXPECT_EQ(requests[2].path, QByteArray(mirelpeers::UploadServer::kTaskInfoPath));
    EXPECT_TRUE(requests[2].body.contains("<account>alice</account>"));
    const mirelpeers::UploadPeerRequest& rest = requests[3];
    // The range of a resumed upload ends at the file size, 500000, and not at the last byte as the
    // range of a first upload does.
    EXPECT_EQ(rest.headers.value("range"), QByteArray("bytes=200000-500000"));
    EXPECT_EQ(rest.headers.value("contentsize"), QByteArray("500000"));
    EXPECT_EQ(rest.headers.value("uploadtaskid"), info->taskID.toUtf8());
    EXPECT_EQ(rest.headers.value("content-type"), QByteArray("video/mp4; name=video.mp4"));
    // The rest is 500000 - 200000 bytes. Sending more would mean that bytes already stored were
    // repeated.
    EXPECT_EQ(rest.bodyBytes, 300000);

    const mirelpeers::UploadPeerTask stored = m_server.Task(info->taskID);
    EXPECT_TRUE(stored.complete());
    // Equal hashes show that the two parts join exactly at the offset. MakeFile numbers its
    // blocks, so a shifted or repeated part would change the hash.
    EXPECT_EQ(Sha256Of(stored.file), Sha256Of(path));
    // The resumed upload took its transfer out of the registry.
    EXPECT_EQ(ReBrokenTransferRegistry::GetInstance().Count(), 0);
    delete copy;
    g_relay = nullptr;
}

namespace {

std::atomic<int> g_silentQueries{0};

// A query that is sent and never answered.
int SilentQuery(quint32, eLum::ELumObject*, const QString&)
{
    // Reporting 2 leaves the transfer waiting, and it stays pending until the test answers it by
    // hand.
    ++g_silentQueries;
    return 2;
}

// An address answer with a task id chosen by the test. The redirection address ends in that id, so
// the second step goes to /upload/ plus the id, and the test can script the reply to that path.
QByteArray AddressAnswer(const QString& base, const QString& taskId)
{
    return ("<result resultCode=\"0\"><array "
            "length=\"1\"><uploadFileForURLResult><contentName>c</contentName>"
            "<downloadUrl>" +
            base + "/download?id=" + taskId + "</downloadUrl><uploadTaskID>" + taskId +
            "</uploadTaskID><redirectionUrl>" + base + "/upload/" + taskId +
            "</redirectionUrl></uploadFileForURLResult></array></result>")
        .toUtf8();
}

}  // namespace

// A failed upload with a message becomes a transfer in the registry, found by the task id and not
// by the message or the path, which are the same for all uploads here.
TEST_F(UploadServiceTest, BrokenUploadsWaitInTheRegistryAndShareATransferByTaskId)
{
    g_silentQueries = 0;
    SetSyncUploadTaskQuerySender(&SilentQuery);
    // 153600 bytes are above the inline limit, so each upload takes the second step, where the
    // scripted refusals wait.
    const QString path = MakeFile("voice.amr", 150 * 1024);
    CMessage message;
    message.m_strMsgID = "msg-1";
    message.m_toMessagePartner = CMessagePartner("bob", Partner_User);
    // Keeps every message alive until the test ends, since the contexts and the waiting transfers
    // were given raw pointers. The vector may move its unique_ptrs while growing; the messages
    // themselves stay in place.
    std::vector<std::unique_ptr<CMessage>> copies;

    // Parallel uploads whose bytes the server refuses: each waits for its query, none posts.
    const int parallel = 4;
    // The server's own task ids run from 1000 to 1003 here. All refusals are scripted before the
    // first upload starts, because the uploads run in parallel and may reach their second step in
    // any order.
    for (int i = 0; i < parallel; ++i)
        m_server.ScriptNextAnswer("/upload/" + QByteArray::number(1000 + i), 200,
                                  "<result><resultCode>9</resultCode></result>");
    for (int i = 0; i < parallel; ++i) {
        copies.emplace_back(new CMessage(message));
        ASSERT_EQ(CUploadService::GetInstance()->UploadFile(
                      2, path, TransferContext::Make(3, copies.back().get()), "msg-1", 3),
                  0);
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(m_events->Count(CUploadTask::kResultEventId), 0);
    EXPECT_EQ(g_silentQueries.load(), parallel);
    ReBrokenTransferRegistry& registry = ReBrokenTransferRegistry::GetInstance();
    // Four uploads of one file for one message have four task ids and therefore four transfers.
    EXPECT_EQ(registry.Count(), parallel);

    // A second failure of a known task finds its transfer; with its query pending none is sent.
    for (int round = 0; round < 2; ++round) {
        // Both rounds get the task id 77. The first creates the transfer and sends its query; the
        // second finds that transfer still waiting, so the totals grow by one and not by two.
        m_server.ScriptNextAnswer(CUploadTask::kUploadPath, 200, AddressAnswer(m_server.BaseUrl(), "77"));
        m_server.ScriptNextAnswer("/upload/77", 200, "<result><resultCode>9</resultCode></result>");
        copies.emplace_back(new CMessage(message));
        ASSERT_EQ(CUploadService::GetInstance()->UploadFile(
                      2, path, TransferContext::Make(5, copies.back().get()), "msg-1", 3),
                  0);
        // Waiting inside the loop makes sure this round has used up its scripted answers before
        // the next round adds its own for the same paths.
        QThreadPool::globalInstance()->waitForDone();
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(m_events->Count(CUploadTask::kResultEventId), 0);
    EXPECT_EQ(g_silentQueries.load(), parallel + 1);
    EXPECT_EQ(registry.Count(), parallel + 1);
    ASSERT_NE(registry.FindByTaskID("77"), nullptr);
    EXPECT_EQ(registry.FindByTaskID("77")->QueryCount(), 1);
    EXPECT_EQ(registry.FindByTaskID("77")->Peer(), QString("bob"));

    // Kinds 10 and 15 are never handed over: their failure is posted at once.
    m_server.ScriptNextAnswer(CUploadTask::kUploadPath, 200, AddressAnswer(m_server.BaseUrl(), "88"));
    m_server.ScriptNextAnswer("/upload/88", 200, "<result><resultCode>9</resultCode></result>");
    copies.emplace_back(new CMessage(message));
    // This upload has a message like the others, so it is the kind 15 alone that keeps it out of
    // the registry. No result has been recorded so far, so the wait needs no Clear() before it.
    EXPECT_EQ(UploadAndWait(path, TransferContext::Make(15, copies.back().get())).m_result,
              UploadFileResult_Failure);
    EXPECT_EQ(registry.FindByTaskID("88"), nullptr);

    // The pending queries keep their transfers alive; answer them so the registry can be emptied.
    for (const QString& id :
         {QString("1000"), QString("1001"), QString("1002"), QString("1003"), QString("77")}) {
        eLum::ReBrokenTransfer* transfer = registry.FindByTaskID(id);
        ASSERT_NE(transfer, nullptr) << id.toStdString();
        // Any answer ends the pending state, and the error code 1 does so without resuming the
        // upload. The registry can then be cleared in TearDown.
        KovBaseEvent answer(eLum::ReBrokenTransfer::kSyncUploadTaskAnswer, 1001, "<result resultCode=\"1\"/>",
                            true);
        EXPECT_EQ(transfer->CustomEvent(&answer), 3);
    }
}
