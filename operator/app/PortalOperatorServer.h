// The portal server in the operator program: the account servlets and the enterprise group tree of
// the accounts in accounts.json, over TLS with the operator's certificate. Tokens are those of the
// operator's authentication server.
#pragma once

#include "operator/app/OperatorServer.h"
#include "operator/auth/AuthServer.h"
#include "operator/auth/HttpPeerServer.h"
#include "operator/portal/PortalServer.h"
#include "operator/portal/StartPictureServer.h"

namespace mireloperator {

class PortalOperatorServer : public OperatorServer
{
public:
    // `pictures` (may be null) also answers the start-picture document and its pictures at the
    // portal address, which the document then names.
    explicit PortalOperatorServer(const mirelpeers::AuthServer* auth,
                                  mirelpeers::StartPictureServer* pictures = nullptr);
    QString Name() const override { return QStringLiteral("portal"); }
    // Told of an account that joined a tree group; set before Start.
    void SetJoinObserver(mirelpeers::PortalServer::JoinObserver observer)
    {
        m_portal.SetJoinObserver(std::move(observer));
    }
    void SetNoticeObserver(mirelpeers::PortalServer::NoticeObserver observer)
    {
        m_portal.SetNoticeObserver(std::move(observer));
    }
    void SetApplyObserver(mirelpeers::PortalServer::ApplyObserver observer)
    {
        m_portal.SetApplyObserver(std::move(observer));
    }
    // An application to a tree group was accepted at the group server: the tree takes the member.
    void AddTreeMember(const QString& groupId, const QString& account, const QString& nick)
    {
        m_portal.AddTreeMember(groupId, account, nick);
    }
    // Asked for the name an account's address book holds; set before Start.
    void SetNameSource(mirelpeers::PortalServer::NameSource source)
    {
        m_portal.SetNameSource(std::move(source));
    }
    bool Start(const OperatorContext& context, QString* error) override;
    quint16 Port() const override { return static_cast<quint16>(m_http.Port()); }
    void Stop() override { m_http.Stop(); }

private:
    mirelpeers::PortalServer m_portal;
    mirelpeers::StartPictureServer* m_pictures;
    OperatorHttpServer m_http;
};

}  // namespace mireloperator
