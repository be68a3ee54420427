// The web page under the web page dialog. The dialog shows a page of an outside server (the
// microblog gateway's binding page, where the user logs in to the microblog) in a web engine that
// is no longer maintained upstream, so the page is held to what that job needs: scripts run (the
// login pages need them) but nothing is exposed to them, there are no plugins and no Java, no
// windows or clipboard from script, no storage that outlives the page and no prefetch; it loads
// only http, https and inline data, never local files; the main frame follows redirects, form
// posts and links within the current site, and a link to another site, or one that asks for a new
// window, is handed to the user's browser instead. Cookies live in a jar of the page's own, so
// every dialog starts without the cookies of an earlier one and leaves none behind.
#pragma once

#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QSslCertificate>
#include <QtWebKitWidgets/QWebPage>

#include <functional>

namespace KOVXU {

// Makes http, https and data requests and refuses every other one (local files above all). An
// https server must chain to the system's roots or to the CA file of [Tls] CaFile in
// "conf/config.ini" (read when the object is made).
class IEBrowseNetworkAccess : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit IEBrowseNetworkAccess(QObject* parent = nullptr);

    static bool IsAllowedScheme(const QString& scheme);
    // Trusts the system's roots and the certificates of this PEM file (none when empty).
    void setCaFile(const QString& path);

signals:
    // A request that was not made.
    void requestRefused(const QUrl& url);

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override;

private:
    QList<QSslCertificate> m_caCertificates;
};

class IEBrowsePage : public QWebPage
{
    Q_OBJECT
public:
    explicit IEBrowsePage(QObject* parent = nullptr);

    IEBrowseNetworkAccess* networkAccess() const { return m_network; }

    // Where links handed out go: the user's browser by default; tests set their own, null
    // restores the default. Only http and https addresses are handed out.
    using LinkHandler = std::function<void(const QUrl&)>;
    static void setLinkHandler(LinkHandler handler);
    static void handOut(const QUrl& url);

protected:
    bool acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request,
                                 NavigationType type) override;
    QWebPage* createWindow(WebWindowType type) override;
    QObject* createPlugin(const QString& classid, const QUrl& url, const QStringList& paramNames,
                          const QStringList& paramValues) override;

private:
    IEBrowseNetworkAccess* m_network;
};

}  // namespace KOVXU
