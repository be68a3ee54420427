// The program's thread start: a stack overflow on any thread the program starts reaches the crash
// handler, which needs the alternate signal stack every thread gets at its start.
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

TEST(ProgramThreads, StackOverflowOnAPlainThreadIsReported)
{
    QTemporaryDir dir;
    QProcess probe;
    probe.start(mireltest::BinaryPath("testbin/crash_probe"), {dir.path() + "/"});
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_NE(probe.exitCode(), 0);
    QFile log(dir.path() + "/Exception.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_EQ(text.count("!!!!!------------------------------------------------------------!!!!!"), 1);
    EXPECT_TRUE(text.contains(QByteArray("异常线程堆栈信息"))) << text.constData();
}
