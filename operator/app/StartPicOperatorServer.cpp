#include "operator/app/StartPicOperatorServer.h"

namespace mireloperator {

namespace {

// The mini portal page the companion window shows after a login: a plain page of its own, over
// plain HTTP (the companion trusts no private certificate, and the page carries nothing of the
// account), at the operator's mini portal path.
const char kMiniPortalPath[] = "/pweb/pweb4/index.do";
const char kMiniPortalPage[] =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Mirel微门户</title></head>"
    "<body style=\"font-family: sans-serif; margin: 24px;\"><h3>Mirel微门户</h3>"
    "<p>本地运营商的微门户。</p></body></html>\n";

// The web mail's login page that the panel's mail button and the new-mail popup open (the
// login answer names this listener as the web mail's address).
const char kWebMailPath[] = "/mail/login.action";
const char kWebMailPage[] =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Mirel邮箱</title></head>"
    "<body style=\"font-family: sans-serif; margin: 24px;\"><h3>Mirel邮箱</h3>"
    "<p>本地运营商的邮箱登录页。</p></body></html>\n";

}  // namespace

bool StartPicOperatorServer::Start(const OperatorContext& context, QString* error)
{
    m_pictures.Load(context.config);
    const auto handler = [this](const mirelpeers::HttpPeerRequest& request) {
        const bool portal = request.path == kMiniPortalPath;
        if (request.method == "GET" && (portal || request.path == kWebMailPath)) {
            mirelpeers::HttpPeerAnswer page;
            page.contentType = "text/html;charset=UTF-8";
            page.body = portal ? kMiniPortalPage : kWebMailPage;
            return page;
        }
        return m_pictures.Handle(request);
    };
    m_http.SetLimits(context.http);
    if (!StartOnKnownPort(context, Name(),
                          [&](int port) { return m_http.Start(handler, QString(), QString(), port); })) {
        *error = QStringLiteral("cannot listen on 127.0.0.1");
        return false;
    }
    m_pictures.SetPictureBase(m_http.BaseUrl());
    return true;
}

}  // namespace mireloperator
