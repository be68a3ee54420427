// The start-picture service in the operator program, on plain HTTP: the pictures' document and
// the two pictures, and the mini portal page ("/pweb/pweb4/index.do") the companion shows. The
// portal server answers the document too (the client asks the portal address at start-up); both
// name the pictures at this server.
#pragma once

#include "operator/app/OperatorServer.h"
#include "operator/auth/HttpPeerServer.h"
#include "operator/portal/StartPictureServer.h"

namespace mireloperator {

class StartPicOperatorServer : public OperatorServer
{
public:
    QString Name() const override { return QStringLiteral("startpics"); }
    bool Start(const OperatorContext& context, QString* error) override;
    quint16 Port() const override { return static_cast<quint16>(m_http.Port()); }
    void Stop() override { m_http.Stop(); }

    mirelpeers::StartPictureServer& Pictures() { return m_pictures; }

private:
    mirelpeers::StartPictureServer m_pictures;
    OperatorHttpServer m_http;
};

}  // namespace mireloperator
