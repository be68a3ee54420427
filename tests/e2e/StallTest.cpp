// A server that stalls as a text is sent: the sender's program sends the text again
// when no acknowledgement came in time, under the id it went under first, so the friend shows and
// keeps it once, and the sender keeps one row at the time it was typed.
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/StoredMessages.h"
#include "tests/e2e/TwoPeople.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <signal.h>

namespace {

using e2e::Node;
using e2e::Person;
using e2e::U;

// The times of the person's stored messages holding `text`.
QStringList StoredTimes(const Person& who, const QString& text)
{
    QStringList times;
    e2e::ForEachMessageTable(who, [&](sqlite3* db, const QString& table) {
        sqlite3_stmt* query = nullptr;
        const QByteArray sql = "select msgTime from " + table.toUtf8() + " where msgContent like ?";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &query, nullptr) == SQLITE_OK) {
            const QByteArray like = "%" + QString(text).replace(' ', "&nbsp;").toUtf8() + "%";
            sqlite3_bind_text(query, 1, like.constData(), like.size(), SQLITE_TRANSIENT);
            while (sqlite3_step(query) == SQLITE_ROW)
                times << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
        }
        sqlite3_finalize(query);
    });
    return times;
}

// Lets a stopped operator go on when the case ends early.
struct ResumeAfterStall
{
    qint64 pid;
    ~ResumeAfterStall() { ::kill(static_cast<pid_t>(pid), SIGCONT); }
};

class Stall : public e2e::TwoPeople
{
};

TEST_F(Stall, ATextSentAsTheServerStallsArrivesOnceAndKeepsItsTime)
{
    ASSERT_NO_FATAL_FAILURE(BothLogIn());
    const Node aliceChat = e2e::OpenChat(*alice, "Bob");
    ASSERT_FALSE(aliceChat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();
    alice->PlaceChat(aliceChat);
    const Node bobChat = e2e::OpenChat(*bob, "Alice");
    ASSERT_FALSE(bobChat.role.isEmpty()) << e2e::Describe(bob->Tree()).toStdString();
    bob->PlaceChat(bobChat);

    // The operator stops answering (its connections stay open) as bob sends a text, for longer
    // than two of the 15 s a sent text waits for its acknowledgement: his program sends it twice
    // more.
    const qint64 server = op.Pid();
    ASSERT_EQ(::kill(static_cast<pid_t>(server), SIGSTOP), 0);
    ResumeAfterStall resume{server};
    const QString text = "typed into a stall";
    e2e::SendText(*bob, bobChat, text);
    ASSERT_TRUE(mireltest::WaitFor([&] { return StoredMessages(*bob, text) == 1; }, 5000 * e2e::Slowdown()));
    const QStringList typedAt = StoredTimes(*bob, text);
    QThread::msleep(33000);
    ASSERT_EQ(::kill(static_cast<pid_t>(server), SIGCONT), 0);

    ASSERT_TRUE(e2e::Shows(*alice, aliceChat, text)) << alice->Logs().toStdString();
    // Every copy the operator let through has come by the time bob's window shows the text sent.
    ASSERT_TRUE(mireltest::WaitFor(
        [&] {
            const QString html = e2e::CopyView(*bob, bobChat).second;
            return html.contains(U("已发送")) || html.contains(U("已送达")) || html.contains(U("已阅读"));
        },
        30000 * e2e::Slowdown()))
        << bob->Logs().toStdString();
    QThread::msleep(2000);
    const QString shown = e2e::CopyView(*alice, aliceChat).first;
    EXPECT_EQ(shown.count(text), 1) << shown.toStdString();
    EXPECT_EQ(StoredMessages(*alice, text), 1);
    EXPECT_EQ(StoredMessages(*bob, text), 1);
    EXPECT_EQ(StoredTimes(*bob, text), typedAt);
    EXPECT_EQ(e2e::CopyView(*bob, bobChat).first.count(text), 1);
}

}  // namespace
