// The sync-upload-task answer as the resumption reads it, and the transfers' queries: three at
// most, the error events, and the registry's rules.
#include "client/core/MsgHeader.h"
#include "client/logic/Transfer/ReBrokenTransfer.h"
#include "client/logic/Transfer/UploadTaskInfo.h"
#include "tests/client/logic/Transfer/TransferEvents.h"

#include <QtCore/QCoreApplication>

#include <atomic>

TEST(SyncUploadTaskResult, ReadsTheEntryOfTheWantedTask)
{
    const QByteArray answer =
        "<result resultCode=\"0\"><array length=\"2\">"
        "<uploadTaskInfo><taskID>1</taskID><uploadURL>http://a/1</uploadURL>"
        "<fileUploadInfos length=\"1\"><fileUploadInfo><pgs>5</pgs><contentID>c1</contentID></fileUploadInfo>"
        "</fileUploadInfos></uploadTaskInfo>"
        "<uploadTaskInfo><taskID>2</taskID><uploadURL>http://a/2</uploadURL>"
        "<fileUploadInfos "
        "length=\"2\"><fileUploadInfo><pgs>200000</pgs><contentID>c2</contentID></fileUploadInfo>"
        "<fileUploadInfo><pgs>7</pgs><contentID>c3</contentID></fileUploadInfo></fileUploadInfos></"
        "uploadTaskInfo>"
        "</array></result>";
    // The constructor takes the wanted task id and keeps the matching entry alone: the answer
    // lists two tasks, but one is stored.
    const SyncUploadTaskResult result("2", answer);
    EXPECT_EQ(result.resultCode, 0);
    ASSERT_EQ(result.tasks.size(), 1);
    const UploadTaskInfo task = result.FindTask("2");
    EXPECT_TRUE(task.IsUsable());
    EXPECT_EQ(task.uploadURL, QString("http://a/2"));
    ASSERT_EQ(task.fileUploadInfos.size(), 2);
    EXPECT_EQ(task.fileUploadInfos[0].pgs, 200000);
    EXPECT_EQ(task.fileUploadInfos[0].contentID, QString("c2"));
    EXPECT_EQ(task.fileUploadInfos[1].contentID, QString("c3"));
    // Looking up a task that was not kept returns an unusable task by value, so callers test
    // IsUsable() and need no null check.
    EXPECT_FALSE(result.FindTask("1").IsUsable());

    struct Case
    {
        const char* name;
        QByteArray answer;
        qint32 code;
        bool usable;
    };
    // The code is -1 for an answer without a result element, which differs from a result element
    // that lacks the code and reads as 0. A caller therefore has to check IsUsable() as well as
    // the code. An id and an upload address do not make a task usable without at least one file
    // entry, and an unclosed result tag still yields its code.
    const Case cases[] = {
        {"no result", "", -1, false},
        {"status tag", "<result resultCode=\"500\">", 500, false},
        {"no code", "<result/>", 0, false},
        {"no files",
         "<result resultCode=\"0\"><array length=\"1\"><uploadTaskInfo><taskID>9</taskID>"
         "<uploadURL>u</uploadURL><fileUploadInfos length=\"0\"/></uploadTaskInfo></array></result>",
         0, false},
        // A length larger than the entries that follow reads what is there.
        {"long length",
         "<result resultCode=\"0\"><array length=\"99999999\"><uploadTaskInfo><taskID>9</taskID>"
         "<uploadURL>u</uploadURL><fileUploadInfos length=\"99999999\"><fileUploadInfo><pgs>3</pgs>"
         "</fileUploadInfo></fileUploadInfos></uploadTaskInfo></array></result>",
         0, true},
    };
    for (const Case& c : cases) {
        const SyncUploadTaskResult read("9", c.answer);
        EXPECT_EQ(read.resultCode, c.code) << c.name;
        EXPECT_EQ(read.FindTask("9").IsUsable(), c.usable) << c.name;
    }
    const QString query = MakeSyncUploadTaskInfoXml("alice");
    EXPECT_TRUE(query.startsWith("<syncUploadTaskInfo>")) << query.toStdString();
    EXPECT_TRUE(query.contains("<account>alice</account>")) << query.toStdString();
}

namespace {

// Counts the queries that the transfers send. Both values are atomic, so a sender may run on any
// thread.
std::atomic<int> g_sent{0};
// What the sender reports back. With 2 a transfer counts its query as sent and waits for the
// answer; the last test sets 3, which makes Start() fail.
std::atomic<int> g_code{2};

// Takes the place of the real sender: it counts the call and sends nothing, so a query stays
// pending until a test feeds in an answer.
int CountQuery(quint32, eLum::ELumObject*, const QString&)
{
    ++g_sent;
    return g_code.load();
}

// The data argument holds the address of a qintptr, which has to stay alive for as long as the
// callback is registered. Adding to it lets a test see both the argument and the number of calls.
void NoteCall(qintptr data, qintptr argument)
{
    *reinterpret_cast<qintptr*>(data) += argument;
}

// The body of these events is a single serialized string, the message id.
QString MessageIdOf(const SeenEvent& event)
{
    QString id;
    ObjectFromByteStream(event.body.constData(), event.body.size(), &id);
    return id;
}

class ReBrokenTransferTest : public TransferFixture
{
protected:
    // The counters are global and keep their values between tests, so they are reset each time.
    // The base SetUp runs first, and its TearDown takes the sender out again.
    void SetUp() override
    {
        TransferFixture::SetUp();
        g_sent = 0;
        g_code = 2;
        SetSyncUploadTaskQuerySender(&CountQuery);
    }
    // Hands the answer to the transfer directly and synchronously. The event can live on the
    // stack, and the return value of CustomEvent reaches the test.
    int Answer(eLum::ReBrokenTransfer* transfer, const QByteArray& text)
    {
        KovBaseEvent event(eLum::ReBrokenTransfer::kSyncUploadTaskAnswer, 1001, text, true);
        return transfer->CustomEvent(&event);
    }
};

}  // namespace

// Follows one transfer through its three queries. Each answer ends the pending state without
// resuming anything, and each RestartAll() then sends the next query until the limit is reached.
TEST_F(ReBrokenTransferTest, ATransferQueriesThreeTimesAtMostAndIsThenDropped)
{
    ReBrokenTransferRegistry& registry = ReBrokenTransferRegistry::GetInstance();
    // An empty task id or an empty path gives no transfer. The file itself need not exist at this
    // point: gone.mp4 is never written, which the third answer relies on.
    EXPECT_EQ(registry.Create("bob", "m1", "", "/p"), nullptr);
    EXPECT_EQ(registry.Create("bob", "m1", "t1", ""), nullptr);
    eLum::ReBrokenTransfer* transfer = registry.Create("bob", "m1", "t1", m_folder.FilePath("gone.mp4"));
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ(registry.FindByTaskID("t1"), transfer);

    EXPECT_TRUE(transfer->Start());
    // A second failure while the answer is pending starts no query.
    EXPECT_TRUE(transfer->Start());
    EXPECT_EQ(g_sent.load(), 1);
    // The receiver of a pending query stays.
    EXPECT_FALSE(registry.Remove(transfer));
    // An event with another id returns 1 and does not count as the answer, so the query stays
    // pending for the real one below.
    KovBaseEvent other(0x1234, 1, QByteArray(), true);
    EXPECT_EQ(transfer->CustomEvent(&other), 1);

    // Answers that resume nothing: an error code, no usable task, a task for a vanished file.
    EXPECT_EQ(Answer(transfer, "<result resultCode=\"3\"/>"), 3);
    registry.RestartAll();
    EXPECT_EQ(g_sent.load(), 2);
    EXPECT_EQ(Answer(transfer, "<result resultCode=\"0\"><array length=\"0\"/></result>"), 3);
    registry.RestartAll();
    EXPECT_EQ(g_sent.load(), 3);
    EXPECT_EQ(
        Answer(transfer,
               "<result resultCode=\"0\"><array length=\"1\"><uploadTaskInfo><taskID>t1</taskID><uploadURL>u"
               "</uploadURL><fileUploadInfos length=\"1\"><fileUploadInfo><pgs>1</pgs></fileUploadInfo>"
               "</fileUploadInfos></uploadTaskInfo></array></result>"),
        3);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    // Three answers lead to one event of each kind, so one of the three ends without posting
    // either. Each event carries the message id given to Create.
    ASSERT_EQ(m_events->Count(eLum::ReBrokenTransfer::kQueryFailed), 1);
    ASSERT_EQ(m_events->Count(eLum::ReBrokenTransfer::kNoTask), 1);
    EXPECT_EQ(MessageIdOf(m_events->Events(eLum::ReBrokenTransfer::kQueryFailed).first()), QString("m1"));
    EXPECT_EQ(MessageIdOf(m_events->Events(eLum::ReBrokenTransfer::kNoTask).first()), QString("m1"));

    // Three queries used and none pending: the next login drops it.
    EXPECT_EQ(registry.Count(), 1);
    // The limit of three is applied here: the call sends nothing more and removes the transfer, so
    // the pointer held by the test should no longer be used.
    registry.RestartAll();
    EXPECT_EQ(g_sent.load(), 3);
    EXPECT_EQ(registry.Count(), 0);
}

TEST_F(ReBrokenTransferTest, CallbacksKeepATransferAndAQueryThatCannotBeSentDoesNotWait)
{
    ReBrokenTransferRegistry& registry = ReBrokenTransferRegistry::GetInstance();
    eLum::ReBrokenTransfer* transfer = registry.Create("bob", "m2", "t2", "/p");
    qintptr seen = 0;
    // The three return values tell the outcomes apart: 5 for a null function, 2 for a new
    // registration and 10 for a function that is already registered.
    EXPECT_EQ(transfer->RegisterCallBackFun(nullptr, 1), 5);
    EXPECT_EQ(transfer->RegisterCallBackFun(&NoteCall, reinterpret_cast<qintptr>(&seen)), 2);
    EXPECT_EQ(transfer->RegisterCallBackFun(&NoteCall, reinterpret_cast<qintptr>(&seen)), 10);
    // The sum is 5 and not 10, so the repeated registration did not add a second call.
    transfer->Notify(5);
    EXPECT_EQ(seen, 5);
    // A registered callback blocks removal just as a pending query does. Unregistering goes by the
    // function alone, without the data value.
    EXPECT_FALSE(registry.Remove(transfer));
    EXPECT_TRUE(transfer->UnRegisterCallBackFun(&NoteCall));
    EXPECT_FALSE(transfer->UnRegisterCallBackFun(&NoteCall));

    // The sender now reports failure. Start() returns false and leaves no query pending; if it
    // stayed pending, the Remove() below would be refused and the transfer would be stuck in the
    // registry.
    g_code = 3;
    EXPECT_FALSE(transfer->Start());
    EXPECT_FALSE(transfer->QueryPending());
    EXPECT_TRUE(registry.Remove(transfer));
    EXPECT_FALSE(registry.Remove(nullptr));
    EXPECT_EQ(registry.Count(), 0);
}
