// What chatlink's register service reports: the login result (4096), the logout result (4097) and
// network-state changes (4101) become application events 0x6001, 0x6002 and 0x6003; the logout
// callback also releases the login manager waiting on the logout event. Beside them, the readers
// of those documents, which the login manager applies to the event payloads.
#pragma once

#include "client/core/XmlObj.h"

#include <QtCore/QString>
#include <QtCore/QVector>

#include <condition_variable>
#include <mutex>

class CXML;

enum {
    XMPP_EVENT_LOGIN_RESULT = 0x6001,
    XMPP_EVENT_LOGOUT_RESULT = 0x6002,
    XMPP_EVENT_NET_STATE = 0x6003,
    XMPP_REGISTER_SEQ_ID = 7000,
};

// An event that frees one waiter at a time: Set wakes one Wait (or the next one) and resets.
class AutoResetEvent
{
public:
    bool Set();
    // Waits up to `timeoutMs`; true when the event was set (it is reset again).
    bool Wait(int timeoutMs);

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_signaled = false;
};

// The logout wait event: null until the login manager creates one for a logout; owned by it.
AutoResetEvent* DeregisterWaitEvent();
void SetDeregisterWaitEvent(AutoResetEvent* event);

// The reading of a register notification by ExtractResultInfo.
struct RegResultInfo
{
    QString m_strUserId;
    QString m_strReserved;  // stays empty
    int m_iErrorCode = -1;
    QString m_strErrorReason;
};

// Fills `info` from "/reg/jid" (through GetUserIdFromJid), "/reg/error-code" and
// "/reg/error-reason", each when present; always true.
bool ExtractResultInfo(CXML* document, RegResultInfo* info);

// The user id inside a jid: from behind the first "+86" (or the start) to the first "@" (or the end).
QString GetUserIdFromJid(const QString& jid);

// Payload of event 0x6001.
class XMPPLoginResultNtf : public XmlObj
{
public:
    using XmlObj::parser;
    bool parser(CXML* document);

    QString m_strJid;
    int m_iErrorCode = -1;
    QString m_strErrorReason;
    QString m_strTimeStamp;
};

// Payload of event 0x6002.
class XMPPLogoutResultNtf : public XmlObj
{
public:
    using XmlObj::parser;
    bool parser(CXML* document);

    QString m_strJid;
    int m_iErrorCode = -1;
    QString m_strErrorReason;
};

struct XMPPNicInfo
{
    QString m_strState;
    QString m_strIP;
    QString m_strGateway;
};

// Payload of event 0x6003: 1 network enabled, 2 disabled, 3 changed.
class XMPPNetStateChangeNtf : public XmlObj
{
public:
    using XmlObj::parser;
    bool parser(CXML* document);

    int m_iNetState = 0;
    int m_iNicCount = 0;
    QVector<XMPPNicInfo> m_nics;
};

namespace REGISTERCALLBACK {

int RegStatus_Ntf(const char* componentId, int notifyId, CXML* document);
int DeregStatus_Ntf(const char* componentId, int notifyId, CXML* document);
int NetState_Ntf(const char* componentId, int notifyId, CXML* document);

}  // namespace REGISTERCALLBACK
