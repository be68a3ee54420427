/*
 * Starts microsocks on a free port, trying up to three times with a new port and new arguments,
 * and records the port only when a connection to it succeeds.
 */
#include "tests/peers/SocksPeer.h"

#include <QtCore/QStandardPaths>

namespace mirelpeers {

bool SocksPeer::Start(const QString& user, const QString& password)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("microsocks"));
    if (program.isEmpty())
        return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int port = FreeLoopbackPort();
        QStringList args{QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                         QString::number(port)};
        if (!user.isEmpty())
            args << QStringLiteral("-u") << user << QStringLiteral("-P") << password;
        // A port of 0 means none was found; it uses up an attempt without starting the server.
        if (port != 0 && m_process.Start(program, args, port)) {
            m_port = port;
            return true;
        }
    }
    return false;
}

}  // namespace mirelpeers
