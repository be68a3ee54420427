/*
 * Keeps a task registered with its client from construction until it stops, and buffers stanzas in
 * between. QueueStanza copies a stanza and wakes the task, whose step can then take the copies in
 * arrival order through NextStanza. Stopping drops the queue and unregisters, after which
 * SendStanza refuses to send.
 */
#include "components/chatlink/engine/XmppTask.h"

#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"

namespace buzz {

XmppTask::XmppTask(XmppTaskParentInterface* parent, int level) : XmppTaskBase(parent)
{
    XmppClientInterface* client = GetClient();
    m_id = client->NextId();
    client->AddXmppTask(this, level);
}

XmppTask::~XmppTask()
{
    StopImpl();
}

// Both Stop and the destructor come through here, and m_stopped keeps the second pass from
// unregistering again. m_current is left alone, so a stanza that NextStanza handed out survives
// the clearing of the queue.
void XmppTask::StopImpl()
{
    m_queue.clear();
    if (!m_stopped) {
        m_stopped = true;
        if (XmppClientInterface* client = GetClient())
            client->RemoveXmppTask(this);
    }
}

void XmppTask::Stop()
{
    StopImpl();
    talk_base::Task::Stop();
}

void XmppTask::OnDisconnect()
{
    Error();
}

void XmppTask::QueueStanza(const XmlElement* stanza)
{
    m_queue.emplace_back(new XmlElement(*stanza));
    Wake();
}

int XmppTask::SendStanza(const XmlElement* stanza)
{
    if (m_stopped)
        return XMPP_RETURN_BADSTATE;
    return GetClient()->SendStanza(stanza);
}

const XmlElement* XmppTask::NextStanza()
{
    if (m_queue.empty()) {
        m_current.reset();
        return nullptr;
    }
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    return m_current.get();
}

// The caller owns the returned element.
XmlElement* XmppTask::MakeIq(const std::string& type, const Jid& from, const Jid& to, const std::string& id)
{
    XmlElement* iq = new XmlElement(QN_IQ);
    if (!type.empty())
        iq->AddAttr(QN_TYPE, type);
    if (!from.IsEmpty())
        iq->AddAttr(QN_FROM, from.Str());
    if (!to.IsEmpty())
        iq->AddAttr(QN_TO, to.Str());
    if (!id.empty())
        iq->AddAttr(QN_ID, id);
    return iq;
}

XmlElement* XmppTask::MakeIq(const std::string& type, const Jid& to, const std::string& id)
{
    return MakeIq(type, JID_EMPTY, to, id);
}

XmlElement* XmppTask::MakeIqResult(const XmlElement* query)
{
    XmlElement* result = new XmlElement(QN_IQ);
    result->AddAttr(QN_TYPE, STR_RESULT);
    if (query->HasAttr(QN_FROM))
        result->AddAttr(QN_TO, query->Attr(QN_FROM));
    result->AddAttr(QN_ID, query->Attr(QN_ID));
    return result;
}

bool XmppTask::MatchStanzaFrom(const XmlElement* stanza, const Jid& to)
{
    const Jid from(stanza->Attr(QN_FROM));
    if (from == to)
        return true;
    // Past this point the addressee is empty and the sender is not, which leaves two accepted
    // senders: with the own JID a@b/c they are b and a@b.
    if (!to.IsEmpty())
        return false;
    const Jid own = GetClient()->OwnJid();
    return from == Jid(std::string(), own.domain(), std::string()) || from == own.BareJid();
}

bool XmppTask::MatchResponseIq(const XmlElement* stanza, const Jid& to, const std::string& id)
{
    return stanza->Name() == QN_IQ && stanza->Attr(QN_ID) == id && MatchStanzaFrom(stanza, to);
}

}  // namespace buzz
