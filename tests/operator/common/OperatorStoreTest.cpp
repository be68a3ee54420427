// The operator's database: documents by name (prefix lists that take any character, files of an
// earlier folder taken over once), the queue of waiting stanzas in order with its sent marks, what a
// second connection and a reopening see, batches of changes committed together, and the data
// folder's accounts: the demo accounts on the first start only, and each account's system id kept
// whatever its place in accounts.json.
#include "operator/common/OperatorData.h"
#include "operator/common/OperatorStore.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <thread>

using mirelpeers::OperatorData;
using mirelpeers::OperatorStore;

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QMap<QString, QString> IdsByName(const OperatorData& data)
{
    QMap<QString, QString> ids;
    for (const auto& account : data.Accounts())
        ids.insert(account.name, account.entry.value("userid").toString());
    return ids;
}

}  // namespace

TEST(OperatorStore, DocumentsByNameAndPrefixSurviveAReopening)
{
    mireltest::TempFolder tmp;
    const QString file = tmp.FilePath("operator.db");
    QString error;
    {
        OperatorStore store;
        ASSERT_TRUE(store.Open(file, &error)) << error.toStdString();
        EXPECT_TRUE(store.IsNew());
        ASSERT_TRUE(store.Put("cab/user/alice", QJsonObject{{"notes", "签名"}}));
        ASSERT_TRUE(store.Put("cab/user/bob", QJsonObject{{"notes", "b"}}));
        ASSERT_TRUE(store.Put("cab/user/bob", QJsonObject{{"notes", "b2"}}));
        // Characters that mean something to LIKE are plain characters of a prefix.
        ASSERT_TRUE(store.Put("x%_/1", QJsonObject{{"v", 1}}));
        ASSERT_TRUE(store.Put("xab/2", QJsonObject{{"v", 2}}));
        ASSERT_TRUE(store.Put("gone", QJsonObject{{"v", 3}}));
        ASSERT_TRUE(store.Remove("gone"));
        // A second connection on the same file sees what is committed.
        OperatorStore other;
        ASSERT_TRUE(other.Open(file, &error)) << error.toStdString();
        EXPECT_FALSE(other.IsNew());
        EXPECT_EQ(other.Get("cab/user/bob").value("notes").toString(), "b2");
    }
    OperatorStore store;
    ASSERT_TRUE(store.Open(file, &error)) << error.toStdString();
    EXPECT_FALSE(store.IsNew());
    EXPECT_EQ(store.Names("cab/user/"), (QStringList{"cab/user/alice", "cab/user/bob"}));
    EXPECT_EQ(store.Names("x%_"), QStringList{"x%_/1"});
    EXPECT_EQ(store.Get("cab/user/alice").value("notes").toString(), "签名");
    bool found = true;
    EXPECT_TRUE(store.Get("gone", &found).isEmpty());
    EXPECT_FALSE(found);
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(OperatorStore, AnEarlierFolderFileIsTakenOverOnce)
{
    mireltest::TempFolder tmp;
    OperatorStore store;
    QString error;
    ASSERT_TRUE(store.Open(tmp.FilePath("operator.db"), &error)) << error.toStdString();
    WriteFile(tmp.FilePath("groups.json"), R"({"next": 4})");
    WriteFile(tmp.FilePath("broken.json"), "[1");
    EXPECT_TRUE(store.TakeOver("groups", tmp.FilePath("groups.json")));
    EXPECT_EQ(store.Get("groups").value("next").toInt(), 4);
    // The database holds it now: a changed file no longer counts.
    WriteFile(tmp.FilePath("groups.json"), R"({"next": 9})");
    EXPECT_FALSE(store.TakeOver("groups", tmp.FilePath("groups.json")));
    EXPECT_EQ(store.Get("groups").value("next").toInt(), 4);
    EXPECT_FALSE(store.TakeOver("broken", tmp.FilePath("broken.json")));
    EXPECT_FALSE(store.TakeOver("missing", tmp.FilePath("missing.json")));
    EXPECT_TRUE(store.Names("").contains("groups"));
    EXPECT_FALSE(store.Names("").contains("broken"));
}

TEST(OperatorStore, TheQueueKeepsOrderAndWhatWasSentWaitsAgainAfterAReopening)
{
    mireltest::TempFolder tmp;
    const QString file = tmp.FilePath("operator.db");
    QString error;
    {
        OperatorStore store;
        ASSERT_TRUE(store.Open(file, &error)) << error.toStdString();
        const qint64 first = store.Enqueue("bob@mirel.test", "m1", "<message id='m1'/>", false);
        store.Enqueue("bob@mirel.test", "", "<presence/>", false);
        store.Enqueue("carol@mirel.test", "m9", "<message id='m9'/>", false);
        store.Enqueue("bob@mirel.test", "m2", "<message id='m2'/>", true);
        store.Enqueue("bob@mirel.test", "m3", "<message id='m3'/>", true);
        EXPECT_EQ(store.QueueSize("bob@mirel.test"), 2);
        ASSERT_TRUE(store.MarkSent(first));
        ASSERT_TRUE(store.Acknowledge("bob@mirel.test", "m2"));
        // Another owner's stanza with the same id stays.
        ASSERT_TRUE(store.Acknowledge("carol@mirel.test", "m3"));
        EXPECT_EQ(store.QueueSize("bob@mirel.test"), 1);
    }
    OperatorStore store;
    ASSERT_TRUE(store.Open(file, &error)) << error.toStdString();
    QStringList ids;
    for (const OperatorStore::Queued& q : store.Queue("bob@mirel.test")) {
        EXPECT_FALSE(q.sent) << q.id.toStdString();
        ids << q.id + "=" + QString::fromUtf8(q.body);
    }
    EXPECT_EQ(ids, (QStringList{"m1=<message id='m1'/>", "=<presence/>", "m3=<message id='m3'/>"}));
    const QList<OperatorStore::Queued> bob = store.Queue("bob@mirel.test");
    ASSERT_TRUE(store.Dequeue(bob[1].seq));
    ASSERT_TRUE(store.MarkSent(bob[0].seq));
    ASSERT_TRUE(store.ForgetSent("bob@mirel.test"));
    ASSERT_EQ(store.Queue("bob@mirel.test").size(), 1);
    EXPECT_EQ(store.Queue("bob@mirel.test").first().id, "m3");
    EXPECT_EQ(store.QueueSize("carol@mirel.test"), 1);
}

// A batch is one transaction: its thread reads its own changes, others see them once committed.
// A change of another thread meanwhile neither waits for the batch nor returns uncommitted: it
// commits the batch's changes along with its own, and the batch goes on.
TEST(OperatorStore, ABatchIsCommittedAtItsEndOrWithAnotherThreadsChange)
{
    mireltest::TempFolder tmp;
    const QString file = tmp.FilePath("operator.db");
    QString error;
    OperatorStore store, reader;
    ASSERT_TRUE(store.Open(file, &error)) << error.toStdString();
    ASSERT_TRUE(reader.Open(file, &error)) << error.toStdString();
    const auto enqueue = [&](int n) {
        store.Enqueue("bob@mirel.test", QString("m%1").arg(n), "<message/>", false);
    };

    ASSERT_TRUE(store.BeginBatch());
    for (int n = 1; n <= 3; ++n)
        enqueue(n);
    EXPECT_EQ(store.QueueSize("bob@mirel.test"), 3);
    EXPECT_EQ(reader.QueueSize("bob@mirel.test"), 0);
    ASSERT_TRUE(store.CommitBatch());
    EXPECT_EQ(reader.QueueSize("bob@mirel.test"), 3);
    EXPECT_FALSE(store.CommitBatch()) << "no batch open";

    ASSERT_TRUE(store.BeginBatch());
    enqueue(4);
    std::thread other([&] {
        EXPECT_FALSE(store.BeginBatch()) << "one thread batches at a time";
        EXPECT_TRUE(store.Put("ose/alice", QJsonObject{{"dnd", true}}));
    });
    other.join();
    bool found = false;
    reader.Get("ose/alice", &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(reader.QueueSize("bob@mirel.test"), 4);
    enqueue(5);
    EXPECT_EQ(reader.QueueSize("bob@mirel.test"), 4);
    ASSERT_TRUE(store.CommitBatch());
    EXPECT_EQ(reader.QueueSize("bob@mirel.test"), 5);
}

// A change the database refuses fails its batch: what the batch changed since its last commit is
// rolled back, its further changes are refused, and CommitBatch says so; what a Flush committed
// before stays, and the next batch starts afresh.
TEST(OperatorStore, ARefusedChangeFailsItsBatchAndTheBatchKeepsNothingAfterIt)
{
    mireltest::TempFolder tmp;
    const QString file = tmp.FilePath("operator.db");
    QString error;
    OperatorStore store, reader, locker;
    ASSERT_TRUE(store.Open(file, &error)) << error.toStdString();
    ASSERT_TRUE(reader.Open(file, &error)) << error.toStdString();
    ASSERT_TRUE(locker.Open(file, &error)) << error.toStdString();
    const QString bob = "bob@mirel.test";

    ASSERT_TRUE(store.BeginBatch());
    EXPECT_GT(store.Enqueue(bob, "m1", "<message/>", false), 0);
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(reader.QueueSize(bob), 1);
    const qint64 kept = store.KeptWrites();
    // Another connection holds the database's write lock: the next change is refused.
    ASSERT_TRUE(locker.BeginBatch());
    ASSERT_TRUE(locker.Put("other", QJsonObject{{"x", 1}}));
    EXPECT_EQ(store.Enqueue(bob, "m2", "<message/>", false), 0);
    ASSERT_TRUE(locker.CommitBatch());
    EXPECT_EQ(store.Enqueue(bob, "m3", "<message/>", false), 0) << "the failed batch takes nothing more";
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(store.KeptWrites(), kept);
    EXPECT_EQ(store.BatchWrites(), kept + 2);
    EXPECT_FALSE(store.CommitBatch());
    EXPECT_EQ(reader.QueueSize(bob), 1);

    ASSERT_TRUE(store.BeginBatch());
    EXPECT_GT(store.Enqueue(bob, "m4", "<message/>", false), 0);
    EXPECT_TRUE(store.CommitBatch());
    EXPECT_EQ(reader.QueueSize(bob), 2);
}

TEST(OperatorData, DemoAccountsOnTheFirstStartOnlyAndEachAccountKeepsItsSystemId)
{
    mireltest::TempFolder tmp;
    QString error;
    {
        OperatorData data;
        ASSERT_TRUE(data.Open(tmp.Path(), &error)) << error.toStdString();
        EXPECT_EQ(IdsByName(data),
                  (QMap<QString, QString>{
                      {"alice", "8000000001"}, {"bob", "8000000002"}, {"carol", "8000000003"}}));
    }
    // A new account put first, carol left out: the others keep their ids, the new one gets a free one.
    WriteFile(tmp.FilePath("accounts.json"),
              R"({"accounts": [{"jid": "dave@mirel.test", "password": "d"},
                           {"jid": "bob@mirel.test", "password": "b"},
                           {"jid": "alice@mirel.test", "password": "a"}]})");
    {
        OperatorData data;
        ASSERT_TRUE(data.Open(tmp.Path(), &error)) << error.toStdString();
        const QMap<QString, QString> ids = IdsByName(data);
        EXPECT_EQ(ids.value("alice"), "8000000001");
        EXPECT_EQ(ids.value("bob"), "8000000002");
        EXPECT_EQ(ids.value("dave"), "8000000004");
    }
    // Without accounts.json a later start makes it again from the database, not from the demo.
    ASSERT_TRUE(QFile::remove(tmp.FilePath("accounts.json")));
    OperatorData data;
    ASSERT_TRUE(data.Open(tmp.Path(), &error)) << error.toStdString();
    const QMap<QString, QString> ids = IdsByName(data);
    EXPECT_EQ(ids.value("dave"), "8000000004");
    EXPECT_EQ(ids.value("alice"), "8000000001");
    EXPECT_EQ(data.Accounts().first().name, "dave");
    EXPECT_EQ(data.Accounts().first().password, "d");
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(tmp.FilePath("accounts.json")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A Write of several documents is one change: when a later one of them cannot be written (here
// the file would grow past the process's file size limit), none of them is kept, nor half of it.
TEST(OperatorStore, AWriteThatFailsPartWayKeepsNoneOfItsDocuments)
{
    mireltest::TempFolder tmp;
    const QString file = tmp.FilePath("operator.db");
    QString error;
    OperatorStore store, reader;
    ASSERT_TRUE(store.Open(file, &error)) << error.toStdString();
    ASSERT_TRUE(reader.Open(file, &error)) << error.toStdString();
    ASSERT_TRUE(store.Put("before", QJsonObject{{"v", 1}}));

    const QJsonObject huge{{"data", QString(8 * 1024 * 1024, QLatin1Char('x'))}};
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previousSignal = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1024 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = store.Write({{"first", QJsonObject{{"v", 2}}}, {"second", huge}}, {"before"});
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previousSignal);

    EXPECT_FALSE(written);
    bool found = true;
    reader.Get("first", &found);
    EXPECT_FALSE(found) << "the first document of the failed write was kept";
    reader.Get("second", &found);
    EXPECT_FALSE(found);
    reader.Get("before", &found);
    EXPECT_TRUE(found) << "the failed write's removal was kept";
    // The store writes again once there is room.
    EXPECT_TRUE(store.Write({{"first", QJsonObject{{"v", 3}}}}, {}));
    EXPECT_EQ(reader.Get("first").value("v").toInt(), 3);
}
