#include "components/chatlink/core/XmppLog.h"

#include "components/ZvsCommand.h"
#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/core/ServiceIds.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

namespace CHATLINK {

void CXMPPLog::OnSendLog(const char* text, int length)
{
    Report("SEND: %s", NOTIFY_STANZA_SENT, text, length);
}

void CXMPPLog::OnReceiveLog(const char* text, int length)
{
    Report("RECV: %s", NOTIFY_STANZA_RECEIVED, text, length);
}

void CXMPPLog::Report(const char* format, int notifyId, const char* text, int length)
{
    if (!text || length < 0)
        return;
    // Besides the login credential, secret fields that services carry in their stanzas (an
    // external IM system's password in a connector login, say) never reach the log or the notes.
    const std::string masked = ZvsMaskSecrets(MaskCredential(std::string(text, static_cast<size_t>(length))));
    CXML document(masked.c_str());
    CHATLINK_LOG(LOG_DEBUG, format, masked.c_str());
    XSExpressNotify(kChatlinkId, notifyId, &document, 0);
}

std::string CXMPPLog::MaskCredential(const std::string& text)
{
    static const char kSaslNs[] = "urn:ietf:params:xml:ns:xmpp-sasl";
    std::string out = text;
    size_t from = 0;
    for (;;) {
        const size_t open = out.find("<auth", from);
        if (open == std::string::npos)
            break;
        const size_t tagEnd = out.find('>', open);
        if (tagEnd == std::string::npos)
            break;
        const char after = out[open + 5];
        const std::string tag = out.substr(open, tagEnd - open);
        from = tagEnd + 1;
        if ((after != ' ' && after != '>' && after != '/' && after != '\t' && after != '\r' &&
             after != '\n') ||
            tag.find(kSaslNs) == std::string::npos || out[tagEnd - 1] == '/')
            continue;
        const size_t close = out.find("</auth>", tagEnd);
        const size_t end = close == std::string::npos ? out.size() : close;
        for (size_t i = tagEnd + 1; i < end; ++i)
            out[i] = '*';
        from = end;
    }
    return out;
}

}  // namespace CHATLINK
