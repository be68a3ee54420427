/*
 * Reduces an address to an http(s) URL or an empty one, and hands only a non-empty URL to the
 * installed opener or the desktop.
 */
#include "client/UI/MainWindow/PanelWebLinks.h"

#include "client/UI/Base/XMessageBox.h"

#include <QtGui/QDesktopServices>

namespace KOVXU {

namespace {

// Constructed on first use, so setting an opener does not depend on static initialisation order.
WebPageOpener& InstalledOpener()
{
    static WebPageOpener opener;
    return opener;
}

}  // namespace

void SetWebPageOpener(const WebPageOpener& opener)
{
    InstalledOpener() = opener;
}

QUrl PanelWebUrl(const QString& address)
{
    // A bare host gets http here, while an ftp address keeps its scheme and is refused below.
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (address.trimmed().isEmpty() || !url.isValid() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return QUrl();
    return url;
}

bool OpenPanelWebPage(QWidget* parent, const QString& address)
{
    const QUrl url = PanelWebUrl(address);
    if (url.isEmpty())
        return false;
    const WebPageOpener& opener = InstalledOpener();
    if (opener ? opener(url) : QDesktopServices::openUrl(url))
        return true;
    XMessageBox::showMessage(
        parent, QStringLiteral("提示"),
        QStringLiteral("没有找到可以打开网页的浏览器，请安装浏览器后再试。\n%1").arg(url.toString()), 2);
    return false;
}

}  // namespace KOVXU
