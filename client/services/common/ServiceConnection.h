// The HTTP connection of a service client as every worker sets it up: the user agent, the user's
// stored proxy choice and the CA file of [Tls] CaFile in "conf/config.ini"; and the one resend of a
// request that a proxy answered with 407. Shared by the authentication and address-book transports.
#pragma once

#include "platform/httpkit/HttpConnection.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>

// The stored proxy choice as a transport reads it at construction: the proxy type of the
// settings (1 HTTP proxy, 4 the browser settings, anything else direct) and, for type 1, the
// proxy record, which may be unreadable.
struct TransportProxySetting
{
    qint32 proxyType = 0;
    bool recordReadable = false;
    QString server;  // at most 50 characters
    qint32 port = 0;
    QString user;      // at most 100 characters
    QString password;  // at most 100 characters
};

namespace ServiceConnection {

// Where the stored proxy setting comes from; without a reader every transport goes direct.
typedef TransportProxySetting (*ProxySettingReader)();
void SetProxySettingReader(ProxySettingReader reader);

// A connection with the user agent, the stored proxy rule and the configured CA file.
std::unique_ptr<httpkit::HttpConnection> Make(const QString& userAgent);
// Applies the stored proxy rule: type 1 with a readable record is proxy mode 1 (texts cut to their
// stored lengths), type 4 is mode 2 without host, port or credentials, anything else stays direct.
void ApplyStoredProxy(httpkit::HttpConnection& connection);

// Sends the body on the opened connection into `first`; when the answer is 407 sends the same body
// once more into `second`. Returns the status that counts (or the negative error) and sets *taken
// to the sink that holds its answer.
int SendWithProxyResend(httpkit::HttpConnection& connection, const QByteArray& body,
                        httpkit::OutputStream& first, httpkit::OutputStream& second,
                        httpkit::OutputStream** taken);

}  // namespace ServiceConnection
