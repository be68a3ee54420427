// The upload server in the operator program: files of the accounts in accounts.json kept in the
// data folder's "uploads" folder, https with the operator's certificate (plain HTTP without one);
// tokens are those of the operator's authentication server. The feed-and-settings server answers
// on the same listener.
#pragma once

#include "operator/app/OperatorServer.h"
#include "operator/auth/AuthServer.h"
#include "operator/ose/OseServer.h"
#include "operator/upload/UploadServer.h"

namespace mireloperator {

class UploadOperatorServer : public OperatorServer
{
public:
    explicit UploadOperatorServer(const mirelpeers::AuthServer* auth);
    QString Name() const override { return QStringLiteral("upload"); }
    bool Start(const OperatorContext& context, QString* error) override;
    quint16 Port() const override { return static_cast<quint16>(m_upload.Port()); }
    void Stop() override { m_upload.Stop(); }

    mirelpeers::OseServer& Ose() { return m_ose; }
    // "https://127.0.0.1:PORT/" with the operator's certificate, else "http://127.0.0.1:PORT/".
    QString Address() const;
    // The bytes of the complete file that a download address of this server names, with its key,
    // when `account` or `sysId` uploaded it and it holds at most `maxBytes`; empty otherwise.
    QByteArray OwnUpload(const QString& account, const QString& sysId, const QString& address,
                         qint64 maxBytes) const;

private:
    mirelpeers::OseServer m_ose;
    mirelpeers::UploadServer m_upload;
};

}  // namespace mireloperator
