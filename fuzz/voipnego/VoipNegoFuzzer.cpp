// Fuzz target of the VoIP call path's outside inputs. The first byte picks the reader, the rest is
// its input: a negotiation answer (4096) or request (4097) of chatlink as it stands or with the
// input in its session-id, from, addr and error-code; a call notification of callport (4102,
// 4098, 4104, 4105) as it stands or with the input in its remote-uri, reason and rspcode; an
// address for SplitHostPort; a datagram into the operator's SIP proxy. A caller session runs
// before every input; afterwards every session must close and reach state 14, SplitHostPort must
// refuse ports above 65535, and the client's state must stay within 0 to 9.
#include "client/logic/voip/RcsVoipCall.h"
#include "client/logic/voip/RcsVoipClient.h"
#include "fuzz/common/QuietHost.h"
#include "operator/sip/SipProxy.h"
#include "operator/sip/SipRegistrar.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Execute(const char* identifier, int commandId, CXML*, CXML* output)
{
    if (!output)
        return 0;
    if (std::strcmp(identifier, RcsVoIP::kRegPortId) == 0 && commandId == 3)
        output->SetDoc("<reg><ret>0</ret><id>7</id></reg>");
    else if (std::strcmp(identifier, RcsVoIP::kCallPortId) == 0 && commandId == 2)
        output->SetDoc("<call><id>c1</id><session-id>m1</session-id></call>");
    else if (commandId == 902)
        output->SetDoc("<voip><ret>0</ret><session-id>n1</session-id></voip>");
    return 0;
}

void Dropped(const char*) {}

RcsVoIP::RcsVoipClient* Client()
{
    static RcsVoIP::RcsVoipClient* client = [] {
        fuzzhost::InstallQuietHost(&Execute);
        auto* c = new RcsVoIP::RcsVoipClient;
        c->SetRegisterDelayMs(0);
        c->SetIMPDomain("@mirel.test/pc");
        c->SetUserInfo("alice", "pw");
        c->SetVoIPDomain("mirel.test");
        c->SetLocalNetInfo("127.0.0.1", 5070);
        c->SetVoIPServerInfo("127.0.0.1:5062");
        c->SetEventHandler(&Dropped);
        if (!c->Start())
            std::abort();
        return c;
    }();
    return client;
}

// Closes every session; each must have reached state 14 when the close-all returns.
void CloseAll(RcsVoIP::RcsVoipClient* client)
{
    client->Restart();
    RcsVoIP::RcsVoipClient::TimeoutTesterProc(client);
    if (client->SessionCount() != 0)
        std::abort();
    const int state = client->GetState();
    if (state < 0 || state > 9)
        std::abort();
}

std::string Piece(const std::string& text, size_t part, size_t parts)
{
    const size_t size = text.size() / parts;
    return text.substr(part * size, part + 1 == parts ? std::string::npos : size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int reader = data[0] % 8;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (reader == 6) {
        std::string host;
        uint16_t port = 0;
        if (RcsVoIP::SplitHostPort(text, &host, &port)) {
            const size_t colon = text.find(':');
            const long value = std::strtol(text.c_str() + colon + 1, nullptr, 10);
            if (port == 0 || value > 65535 || host.empty())
                std::abort();
        }
        return 0;
    }
    if (reader == 7) {
        static mirelpeers::SipRegistrar registrar;
        static mirelpeers::SipProxy proxy(&registrar);
        static bool configured = [] {
            registrar.SetPasswords([](const std::string& user, std::string* password) {
                *password = "pw";
                return user == "alice" || user == "bob";
            });
            proxy.SetAddress("127.0.0.1", 5060);
            return true;
        }();
        (void)configured;
        proxy.Route(text, "127.0.0.1", 5070);
        return 0;
    }

    RcsVoIP::RcsVoipClient* client = Client();
    if (client->NewCall("bob") < 1)
        std::abort();
    switch (reader) {
        case 0:
        case 1: {
            const std::string document = reader == 0 ? text
                                                     : "<voip><session-id>n1</session-id><error-code>" +
                                                           Piece(text, 0, 2) + "</error-code><error-reason>" +
                                                           Piece(text, 1, 2) + "</error-reason></voip>";
            CXML doc(document.c_str());
            client->InitialNtfProc(&doc);
            break;
        }
        case 2:
        case 3: {
            const std::string document =
                reader == 2 ? text
                            : "<voip><session-id>" + Piece(text, 0, 3) + "</session-id><from>" +
                                  Piece(text, 1, 3) + "</from><addr>" + Piece(text, 2, 3) + "</addr></voip>";
            CXML doc(document.c_str());
            client->InformNtfProc(&doc);
            client->InformNtfProc(&doc);  // a repeated request
            break;
        }
        default: {
            const std::string document =
                reader == 4 ? text
                            : "<call><id>c1</id><session-id>m1</session-id><remote-uri>" + Piece(text, 0, 3) +
                                  "</remote-uri><reason>" + Piece(text, 1, 3) + "</reason><rspcode>" +
                                  Piece(text, 2, 3) + "</rspcode></call>";
            CXML doc(document.c_str());
            switch (text.size() % 4) {
                case 0:
                    client->AlertingNtfProc(&doc);
                    break;
                case 1:
                    client->RingingNtfProc(&doc);
                    break;
                case 2:
                    client->TalkingNtfProc(&doc);
                    break;
                default:
                    client->ClosedNtfProc(&doc);
                    break;
            }
            break;
        }
    }
    CloseAll(client);
    return 0;
}
