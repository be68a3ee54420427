// A private CA and a server certificate signed by it, made with the openssl program for one test
// run (or one operator data folder): ca.pem, server.pem (with the chain), server.key.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace mirelpeers {

class TestCertificate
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
