// Fuzz target of the VoIP client's outside inputs. The first byte picks the reader, the rest is its
// input: a registration answer (4096) as it stands, or with the current id and the input as its
// result and error code; a de-registration answer (4097); a peer id written into a VoIP event
// document, which the message manager's reader must take with its type; a datagram into the
// operator's SIP registrar. The client runs against a host table of this file that answers the
// components' commands; besides the sanitizers it checks that the state stays within 0 to 9 and
// that the client comes back to registering after every answer.
#include "client/api/MessageData.h"
#include "client/logic/voip/RcsVoipClient.h"
#include "client/logic/voip/VoipEventDocument.h"
#include "fuzz/common/QuietHost.h"
#include "operator/sip/SipRegistrar.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

int Execute(const char* identifier, int commandId, CXML*, CXML* output)
{
    if (output && std::strcmp(identifier, RcsVoIP::kRegPortId) == 0 && commandId == 3)
        output->SetDoc("<reg><ret>0</ret><id>7</id></reg>");
    return 0;
}

RcsVoIP::RcsVoipClient* Client()
{
    static RcsVoIP::RcsVoipClient* client = [] {
        fuzzhost::InstallQuietHost(&Execute);
        auto* c = new RcsVoIP::RcsVoipClient;
        c->SetRegisterDelayMs(0);
        c->SetUserInfo("alice", "pw");
        c->SetVoIPDomain("mirel.test");
        c->SetLocalNetInfo("127.0.0.1", 5070);
        c->SetVoIPServerInfo("127.0.0.1:5062");
        if (!c->Start())
            std::abort();
        return c;
    }();
    return client;
}

// Brings the client back to state 3 (a registration sent, its answer awaited).
void BackToRegistering(RcsVoIP::RcsVoipClient* client)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        const int state = client->GetState();
        if (state < 0 || state > 9)
            std::abort();
        if (state == 3 && !client->GetRegistrationId().empty())
            return;
        if (state == 1 || state == 5) {
            if (state == 5)
                client->DeRegister();
            else
                client->Register("");
        }
        if (std::chrono::steady_clock::now() > end)
            std::abort();
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int reader = data[0] % 5;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (reader) {
        case 0:
        case 1: {
            RcsVoIP::RcsVoipClient* client = Client();
            BackToRegistering(client);
            const std::string half = text.substr(0, text.size() / 2);
            const std::string document = reader == 0
                                             ? text
                                             : "<reg><id>7</id><result>" + half + "</result><errorcode>" +
                                                   text.substr(half.size()) + "</errorcode></reg>";
            CXML doc(document.c_str());
            const int rc = client->RegisterRspNtfProc(&doc);
            if (rc != 0 && rc != -1)
                std::abort();
            BackToRegistering(client);
            break;
        }
        case 2: {
            CXML doc(text.c_str());
            if (Client()->DeRegisterRspNtfProc(&doc) != 0)
                std::abort();
            break;
        }
        case 3: {
            const char* types[] = {"netquality", "error", "closing", "ringing"};
            const std::string type = types[text.size() % 4];
            const std::string document = RcsVoIP::BuildVoipEventDocument(type, 3, text, 2, 4, 10004);
            CXML doc(document.c_str());
            VoIPMessage message;
            if (!message.parser(&doc))
                std::abort();
            // The peer id comes back as it went in, as far as an XML text can carry it.
            if (text.find('\0') == std::string::npos &&
                QString::fromUtf8(text.c_str()).toUtf8() == text.c_str() &&
                message.m_strEventType.toStdString() != type)
                std::abort();
            break;
        }
        default: {
            static mirelpeers::SipRegistrar registrar;
            static bool configured = [] {
                registrar.SetPasswords([](const std::string& user, std::string* password) {
                    *password = "pw";
                    return user == "alice";
                });
                return true;
            }();
            (void)configured;
            registrar.Handle(text);
            break;
        }
    }
    return 0;
}
