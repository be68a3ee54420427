// The local operator program (mirel-operator) for the tests that talk to it, started in one of two
// ways. OperatorProgram runs the program itself and keeps the "NAME ADDRESS" lines it prints
// ("auth 127.0.0.1:PORT", "ca PATH", ...). ScriptedOperator runs it as the run command does
// (scripts/operator: a data folder of its own, the program's configuration file pointed at it) and
// keeps what the script printed (the demo accounts). Both wait up to a minute for the operator to
// be ready and end it when stopped or destroyed; the same data folder gives the same addresses
// after a restart.
#pragma once

#include "tests/common/TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace mireltest {

class OperatorProgram
{
public:
    explicit OperatorProgram(const QString& dataDir) : m_dataDir(dataDir) {}
    ~OperatorProgram() { Stop(); }

    // True once the operator printed "ready"; its complaints reach the test log.
    bool Start()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(BinaryPath("bin/mirel-operator"), {"--data", m_dataDir});
        if (!m_process.waitForStarted(10000))
            return false;
        WaitFor(
            [&] {
                m_output += m_process.readAllStandardOutput();
                return m_output.contains("ready\n") || m_process.state() == QProcess::NotRunning;
            },
            60000);
        for (const QByteArray& line : m_output.split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2)
                m_printed.insert(QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1]));
        }
        return m_output.contains("ready\n");
    }

    // Ends the operator; true when it ended by itself with exit code 0 after the request.
    bool Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return false;
        m_process.terminate();
        return m_process.waitForFinished(10000) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }

    const QByteArray& Output() const { return m_output; }
    // The running operator's process id (0 when none), for a test that freezes or kills it.
    qint64 ProcessId() const { return m_process.processId(); }
    // What a "NAME VALUE" line said, empty without one.
    QString Printed(const QString& name) const { return m_printed.value(name); }
    bool Printed(const QStringList& names) const
    {
        for (const QString& name : names)
            if (!m_printed.contains(name))
                return false;
        return true;
    }
    // The configuration lines that point a client at the authentication server and its CA.
    QByteArray AuthConfig() const
    {
        return "[AASUrl]\nAASUrl=https://" + Printed("auth").toUtf8() +
               "\n[Tls]\nCaFile=" + Printed("ca").toUtf8() + "\n";
    }

private:
    QString m_dataDir;
    QProcess m_process;
    QByteArray m_output;
    QMap<QString, QString> m_printed;
};

class ScriptedOperator
{
public:
    // `sourceDir` holds scripts/operator; `dataDir` the operator's data; `config` the program's
    // configuration file the script writes the addresses into.
    ScriptedOperator(const QString& sourceDir, const QString& dataDir, const QString& config)
        : m_sourceDir(sourceDir), m_dataDir(dataDir), m_config(config)
    {
    }
    ~ScriptedOperator() { Stop(); }

    // True once the operator said it is ready (within a minute).
    bool Start()
    {
        const QString ready = m_dataDir + "-ready";
        QFile::remove(ready);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MIREL_BUILD_DIR", BinaryPath(""));
        m_process.setProcessEnvironment(env);
        m_process.start(m_sourceDir + "/scripts/operator",
                        {"--data", m_dataDir, "--config", m_config, "--ready", ready});
        if (!m_process.waitForStarted(10000))
            return false;
        WaitFor([&] { return QFile::exists(ready) || m_process.state() == QProcess::NotRunning; }, 60000);
        // The script writes what it prints before it touches the file, but those bytes may still
        // sit in the pipe: it is read until it stays empty for a moment.
        for (int turn = 0; turn < 20; ++turn) {
            m_output += m_process.readAll();
            if (!m_process.waitForReadyRead(300))
                break;
        }
        m_output += m_process.readAll();
        return QFile::exists(ready);
    }

    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        m_process.waitForFinished(20000);
    }

    // Everything printed so far.
    QByteArray Output() { return m_output += m_process.readAll(); }

    // The port a server of the operator listens on (its data folder's ports.json), 0 when unknown.
    int Port(const QString& server) const
    {
        QFile file(m_dataDir + "/ports.json");
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return QJsonDocument::fromJson(file.readAll()).object().value(server).toInt();
    }

private:
    QString m_sourceDir, m_dataDir, m_config;
    QProcess m_process;
    QByteArray m_output;
};

}  // namespace mireltest
