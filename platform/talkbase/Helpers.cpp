#include "platform/talkbase/Helpers.h"

#include <sys/random.h>

#include <cerrno>
#include <vector>

namespace talk_base {

namespace {
const char kBase64Table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

bool CreateRandomData(void* buf, size_t len)
{
    unsigned char* out = static_cast<unsigned char*>(buf);
    size_t done = 0;
    while (done < len) {
        const ssize_t got = getrandom(out + done, len - done, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

bool CreateRandomString(size_t len, const std::string& table, std::string* str)
{
    str->clear();
    if (table.empty() || table.size() > 256)
        return false;
    // Rejection sampling keeps every character equally likely.
    const unsigned limit = 256 - (256 % table.size());
    std::string out;
    out.reserve(len);
    std::vector<unsigned char> bytes(len > 0 ? len : 1);
    while (out.size() < len) {
        if (!CreateRandomData(bytes.data(), bytes.size()))
            return false;
        for (unsigned char b : bytes) {
            if (b < limit && out.size() < len)
                out += table[b % table.size()];
        }
    }
    *str = out;
    return true;
}

bool CreateRandomString(size_t len, std::string* str)
{
    return CreateRandomString(len, std::string(kBase64Table, 64), str);
}

std::string CreateRandomString(size_t len)
{
    std::string str;
    CreateRandomString(len, &str);
    return str;
}

}  // namespace talk_base
