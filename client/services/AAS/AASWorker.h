// The authentication worker: runs the requests of the authentication service on a thread of its own.
// It keeps the authentication server's address read at construction. It is a credentials observer
// by type only: it never attaches to KovAuthMgr, so its authorization value stays empty.
#pragma once

#include "client/core/CIMEffectiveManager.h"
#include "client/core/KovAuthMgr.h"

#include <QtCore/QString>

class AASWorker : public CIMEffectiveManager, public KovAuthObserver
{
public:
    static constexpr qint32 kStackSize = 0;
    static constexpr qint32 kCapacity = 50000;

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

private:
    const QString m_aasUrl;
};
