#include "operator/app/UploadOperatorServer.h"

#include "operator/app/OseOperatorModule.h"

namespace mireloperator {

UploadOperatorServer::UploadOperatorServer(const mirelpeers::AuthServer* auth)
    : m_upload(
          [auth](const QString& userId, const QString& token) { return auth->IsTokenValid(userId, token); })
{
}

bool UploadOperatorServer::Start(const OperatorContext& context, QString* error)
{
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

}  // namespace mireloperator
