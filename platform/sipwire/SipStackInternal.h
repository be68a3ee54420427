// What the digest library (in the same shared library) needs of the stack beyond its public calls.
#pragma once

#include "platform/sipwire/sipwire.h"

namespace sipwire_internal {

// Sends request again in a new client transaction that belongs to the same registration,
// subscription, call or dialog as transaction tid, with the next CSeq of its owner and a new
// branch. Takes the message; returns the new tid or -1.
int ResendRequest(int tid, qsip_message* request);

// True when transaction tid was made by ResendRequest.
bool IsResent(int tid);

// True when the To header of m has a tag.
bool TagOfTo(const qsip_message* m);

// One line in the library log (when it is on).
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Bytes as lower-case hex (2 * length characters).
std::string Hex(const unsigned char* data, size_t length);

// Random bytes as lower-case hex (2 * bytes characters).
std::string RandomHex(int bytes);

}  // namespace sipwire_internal
