/*
 * Confines a web page at two gates: acceptNavigationRequest decides where a frame may go, and the
 * page's own network manager filters requests by scheme and sets the certificate rules for https.
 * A clicked link to another host, or the first web address of a new window, leaves through
 * handOut, which passes it to one process-wide handler or else to the desktop. The constructor
 * installs the manager and fixes the engine settings, so both gates stand before the first load.
 */
#include "client/UI/Dialog/IEBrowsePage.h"

#include "client/core/ClientConfig.h"

#include <QtGui/QDesktopServices>
#include <QtNetwork/QNetworkCookieJar>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslSocket>
#include <QtWebKit/QWebSettings>
#include <QtWebKitWidgets/QWebFrame>

namespace KOVXU {

namespace {

IEBrowsePage::LinkHandler& Handler()
{
    // Built on first use and shared by all pages; it stays empty until setLinkHandler fills it.
    static IEBrowsePage::LinkHandler handler;
    return handler;
}

bool IsWebScheme(const QUrl& url)
{
    const QString s = url.scheme().toLower();
    return s == QLatin1String("http") || s == QLatin1String("https");
}

// The page a link asking for a new window loads into: its first web address is handed out and
// refused, and the page goes.
class HandOutPage : public QWebPage
{
public:
    explicit HandOutPage(QObject* parent) : QWebPage(parent)
    {
        settings()->setAttribute(QWebSettings::JavascriptEnabled, false);
        settings()->setAttribute(QWebSettings::PluginsEnabled, false);
    }

protected:
    bool acceptNavigationRequest(QWebFrame*, const QNetworkRequest& request, NavigationType) override
    {
        // The blank page a new window starts with is waited out; the link's address goes out.
        if (IsWebScheme(request.url())) {
            IEBrowsePage::handOut(request.url());
            // Deferred because the engine is still inside a call on this page. A page that never
            // receives a web address lives until its parent goes.
            deleteLater();
        }
        return false;
    }
};

}  // namespace

IEBrowseNetworkAccess::IEBrowseNetworkAccess(QObject* parent) : QNetworkAccessManager(parent)
{
    setCookieJar(new QNetworkCookieJar(this));
    setCaFile(ReadConfigString(QStringLiteral("Tls"), QStringLiteral("CaFile"), QString()));
}

void IEBrowseNetworkAccess::setCaFile(const QString& path)
{
    // Starting again from the defaults means a second call replaces the earlier file's
    // certificates instead of adding to them. A file that yields no certificates leaves just the
    // defaults.
    m_caCertificates = QSslConfiguration::defaultConfiguration().caCertificates();
    if (!path.isEmpty())
        m_caCertificates += QSslCertificate::fromPath(path, QSsl::Pem);
}

bool IEBrowseNetworkAccess::IsAllowedScheme(const QString& scheme)
{
    const QString s = scheme.toLower();
    return s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("data");
}

QNetworkReply* IEBrowseNetworkAccess::createRequest(Operation op, const QNetworkRequest& request,
                                                    QIODevice* data)
{
    if (request.url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
        // The operator's servers may carry a certificate of the configured CA: it is trusted
        // besides the system's roots, and a certificate that chains to neither fails the load
        // (certificate errors are never ignored).
        QNetworkRequest trusted(request);
        // The request's own configuration is the base, so its other TLS settings survive, and the
        // process-wide default is left untouched.
        QSslConfiguration tls = trusted.sslConfiguration();
        tls.setCaCertificates(m_caCertificates);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        trusted.setSslConfiguration(tls);
        return QNetworkAccessManager::createRequest(op, trusted, data);
    }
    if (IsAllowedScheme(request.url().scheme()))
        return QNetworkAccessManager::createRequest(op, request, data);
    // The engine needs a reply object even for a refusal, so it gets a failing one and not null.
    // The original operation and its body are dropped.
    emit requestRefused(request.url());
    // A request for an empty URL fails at once with an error reply and touches nothing.
    return QNetworkAccessManager::createRequest(GetOperation, QNetworkRequest(QUrl()), nullptr);
}

void IEBrowsePage::setLinkHandler(LinkHandler handler)
{
    Handler() = std::move(handler);
}

void IEBrowsePage::handOut(const QUrl& url)
{
    if (!IsWebScheme(url))
        return;
    // An empty std::function tests false, and calling it would throw, so this check is what makes
    // a null handler mean the default.
    if (Handler())
        Handler()(url);
    else
        QDesktopServices::openUrl(url);
}

IEBrowsePage::IEBrowsePage(QObject* parent) : QWebPage(parent), m_network(new IEBrowseNetworkAccess(this))
{
    // The manager is a child of the page, which frees it. Without this call the engine would make
    // a plain manager of its own, with neither the scheme filter nor the added certificates.
    setNetworkAccessManager(m_network);
    // These settings belong to this page alone; other pages keep the global defaults.
    QWebSettings* s = settings();
    s->setAttribute(QWebSettings::JavascriptEnabled, true);
    s->setAttribute(QWebSettings::AutoLoadImages, true);
    s->setAttribute(QWebSettings::PluginsEnabled, false);
    s->setAttribute(QWebSettings::JavaEnabled, false);
    s->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebSettings::JavascriptCanCloseWindows, false);
    s->setAttribute(QWebSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebSettings::PrivateBrowsingEnabled, true);
    s->setAttribute(QWebSettings::OfflineStorageDatabaseEnabled, false);
    s->setAttribute(QWebSettings::OfflineWebApplicationCacheEnabled, false);
    s->setAttribute(QWebSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebSettings::XSSAuditingEnabled, true);
    s->setAttribute(QWebSettings::DeveloperExtrasEnabled, false);
    s->setAttribute(QWebSettings::WebGLEnabled, false);
    s->setAttribute(QWebSettings::HyperlinkAuditingEnabled, false);
    s->setAttribute(QWebSettings::NotificationsEnabled, false);
    s->setAttribute(QWebSettings::WebAudioEnabled, false);
    s->setAttribute(QWebSettings::MediaEnabled, false);
    s->setAttribute(QWebSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebSettings::AllowRunningInsecureContent, false);
}

bool IEBrowsePage::acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request,
                                           NavigationType type)
{
    const QUrl url = request.url();
    // Stricter than the network manager: inline data may be a resource within a page, but a frame
    // may not navigate to it.
    if (!IsWebScheme(url))
        return false;
    if (type == NavigationTypeLinkClicked) {
        // Links within the site the frame shows are followed; others go to the user's browser.
        const QUrl current = frame ? frame->url() : mainFrame()->url();
        // A null frame means the link wants a new window, so it is handed out whatever its host.
        // Otherwise the whole host name decides: a subdomain counts as another site, while a
        // different port or path does not.
        if (frame && url.host().compare(current.host(), Qt::CaseInsensitive) == 0)
            return true;
        handOut(url);
        return false;
    }
    // Navigations other than link clicks, such as form posts, may move to another host.
    return true;
}

QWebPage* IEBrowsePage::createWindow(WebWindowType)
{
    // The window type is ignored, and the new page belongs to this one, so it cannot outlive it.
    return new HandOutPage(this);
}

QObject* IEBrowsePage::createPlugin(const QString&, const QUrl&, const QStringList&, const QStringList&)
{
    return nullptr;
}

}  // namespace KOVXU
