// The web page under the message view. The view shows other people's text in a web engine that is
// no longer maintained upstream, so its page is locked down: no plugins, no Java, no windows or
// clipboard from script, no storage, no prefetch; it navigates only to the program's own template;
// every link click is handed to the program; and it loads nothing from the network: only local
// files, the program's compiled-in resources and inline data reach the engine. Remote pictures
// and media come in through the program's own download path and are shown from their local copy.
#pragma once

#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtWebKitWidgets/QWebPage>

// Answers local requests (file, qrc, data) and refuses every other one with an error reply.
class MsgViewNetworkAccess : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit MsgViewNetworkAccess(QObject* parent = nullptr);

    static bool IsLocalScheme(const QString& scheme);

signals:
    // A request that was not made (its URL); tests and logs follow refused loads with it.
    void requestRefused(const QUrl& url);
    // Every request the engine asked for, made or not.
    void requestSeen(const QUrl& url);

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override;
};

class MsgViewPage : public QWebPage
{
    Q_OBJECT
public:
    explicit MsgViewPage(QObject* parent = nullptr);

    // The one page the main frame may show besides about:blank.
    void setAllowedPage(const QUrl& url) { m_allowed = url; }
    MsgViewNetworkAccess* networkAccess() const { return m_network; }

protected:
    bool acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request,
                                 NavigationType type) override;
    QWebPage* createWindow(WebWindowType type) override;
    QObject* createPlugin(const QString& classid, const QUrl& url, const QStringList& paramNames,
                          const QStringList& paramValues) override;
    bool javaScriptConfirm(QWebFrame* frame, const QString& msg) override;
    void javaScriptAlert(QWebFrame* frame, const QString& msg) override;
    bool javaScriptPrompt(QWebFrame* frame, const QString& msg, const QString& defaultValue,
                          QString* result) override;

private:
    QUrl m_allowed;
    MsgViewNetworkAccess* m_network;
};
