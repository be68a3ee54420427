// The stanza side of the connector service, on the XMPP thread: while the stream is open it
// takes the posted commands 501 to 509 (each one request in its rcs: namespace) and runs the push
// receiver; CIMCServiceNotify turns answers and pushes into the notifications 4096 to 4104,
// 4116 to 4121 and 4126.
#pragma once

#include "platform/talkbase/Sigslot.h"

#include <string>

class CXML;

namespace buzz {
class XmlElement;
class XmppClient;
}  // namespace buzz

namespace IMCSERVICE {

class CIMCOperateParam;
class CIMCQueryAbilityParam;
class CIMCServiceProcess;
class CIMCServicePushTask;

class CIMCServiceNotify : public sigslot::has_slots
{
public:
    enum {
        NOTIFY_QUERY_ABILITY = 4096,
        NOTIFY_QUERY_LOGIN_INFO = 4097,
        NOTIFY_QUERY_MULTI_LOGIN_INFO = 4098,
        NOTIFY_QUERY_IM_ABILITY = 4099,
        NOTIFY_LOGIN = 4100,
        NOTIFY_LOGOUT = 4101,
        NOTIFY_DEL_BIND_INFO = 4102,
        NOTIFY_SET_PREFERENCE = 4103,
        NOTIFY_QUERY_SECURITY_ABILITY = 4104,
        NOTIFY_MULTI_END_LOGIN = 4116,
        NOTIFY_MULTI_END_LOGOUT = 4117,
        NOTIFY_MULTI_END_MESSAGE = 4118,
        NOTIFY_MULTI_END_PRESENCE = 4119,
        NOTIFY_MULTI_END_AVATAR = 4120,
        NOTIFY_MULTI_END_ROSTER = 4121,
        NOTIFY_SERVER_PUSH = 4126,
    };

    void OnQueryAbility(int kind, CIMCOperateParam* parameters, const buzz::XmlElement* stanza);
    void OnQueryLoginInfo(int kind, CIMCOperateParam* parameters, const buzz::XmlElement* stanza);
    void OnQueryMultiLoginInfo(int kind, CIMCOperateParam* parameters, const buzz::XmlElement* stanza);
    void OnQueryIMAbility(int kind, CIMCOperateParam* parameters, const buzz::XmlElement* stanza);
    void OnLogin(int kind, CIMCOperateParam* parameters, const buzz::XmlElement* stanza);
    void OnLogout(int kind, CIMCOperateParam* parameters, const buzz::XmlElement* stanza);
    void OnDelBindInfo(int kind, CIMCOperateParam* parameters, const buzz::XmlElement* stanza);
    void OnSetPreference(int kind, CIMCOperateParam* parameters, const buzz::XmlElement* stanza);
    void OnQuerySecurityAbility(int kind, CIMCOperateParam* parameters, const buzz::XmlElement* stanza);

    void OnMultiEndLogin(const std::string& from, const buzz::XmlElement* query);
    void OnMultiEndLogout(const std::string& from, const buzz::XmlElement* query);
    void OnMultiEndMessage(const std::string& from, const buzz::XmlElement* query);
    void OnMultiEndPresence(const std::string& from, const buzz::XmlElement* query);
    void OnMultiEndAvatar(const std::string& from, const buzz::XmlElement* query);
    void OnMultiEndRoster(const std::string& from, const buzz::XmlElement* query);
    void OnServerPush(const std::string& from, const buzz::XmlElement* query);

    static void BuildNtfXml(int kind, const buzz::XmlElement* stanza, CXML* document,
                            const CIMCOperateParam* parameters);
    // Saves every item's picture of an ability answer into `folder` and then puts each file's
    // path in place of its picture; false (with the files written so far kept) at the first
    // item that fails.
    static bool ProcessAvatar(buzz::XmlElement* query, const std::string& folder);
    static std::string MakeAvatarFileName(const std::string& jid, const std::string& type);
    static bool SaveAvatar(const std::string& folder, const std::string& fileName, const std::string& bytes,
                           std::string* fullPath);

private:
    void SendResult(int id, int kind, CIMCOperateParam* parameters, const buzz::XmlElement* stanza);
    void SendMultiEnd(int id, const char* label, const std::string& from, const buzz::XmlElement* query);
};

class CIMCService : public sigslot::has_slots
{
public:
    explicit CIMCService(CIMCServiceProcess* process) : m_process(process) {}

    void Reset();
    void OnRegStateChange(int state, buzz::XmppClient* client);

    void QueryAbility(CIMCQueryAbilityParam* parameters);
    void QueryLoginInfo(CIMCOperateParam* parameters);
    void QueryMultiLoginInfo(CIMCOperateParam* parameters);
    void QueryIMAbility(CIMCOperateParam* parameters);
    void Login(CIMCOperateParam* parameters);
    void Logout(CIMCOperateParam* parameters);
    void DelBindInfo(CIMCOperateParam* parameters);
    void SetPreference(CIMCOperateParam* parameters);
    void QuerySecurityAbility(CIMCOperateParam* parameters);

private:
    using Outcome = void (CIMCServiceNotify::*)(int, CIMCOperateParam*, const buzz::XmlElement*);
    void Send(CIMCOperateParam* parameters, const char* verb, buzz::XmlElement* query, Outcome outcome);
    void ConnectCommands(bool connect);
    void ConnectPushTask(bool connect);

    CIMCServiceProcess* m_process;
    buzz::XmppClient* m_client = nullptr;
    int m_lastState = 0;
    CIMCServicePushTask* m_pushTask = nullptr;
    CIMCServiceNotify m_notify;
};

}  // namespace IMCSERVICE
