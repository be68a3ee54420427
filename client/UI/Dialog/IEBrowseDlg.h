// The web page dialog: a frameless dialog whose whole work area is one web page, with nothing of
// its own beyond the title bar. The microblog binding opens it modally on the gateway's binding
// page, where the user logs in to the microblog and then closes the dialog; the dialog reads
// nothing from the page and reports no result. At most one exists at a time: openers ask
// hasInstance first. The page is locked down as IEBrowsePage describes.
#pragma once

#include "client/UI/Base/BDialog.h"

class QGridLayout;
class QWebView;

namespace KOVXU {

class IEBrowsePage;

class IEBrowseDlg : public BDialog
{
    Q_OBJECT
public:
    explicit IEBrowseDlg(QWidget* parent = nullptr);
    // Stops a load that is still running before the page goes.
    ~IEBrowseDlg() override;

    // True while a dialog of this class exists.
    static bool hasInstance();

    // Starts loading url (http or https; other addresses load nothing).
    void Navigate(const QString& url);

    // Whether url answers below 400 to a GET through the process-wide HTTP client with a
    // browser's user agent ("Mozilla/5.0") within 10 s; false without a session. The address
    // may carry a login token: it is not logged.
    static bool PageAvailable(const QString& url);
    // A dialog titled title, window-modal over parent, on url until the user closes it; it goes
    // with its parent should that go first.
    static void RunModal(QWidget* parent, const QString& title, const QString& url);

    QWebView* browser() const { return m_browser; }
    IEBrowsePage* page() const;

public slots:
    // Title bar and window title.
    void setDlgTitle(const QString& title);

private:
    QGridLayout* m_layout;
    QWebView* m_browser;
};

}  // namespace KOVXU
