#include "client/UI/Dialog/IEBrowseDlg.h"

#include "client/UI/Base/ScreenInfo.h"
#include "client/UI/Dialog/IEBrowsePage.h"
#include "client/core/ClientConfig.h"
#include "client/core/rcs/RcsHttpSession.h"

#include <QtCore/QPointer>

#include <QtWebKitWidgets/QWebView>
#include <QtWidgets/QGridLayout>

#include <algorithm>

namespace KOVXU {

namespace {
// Dialogs that exist; openers open no second one, but the count stays right if one did.
int g_openInstances = 0;
const int kBrowseWidth = 765;
const int kBrowseHeight = 520;
const int kProbeTimeoutMs = 10000;
}  // namespace

IEBrowseDlg::IEBrowseDlg(QWidget* parent) : BDialog(parent, false), m_layout(nullptr), m_browser(nullptr)
{
    setStandaloneWindow(true);
    ++g_openInstances;
    m_layout = new QGridLayout(mWorkWidget);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setObjectName(QStringLiteral("gridLayout"));
    m_browser = new QWebView(mWorkWidget);
    m_browser->setObjectName(QStringLiteral("webView"));
    m_browser->setPage(new IEBrowsePage(m_browser));
    m_layout->addWidget(m_browser, 0, 0, 1, 1);
    resize(kBrowseWidth, 500);
    // Centred across the desktop; vertically centred on the work area, but never above its top,
    // so that the title bar stays reachable.
    const QRect area = ScreenInfo::availableGeometry();
    const int top = std::max(area.top(), area.top() + (area.height() - kBrowseHeight) / 2);
    setGeometry(area.x() + area.width() / 2 - 382, top, kBrowseWidth, kBrowseHeight);
}

IEBrowseDlg::~IEBrowseDlg()
{
    --g_openInstances;
    if (m_browser)
        m_browser->stop();
    delete m_browser;
    m_browser = nullptr;
    delete m_layout;
    m_layout = nullptr;
}

bool IEBrowseDlg::hasInstance()
{
    return g_openInstances > 0;
}

bool IEBrowseDlg::PageAvailable(const QString& url)
{
    Rcs::RHttpClient& client = Rcs::RHttpClient::Instance();
    Rcs::RHttpSession* session = client.CreateSession("Mozilla/5.0");
    if (!session)
        return false;
    session->SetTimeout(kProbeTimeoutMs);
    session->SetMethod(Rcs::kHttpGet);
    // An https gateway of the operator is checked against the configured CA, as the page is.
    session->SetCaFile(
        ReadConfigString(QStringLiteral("Tls"), QStringLiteral("CaFile"), QString()).toUtf8().toStdString());
    const bool exists = session->QueryUrlFileExists(url.toLocal8Bit().toStdString());
    client.CloseSession(session);
    return exists;
}

void IEBrowseDlg::RunModal(QWidget* parent, const QString& title, const QString& url)
{
    QPointer<IEBrowseDlg> browser = new IEBrowseDlg(parent);
    browser->setDlgTitle(title);
    browser->setWindowModality(Qt::WindowModal);
    browser->Navigate(url);
    // A window of its own, which the main panel staying on top would cover: shown beside it.
    browser->show();
    BDialog::placeBeside(browser, BDialog::mainPanel());
    browser->exec();
    delete browser;
}

IEBrowsePage* IEBrowseDlg::page() const
{
    return m_browser ? static_cast<IEBrowsePage*>(m_browser->page()) : nullptr;
}

void IEBrowseDlg::Navigate(const QString& url)
{
    if (!m_browser)
        return;
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return;
    m_browser->load(address);
}

void IEBrowseDlg::setDlgTitle(const QString& title)
{
    setTitle(title);
}

}  // namespace KOVXU
