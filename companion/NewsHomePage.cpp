#include "companion/NewsHomePage.h"

#include <QtGui/QIcon>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkRequest>
#include <QtWebKit/QWebElement>
#include <QtWebKit/QWebSettings>
#include <QtWebKitWidgets/QWebFrame>
#include <QtWebKitWidgets/QWebPage>
#include <QtWebKitWidgets/QWebView>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include <exception>

namespace companion {

namespace {

// The web engine drops a Content-Type header from a page request without a body, so the header of
// the window's own navigation is put on here, where the request leaves for the network.
class PageRequestManager : public QNetworkAccessManager
{
public:
    PageRequestManager(const QUrl& page, QObject* parent) : QNetworkAccessManager(parent), m_page(page) {}

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& original, QIODevice* data) override
    {
        QNetworkRequest request(original);
        if (op == GetOperation && !m_sent && request.url() == m_page) {
            m_sent = true;
            request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
        }
        // Nothing is read from or kept in a cache.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        return QNetworkAccessManager::createRequest(op, request, data);
    }

private:
    const QUrl m_page;
    bool m_sent = false;
};

}  // namespace

const char kCloseMarkerName[] = "MiniWindow";

void NewsHomePageForm::setupUi(iKov::MessageDialog* window)
{
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("NewsHomePage"));
    window->resize(563, 426);
    window->setSizeGripEnabled(false);
    verticalLayout_2 = new QVBoxLayout(window);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(1, 31, 1, 1);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, -1, -1, -1);
    labelTime = new QLabel(window);
    labelTime->setObjectName(QStringLiteral("labelTime"));
    labelTime->setMinimumSize(200, 0);
    labelTime->setMaximumSize(16777215, 253);
    labelTime->setStyleSheet(QStringLiteral("#labelTime\n{\n\tbackground:rgb(255,135,5);\n}\n"));
    horizontalLayout->addWidget(labelTime);
    widget_2 = new QWidget(window);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    widget_2->setMinimumSize(308, 38);
    widget_2->setMaximumSize(16777215, 16777215);
    horizontalLayout->addWidget(widget_2);
    verticalLayout_2->addLayout(horizontalLayout);
    widget = new QWidget(window);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMinimumSize(561, 354);
    widget->setMaximumSize(561, 354);
    horizontalLayout_2 = new QHBoxLayout(widget);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    verticalLayout_2->addWidget(widget);
    retranslateUi(window);
}

void NewsHomePageForm::retranslateUi(iKov::MessageDialog* window)
{
    window->setWindowTitle(QStringLiteral("我的Mirel"));
    labelTime->setText(QStringLiteral("TextLabel"));
}

}  // namespace companion

NewsHomePage::NewsHomePage(const QString& url, QWidget* parent, Qt::WindowFlags flags)
    : iKov::MessageDialog(parent, flags), _ui(std::make_unique<companion::NewsHomePageForm>()), _url(url)
{
    _ui->setupUi(this);
    setWindowTitle(QStringLiteral("Mirel微门户"));
    setWindowIcon(QIcon(QStringLiteral(":/Resources/shouye.png")));
    setBackgroundStyle(1, true);
    initBrowser();
    _ui->labelTime->hide();
    _ui->widget_2->hide();
    resize(563, 388);
    try {
        navigateToUrl();
    } catch (const std::exception&) {
        // The window stays; the page area shows whatever the view has.
    }
}

NewsHomePage::~NewsHomePage()
{
    _ui.reset();
    delete _webBrowser;
    _webBrowser = nullptr;
}

void NewsHomePage::initBrowser()
{
    setAttribute(Qt::WA_TranslucentBackground, false);
    _webBrowser = new QWebView(_ui->widget);
    _webBrowser->setObjectName(QStringLiteral("webBrowser"));
    _webBrowser->setStyleSheet(QStringLiteral("#webBrowser{border:0px;}"));
    QWebSettings* settings = _webBrowser->settings();
    // The page is outside content: no plugins or applets, and no reach into local files.
    settings->setAttribute(QWebSettings::PluginsEnabled, false);
    settings->setAttribute(QWebSettings::JavaEnabled, false);
    settings->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    // Nothing of the page is kept for a later visit.
    settings->setMaximumPagesInCache(0);
    settings->setObjectCacheCapacities(0, 0, 0);
    _webBrowser->page()->setNetworkAccessManager(new companion::PageRequestManager(QUrl(_url), _webBrowser));
    _webBrowser->setFocusPolicy(Qt::StrongFocus);
    _ui->horizontalLayout_2->addWidget(_webBrowser);
}

void NewsHomePage::navigateToUrl()
{
    if (!_webBrowser)
        return;
    // A plain page request that neither reads nor fills the cache, with the header the page
    // servers expect.
    QNetworkRequest request{QUrl(_url)};
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    _webBrowser->load(request);
    // Scrolling is switched off on the document the view holds as the load starts; the page
    // that arrives keeps its own setting.
    QWebElement body = _webBrowser->page()->mainFrame()->documentElement().findFirst(QStringLiteral("body"));
    if (!body.isNull())
        body.setAttribute(QStringLiteral("scroll"), QStringLiteral("no"));
}

void NewsHomePage::closeEvent(QCloseEvent* event)
{
    auto marker = std::make_unique<win::NamedMutex>();
    if (marker->Create(companion::kCloseMarkerName) && !marker->AlreadyExists())
        _closeMutex = std::move(marker);
    iKov::MessageDialog::closeEvent(event);
}
