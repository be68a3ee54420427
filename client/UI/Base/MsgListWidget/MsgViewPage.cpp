/*
 * Confines the message view's web page through two gates. Resource loads pass through
 * createRequest, which lets local GET requests through, and navigations pass through
 * acceptNavigationRequest, which compares them with m_allowed. Link clicks leave the page as the
 * linkClicked signal instead of navigating. The remaining overrides answer requests for windows,
 * plugins and script dialogs without creating anything. m_allowed has to be set before the
 * template is navigated to, or that navigation is turned down.
 */
#include "client/UI/Base/MsgListWidget/MsgViewPage.h"

#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtWebKit/QWebSettings>
#include <QtWebKitWidgets/QWebFrame>

MsgViewNetworkAccess::MsgViewNetworkAccess(QObject* parent) : QNetworkAccessManager(parent)
{
    // No proxy look-up, no cache: nothing here ever leaves the machine.
    setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

// An empty scheme is not local either, so a URL without a scheme is refused.
bool MsgViewNetworkAccess::IsLocalScheme(const QString& scheme)
{
    const QString s = scheme.toLower();
    return s == QLatin1String("file") || s == QLatin1String("qrc") || s == QLatin1String("data");
}

// A refused request emits requestSeen and then requestRefused, an accepted one only requestSeen.
// The operation counts as well as the scheme: a POST to a file URL is refused. Both paths return a
// reply object, so the engine handles a refusal like an ordinary failed load.
QNetworkReply* MsgViewNetworkAccess::createRequest(Operation op, const QNetworkRequest& request,
                                                   QIODevice* data)
{
    const QUrl url = request.url();
    emit requestSeen(url);
    if (op == GetOperation && IsLocalScheme(url.scheme()))
        return QNetworkAccessManager::createRequest(op, request, data);
    emit requestRefused(url);
    // A request for an empty URL fails at once with an error reply and touches no network.
    return QNetworkAccessManager::createRequest(GetOperation, QNetworkRequest(QUrl()), nullptr);
}

MsgViewPage::MsgViewPage(QObject* parent) : QWebPage(parent), m_network(new MsgViewNetworkAccess(this))
{
    // Installed before the page loads anything, because QtWebKit does not support changing the
    // manager once the page has used it. The page is its parent and deletes it.
    setNetworkAccessManager(m_network);
    QWebSettings* s = settings();
    // Script stays on, which is why the window, clipboard and storage abilities it could use are
    // switched off one by one below.
    s->setAttribute(QWebSettings::JavascriptEnabled, true);  // the template's own functions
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
    // Applies inside the engine to pages loaded from local files, in addition to the scheme check
    // in createRequest.
    s->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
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
    s->setAttribute(QWebSettings::ErrorPageEnabled, false);
}

bool MsgViewPage::acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request,
                                          NavigationType type)
{
    if (type == NavigationTypeLinkClicked) {
        // Every link goes to the program, which decides by its scheme; the page never follows it.
        emit linkClicked(request.url());
        return false;
    }
    // A null frame means the engine wants a new window. Subframes are refused whatever their URL,
    // as are form submissions, even to the allowed page.
    if (!frame || frame != mainFrame() || type == NavigationTypeFormSubmitted ||
        type == NavigationTypeFormResubmitted)
        return false;
    const QUrl url = request.url();
    // The comparison covers the whole URL, so the allowed page with a different query or fragment
    // does not match.
    return url == m_allowed || url == QUrl(QStringLiteral("about:blank"));
}

// Null tells the engine that no window is available for the request.
QWebPage* MsgViewPage::createWindow(WebWindowType)
{
    return nullptr;
}

QObject* MsgViewPage::createPlugin(const QString&, const QUrl&, const QStringList&, const QStringList&)
{
    return nullptr;
}

// Answers as if Cancel had been pressed, without a dialog that would block the view while script
// waits. The alert and prompt overrides below are silent in the same way.
bool MsgViewPage::javaScriptConfirm(QWebFrame*, const QString&)
{
    return false;
}

void MsgViewPage::javaScriptAlert(QWebFrame*, const QString&) {}

bool MsgViewPage::javaScriptPrompt(QWebFrame*, const QString&, const QString&, QString*)
{
    return false;
}
