// A private CA and a server certificate for 127.0.0.1 and localhost, made with the openssl
// program in a scratch folder that lives as long as the object.
#pragma once

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

namespace mirelpeers {

class TestCertificates
{
public:
    // Makes the files; false (with the reason in Error()) when openssl fails.
    bool Make();
    QString CaFile() const { return m_dir.path() + QStringLiteral("/ca.pem"); }
    QString CertFile() const { return m_dir.path() + QStringLiteral("/server.pem"); }
    QString KeyFile() const { return m_dir.path() + QStringLiteral("/server.key"); }
    const QString& Error() const { return m_error; }

private:
    bool Run(const QStringList& args);

    QTemporaryDir m_dir;
    QString m_error;
};

}  // namespace mirelpeers
