// The companion's only window: a MessageDialog titled "Mirel微门户" whose body is a web view that
// loads the page the program was started with, once, bypassing the cache. Plugins are off and the
// page cannot read local files; links, scripts and windows the page opens are the web view's own.
// On close the window sets the "MiniWindow" marker (a named mutex kept until the process ends).
#pragma once

#include "companion/MessageDialog.h"
#include "platform/win/NamedMutex.h"

#include <QtCore/QString>

#include <memory>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWebView;

namespace companion {

// The name of the marker the window sets when it closes.
extern const char kCloseMarkerName[];

struct NewsHomePageForm
{
    QVBoxLayout* verticalLayout_2 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* labelTime = nullptr;
    QWidget* widget_2 = nullptr;
    QWidget* widget = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;

    void setupUi(iKov::MessageDialog* window);
    void retranslateUi(iKov::MessageDialog* window);
};

}  // namespace companion

class NewsHomePage : public iKov::MessageDialog
{
public:
    explicit NewsHomePage(const QString& url, QWidget* parent = nullptr,
                          Qt::WindowFlags flags = Qt::WindowFlags());
    ~NewsHomePage() override;

    QWebView* webView() const { return _webBrowser; }
    // True once the close marker is held by this window (false when another process had it).
    bool holdsCloseMarker() const { return _closeMutex != nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void initBrowser();
    void navigateToUrl();

    std::unique_ptr<companion::NewsHomePageForm> _ui;
    QString _url;
    QWebView* _webBrowser = nullptr;
    std::unique_ptr<win::NamedMutex> _closeMutex;
};
