// Fuzz target of the bounded reader of the operator's request documents and of the servers that
// read their bodies with it: the bytes are one XML document and one JSON document under small
// bounds, then a body to the authentication server's login, the mail service, the portal and the
// address-book server. Beyond not crashing, a read document keeps its bounds and a consistent
// tree, and a refused one keeps nothing.
#include "operator/auth/AuthServer.h"
#include "operator/auth/MailSoapService.h"
#include "operator/cab/CabServer.h"
#include "operator/common/BodyDocument.h"
#include "operator/portal/PortalServer.h"

#include <QtCore/QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool holds)
{
    if (!holds)
        std::abort();
}

void CheckXml(const QByteArray& bytes)
{
    mirelpeers::BodyBounds bounds;
    bounds.bytes = 4096;
    bounds.depth = 8;
    bounds.items = 64;
    mirelpeers::XmlBody xml;
    const bool ok = xml.Read(bytes, bounds);
    Require(ok == xml.Ok() && ok == (xml.Fault() == mirelpeers::BodyFault::None));
    if (!ok) {
        Require(xml.Count() == 0);
        return;
    }
    Require(xml.Count() >= 1 && xml.Count() <= bounds.items && xml.At(0).parent < 0);
    for (int i = 0; i < xml.Count(); ++i) {
        const mirelpeers::XmlBody::Element& element = xml.At(i);
        Require(element.depth >= 1 && element.depth <= bounds.depth);
        Require(element.textBegin <= element.textEnd);
        Require(i == 0 || (element.parent >= 0 && element.parent < i &&
                           xml.At(element.parent).depth == element.depth - 1));
        Require(element.firstChild < 0 || (element.firstChild > i && xml.At(element.firstChild).parent == i));
        Require(element.nextSibling < 0 ||
                (element.nextSibling > i && xml.At(element.nextSibling).parent == element.parent));
        Require(xml.AllText(i).size() >= element.text.size());
    }
}

void CheckJson(const QByteArray& bytes)
{
    mirelpeers::BodyBounds bounds;
    bounds.bytes = 4096;
    bounds.depth = 8;
    bounds.items = 64;
    QJsonDocument doc;
    const mirelpeers::BodyFault fault = mirelpeers::ReadJsonBody(bytes, &doc, bounds);
    Require((fault == mirelpeers::BodyFault::None) != doc.isNull());
}

mirelpeers::HttpPeerRequest Post(const QByteArray& path, const QByteArray& body)
{
    mirelpeers::HttpPeerRequest request;
    request.method = "POST";
    request.target = path;
    request.path = path;
    request.body = body;
    request.headers.insert("authorization", "Basic " + QByteArray("8000000001:token").toBase64());
    request.headers.insert("soapaction",
                           QByteArray(mirelpeers::MailSoapService::kNamespace) + "CheckUserUnreadMailNum");
    return request;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    CheckXml(bytes);
    CheckJson(bytes);

    static mirelpeers::AuthServer auth;
    static const bool added = [] {
        auth.AddAccount(QStringLiteral("alice"), QStringLiteral("secret"));
        return true;
    }();
    (void)added;
    static const mirelpeers::MailSoapService mail(&auth);
    const auto anyone = [](const QString&, const QString&) { return true; };
    static mirelpeers::PortalServer portal(anyone);
    static mirelpeers::CabServer cab(anyone);
    Require(auth.Handle(Post("/quelor/login.do", bytes)).status == 200);
    mail.Handle(Post("/NorvaneZorvContactsAPI.asmx", bytes));
    portal.Handle(Post("/Portal/servlet/getGroupTreeServlet", bytes));
    cab.Handle(Post("/v1/profiles/get/multi", bytes));
    return 0;
}
