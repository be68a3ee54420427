/*
 * Makes a short-lived CA and a server certificate by running openssl three times in the scratch
 * folder: the CA, the server's key and request, then the signing, which needs the files of both
 * earlier steps. The first failure ends the chain, and its command and output become the error
 * text.
 */
#include "tests/peers/auth/TestCertificates.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>

namespace mirelpeers {

bool TestCertificates::Run(const QStringList& args)
{
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), args);
    // Also fails when openssl cannot be started.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1: %2").arg(args.join(' '), QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

bool TestCertificates::Make()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no scratch folder");
        return false;
    }
    QFile ext(m_dir.path() + QStringLiteral("/server.ext"));
    // The signing step takes the extensions from this file; clients look for the address they
    // connect to in subjectAltName.
    if (!ext.open(QIODevice::WriteOnly) ||
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n") < 0) {
        m_error = QStringLiteral("cannot write server.ext");
        return false;
    }
    // Closed to flush it before openssl reads it.
    ext.close();
    return Run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
                "-subj", "/CN=Mirel test CA"}) &&
           Run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj",
                "/CN=127.0.0.1"}) &&
           Run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                "server.pem", "-days", "2", "-extfile", "server.ext"});
}

}  // namespace mirelpeers
