// The request tasks of the group service: each sends one stanza of the group protocol built from a
// command's record and reports the outcome through its signal. The iq family waits for a result
// or error iq from the addressee; the presence and message requests wait for the group server's
// answer with their id; the group message waits for the server's acknowledgement. Every task
// owns its record from construction and frees it with itself.
#pragma once

#include "components/chatlink/engine/Jid.h"
#include "components/chatlink/engine/MessageTask.h"
#include "components/chatlink/engine/XmppTask.h"
#include "components/chatlink/group/XMLParserImpl.h"

#include <memory>
#include <string>

namespace buzz {
class XmppClient;
}

namespace VELK_GROUP {

extern const char NS_GROUP[];        // "http://jabber.org/protocol/group"
extern const char NS_GROUP_ITEMS[];  // "...#items"
extern const char NS_GROUP_OWNER[];  // "...#owner"
extern const char NS_GROUP_ADMIN[];  // "...#admin"
extern const char NS_GROUP_USER[];   // "...#user"
extern const char NS_DISCO_INFO[];   // "http://jabber.org/protocol/disco#info"
extern const char NS_XDATA[];        // "jabber:x:data"
extern const char NS_XHTML_IM[];     // "http://jabber.org/protocol/xhtml-im"
extern const char NS_XHTML[];        // "http://www.w3.org/1999/xhtml"
extern const char NS_TIME[];         // "urn:xmpp:time"

// Outcome codes of a request: an answer arrived (it may be an error answer), no answer in time,
// the client refused to send.
enum { GROUP_ANSWERED = 0, GROUP_TIMED_OUT = 1003, GROUP_SEND_FAILED = 1004 };
constexpr int kGroupRequestTimeoutSeconds = 15;

// (outcome code, record, answer or null).
using GroupResultSignal = sigslot::signal3<int, const CGroupBaseParam*, const buzz::XmlElement*>;

// ---- the iq family ----

class CGroupIqTask : public buzz::XmppTask
{
public:
    // query passes into the iq's ownership. The sender is the record's from, else the login JID.
    CGroupIqTask(buzz::XmppTaskParentInterface* parent, const std::string& type,
                 std::unique_ptr<CGroupBaseParam> record, buzz::XmlElement* query);
    // The record's own query element goes into the iq.
    CGroupIqTask(buzz::XmppTaskParentInterface* parent, const std::string& type,
                 std::unique_ptr<CGroupQueryParam> record);
    ~CGroupIqTask() override;

    bool HandleStanza(const buzz::XmlElement* stanza) override;
    const buzz::XmlElement* Request() const { return m_iq.get(); }

    GroupResultSignal SignalResult;

protected:
    int ProcessStart() override;
    int ProcessResponse() override;
    int OnTimeout() override;

    std::unique_ptr<CGroupBaseParam> m_record;

private:
    buzz::Jid m_to;
    std::unique_ptr<buzz::XmlElement> m_iq;
};

#define VELK_GROUP_IQ_TASK(Task, Record)                                             \
    class Task : public CGroupIqTask                                                 \
    {                                                                                \
    public:                                                                          \
        Task(buzz::XmppTaskParentInterface* parent, std::unique_ptr<Record> record); \
    };

VELK_GROUP_IQ_TASK(CGroupSeviceDiscorveryTask, CGroupServiceDiscoveryParam)
VELK_GROUP_IQ_TASK(CGroupGetConfigInfoTask, CGroupGetConfigInfoParam)
VELK_GROUP_IQ_TASK(CGroupIQApplyAcceptTask, CGroupApplyAcceptParam)
VELK_GROUP_IQ_TASK(CGroupGrantAdminPrivilegeTask, CGrantAdminPrivilegeParam)
VELK_GROUP_IQ_TASK(CGroupSearchTask, CGroupSearchParam)
VELK_GROUP_IQ_TASK(CGroupGetListTask, CGroupGetListParam)
VELK_GROUP_IQ_TASK(CGroupGetMemberTask, CGroupGetMemberParam)
VELK_GROUP_IQ_TASK(CGroupChangeMemberDescTask, CGroupChangeMemberDescParam)
VELK_GROUP_IQ_TASK(CGroupKickOutIqTask, CGroupKickOutParam)
VELK_GROUP_IQ_TASK(CGroupDestoryTask, CGroupDeleteParam)
VELK_GROUP_IQ_TASK(CGroupGetMemberPresenceTask, CGroupGetMembersPsParam)

#undef VELK_GROUP_IQ_TASK

// Keeps the submitted query's text in the record for the notification.
class CGroupSettingSubmitTask : public CGroupIqTask
{
public:
    CGroupSettingSubmitTask(buzz::XmppTaskParentInterface* parent,
                            std::unique_ptr<CGroupChangeSettingParam> record);
};

// ---- presence and message requests ----

class CGroupStanzaTask : public buzz::XmppTask
{
public:
    // reportsTimeout: an unanswered request ends with outcome 1003 (otherwise silently).
    CGroupStanzaTask(buzz::XmppTaskParentInterface* parent, std::unique_ptr<CGroupBaseParam> record,
                     bool reportsTimeout);
    ~CGroupStanzaTask() override;

    bool HandleStanza(const buzz::XmlElement* stanza) override;

    GroupResultSignal SignalResult;

protected:
    // The stanza to send (null: nothing to send, the task ends in error without a signal).
    virtual std::unique_ptr<buzz::XmlElement> BuildStanza() = 0;
    // Whether an incoming stanza with the task's id is this request's answer.
    virtual bool IsAnswer(const buzz::XmlElement* stanza) const = 0;

    int ProcessStart() override;
    int ProcessResponse() override;
    int OnTimeout() override;

    // A new stanza of that kind with from, to and the task's id.
    std::unique_ptr<buzz::XmlElement> NewStanza(const buzz::QName& name, const std::string& type);
    // The answer comes from the addressee (its bare JID), from the server, or, for a request to
    // the group service, from a group of that service.
    bool FromAddressee(const buzz::XmlElement* stanza) const;

    std::unique_ptr<CGroupBaseParam> m_record;
    buzz::Jid m_to;
    // Kept while the task lives (create and the invite family) or freed after sending.
    std::unique_ptr<buzz::XmlElement> m_stanza;
    bool m_keepStanza = false;

private:
    bool m_reportsTimeout;
};

class CPresenceGroupCreateTask : public CGroupStanzaTask
{
public:
    CPresenceGroupCreateTask(buzz::XmppTaskParentInterface* parent,
                             std::unique_ptr<CGroupCreateParam> record);

protected:
    std::unique_ptr<buzz::XmlElement> BuildStanza() override;
    bool IsAnswer(const buzz::XmlElement* stanza) const override;
};

class CGroupApplyTask : public CGroupStanzaTask
{
public:
    CGroupApplyTask(buzz::XmppTaskParentInterface* parent, std::unique_ptr<CGroupApplyParam> record);

protected:
    std::unique_ptr<buzz::XmlElement> BuildStanza() override;
    bool IsAnswer(const buzz::XmlElement* stanza) const override;
};

class CGroupApplyDeclineTask : public CGroupStanzaTask
{
public:
    CGroupApplyDeclineTask(buzz::XmppTaskParentInterface* parent,
                           std::unique_ptr<CGroupApplyDeclineParam> record);

protected:
    std::unique_ptr<buzz::XmlElement> BuildStanza() override;
    bool IsAnswer(const buzz::XmlElement* stanza) const override;
};

class CGroupQuitTask : public CGroupStanzaTask
{
public:
    CGroupQuitTask(buzz::XmppTaskParentInterface* parent, std::unique_ptr<CGroupQuitParam> record);

protected:
    std::unique_ptr<buzz::XmlElement> BuildStanza() override;
    bool IsAnswer(const buzz::XmlElement* stanza) const override;
};

class CGroupChangeNickTask : public CGroupStanzaTask
{
public:
    CGroupChangeNickTask(buzz::XmppTaskParentInterface* parent,
                         std::unique_ptr<CGroupChangeNickParam> record);

protected:
    std::unique_ptr<buzz::XmlElement> BuildStanza() override;
    bool IsAnswer(const buzz::XmlElement* stanza) const override;
};

// The invitation, its acceptance and its refusal: a message with the user x holding the
// command's element, built when the task is made.
class CGroupInvite : public CGroupStanzaTask
{
public:
    CGroupInvite(buzz::XmppTaskParentInterface* parent, std::unique_ptr<CGroupElementParam> record);

protected:
    std::unique_ptr<buzz::XmlElement> BuildStanza() override;
    bool IsAnswer(const buzz::XmlElement* stanza) const override;
};

// ---- the group message ----

class CGroupSendMessageTask : public buzz::MessageTask
{
public:
    CGroupSendMessageTask(buzz::XmppClient* client, std::unique_ptr<CGroupSendMessageParam> record);
    ~CGroupSendMessageTask() override;

    sigslot::signal2<const CGroupSendMessageParam*, const buzz::XmlElement*> SignalSendSuccess;
    sigslot::signal2<const CGroupSendMessageParam*, const buzz::XmlElement*> SignalSendError;
    sigslot::signal1<const CGroupSendMessageParam*> SignalSendTimeout;
    // The client refused to send the message.
    sigslot::signal1<const CGroupSendMessageParam*> SignalSendFailed;

protected:
    int ProcessStart() override;
    void HandleResult(int kind, const buzz::XmlElement* stanza) override;

private:
    std::unique_ptr<CGroupSendMessageParam> m_record;
    std::unique_ptr<buzz::XmlElement> m_message;
};

}  // namespace VELK_GROUP
