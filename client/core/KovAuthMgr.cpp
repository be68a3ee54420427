#include "client/core/KovAuthMgr.h"

namespace {

// Texts cross between the GUI thread and the workers only as copies of their own characters:
// Qt's implicit sharing would otherwise leave one buffer counted and freed by several threads at
// once, and part of that counting happens inside Qt, out of sight of race checkers.
QString Own(const QString& text)
{
    return text.isNull() ? QString() : QString(text.constData(), text.size());
}

KovAuthSnapshot Own(const KovAuthSnapshot& values)
{
    KovAuthSnapshot copy;
    copy.timeOut = values.timeOut;
    copy.token = Own(values.token);
    copy.sysId = Own(values.sysId);
    copy.userId = Own(values.userId);
    copy.authorization = Own(values.authorization);
    return copy;
}

}  // namespace

KovAuthObserver::KovAuthObserver() = default;

KovAuthObserver::~KovAuthObserver() = default;

KovAuthSnapshot KovAuthObserver::GetAuthSnapshot() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return Own(m_published);
}

QString KovAuthObserver::GetAuthorization() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return Own(m_authorization);
}

QString KovAuthObserver::GetToken() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return Own(m_token);
}

QString KovAuthObserver::GetSysId() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return Own(m_sysId);
}

QString KovAuthObserver::GetUserId() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return Own(m_userId);
}

quint16 KovAuthObserver::GetTimeOut() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_timeOut;
}

void KovAuthObserver::SetCredentials(const QString& sysId, const QString& userId, const QString& token)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sysId = Own(sysId);
    m_userId = Own(userId);
    m_token = Own(token);
}

void KovAuthObserver::SetTimeOut(quint16 timeOut)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_timeOut = timeOut;
}

void KovAuthObserver::SetAuthorization(const QString& authorization)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_authorization = Own(authorization);
    // Workers that take a snapshot see the new ids and token only together with their value.
    m_published.timeOut = m_timeOut;
    m_published.token = Own(m_token);
    m_published.sysId = Own(m_sysId);
    m_published.userId = Own(m_userId);
    m_published.authorization = Own(m_authorization);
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
    m_sysId = Own(sysId);
    m_userId = Own(userId);
    m_token = Own(token);
    for (KovAuthObserver* observer : qAsConst(m_observers)) {
        observer->SetTimeOut(timeOut);
        Refresh(observer);
    }
}

QString KovAuthMgr::GetSysId() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return Own(m_sysId);
}

QString KovAuthMgr::GetUserId() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return Own(m_userId);
}

QString KovAuthMgr::GetToken() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return Own(m_token);
}
