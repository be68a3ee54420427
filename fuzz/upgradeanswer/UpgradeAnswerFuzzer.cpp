// Reads arbitrary bytes as the version server's answer: the result is one of the four, and an
// answer that gives no update names no forced mode either.
#include "updater/VersionCheck.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > COUC::kMaxAnswerBytes)
        return 0;
    COUC check;
    const int result = check.ReadAnswer(std::string(reinterpret_cast<const char*>(data), size));
    if (result < COUC::kLatest || result > COUC::kNothing)
        std::abort();
    if (check.Forced() && result != COUC::kForcedUpdate)
        std::abort();
    if (!check.SetupUrl().empty() && check.SetupUrl() != check.Url() + "full/Setup.exe")
        std::abort();
    return 0;
}
