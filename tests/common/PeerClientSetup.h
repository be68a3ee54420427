// The set-up shared by the test client programs that log in as the real program does (the
// two-account friend, media and chat clients): their folder (ROOT/bin/ is the program folder with a
// "conf/config.ini" that points at the local operator, ROOT/data/ the user data folder and
// ROOT/registry.ini the registry), and the commands they read line by line on standard input.
#pragma once

#include "client/core/DirectoryLayout.h"
#include "platform/win/Registry.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSocketNotifier>
#include <QtCore/QString>

#include <unistd.h>

#include <functional>

namespace mireltest {

// Makes the folders and the configuration (authentication at https://authAddress, the operator's
// CA file, the XMPP domain suffix) and points the program at them. False when the configuration
// cannot be written. Call before the application object is made.
inline bool PreparePeerClientFolder(const QString& root, const QByteArray& authAddress,
                                    const QByteArray& caFile, const QByteArray& xmppDomain)
{
    const QString programDir = root + "/bin/";
    QDir().mkpath(programDir + "conf");
    // The data folder takes the start log, or the program falls back to the documents folder,
    // which every run of the test would then share.
    QDir().mkpath(root + "/data/Log");
    QFile config(programDir + "conf/config.ini");
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    config.write("[AASUrl]\nAASUrl=https://" + authAddress + "\n[Tls]\nCaFile=" + caFile +
                 "\n[Domain]\nZorvclientXmppDomain=" + xmppDomain +
                 "\n[UserDataSet]\nUserDataPath=" + (root + "/data/").toUtf8() + "\n");
    config.close();
    SetProgramDir(programDir);
    // A static object of the program asked for the user data folder before main ran, when no
    // configuration pointed anywhere yet; it is chosen again from this client's configuration.
    ResetUserDataRoot();
    win::Registry::SetStorePath((root + "/registry.ini").toStdString());
    return true;
}

// Hands each non-empty line read on standard input, trimmed, to `run`; the end of the input ends
// the application's event loop. Lives on the GUI thread for as long as the client reads commands.
class CommandReader
{
public:
    explicit CommandReader(std::function<void(const QString&)> run)
        : m_run(std::move(run)), m_input(STDIN_FILENO, QSocketNotifier::Read)
    {
        QObject::connect(&m_input, &QSocketNotifier::activated, [this] { Read(); });
    }

private:
    void Read()
    {
        char buffer[1024];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            m_input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        m_pending.append(buffer, static_cast<int>(n));
        int end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_pending.left(end)).trimmed();
            m_pending.remove(0, end + 1);
            if (!line.isEmpty())
                m_run(line);
        }
    }

    std::function<void(const QString&)> m_run;
    QSocketNotifier m_input;
    QByteArray m_pending;
};

}  // namespace mireltest
