// The digest-authentication library of the stack: it answers a 401 or 407 by sending the request
// again with credentials (RFC 2617/3261 MD5 with qop=auth, nc and cnonce, or AKAv1-MD5 of RFC 3310
// with Milenage), once per request, and adds credentials to later requests to the same server.
// No password, K, OPc, RES or Authorization value is ever logged.
#pragma once

#include "platform/sipwire/sipwire.h"

#include <string>

// The user's credentials; AuthSetUser copies them. mode: 1 none configured, 2 MD5, 3 AKA (K and
// OPc), 4 any other (answered as MD5).
struct user_info
{
    int mode;
    const char* user_uri;
    const char* impi;  // the private identity (digest user name); empty: the user part of user_uri
    const char* password;
    const char* domain;
    unsigned char k[16];
    unsigned char opc[16];
};

int AuthInit();
void AuthRelease();
int AuthSetUser(const user_info* user);
// Adds credentials to an outgoing request (not ACK or CANCEL) that has none, when a challenge of
// its server is known. 0, or -1 for a null message.
int AuthProcessOutgoingMsg(qsip_message* message);
// 0 when the event was a 401/407 answer that this library answered (the request has gone out
// again with credentials and the next CSeq); -1 otherwise: the event is the caller's.
int AuthProcessIncomingMsg(sipwire_event* event);

// The digest response (32 hex digits) of RFC 2617: qop "auth" uses nc and cnonce, an empty qop
// the older form. password may hold any bytes (AKA's RES).
std::string AuthDigestResponse(const std::string& user, const std::string& realm, const std::string& password,
                               const std::string& method, const std::string& uri, const std::string& nonce,
                               const std::string& nc, const std::string& cnonce, const std::string& qop);
