// The web pages the main window links to (mail, home page, registration, password recovery) open
// in the desktop's browser. Configured and server-given addresses are opened only when they are
// web addresses; a bare host gets http.
#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>

class QWidget;

namespace KOVXU {

// The address as a web URL, or an empty URL when it is empty or not http(s).
QUrl PanelWebUrl(const QString& address);

// Opens a web address in the browser. An address that is no web address opens nothing and gives
// false; when the desktop has no program to open web pages with, a message box over `parent`
// says so and names the address, and the result is false as well.
bool OpenPanelWebPage(QWidget* parent, const QString& address);

// What hands a page to the browser: QDesktopServices::openUrl (xdg-open on this desktop) unless
// another opener is set; an empty function sets that one back.
using WebPageOpener = std::function<bool(const QUrl&)>;
void SetWebPageOpener(const WebPageOpener& opener);

}  // namespace KOVXU
