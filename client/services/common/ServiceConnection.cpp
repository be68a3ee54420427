/*
 * Builds connections from the stored settings and sends requests over them, repeating a request
 * once after a 407. The proxy choice comes through a registered function, so this code does not
 * depend on where it is stored.
 */
#include "client/services/common/ServiceConnection.h"

#include "client/core/ClientConfig.h"

#include <atomic>

namespace {

// Atomic because the reader may be set on one thread while another makes a connection.
std::atomic<ServiceConnection::ProxySettingReader> g_proxyReader{nullptr};

std::string Utf8Of(const QString& text)
{
    return text.toUtf8().toStdString();
}

}  // namespace

namespace ServiceConnection {

void SetProxySettingReader(ProxySettingReader reader)
{
    g_proxyReader.store(reader);
}

std::unique_ptr<httpkit::HttpConnection> Make(const QString& userAgent)
{
    auto connection = std::make_unique<httpkit::HttpConnection>(Utf8Of(userAgent));
    ApplyStoredProxy(*connection);
    connection->SetCaFile(
        Utf8Of(ReadConfigString(QStringLiteral("Tls"), QStringLiteral("CaFile"), QString())));
    return connection;
}

void ApplyStoredProxy(httpkit::HttpConnection& connection)
{
    // Loaded once, so the null test and the call below use the same pointer even if the reader is
    // replaced in between.
    const ProxySettingReader reader = g_proxyReader.load();
    if (!reader)
        return;
    const TransportProxySetting setting = reader();
    if (setting.proxyType == 1) {
        if (setting.recordReadable)
            connection.SetProxy(1, Utf8Of(setting.server.left(50)), setting.port,
                                Utf8Of(setting.user.left(100)), Utf8Of(setting.password.left(100)));
    } else if (setting.proxyType == 4) {
        connection.SetProxy(2, std::string(), 0, std::string(), std::string());
    }
}

int SendWithProxyResend(httpkit::HttpConnection& connection, const QByteArray& body,
                        httpkit::OutputStream& first, httpkit::OutputStream& second,
                        httpkit::OutputStream** taken)
{
    const size_t length = static_cast<size_t>(body.size());
    // Each send has its own sink, so the 407 answer is not mixed with the final one. A second 407
    // is returned as it is, and on a negative error *taken still points to the sink of that send.
    int status = connection.Request(body.constData(), length, first);
    *taken = &first;
    if (status == 407) {
        // The proxy asked for its credentials: the connection offers them on the second send.
        status = connection.Request(body.constData(), length, second);
        *taken = &second;
    }
    return status;
}

}  // namespace ServiceConnection
