// The stanza log of the XMPP client: every text the client sends or receives is written to the
// component log at the debug level and sent as notification 4097 (sent) or 4098 (received) under
// chatlink's identifier, parsed as a document. The credential of a SASL auth element is replaced by
// asterisks, and the values of secret fields (ZvsMaskSecrets) by "***", before it is logged or sent.
#pragma once

#include "platform/talkbase/Sigslot.h"

#include <string>

namespace CHATLINK {

enum { NOTIFY_STANZA_SENT = 4097, NOTIFY_STANZA_RECEIVED = 4098 };

class CXMPPLog : public sigslot::has_slots
{
public:
    void OnSendLog(const char* text, int length);
    void OnReceiveLog(const char* text, int length);

    // The text with the content of every SASL auth element replaced by asterisks.
    static std::string MaskCredential(const std::string& text);

private:
    void Report(const char* prefix, int notifyId, const char* text, int length);
};

}  // namespace CHATLINK
