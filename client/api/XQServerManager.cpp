/*
 * Keeps one holder, made on first request, that owns both server lists until it is destroyed.
 */
#include "client/api/XQServerManager.h"

#include "client/api/XQServer.h"

XQServerManager* XQServerManager::s_instance = nullptr;

XQServerManager* XQServerManager::GetInstance()
{
    if (!s_instance)
        s_instance = new XQServerManager();
    return s_instance;
}

void XQServerManager::DestroyInstance()
{
    delete s_instance;
    // Cleared so that the next GetInstance makes a new holder instead of returning the deleted
    // one.
    s_instance = nullptr;
}

XQServerManager::~XQServerManager()
{
    delete m_boshServer;
    delete m_xmppServer;
}

void XQServerManager::CreateServers(const QMap<QString, QString>& servers)
{
    if (!m_boshServer)
        m_boshServer = new XQBoshServer(servers);
    if (!m_xmppServer)
        m_xmppServer = new XQXmppServer(servers);
}
