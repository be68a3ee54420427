// Companion launch: only a file carrying the identity record is started, with the URL as one
// argument; foreign files are never run, not even to check them.
#include "client/core/KovMiniWindow.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <signal.h>

#include <vector>

namespace {

class KovMiniWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("MIREL_STUB_OUT", Out().toLocal8Bit());
    }
    void TearDown() override
    {
        CloseMiniWindows();
        SetMiniWindowProgramPath(QString());
        qunsetenv("MIREL_STUB_OUT");
        qunsetenv("MIREL_STUB_WAIT");
    }
    QString Out() const { return m_dir.path() + "/stub.out"; }
    QStringList OutLines() const
    {
        QFile file(Out());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    static QString Stub(const char* kind)
    {
        return mireltest::BinaryPath(QString("bin/mirel_stub_companion_") + kind);
    }

    QTemporaryDir m_dir;
};

TEST_F(KovMiniWindow, IdentityRecordIsReadFromTheFile)
{
    EXPECT_TRUE(VerifyMiniWindowProgram(Stub("good")));
    EXPECT_FALSE(VerifyMiniWindowProgram(Stub("wrong")));
    EXPECT_FALSE(VerifyMiniWindowProgram(Stub("none")));
    EXPECT_FALSE(VerifyMiniWindowProgram(m_dir.path() + "/missing"));
    EXPECT_FALSE(VerifyMiniWindowProgram(m_dir.path()));

    // The record's bytes in a file that is no program, and a program cut short, do not pass.
    QFile good(Stub("good"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    QFile text(m_dir.path() + "/text");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray("#!/bin/sh\nMIRELLIT\x31\x56\x4d\x4c\n"));
    text.close();
    EXPECT_FALSE(VerifyMiniWindowProgram(text.fileName()));
    QFile cut(m_dir.path() + "/cut");
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    EXPECT_FALSE(VerifyMiniWindowProgram(cut.fileName()));
    EXPECT_TRUE(OutLines().isEmpty());  // checking ran none of them
}

TEST_F(KovMiniWindow, ForeignProgramsAreNeverStarted)
{
    for (const char* kind : {"wrong", "none"}) {
        SetMiniWindowProgramPath(Stub(kind));
        EXPECT_FALSE(OpenMiniWindow("http://example.com/")) << kind;
    }
    SetMiniWindowProgramPath(m_dir.path() + "/absent");
    EXPECT_FALSE(OpenMiniWindow("http://example.com/"));
    EXPECT_TRUE(OutLines().isEmpty());
}

TEST_F(KovMiniWindow, UrlArrivesWholeAsTheOnlyArgument)
{
    SetMiniWindowProgramPath(Stub("good"));
    const QString url = "http://127.0.0.1/mini home?a=1&b=$(touch x) 'q' \"w\"; echo";
    ASSERT_TRUE(OpenMiniWindow(url));
    ASSERT_TRUE(mireltest::WaitFor([&] { return OutLines().size() >= 3; }));
    EXPECT_EQ(OutLines().mid(1), QStringList({"argc=1", url}));
    EXPECT_FALSE(QFile::exists("x"));
}

TEST_F(KovMiniWindow, CloseEndsEveryStartedCompanion)
{
    EXPECT_TRUE(CloseMiniWindows());  // nothing started yet
    qputenv("MIREL_STUB_WAIT", "1");
    SetMiniWindowProgramPath(Stub("good"));
    ASSERT_TRUE(OpenMiniWindow("http://a/"));
    ASSERT_TRUE(OpenMiniWindow("http://b/"));
    ASSERT_TRUE(mireltest::WaitFor([&] { return OutLines().size() >= 6; }));
    std::vector<pid_t> pids;
    for (const QString& line : OutLines()) {
        if (line.startsWith("pid="))
            pids.push_back(static_cast<pid_t>(line.mid(4).toInt()));
    }
    ASSERT_EQ(pids.size(), 2u);
    for (pid_t pid : pids)
        EXPECT_EQ(::kill(pid, 0), 0);  // both run
    QFile::remove(Out());
    EXPECT_TRUE(CloseMiniWindows());
    for (pid_t pid : pids)
        EXPECT_NE(::kill(pid, 0), 0) << pid;  // both ended and reaped
    // Ended: a third start works and the list is fresh.
    qunsetenv("MIREL_STUB_WAIT");
    ASSERT_TRUE(OpenMiniWindow("http://c/"));
    ASSERT_TRUE(mireltest::WaitFor([&] { return OutLines().size() >= 3; }));
    EXPECT_TRUE(CloseMiniWindows());
}

TEST_F(KovMiniWindow, ACompanionThatEndsByItselfIsCollectedAtOnce)
{
    SetMiniWindowProgramPath(Stub("good"));
    ASSERT_TRUE(OpenMiniWindow("http://a/"));
    ASSERT_TRUE(mireltest::WaitFor([&] { return OutLines().size() >= 3; }));
    pid_t pid = 0;
    for (const QString& line : OutLines())
        if (line.startsWith("pid="))
            pid = static_cast<pid_t>(line.mid(4).toInt());
    ASSERT_GT(pid, 0);
    // No second companion opens and nothing closes them: the ended one goes by itself, not left
    // behind as an ended process (which signal 0 would still reach).
    EXPECT_TRUE(mireltest::WaitFor([&] { return ::kill(pid, 0) != 0; }, 10000)) << pid;
}

}  // namespace
