// The folder of a test client program that logs in as the real program does (the two-account
// friend, media and chat clients): ROOT/bin/ is its program folder with a "conf/config.ini" that
// points at the local operator, ROOT/data/ its user data folder and ROOT/registry.ini its registry.
#pragma once

#include "client/core/DirectoryLayout.h"
#include "platform/win/Registry.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>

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

}  // namespace mireltest
