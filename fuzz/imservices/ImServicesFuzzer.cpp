// Fuzz target of what chatlink's VoIP, friend and external-IM services read: the first byte picks
// the reader, the rest is its input: a command document of one of the services, or a stanza read
// as a request's outcome, an ability answer or a friends' picture answer (whose pictures go to a
// folder that does not exist, so that only the names are made). Besides the sanitizers it checks
// that a parser's code is one it may give and that an outcome's code is never negative.
#include "components/chatlink/core/ServiceSupport.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/externalim/AvatarParam.h"
#include "components/chatlink/externalim/ExternalImCommon.h"
#include "components/chatlink/externalim/IMCAvatar.h"
#include "components/chatlink/externalim/IMCService.h"
#include "components/chatlink/externalim/ProfileParam.h"
#include "components/chatlink/externalim/ServiceParam.h"
#include "components/chatlink/imcfriend/FriendParam.h"
#include "components/chatlink/voip/VoIPParam.h"
#include "xml/CXML.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

const char kNoFolder[] = "/nonexistent-fuzz-folder";

void Check(int rc, std::initializer_list<int> allowed)
{
    for (int a : allowed) {
        if (rc == a)
            return;
    }
    std::abort();
}

template <typename Parser>
void Parse(const std::string& text, std::initializer_list<int> allowed)
{
    CXML input(text.c_str());
    CXML output;
    Parser parser;
    Check(parser.Parse(&input), allowed);
    parser.Result(&output);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int reader = data[0] % 9;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (reader) {
        case 0:
            Parse<VOIP::CXMLCVoIPInitialParam>(text, {0, 1002});
            break;
        case 1:
            Parse<VOIP::CXMLCVoIPInitialReplyParam>(text, {0, 1002});
            break;
        case 2: {
            CXML input(text.c_str());
            IMCFRIEND::CXMLCFriendOperateParam parser;
            Check(parser.Parse(&input, (data[0] / 9) % 2 == 1), {0, 1002});
            break;
        }
        case 3: {
            CXML input(text.c_str());
            IMCSERVICE::CXMLCIMCOperateParam parser;
            Check(parser.Parse(&input, (data[0] / 9) % 2 == 1), {0, 1002});
            break;
        }
        case 4:
            Parse<IMCSERVICE::CXMLCIMCQueryAbilityParam>(text, {0, 1002, 2112});
            break;
        case 5:
            Parse<IMCAVATAR::CXMLCAvatarGetFndAvatarParam>(text, {0, 1002, 2112});
            Parse<IMCPROFILE::CXMLCProfileOperateParam>(text, {0, 1002});
            break;
        case 6: {
            std::unique_ptr<buzz::XmlElement> stanza(buzz::XmlElement::ForStr(text));
            for (int kind = 0; kind < 4; ++kind) {
                const CHATLINK::RequestOutcome o = CHATLINK::OutcomeOf(
                    kind, stanza.get(), "to@x",
                    kind % 2 ? CHATLINK::OUTCOME_CONNECTOR : CHATLINK::OUTCOME_SIGNALLING);
                if (o.errorCode < 0)
                    std::abort();
                CXML document;
                EXTERNALIM::BuildResultDocument("imcservice", kind, stanza.get(), "to@x", "e", 0, &document);
            }
            break;
        }
        case 7: {
            std::unique_ptr<buzz::XmlElement> query(buzz::XmlElement::ForStr(text));
            if (IMCSERVICE::CIMCServiceNotify::ProcessAvatar(query.get(), kNoFolder))
                std::abort();  // nothing can be saved in a folder that does not exist
            break;
        }
        default: {
            std::unique_ptr<buzz::XmlElement> answer(buzz::XmlElement::ForStr(text));
            IMCAVATAR::CIMCAvatar::SaveImage(answer.get(), kNoFolder);
            const std::string name = IMCAVATAR::CIMCAvatar::FriendFileName(text, text);
            if (name.find('/') != std::string::npos)
                std::abort();
            break;
        }
    }
    return 0;
}
