#include "client/logic/Login/NetWorkOffTolerant.h"

#include "client/core/ClientConfig.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Login/LoginManager.h"

#include <QtCore/QTimer>

namespace {
const char kTolerantFn[] = "NetWorkOffTolerant";
enum { kCheckIntervalMs = 300000 };
}  // namespace

NetWorkOffTolerant::NetWorkOffTolerant(LoginManager* manager)
    : m_manager(manager), m_reconnectTimer(new QTimer(this)), m_checkTimer(new QTimer(this))
{
    connect(m_reconnectTimer, &QTimer::timeout, this, &NetWorkOffTolerant::OnStartReConnect);
    connect(m_checkTimer, &QTimer::timeout, this, &NetWorkOffTolerant::OnCheckLogined);
    m_checkTimer->start(kCheckIntervalMs);
}

NetWorkOffTolerant::~NetWorkOffTolerant() = default;

int NetWorkOffTolerant::GetReconnectDelay(int attempt)
{
    return attempt <= 0 ? 250 : 250 << attempt;
}

bool NetWorkOffTolerant::StartReConnect()
{
    if (m_logging) {
        RCS_LOG(2, kTolerantFn, "%s", "NetWorkOffTolerant is Loging.");
        return true;
    }
    if (m_reconnectTimer->isActive()) {
        RCS_LOG(2, kTolerantFn, "%s", "NetWorkOffTolerant is Start.");
        return true;
    }
    if (m_attempts < m_quickAttempts) {
        RCS_LOG(2, kTolerantFn, "NetWorkOffTolerant starts %d time.", m_attempts);
        m_reconnectTimer->start(GetReconnectDelay(m_attempts));
        ++m_attempts;
        return true;
    }
    if (m_attempts == m_quickAttempts) {
        m_manager->ReportReconnectDelay();
        m_reconnectTimer->start(GetLoginTimeSpanForNetworkException() * 1000);
        ++m_attempts;
        return true;
    }
    // A session that had been online keeps trying at the announced pause: a server that comes
    // back after the series (an operator restarted by hand takes longer than its 15 s) finds the
    // program again within that pause, not only at the next five-minute check.
    if (m_manager->m_sessionMark == 2) {
        RCS_LOG(2, kTolerantFn, "NetWorkOffTolerant starts %d time.", m_attempts);
        m_reconnectTimer->start(GetLoginTimeSpanForNetworkException() * 1000);
        ++m_attempts;
        return true;
    }
    return false;
}

void NetWorkOffTolerant::ReSet()
{
    RCS_LOG(2, kTolerantFn, "%s", "NetWorkOffTolerant ReSet.");
    m_attempts = 0;
    m_reconnectTimer->stop();
    m_logging = false;
}

void NetWorkOffTolerant::ClearLoggingFlag()
{
    m_logging = false;
}

void NetWorkOffTolerant::OnStartReConnect()
{
    RCS_LOG(2, kTolerantFn, "%s", "NetWorkOffTolerant starts AutoLogin()");
    m_reconnectTimer->stop();
    m_logging = true;
    m_manager->onAutoLogin();
}

void NetWorkOffTolerant::OnCheckLogined()
{
    if (m_attempts > m_quickAttempts && m_manager->GetLoginState() == LoginManager::kOffline && !m_logging) {
        ReSet();
        StartReConnect();
    }
}
