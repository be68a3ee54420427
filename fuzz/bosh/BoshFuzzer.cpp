// The answer scanner must take any text: whatever it returns, the payload is a slice of the
// input and every attribute name is non-empty.
#include "components/chatlink/engine/BoshParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    buzz::BoshParser parser;
    const buzz::BoshData answer = parser.Parse(text);
    if (!answer.payload.empty() && text.find(answer.payload) == std::string::npos)
        std::abort();
    for (const auto& attr : answer.attributes()) {
        if (attr.first.empty())
            std::abort();
    }
    return 0;
}
