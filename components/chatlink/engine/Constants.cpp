#include "components/chatlink/engine/Constants.h"

namespace buzz {

const char NS_CLIENT[] = "jabber:client:simplified";
const char NS_STREAM[] = "http://etherx.jabber.org/streams";
const char NS_XML[] = "http://www.w3.org/XML/1998/namespace";
const char NS_XMLNS[] = "http://www.w3.org/2000/xmlns/";
const char NS_TLS[] = "urn:ietf:params:xml:ns:xmpp-tls";
const char NS_SASL[] = "urn:ietf:params:xml:ns:xmpp-sasl";
const char NS_STANZA[] = "urn:ietf:params:xml:ns:xmpp-stanzas";
const char NS_SM[] = "urn:xmpp:sm:2";
const char NS_PING[] = "urn:xmpp:ping";
const char STR_EMPTY[] = "";

const char STR_GET[] = "get";
const char STR_SET[] = "set";
const char STR_RESULT[] = "result";
const char STR_ERROR[] = "error";

const StaticQName QN_STREAM_STREAM = {NS_STREAM, "stream"};
const StaticQName QN_STREAM_ERROR = {NS_STREAM, "error"};
const StaticQName QN_XMLNS = {STR_EMPTY, "xmlns"};
const StaticQName QN_XMLNS_STREAM = {NS_XMLNS, "stream"};
const StaticQName QN_TLS_STARTTLS = {NS_TLS, "starttls"};
const StaticQName QN_TLS_PROCEED = {NS_TLS, "proceed"};
const StaticQName QN_SASL_AUTH = {NS_SASL, "auth"};
const StaticQName QN_SASL_SUCCESS = {NS_SASL, "success"};
const StaticQName QN_SASL_FAILURE = {NS_SASL, "failure"};
const StaticQName QN_IQ = {NS_CLIENT, "iq"};
const StaticQName QN_MESSAGE = {NS_CLIENT, "message"};
const StaticQName QN_PRESENCE = {NS_CLIENT, "presence"};
const StaticQName QN_ERROR = {NS_CLIENT, "error"};
const StaticQName QN_BODY = {NS_CLIENT, "body"};
const StaticQName QN_SM_A = {NS_SM, "a"};
const StaticQName QN_PING = {NS_PING, "ping"};
const StaticQName QN_STANZA_TEXT = {NS_STANZA, "text"};

const StaticQName QN_TO = {STR_EMPTY, "to"};
const StaticQName QN_FROM = {STR_EMPTY, "from"};
const StaticQName QN_TYPE = {STR_EMPTY, "type"};
const StaticQName QN_ID = {STR_EMPTY, "id"};
const StaticQName QN_CODE = {STR_EMPTY, "code"};
const StaticQName QN_VERSION = {STR_EMPTY, "version"};
const StaticQName QN_STARTTLS = {STR_EMPTY, "starttls"};
const StaticQName QN_MECHANISM = {STR_EMPTY, "mechanism"};
const StaticQName QN_SESSIONID_ATTR = {STR_EMPTY, "sessionID"};
const StaticQName QN_HEARTBEAT = {STR_EMPTY, "heartbeat"};
const StaticQName QN_TIMESTAMP = {STR_EMPTY, "timestamp"};
const StaticQName QN_SESSIONID = {STR_EMPTY, "sessionid"};

}  // namespace buzz
