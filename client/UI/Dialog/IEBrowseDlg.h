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
