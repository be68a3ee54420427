// Fuzz target of the operator's address-book server: the bytes go in as the body of a profile
// update, as the head picture a profile update names and as the bytes of the upload it names;
// whatever the server takes, its profiles and photo address must still answer.
#include "operator/cab/CabServer.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {

const char kConfig[] = R"({"accounts": [{"account": "alice", "friends": ["bob"]}, {"account": "bob"}]})";

mirelpeers::HttpPeerAnswer Ask(mirelpeers::CabServer& cab, const QByteArray& method, const QByteArray& target,
                               const QByteArray& body)
{
    mirelpeers::HttpPeerRequest request;
    request.method = method;
    request.target = target;
    request.headers.insert("authorization", "Basic " + QByteArray("81:t").toBase64());
    request.body = body;
    return cab.Handle(request);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    mirelpeers::CabServer cab([](const QString&, const QString&) { return true; });
    cab.LoadUsers(QJsonDocument::fromJson(kConfig).object(),
                  [](const QString& account) { return account == "alice" ? QString("81") : QString("82"); });
    cab.SetPhotoSource([&bytes](const QString&, const QString&, const QString&) { return bytes; });
    Ask(cab, "PUT", "/v1/profiles/me", bytes);
    const QJsonObject named{{"PrivateProfile", QJsonObject{{"PhotoURL", QString::fromUtf8(bytes)}}}};
    Ask(cab, "PUT", "/v1/profiles/me", QJsonDocument(named).toJson());
    const QJsonObject uploaded{
        {"PrivateProfile", QJsonObject{{"PhotoURL", "https://127.0.0.1/download?id=1"}}}};
    Ask(cab, "PUT", "/v1/profiles/me", QJsonDocument(uploaded).toJson());
    Ask(cab, "GET", "/v1/profiles/me", QByteArray());
    Ask(cab, "GET", "/v1/photos/profiles?PhotoID=81", QByteArray());
    return 0;
}
