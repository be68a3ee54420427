// Namespaces and names that the message service reads and writes on stanzas.
#pragma once

#include "components/chatlink/engine/QName.h"

namespace MESSAGE {

constexpr char NS_RECEIPTS[] = "urn:xmpp:receipts";
constexpr char NS_DELAY[] = "urn:xmpp:delay";
constexpr char NS_TIME[] = "urn:xmpp:time";
constexpr char NS_XHTML_IM[] = "http://jabber.org/protocol/xhtml-im";
constexpr char NS_XHTML[] = "http://www.w3.org/1999/xhtml";
constexpr char NS_ADDRESS[] = "http://jabber.org/protocol/address";
constexpr char NS_FORWARD[] = "rcs:imp:forward";

// The attribute asking the server to acknowledge a stanza.
inline buzz::QName QnAck()
{
    return buzz::QName(std::string(), "ack");
}

}  // namespace MESSAGE
