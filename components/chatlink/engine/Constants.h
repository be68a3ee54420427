// Namespaces and well-known names of the simplified client stream and of the engine's stanzas.
#pragma once

#include "components/chatlink/engine/QName.h"

#include <string>

namespace buzz {

extern const char NS_CLIENT[];  // "jabber:client:simplified", the stream's default namespace
extern const char NS_STREAM[];  // "http://etherx.jabber.org/streams"
extern const char NS_XML[];     // "http://www.w3.org/XML/1998/namespace"
extern const char NS_XMLNS[];   // "http://www.w3.org/2000/xmlns/"
extern const char NS_TLS[];     // "urn:ietf:params:xml:ns:xmpp-tls"
extern const char NS_SASL[];    // "urn:ietf:params:xml:ns:xmpp-sasl"
extern const char NS_STANZA[];  // "urn:ietf:params:xml:ns:xmpp-stanzas"
extern const char NS_SM[];      // "urn:xmpp:sm:2", stanza acknowledgement
extern const char NS_PING[];    // "urn:xmpp:ping"
extern const char STR_EMPTY[];

extern const char STR_GET[];
extern const char STR_SET[];
extern const char STR_RESULT[];
extern const char STR_ERROR[];

extern const StaticQName QN_STREAM_STREAM;
extern const StaticQName QN_STREAM_ERROR;
extern const StaticQName QN_XMLNS;         // the attribute "xmlns" (no namespace)
extern const StaticQName QN_XMLNS_STREAM;  // the attribute "xmlns:stream"
extern const StaticQName QN_TLS_STARTTLS;
extern const StaticQName QN_TLS_PROCEED;
extern const StaticQName QN_SASL_AUTH;
extern const StaticQName QN_SASL_SUCCESS;
extern const StaticQName QN_SASL_FAILURE;
extern const StaticQName QN_IQ;
extern const StaticQName QN_MESSAGE;
extern const StaticQName QN_PRESENCE;
extern const StaticQName QN_ERROR;
extern const StaticQName QN_BODY;
extern const StaticQName QN_SM_A;
extern const StaticQName QN_PING;
extern const StaticQName QN_STANZA_TEXT;

// Attributes (no namespace).
extern const StaticQName QN_TO;
extern const StaticQName QN_FROM;
extern const StaticQName QN_TYPE;
extern const StaticQName QN_ID;
extern const StaticQName QN_CODE;
extern const StaticQName QN_VERSION;
extern const StaticQName QN_STARTTLS;
extern const StaticQName QN_MECHANISM;
extern const StaticQName QN_SESSIONID_ATTR;  // "sessionID" on the auth element
extern const StaticQName QN_HEARTBEAT;
extern const StaticQName QN_TIMESTAMP;
extern const StaticQName QN_SESSIONID;  // "sessionid" on the success element

}  // namespace buzz
