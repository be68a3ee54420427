// A private CA and a server certificate signed by it, made with the openssl program for loopback
// servers: the local operator keeps one in its data folder, a test run makes one of its own. The
// files: ca.pem, server.pem (with the chain), server.key.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace mirelpeers {

class LocalCertificate
{
public:
    // Makes the files in dir for the host names (DNS names; 127.0.0.1 is always added as an
    // address); false when openssl fails. Existing files are replaced.
    bool Make(const QString& dir, const QStringList& hostNames);

    QString CaFile() const { return m_dir + "/ca.pem"; }
    QString CertFile() const { return m_dir + "/server.pem"; }
    QString KeyFile() const { return m_dir + "/server.key"; }

private:
    QString m_dir;
};

}  // namespace mirelpeers
