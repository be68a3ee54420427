// Fuzz target of what chatlink's message and presence services read: the first byte picks the
// reader, the rest is its input: a send-message, send-receipt or friend-operation command document,
// or an incoming stanza as the message and presence receivers look at it and as the notifications
// of messages, receipts, send results and unknown stanzas read it (without a host, so nothing is
// delivered). Besides the sanitizers it checks the codes the command parsers may give.
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/message/MessageNotify.h"
#include "components/chatlink/message/MessageParams.h"
#include "components/chatlink/presence/Presence.h"
#include "components/chatlink/presence/XMLParserImpl.h"
#include "fuzz/common/CommandDocument.h"
#include "xml/CXML.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int reader = data[0] % 4;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (reader) {
        case 0: {
            MESSAGE::CXMLCMessageSendMessageParam param;
            mirelfuzz::CheckCommandDocument(text, {0, 1002}, param);
            break;
        }
        case 1: {
            MESSAGE::CXMLCMessageSendReportParam param;
            mirelfuzz::CheckCommandDocument(text, {0, 1001, 1002}, param);
            break;
        }
        case 2: {
            PRESENCE::CXMLCPresenceFriendOperateParam param;
            const bool flag = (data[0] & 0x80) != 0;
            mirelfuzz::CheckCommandDocument(
                text, {0, 1002}, [&](CXML* input) { return param.Parse(input, flag); },
                [&](CXML* output) { param.Result(output); });
            break;
        }
        default: {
            std::unique_ptr<buzz::XmlElement> stanza(buzz::XmlElement::ForStr(text));
            if (!stanza)
                break;
            MESSAGE::CMessageNotify notify;
            notify.OnMessageReceived(stanza.get());
            notify.OnReportReceived(stanza.get());
            notify.OnMsgSendSuccess(stanza.get());
            notify.OnMsgSendError(stanza.get());
            notify.OnRecvUnknownError(stanza.get());
            notify.OnRecvUnknownMessage(stanza.get());
            CXML document;
            PRESENCE::CPresence::NotifyPreProcess(document, 0, nullptr, stanza.get());
            break;
        }
    }
    return 0;
}
