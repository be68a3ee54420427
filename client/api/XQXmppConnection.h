// Logging in to and out of the XMPP service through chatlink's register service (commands 101,
// 102 and 106). The process-wide connection reads the server address by its index from the list
// the proxy setting selects (direct: the XMPP list, HTTP proxy: the BOSH list) and moves to the next
// address after a failed login. The result of a login never comes back as a return value: it is
// event 0x6001 (sequence id 7000), from chatlink's notification or from the document
// "<reg><error-code>N</error-code></reg>" posted here when the failure is found before or in the
// command (-4 no usable server address, -3 unsupported proxy type, else the service's "ret").
#pragma once

#include "client/api/XQServer.h"
#include "client/core/XmlObj.h"

#include <QtCore/QString>

class CXML;
class XQServerManager;

class XQXmppConnection : public XQServerConnection
{
public:
    static XQXmppConnection* GetInstance();
    static void DestroyInstance();

    ~XQXmppConnection() override;

    // Binds the server holder, only while none is bound.
    void SetServerManager(XQServerManager* holder);

    // Sends command 101 for the account and token; -1 when it stopped before sending (the failure
    // event is posted), else the host's result.
    virtual int Register(QString account, QString token);
    // Sends command 102; a failure is posted as event 0x6002. Always 0.
    virtual int UnRegister();

    // Moves to the next address of the list Register would use; false when there is none.
    bool NextServer();
    int Index() const { return m_index; }

    // Sends command 106 ("start" or "stop"); 0 on success, -1 on failure (nothing posted).
    static int MonitorNetState(QString netcheck);

private:
    XQXmppConnection() = default;

    XQServerManager* m_holder = nullptr;
    int m_index = 0;

    static XQXmppConnection* s_instance;
};

// Input of command 106.
class XMPPMonitorNetStateReq : public XmlObj
{
public:
    using XmlObj::coder;
    bool coder(CXML* document) const;
    QString m_strNetcheck;
};

// Output of command 106.
class XMPPMonitorNetStateRsp : public XmlObj
{
public:
    using XmlObj::parser;
    bool parser(CXML* document);
    int m_iRet = -1;
};

// The value of "/reg/ret" of a register service answer; -1 without one.
int DecodeRegCxmlReturnCode(CXML* output);

extern "C" {

// Command 101 with the server address of the server address map instead of the lists; 1 when it
// stopped before sending.
int RegisterToChatlink(QString account, QString token);
// Command 102; the host's result.
int DeregisterToChatlink();
// The same as XQXmppConnection::MonitorNetState.
int XMPP_Monitor_NetState(QString netcheck);

}  // extern "C"
