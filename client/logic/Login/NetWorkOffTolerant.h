// The reconnection controller of the login manager: after a lost session it re-logs in with
// growing delays (250, 500, 1000, 2000 ms), then tells the user and tries again after the
// configured pause, and after each further pause while the lost session had been online; a login
// that never got online ends after the series. Every 5 minutes it starts a new series while the
// session stays lost.
#pragma once

#include <QtCore/QObject>

class LoginManager;
class QTimer;

class NetWorkOffTolerant : public QObject
{
    Q_OBJECT
public:
    explicit NetWorkOffTolerant(LoginManager* manager);
    ~NetWorkOffTolerant() override;

    // Schedules the next attempt; false when the series is used up (only for a login that never
    // got online).
    bool StartReConnect();
    // Attempt count 0, reconnect timer stopped, logging flag cleared.
    void ReSet();
    // An answer to the controller's re-login arrived.
    void ClearLoggingFlag();
    int AttemptCount() const { return m_attempts; }

    // 250 for attempt 0, else 250 x 2^n.
    static int GetReconnectDelay(int attempt);

    // For tests: the reconnect timer (its interval and whether it runs).
    QTimer* ReconnectTimer() const { return m_reconnectTimer; }

public slots:
    void OnStartReConnect();
    void OnCheckLogined();

private:
    LoginManager* m_manager;
    QTimer* m_reconnectTimer;
    QTimer* m_checkTimer;
    int m_attempts = 0;
    int m_quickAttempts = 4;
    bool m_logging = false;
};
