// One signed-in client for the message manager's end-to-end suites: the program and data folders
// below a given folder, the user's database, chatlink in this process behind the real host, the
// protocol layer's callbacks and a message manager whose send queue follows the login as the
// login manager drives it (online after a login result of 0, offline when the connection is
// reported gone). Used by the suite itself and by the client program the suite kills.
#pragma once

#include "client/api/RegisterCallback.h"
#include "client/api/XQServerManager.h"
#include "client/api/XQXmppConnection.h"
#include "client/api/XmppApi.h"
#include "client/core/DirectoryLayout.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/db/DBAPI.h"
#include "client/logic/Message/MessageEnvironment.h"
#include "client/logic/Message/MessageManager.h"
#include "client/logic/Message/MessageQueue.h"
#include "tests/client/logic/fakes/OfflineMessageServices.h"
#include "tests/components/chatlink/remote/LocalChatlink.h"
#include "xml/CXML.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QObject>

#include <memory>

namespace msgpeer {

inline QString& DataRoot()
{
    static QString root;
    return root;
}
inline QString& UserId()
{
    static QString id;
    return id;
}
inline QString DataRootSource()
{
    return DataRoot();
}
inline QString UserIdSource()
{
    return UserId();
}

class SessionEnvironment : public MessageEnvironment
{
public:
    QString CurrentUserId() const override { return UserId(); }
    QString UserDataRoot() const override { return DataRoot(); }
};

class SessionServices : public OfflineMessageServices
{
public:
    int MyStatus() const override { return online ? 1 : 8; }
    bool IsFriend(const QString&) const override { return true; }
    bool online = false;
};

// Follows the login events of the bus and drives the manager's queue with them.
class Session : public QObject
{
public:
    // `folder` holds bin/conf/config.ini and data/; created when missing.
    bool Open(const QString& folder, const QString& userId, const QString& token, int port)
    {
        m_token = token;
        m_port = port;
        UserId() = userId;
        DataRoot() = folder + "/data/";
        QDir().mkpath(DataRoot());
        QDir().mkpath(folder + "/bin/conf");
        QFile config(folder + "/bin/conf/config.ini");
        if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        // The test's XMPP server has no certificate: the setting says it offers no TLS.
        config.write("[Domain]\nZorvclientXmppDomain=@mirel.test/pc\n[XmppUseTls]\nXmppUseTls=0\n");
        config.close();
        SetProgramDir(folder + "/bin/");
        SetUserDataRootSource(&DataRootSource);
        SetCurrentUserIdSource(&UserIdSource);
        MessageEnvironment::Set(&m_environment);
        MessageManagerServices::Set(&services);
        if (DBAPI::init(userId) != 1)
            return false;
        KovEventMgr::GetInstance()->Attach(this);
        manager = std::make_unique<CMessageMgr>();
        if (!m_chatlink.Start())
            return false;
        xmppApi_Init();
        return true;
    }

    void Close()
    {
        xmppApi_Uninit();
        XQXmppConnection::DestroyInstance();
        XQServerManager::DestroyInstance();
        m_chatlink.Stop();
        KovEventMgr::GetInstance()->Detach(this);
        manager.reset();
        DBAPI::closeUserDatabase();
        MessageManagerServices::Set(nullptr);
        MessageEnvironment::Set(nullptr);
        SetCurrentUserIdSource(nullptr);
        SetUserDataRootSource(nullptr);
    }

    // Sends the register command; the result comes as a bus event.
    int Login()
    {
        QMap<QString, QString> servers;
        servers.insert(QStringLiteral("xmppaddr"), QStringLiteral("127.0.0.1:%1").arg(m_port));
        XQServerManager::GetInstance()->CreateServers(servers);
        XQXmppConnection* connection = XQXmppConnection::GetInstance();
        connection->SetServerManager(XQServerManager::GetInstance());
        return connection->Register(UserId().section('@', 0, 0), m_token);
    }

    CMessageMgr* Manager() const { return manager.get(); }

    SessionServices services;
    std::unique_ptr<CMessageMgr> manager;
    int logins = 0;  // successful login results so far
    int losses = 0;  // connection losses reported so far

protected:
    void customEvent(QEvent* event) override
    {
        auto* base = dynamic_cast<KovBaseEvent*>(event);
        if (!base || !manager)
            return;
        if (base->GetMsgId() == XMPP_EVENT_LOGIN_RESULT) {
            const QByteArray body = base->GetBody();
            CXML document(body.constData());
            XMPPLoginResultNtf result;
            result.parser(&document);
            if (result.m_iErrorCode == 0) {
                ++logins;
                services.online = true;
                manager->GetMessageQueue()->NetWorkEnabled(1);
            } else if (services.online) {
                ++losses;
                services.online = false;
                manager->GetMessageQueue()->NetWorkEnabled(0);
            }
        } else if (base->GetMsgId() == XMPP_EVENT_LOGOUT_RESULT && services.online) {
            ++losses;
            services.online = false;
            manager->GetMessageQueue()->NetWorkEnabled(0);
        }
    }

private:
    SessionEnvironment m_environment;
    mireltest::LocalChatlink m_chatlink;
    QString m_token;
    int m_port = 0;
};

}  // namespace msgpeer
