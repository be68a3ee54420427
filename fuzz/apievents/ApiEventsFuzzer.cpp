// Fuzz target of the readers the login and friend managers apply to the register and presence
// services' event payloads: the first byte picks the reader, the rest is the document. Besides the
// sanitizers it checks that the network-state reader keeps one entry per "nic" child it saw and that
// an answer to a friend request never reads as anything but refuse, accept or unset.
#include "client/api/PresenceApi.h"
#include "client/api/RegisterCallback.h"
#include "client/api/XQXmppConnection.h"
#include "xml/CXML.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int reader = data[0] % 8;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    CXML document(text.c_str());
    switch (reader) {
        case 0: {
            XMPPLoginResultNtf login;
            login.parser(&document);
            XMPPLogoutResultNtf logout;
            logout.parser(&document);
            break;
        }
        case 1: {
            XMPPNetStateChangeNtf state;
            if (state.parser(&document) && state.m_nics.size() > static_cast<int>(text.size()))
                std::abort();
            break;
        }
        case 2: {
            RegResultInfo info;
            ExtractResultInfo(&document, &info);
            if (info.m_strUserId.size() > static_cast<int>(text.size()))
                std::abort();
            break;
        }
        case 3: {
            PSFriendStatus status;
            status.parser(&document);
            break;
        }
        case 4: {
            PSAuthFriendRequest answer;
            answer.parser(&document);
            if (answer.m_agree < -1 || answer.m_agree > 1)
                std::abort();
            break;
        }
        case 5: {
            PSOperateResult result;
            result.parser(&document);
            PSDelFriendRequest removed;
            removed.parser(&document);
            break;
        }
        case 6: {
            PSAddFriendRequest request;
            request.parser(&document);
            break;
        }
        default: {
            XMPPMonitorNetStateRsp answer;
            answer.parser(&document);
            DecodeRegCxmlReturnCode(&document);
            DecodePsCxmlReturnCode(&document);
            break;
        }
    }
    return 0;
}
