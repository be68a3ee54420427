// The first byte picks the parser, the rest is the answer text (cut at its first zero byte, as the
// parsers take zero-terminated text). The protected login form is opened with a fixed password.
#include "client/services/AAS/AASLoginInfo.h"
#include "client/services/AAS/AASRefreshInfo.h"
#include "client/services/AAS/Msg_AAS2APP_Login.h"
#include "client/services/AAS/struGetUnReadEmail.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0: {
            SetLastLoginPassword(QStringLiteral("secret"));
            Msg_AAS2APP_Login answer;
            answer.parser(text.c_str());
            break;
        }
        case 1: {
            Msg_AAS2APP_Refresh answer;
            answer.parser(text.c_str());
            break;
        }
        case 2: {
            struGetUnReadEmailRes answer;
            answer.parser(text.c_str());
            break;
        }
        default: {
            const QByteArray opened = DecodeAASAnswer(QByteArray(text.data(), static_cast<int>(text.size())),
                                                      QStringLiteral("secret"));
            (void)opened;
            break;
        }
    }
    return 0;
}
