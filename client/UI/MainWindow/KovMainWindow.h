// The main window. It opens on its login page; the main panel, tray icon, menus and the rest of
// the window grow on this frame. The login page already knows the automatic-login rule of the
// start-up option: a remembered account marked for automatic login is logged in by itself unless
// the program was started with the option that turns automatic login off.
#pragma once

#include <QtWidgets/QWidget>

class QStackedWidget;

namespace KOVXU {

class KovMainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit KovMainWindow(QWidget* parent = nullptr);
    ~KovMainWindow() override;

    // Page indexes of the window's stack.
    enum Page { kLoginPage = 0, kMainPanel = 1 };
    int CurrentPage() const;

    // Fills the login page from the remembered accounts; true when it started an automatic login.
    // With no account store there is nothing to log in yet (the account manager fills this in).
    bool intializeAccountManager();

    // Whether a remembered account marked for automatic login is logged in by itself.
    static bool AutoLoginAllowed(bool accountMarkedAutomatic);

    // Brings the window back to the front (normal size, shown and active).
    void ShowNormal();

public slots:
    // A global hot key was pressed: 2000 shows the window and reports the id back to the settings.
    void slot_HotKeytoggle(int id, uint modifiers, uint key);

signals:
    void signalSetHotKeyBackToSys(int id);

private:
    QStackedWidget* m_outStackedWidget;
};

}  // namespace KOVXU
