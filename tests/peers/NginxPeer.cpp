#include "tests/peers/NginxPeer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

namespace mirelpeers {

namespace {

QString NginxProgram()
{
    QString found = QStandardPaths::findExecutable("nginx");
    if (found.isEmpty())
        found = QStandardPaths::findExecutable("nginx", {"/usr/sbin", "/sbin"});
    return found;
}

QString NginxConfig(const QString& scratch, const QString& root, int port)
{
    QString conf;
    conf += "worker_processes 1;\n";
    conf += "daemon off;\n";
    conf += "master_process off;\n";
    conf += QString("pid %1/nginx.pid;\n").arg(scratch);
    conf += QString("error_log %1/error.log warn;\n").arg(scratch);
    conf += "events { worker_connections 64; }\n";
    conf += "http {\n";
    // One line per request: the request line and the Content-Type header it carried.
    conf += "  log_format mirel '$request|$http_content_type';\n";
    conf += QString("  access_log %1/access.log mirel;\n").arg(scratch);
    for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
        conf += QString("  %1_temp_path %2/%1;\n").arg(temp, scratch);
    conf += "  default_type application/octet-stream;\n";
    conf += "  server {\n";
    conf += QString("    listen 127.0.0.1:%1;\n").arg(port);
    conf += QString("    root %1;\n").arg(root);
    for (int code : {201, 204, 304, 400, 404, 500}) {
        if (code == 201)
            conf += "    location = /status/201 { return 201 \"created\"; }\n";
        else
            conf += QString("    location = /status/%1 { return %1; }\n").arg(code);
    }
    conf += "  }\n";
    conf += "}\n";
    return conf;
}

}  // namespace

NginxPeer::NginxPeer() = default;

NginxPeer::~NginxPeer()
{
    Stop();
}

bool NginxPeer::Start(const QString& rootDir)
{
    Stop();
    const QString program = NginxProgram();
    const QString scratch = m_process.ScratchDir();
    if (program.isEmpty() || scratch.isEmpty() || !QDir(rootDir).exists())
        return false;
    // A port picked free can be taken before nginx binds it; try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int port = FreeLoopbackPort();
        if (port == 0)
            return false;
        QFile conf(scratch + "/nginx.conf");
        if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        conf.write(NginxConfig(scratch, QDir(rootDir).absolutePath(), port).toUtf8());
        conf.close();
        if (m_process.Start(program, {"-p", scratch, "-e", scratch + "/error.log", "-c", conf.fileName()},
                            port)) {
            m_port = port;
            return true;
        }
    }
    return false;
}

QString NginxPeer::AccessLog() const
{
    QFile log(m_process.ScratchDir() + "/access.log");
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

QString NginxPeer::Url(const QString& path) const
{
    return QString("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

void NginxPeer::Stop()
{
    m_process.Stop();
    m_port = 0;
}

}  // namespace mirelpeers
