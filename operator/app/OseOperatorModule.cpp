/*
 * Opens the feed server's storage first and adds its route to the upload listener only if that
 * worked, so a failed open leaves the listener unchanged.
 */
#include "operator/app/OseOperatorModule.h"

namespace mireloperator {

bool InstallOseModule(mirelpeers::UploadServer& upload, mirelpeers::OseServer& ose,
                      const OperatorContext& context)
{
    if (!ose.Open(context.store, context.dataDir + QStringLiteral("/ose")))
        return false;
    mirelpeers::UploadServer::DocumentRoute route;
    route.accepts = &mirelpeers::OseServer::Handles;
    // The route keeps a reference to ose, which must outlive the upload server's last request.
    route.answer = [&ose](const mirelpeers::UploadPeerRequest& request, const QString& userId, int* status,
                          QByteArray* body) { ose.Answer(userId, request.path, request.body, status, body); };
    upload.AddDocumentRoute(route);
    return true;
}

}  // namespace mireloperator
