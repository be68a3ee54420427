// The process-wide holder of the server lists of one login. The login manager gets it, has it
// create the lists from the login answer's server map, hands it to the XMPP connection, and
// destroys it at logout, so every login starts with fresh lists. Used on the GUI thread only.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>

class XQBoshServer;
class XQXmppServer;

class XQServerManager
{
public:
    // The holder, made (without servers) on first use and after DestroyInstance.
    static XQServerManager* GetInstance();
    // Deletes the holder with both lists; the next GetInstance makes an empty one.
    static void DestroyInstance();

    // Creates the BOSH list from `servers` when there is none yet, then the XMPP list likewise: a
    // holder that already has its lists keeps them.
    void CreateServers(const QMap<QString, QString>& servers);

    // The lists, null until created; owned by the holder.
    XQBoshServer* GetBoshServer() const { return m_boshServer; }
    XQXmppServer* GetXmppServer() const { return m_xmppServer; }

    XQServerManager(const XQServerManager&) = delete;
    XQServerManager& operator=(const XQServerManager&) = delete;

private:
    XQServerManager() = default;
    ~XQServerManager();

    XQBoshServer* m_boshServer = nullptr;
    XQXmppServer* m_xmppServer = nullptr;

    static XQServerManager* s_instance;
};
