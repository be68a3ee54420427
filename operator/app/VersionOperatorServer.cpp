#include "operator/app/VersionOperatorServer.h"

namespace mireloperator {

bool VersionOperatorServer::Start(const OperatorContext& context, QString* error)
{
    m_version.Load(context.config);
    m_version.SetDownloadFolder(context.dataDir + QStringLiteral("/installers"));
    if (!m_http.Start(
            [this](const mirelpeers::HttpPeerRequest& request) { return m_version.Handle(request); })) {
        *error = QStringLiteral("cannot listen on 127.0.0.1");
        return false;
    }
    return true;
}

}  // namespace mireloperator
