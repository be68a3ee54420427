#include "operator/app/StartPicOperatorServer.h"

namespace mireloperator {

bool StartPicOperatorServer::Start(const OperatorContext& context, QString* error)
{
    m_pictures.Load(context.config);
    if (!m_http.Start(
            [this](const mirelpeers::HttpPeerRequest& request) { return m_pictures.Handle(request); })) {
        *error = QStringLiteral("cannot listen on 127.0.0.1");
        return false;
    }
    m_pictures.SetPictureBase(m_http.BaseUrl());
    return true;
}

}  // namespace mireloperator
