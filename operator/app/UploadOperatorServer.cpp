/*
 * Runs the upload server and the feed-and-settings routes on one listener, and reads uploaded
 * files back for other parts of the program. Start installs the routes, sets certificate, store
 * and limits, and listens last. OwnUpload turns a download address back into a task and returns
 * bytes only when every check on it passes.
 */
#include "operator/app/UploadOperatorServer.h"

#include "operator/app/OseOperatorModule.h"

#include <QtCore/QFile>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

namespace mireloperator {

UploadOperatorServer::UploadOperatorServer(const mirelpeers::AuthServer* auth)
    : m_upload(
          [auth](const QString& userId, const QString& token) { return auth->IsTokenValid(userId, token); })
{
}

bool UploadOperatorServer::Start(const OperatorContext& context, QString* error)
{
    // The route refers to m_ose, which is declared before m_upload and therefore destroyed after
    // it.
    if (!InstallOseModule(m_upload, m_ose, context)) {
        *error = QStringLiteral("cannot make the feed-and-settings folder");
        return false;
    }
    // With the operator's certificate the listener speaks https: every request carries the account's
    // token, but a download the file's key that its address carries.
    m_upload.SetTls(context.certFile, context.keyFile);
    m_upload.SetStore(context.store);
    m_upload.SetRecording(false);  // a long-running server keeps nothing it received
    m_upload.SetLimits(context.http);
    // With a known port of 5000 this tries 5000, then 0; the error is set only when both fail.
    if (!StartOnKnownPort(context, Name(),
                          [&](int port) { return m_upload.Start(context.dataDir + "/uploads", port); })) {
        *error = QStringLiteral("cannot listen on 127.0.0.1 or make the uploads folder");
        return false;
    }
    return true;
}

QString UploadOperatorServer::Address() const
{
    return m_upload.BaseUrl() + QStringLiteral("/");
}

QByteArray UploadOperatorServer::OwnUpload(const QString& account, const QString& sysId,
                                           const QString& address, qint64 maxBytes) const
{
    // Only this server's own download addresses ("/download?fileid=<task id>.<ext>&key=<key>").
    const QUrl url(address);
    // Host and port must equal the present listener's, so an address from before a restart on
    // another port gives nothing.
    const QUrl base(m_upload.BaseUrl());
    if (!url.isValid() || url.host() != base.host() || url.port() != base.port() ||
        url.path() != QLatin1String("/download"))
        return QByteArray();
    const QUrlQuery query(url);
    QString id = query.queryItemValue(QStringLiteral("fileid"));
    // "fileid=12.jpg" gives the id "12"; without a fileid, the "id" value is taken whole.
    id = id.isEmpty() ? query.queryItemValue(QStringLiteral("id")) : id.section(QLatin1Char('.'), 0, 0);
    const QString key = query.queryItemValue(QStringLiteral("key"));
    const mirelpeers::UploadPeerTask task = m_upload.Task(id);
    // A missing key reads as an empty string, so a task without a key is refused outright;
    // otherwise the two empty values would match.
    if (task.taskId.isEmpty() || !task.complete() || task.key.isEmpty() || key != task.key ||
        (task.account != account && task.account != sysId) || task.size > maxBytes)
        return QByteArray();
    QFile file(task.file);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(maxBytes + 1);
}

}  // namespace mireloperator
