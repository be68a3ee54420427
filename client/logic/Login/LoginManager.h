// The login manager: the single process-wide object of the account session. It is created by the
// first window that needs it (the login page) and lives until the process ends; its teardown
// detaches it from the event bus and shuts the component host down (unloading every component),
// so the components go only when a session object ever existed.
#pragma once

#include <QtCore/QObject>

class LoginManager : public QObject
{
    Q_OBJECT
public:
    // The process-wide manager, created on the first call.
    static LoginManager* GetInstance();

    // The automatic-login suppression flag (false at load): set once from the command line; the
    // main window reads it before it logs a remembered account in by itself.
    static void SetAutoLoginSuppressed(bool suppressed);
    static bool IsAutoLoginSuppressed();

    // Detaches from the event bus and calls Rcs::RcsClientApp::UnInit.
    ~LoginManager() override;

private:
    LoginManager();
};
