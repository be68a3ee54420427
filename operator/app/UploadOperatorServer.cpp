#include "operator/app/UploadOperatorServer.h"

#include "operator/app/OseOperatorModule.h"

namespace mireloperator {

UploadOperatorServer::UploadOperatorServer(const mirelpeers::AuthServer* auth)
    : m_upload(
          [auth](const QString& userId, const QString& token) { return auth->IsTokenValid(userId, token); })
{
}

namespace {

// The mini portal page the companion window shows after a login: a plain page of its own, over
// plain HTTP (the companion trusts no private certificate), at the operator's mini portal path.
const char kMiniPortalPath[] = "/pweb/pweb4/index.do";
const char kMiniPortalPage[] =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Mirel微门户</title></head>"
    "<body style=\"font-family: sans-serif; margin: 24px;\"><h3>Mirel微门户</h3>"
    "<p>本地运营商的微门户。</p></body></html>\n";

}  // namespace

bool UploadOperatorServer::Start(const OperatorContext& context, QString* error)
{
    if (!InstallOseModule(m_upload, m_ose, context)) {
        *error = QStringLiteral("cannot make the feed-and-settings folder");
        return false;
    }
    m_upload.AddPage(kMiniPortalPath, "text/html;charset=UTF-8", kMiniPortalPage);
    m_upload.SetStore(context.store);
    if (!StartOnKnownPort(context, Name(),
                          [&](int port) { return m_upload.Start(context.dataDir + "/uploads", port); })) {
        *error = QStringLiteral("cannot listen on 127.0.0.1 or make the uploads folder");
        return false;
    }
    return true;
}

}  // namespace mireloperator
