// Writers in other processes: the data mutex serialises two processes writing the same database
// through the generic operations, and a writer killed in the middle of a transaction leaves every
// committed row and none of the uncommitted ones.
#include "client/db/DBAPI.h"
#include "client/db/Sqlite3x.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <signal.h>

#include <memory>

namespace {

class WriterProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        path = tmp.path() + "/shared.db";
        sqlite3x::db_connection setup(path.toStdString());
        setup.execute_nonquery("PRAGMA journal_mode=WAL;");
        setup.execute_nonquery("create table t(tag TEXT, n TEXT)");
    }

    std::unique_ptr<QProcess> Start(const QStringList& arguments)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(mireltest::BinaryPath("bin/mirel_db_writer_child"),
                       QStringList{arguments.first(), path} + arguments.mid(1));
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    // The next line the child writes (waits on the child's output, not on a clock).
    static QByteArray Line(QProcess& process)
    {
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(60000))
                return QByteArray("(no line)");
        }
        return process.readLine().trimmed();
    }

    int Count(const char* where)
    {
        sqlite3x::db_connection check(path.toStdString());
        return check.execute_int(std::string("select count(*) from t where ") + where);
    }

    QTemporaryDir tmp;
    QString path;
};

TEST_F(WriterProcess, DataMutexSerialisesTwoProcesses)
{
    const int rows = 400;
    // The second child opens the file once the first has (two opens of a fresh file at one moment
    // can meet in SQLite's own set-up and one is refused); the writes below still meet.
    auto first = Start({"insert", "first", QString::number(rows)});
    ASSERT_EQ(Line(*first), "ready");
    auto second = Start({"insert", "second", QString::number(rows)});
    ASSERT_EQ(Line(*second), "ready");
    // Both start writing at the same moment. Without the mutex, a write that meets the other
    // process's write fails at once ("database is locked"): nothing here waits for SQLite's locks.
    first->write("go\n");
    second->write("go\n");
    ASSERT_TRUE(first->waitForBytesWritten(10000));
    ASSERT_TRUE(second->waitForBytesWritten(10000));
    EXPECT_EQ(Line(*first), "done 0");
    EXPECT_EQ(Line(*second), "done 0");
    EXPECT_TRUE(first->waitForFinished(60000));
    EXPECT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(Count("tag='first'"), rows);
    EXPECT_EQ(Count("tag='second'"), rows);
}

TEST_F(WriterProcess, KilledWriterLosesOnlyItsOpenTransaction)
{
    auto writer = Start({"crash", "25", "40"});
    ASSERT_EQ(Line(*writer), "ready");
    ::kill(static_cast<pid_t>(writer->processId()), SIGKILL);
    EXPECT_TRUE(writer->waitForFinished(60000));
    EXPECT_EQ(writer->exitStatus(), QProcess::CrashExit);

    sqlite3x::db_connection after(path.toStdString());
    EXPECT_EQ(after.execute_string("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Count("tag='committed'"), 25);
    EXPECT_EQ(Count("tag='open'"), 0);
    // The file takes new writes as usual.
    EXPECT_EQ(DBAPI::insertRecord(&after, "t", {"tag"}, {"later"}), 1);
}

}  // namespace
