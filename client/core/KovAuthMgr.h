// The logged-in user's credentials, shared with the HTTP workers. Each worker is a KovAuthObserver
// that keeps its own copy of the ids and token and a ready-made authorization value built from them;
// KovAuthMgr hands every attached observer the new values at login and at each token refresh.
//
// The GUI thread writes (Attach, SetAuthInfo) while worker threads read their observer's values for
// the request they are building, so an observer's fields sit behind its own lock and are read as one
// consistent snapshot. Tokens are secrets: nothing here logs them.
#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>

#include <mutex>

class KovAuthMgr;

// The values of one observer at one moment.
struct KovAuthSnapshot
{
    quint16 timeOut = 0;
    QString token;
    QString sysId;
    QString userId;
    QString authorization;
};

class KovAuthObserver
{
public:
    KovAuthObserver();
    virtual ~KovAuthObserver();

    // The authorization value for this observer's requests, built from the fields below.
    virtual QString BuildAuth() = 0;

    // Thread-safe reads. GetAuthSnapshot gives the fields of the last completed update together with
    // the authorization value built from them; the single getters give the newest value of a field
    // (BuildAuth uses them while an update is under way).
    KovAuthSnapshot GetAuthSnapshot() const;
    QString GetAuthorization() const;
    QString GetToken() const;
    QString GetSysId() const;
    QString GetUserId() const;
    quint16 GetTimeOut() const;

private:
    friend class KovAuthMgr;
    void SetCredentials(const QString& sysId, const QString& userId, const QString& token);
    void SetTimeOut(quint16 timeOut);
    void SetAuthorization(const QString& authorization);

    mutable std::mutex m_lock;
    quint16 m_timeOut = 0;
    QString m_token;
    QString m_sysId;
    QString m_userId;
    QString m_authorization;
    KovAuthSnapshot m_published;
};

class KovAuthMgr
{
public:
    static KovAuthMgr& GetInstance();

    // Adds the observer and brings it up to date (ids, token and its authorization value; the time-out
    // is left alone). False for null; true without change when it is attached already.
    bool Attach(KovAuthObserver* observer);
    // True when the observer was attached and has been removed.
    bool Detach(KovAuthObserver* observer);
    // Stores the credentials and updates every attached observer, time-out included.
    void SetAuthInfo(const QString& sysId, const QString& userId, const QString& token, quint16 timeOut);

    QString GetSysId() const;
    QString GetUserId() const;
    QString GetToken() const;

private:
    KovAuthMgr() = default;
    void Refresh(KovAuthObserver* observer);

    mutable std::recursive_mutex m_lock;
    QSet<KovAuthObserver*> m_observers;
    QString m_sysId;
    QString m_userId;
    QString m_token;
};
