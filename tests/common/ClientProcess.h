// A client program of a two-account test, driven by lines: the test writes commands to its
// standard input and reads the lines it prints on its standard output. The client's complaints
// reach the test log. With the environment variable the test names set, every line the client
// prints is echoed to the log with the account's name.
#pragma once

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdio>

namespace mireltest {

class ClientProcess
{
public:
    // Starts `program` (a path below the build folder) for `account`. With `home` the client gets
    // a home folder of its own there (its saved accounts and login locks live under the home).
    bool Start(const QString& program, const QStringList& arguments, const QString& account,
               const char* debugVariable, const QString& home = QString())
    {
        m_account = account;
        m_debug = !qgetenv(debugVariable).isEmpty();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!home.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
                env.remove(QString::fromLatin1(name));
            env.insert(QStringLiteral("HOME"), home);
            if (!QDir().mkpath(home))
                return false;
            m_process.setProcessEnvironment(env);
        }
        m_process.start(BinaryPath(program), arguments);
        return m_process.waitForStarted(10000);
    }

    // Asks the client to quit and waits `timeoutMs` for it; kills it when it does not end. With
    // `checkExit`, a client that had to be killed or that ended uncleanly (a sanitizer's report at
    // exit, say) fails the test.
    void Stop(int timeoutMs = 10000, bool checkExit = false)
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit\n");
        if (!m_process.waitForFinished(timeoutMs)) {
            // Where it hangs: the stacks of its threads, when a debugger is at hand.
            const QString stacks = checkExit ? ThreadStacks(m_process.processId()) : QString();
            m_process.kill();
            m_process.waitForFinished(10000);
            if (checkExit)
                ADD_FAILURE() << qPrintable(m_account) << ": the client did not end on quit\n"
                              << qPrintable(stacks);
            return;
        }
        if (checkExit) {
            EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit) << qPrintable(m_account);
            EXPECT_EQ(m_process.exitCode(), 0) << qPrintable(m_account);
        }
    }

    void Send(const QString& line) { m_process.write(line.toUtf8() + "\n"); }

    // The backtraces of every thread of process `pid` (gdb in batch mode), at most 60 KB.
    static QString ThreadStacks(qint64 pid)
    {
        QProcess gdb;
        gdb.setProcessChannelMode(QProcess::MergedChannels);
        gdb.start(QStringLiteral("gdb"),
                  {QStringLiteral("-p"), QString::number(pid), QStringLiteral("-batch"),
                   QStringLiteral("-ex"), QStringLiteral("thread apply all bt 30")});
        if (!gdb.waitForStarted(5000))
            return QStringLiteral("(no debugger for the thread stacks)");
        if (!gdb.waitForFinished(90000))
            gdb.kill();
        return QString::fromLocal8Bit(gdb.readAll().right(60000));
    }

    // Waits for a line that starts with `prefix` after the ones taken; the line, or null when the
    // time runs out or the client ends first.
    QString Next(const QString& prefix, int timeoutMs = 60000)
    {
        QString found;
        WaitFor(
            [&] {
                m_buffer += m_process.readAllStandardOutput();
                int end;
                while ((end = m_buffer.indexOf('\n')) >= 0) {
                    const QString line = QString::fromUtf8(m_buffer.left(end));
                    m_buffer.remove(0, end + 1);
                    m_lines << line;
                    if (m_debug)
                        std::fprintf(stderr, "%s: %s\n", qPrintable(m_account), line.toUtf8().constData());
                    if (line.startsWith(prefix)) {
                        found = line;
                        return true;
                    }
                }
                return m_process.state() == QProcess::NotRunning;
            },
            timeoutMs);
        return found;
    }

    // Sends a command and waits for its answer line ("ANSWER ...").
    QString Ask(const QString& command, const QString& answer)
    {
        Send(command);
        return Next(answer + QLatin1Char(' '));
    }

    // The lines the client has printed, for a failure's message.
    QString Seen() const { return m_lines.join(QStringLiteral(" | ")); }

private:
    QString m_account;
    bool m_debug = false;
    QProcess m_process;
    QByteArray m_buffer;
    QStringList m_lines;
};

}  // namespace mireltest
