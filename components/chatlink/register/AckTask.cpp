#include "components/chatlink/register/AckTask.h"

#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"

#include <memory>

namespace REGISTER {

namespace {
const char kNsAck[] = "urn:xmpp:sm:2";
}  // namespace

CAckTask::CAckTask(buzz::XmppTaskParentInterface* parent) : buzz::XmppTask(parent, buzz::XmppEngine::HL_PEEK)
{
}

buzz::XmlElement* CAckTask::MakeAck(const buzz::XmlElement* stanza)
{
    if (!stanza)
        return nullptr;
    const bool asked = stanza->HasAttr(buzz::QName(std::string(), "ack")) &&
                       stanza->Attr(buzz::QName(std::string(), "ack")) == "true";
    if (!asked && stanza->Name() != buzz::QName(buzz::QN_MESSAGE))
        return nullptr;
    buzz::XmlElement* ack = new buzz::XmlElement(buzz::QName(kNsAck, "a"));
    ack->AddAttr(buzz::QN_XMLNS, kNsAck);
    ack->AddAttr(buzz::QN_ID, stanza->Attr(buzz::QN_ID));
    if (stanza->HasAttr(buzz::QN_FROM))
        ack->AddAttr(buzz::QN_TO, stanza->Attr(buzz::QN_FROM));
    if (stanza->HasAttr(buzz::QN_TO))
        ack->AddAttr(buzz::QN_FROM, stanza->Attr(buzz::QN_TO));
    return ack;
}

bool CAckTask::HandleStanza(const buzz::XmlElement* stanza)
{
    std::unique_ptr<buzz::XmlElement> ack(MakeAck(stanza));
    if (ack)
        SendStanza(ack.get());  // a failed send is not reported
    return false;
}

}  // namespace REGISTER
