#include "operator/app/VersionOperatorServer.h"

namespace mireloperator {

bool VersionOperatorServer::Start(const OperatorContext& context, QString* error)
{
    m_version.Load(context.config);
    m_version.SetDownloadFolder(context.dataDir + QStringLiteral("/installers"));
    // The port of the last start again, so the version-check address in the clients' settings
    // stays valid across a restart.
    m_http.SetLimits(context.http);
    if (!StartOnKnownPort(context, Name(), [&](int port) {
            return m_http.Start(
                [this](const mirelpeers::HttpPeerRequest& request) { return m_version.Handle(request); },
                QString(), QString(), port);
        })) {
        *error = QStringLiteral("cannot listen on 127.0.0.1");
        return false;
    }
    return true;
}

}  // namespace mireloperator
