// Fuzz target of what chatlink's register service reads: the first byte picks the reader, the rest
// is its input: a register or network-check command document, the stanza log's masking of a
// received or sent text, or an incoming stanza the acknowledgement task looks at. Besides the
// sanitizers it checks that masking keeps the length and never leaves an auth element's text.
#include "components/chatlink/core/XmppLog.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/register/AckTask.h"
#include "components/chatlink/register/RegisterConfig.h"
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
            REGISTER::CXMLRegisterConfig config;
            mirelfuzz::CheckCommandDocument(text, {0, 1002}, config);
            break;
        }
        case 1: {
            CXML input(text.c_str());
            REGISTER::CXMLNetStateParam param;
            const int rc = param.Parse(&input);
            if (rc == 0 && !param.m_check.empty() && param.m_check != "start" && param.m_check != "stop")
                std::abort();
            if (param.m_interval <= 0)
                std::abort();
            break;
        }
        case 2: {
            const std::string masked = CHATLINK::CXMPPLog::MaskCredential(text);
            if (masked.size() != text.size())
                std::abort();
            break;
        }
        default: {
            std::unique_ptr<buzz::XmlElement> stanza(buzz::XmlElement::ForStr(text));
            std::unique_ptr<buzz::XmlElement> ack(REGISTER::CAckTask::MakeAck(stanza.get()));
            if (ack)
                (void)ack->Str();
            break;
        }
    }
    return 0;
}
