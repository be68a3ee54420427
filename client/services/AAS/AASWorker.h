// The authentication worker: runs the requests of the authentication service on a thread of its own,
// strictly in queue order, one at a time, and posts each outcome to the event bus. It keeps the
// authentication server's address read at construction. It is a credentials observer by type
// only: it never attaches to KovAuthMgr, so its authorization value stays empty.
#pragma once

#include "client/core/CIMEffectiveManager.h"
#include "client/core/KovAuthMgr.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class AASWorker : public CIMEffectiveManager, public KovAuthObserver
{
public:
    static constexpr qint32 kStackSize = 0;
    static constexpr qint32 kCapacity = 50000;
    // Time-out of the login, refresh, logout, picture and proxy test exchanges.
    static constexpr qint32 kRequestTimeoutMs = 30000;

    AASWorker();
    // Waits for a running handler before the members go.
    ~AASWorker() override;

    // Reads the request header and hands the body to the handler of its message id; ids without a
    // handler are dropped.
    int OnMessage(MessageItem* item) override;

    // Empty: the worker takes no credentials.
    QString BuildAuth() override;

    // The authentication server's address as it was at construction.
    const QString& GetAASUrl() const { return m_aasUrl; }

    QString GetLoginUrl() const;
    QString GetRefreshUrl() const;
    QString GetLogoutUrl() const;
    QString GetVerifyCodeUrl() const;

private:
    int _On_AAS_Login(qint32 seqId, const QByteArray& body);
    int _On_AAS_Refresh(qint32 seqId, const QByteArray& body);
    int _On_AAS_Logout(qint32 seqId, const QByteArray& body);
    int _On_Get_Graphic_VerifyCode(qint32 seqId, const QByteArray& body);
    int _On_Get_Email_Num(qint32 seqId, const QByteArray& body);
    int _On_Test_ProxyConnection(qint32 seqId, const QByteArray& body);

    const QString m_aasUrl;
};
