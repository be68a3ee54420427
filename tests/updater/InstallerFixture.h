// A signed installer for the updater's suites: an Ed25519 key pair made with the openssl CLI, an
// installer script that writes its arguments to a marker file, its raw detached signature, and a
// tampered copy (one byte changed) that carries the original signature.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <string>

struct InstallerFixture
{
    // Writes everything into folder: key.pem, pub.pem, other-pub.pem, full/Setup.exe(.sig),
    // tampered/full/Setup.exe(.sig). The installer writes "<argv0> <argc>" to marker.
    bool Make(const QString& folder, const QString& marker)
    {
        root = folder;
        const QByteArray script = "#!/bin/sh\necho \"$0 $#\" > '" + marker.toUtf8() + "'\n# padding " +
                                  QByteArray(20000, 'p') + "\n";
        return QProcess::execute("mkdir", {"-p", folder}) == 0 &&
               Run({"genpkey", "-algorithm", "ed25519", "-out", folder + "/key.pem"}) &&
               Run({"pkey", "-in", folder + "/key.pem", "-pubout", "-out", folder + "/pub.pem"}) &&
               Run({"genpkey", "-algorithm", "ed25519", "-out", folder + "/other.pem"}) &&
               Run({"pkey", "-in", folder + "/other.pem", "-pubout", "-out", folder + "/other-pub.pem"}) &&
               Write(folder + "/full/Setup.exe", script) &&
               Run({"pkeyutl", "-sign", "-rawin", "-inkey", folder + "/key.pem", "-in",
                    folder + "/full/Setup.exe", "-out", folder + "/full/Setup.exe.sig"}) &&
               Write(folder + "/tampered/full/Setup.exe", Tampered(script)) &&
               QFile::copy(folder + "/full/Setup.exe.sig", folder + "/tampered/full/Setup.exe.sig");
    }

    std::string Path(const char* name) const { return (root + "/" + name).toStdString(); }

    static QByteArray Tampered(QByteArray bytes)
    {
        bytes[bytes.size() - 2] = 'q';
        return bytes;
    }

    static bool Run(const QStringList& arguments)
    {
        QProcess process;
        process.start("openssl", arguments);
        return process.waitForFinished(30000) && process.exitCode() == 0;
    }

    static bool Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        const int slash = path.lastIndexOf('/');
        QProcess::execute("mkdir", {"-p", path.left(slash)});
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    QString root;
};
