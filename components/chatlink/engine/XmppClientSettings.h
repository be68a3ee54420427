// The settings of one login, copied by value; the client keeps its own copy and writes the login's
// results (heartbeat, time stamp, session id, local address, failure details) back into it.
#pragma once

#include "components/chatlink/engine/Jid.h"
#include "platform/talkbase/CryptString.h"
#include "platform/talkbase/SocketAddress.h"

#include <string>

namespace buzz {

// Parameters of the HTTP-bound transport.
struct BoshSettings
{
    int keep_alive = 1;
    int second = 0;
    std::string path = "/bosh";
    // The server's binding speaks HTTPS (an "https://" address): the requests go over TLS, through
    // a proxy in a tunnel, the server's certificate checked as for the XMPP stream's STARTTLS.
    bool secure = false;
};

struct XmppClientSettings
{
    std::string user;
    std::string host;
    talk_base::CryptString pass;
    std::string resource;
    bool use_tls = false;
    talk_base::SocketAddress server;
    std::string proxy_host;
    int proxy_port = 80;
    std::string proxy_user;
    talk_base::CryptString proxy_pass;
    Jid jid;
    std::string auth_token;
    std::string client_type = "pc";
    int heartbeat_interval = 300;
    std::string time_stamp;
    std::string session_id;
    std::string local_ip;
    std::string failure_code;
    std::string sasl_first_child;
    bool use_bosh = false;
    int ack_timeout = 30;
    BoshSettings bosh_settings;

    // Limits on what the peer can make the client hold: bytes of one incoming stanza, nesting
    // depth of an incoming stanza, bytes waiting in the send buffer (0: no limit).
    long max_stanza_bytes = 4 * 1024 * 1024;
    int max_stanza_depth = 128;
    size_t max_send_buffer = 16 * 1024 * 1024;
};

}  // namespace buzz
