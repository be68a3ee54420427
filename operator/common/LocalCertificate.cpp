#include "operator/common/LocalCertificate.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>

namespace mirelpeers {

namespace {

bool RunOpenssl(const QStringList& args, const QString& dir)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("openssl", args);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

}  // namespace

bool LocalCertificate::Make(const QString& dir, const QStringList& hostNames)
{
    m_dir = dir;
    QStringList names;
    for (const QString& host : hostNames)
        names << "DNS:" + host;
    names << "IP:127.0.0.1";
    QFile ext(dir + "/ext.cnf");
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    ext.write(("subjectAltName=" + names.join(',') + "\nbasicConstraints=CA:FALSE\n").toUtf8());
    ext.close();
    const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    const QString cn = hostNames.isEmpty() ? QStringLiteral("localhost") : hostNames.first();
    return RunOpenssl(QStringList{"req", "-x509"} + ec +
                          QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "30", "-subj",
                                      "/CN=Mirel Test CA"},
                      dir) &&
           RunOpenssl(QStringList{"req"} + ec +
                          QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=" + cn},
                      dir) &&
           RunOpenssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                       "-CAcreateserial", "-out", "server.pem", "-days", "30", "-extfile", "ext.cnf"},
                      dir);
}

}  // namespace mirelpeers
