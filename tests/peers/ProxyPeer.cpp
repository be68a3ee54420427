/*
 * Writes a tinyproxy configuration into the scratch folder, starts the program on it and remembers
 * the port once a connection succeeds. Another process can take the port between finding and
 * binding it, so up to five attempts each take a new port and rewrite the file. The log stays
 * readable after Stop, until the object goes.
 */
#include "tests/peers/ProxyPeer.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

namespace mirelpeers {

ProxyPeer::ProxyPeer() = default;

ProxyPeer::~ProxyPeer()
{
    Stop();
}

bool ProxyPeer::Start(const QString& user, const QString& password)
{
    Stop();
    const QString program = QStandardPaths::findExecutable("tinyproxy");
    const QString scratch = m_process.ScratchDir();
    if (program.isEmpty() || scratch.isEmpty())
        return false;
    // Credentials go into the configuration file as words; refuse what would break its syntax.
    for (const QString& word : {user, password}) {
        for (QChar c : word) {
            if (c.isSpace() || c == '"' || c == '#')
                return false;
        }
    }
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int port = FreeLoopbackPort();
        if (port == 0)
            return false;
        QString conf;
        conf += QString("Port %1\n").arg(port);
        conf += "Listen 127.0.0.1\n";
        conf += "Timeout 30\n";
        conf += "MaxClients 16\n";
        conf += "LogLevel Info\n";
        conf += QString("LogFile \"%1/proxy.log\"\n").arg(scratch);
        conf += "Allow 127.0.0.1\n";
        // Both values are filled in one pass, so a user name containing %2 is not expanded again.
        if (!user.isEmpty())
            conf += QString("BasicAuth %1 %2\n").arg(user, password);
        QFile file(scratch + "/tinyproxy.conf");
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(conf.toUtf8());
        // Closed first, so that the text is flushed before tinyproxy reads it.
        file.close();
        // -d keeps tinyproxy in the foreground; as a daemon it would leave the process that
        // m_process watches and stops.
        if (m_process.Start(program, {"-d", "-c", file.fileName()}, port)) {
            m_port = port;
            return true;
        }
    }
    return false;
}

QString ProxyPeer::Log() const
{
    QFile file(m_process.ScratchDir() + "/proxy.log");
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void ProxyPeer::Stop()
{
    m_process.Stop();
    m_port = 0;
}

}  // namespace mirelpeers
