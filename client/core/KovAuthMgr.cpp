#include "client/core/KovAuthMgr.h"

KovAuthObserver::KovAuthObserver() = default;

KovAuthObserver::~KovAuthObserver() = default;

KovAuthSnapshot KovAuthObserver::GetAuthSnapshot() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_published;
}

QString KovAuthObserver::GetAuthorization() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_authorization;
}

QString KovAuthObserver::GetToken() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_token;
}

QString KovAuthObserver::GetSysId() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_sysId;
}

QString KovAuthObserver::GetUserId() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_userId;
}

quint16 KovAuthObserver::GetTimeOut() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_timeOut;
}

void KovAuthObserver::SetCredentials(const QString& sysId, const QString& userId, const QString& token)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sysId = sysId;
    m_userId = userId;
    m_token = token;
}

void KovAuthObserver::SetTimeOut(quint16 timeOut)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_timeOut = timeOut;
}

void KovAuthObserver::SetAuthorization(const QString& authorization)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_authorization = authorization;
    // Workers that take a snapshot see the new ids and token only together with their value.
    m_published.timeOut = m_timeOut;
    m_published.token = m_token;
    m_published.sysId = m_sysId;
    m_published.userId = m_userId;
    m_published.authorization = m_authorization;
}

KovAuthMgr& KovAuthMgr::GetInstance()
{
    static KovAuthMgr instance;
    return instance;
}

void KovAuthMgr::Refresh(KovAuthObserver* observer)
{
    observer->SetCredentials(m_sysId, m_userId, m_token);
    // BuildAuth reads the fields just set through the observer's own getters.
    observer->SetAuthorization(observer->BuildAuth());
}

bool KovAuthMgr::Attach(KovAuthObserver* observer)
{
    if (!observer)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_observers.contains(observer))
        return true;
    m_observers.insert(observer);
    Refresh(observer);
    return true;
}

bool KovAuthMgr::Detach(KovAuthObserver* observer)
{
    if (!observer)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_observers.remove(observer);
}

void KovAuthMgr::SetAuthInfo(const QString& sysId, const QString& userId, const QString& token,
                             quint16 timeOut)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_sysId = sysId;
    m_userId = userId;
    m_token = token;
    for (KovAuthObserver* observer : qAsConst(m_observers)) {
        observer->SetTimeOut(timeOut);
        Refresh(observer);
    }
}

QString KovAuthMgr::GetSysId() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_sysId;
}

QString KovAuthMgr::GetUserId() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_userId;
}

QString KovAuthMgr::GetToken() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_token;
}
