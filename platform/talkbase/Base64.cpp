#include "platform/talkbase/Base64.h"

#include <cstdint>

namespace talk_base {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int DecodeChar(unsigned char ch)
{
    if (ch >= 'A' && ch <= 'Z')
        return ch - 'A';
    if (ch >= 'a' && ch <= 'z')
        return ch - 'a' + 26;
    if (ch >= '0' && ch <= '9')
        return ch - '0' + 52;
    if (ch == '+')
        return 62;
    if (ch == '/')
        return 63;
    return -1;
}

}  // namespace

bool Base64::IsBase64Char(char ch)
{
    return DecodeChar(static_cast<unsigned char>(ch)) >= 0;
}

std::string Base64::Encode(const std::string& data)
{
    return Encode(data.data(), data.size());
}

std::string Base64::Encode(const void* data, size_t len)
{
    const unsigned char* in = static_cast<const unsigned char*>(data);
    std::string out;
    out.reserve((len + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= len; i += 3) {
        const uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (len - i == 1) {
        const uint32_t v = in[i] << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (len - i == 2) {
        const uint32_t v = (in[i] << 16) | (in[i + 1] << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

bool Base64::Decode(const std::string& data, DecodeOption option, std::string* result)
{
    result->clear();
    result->reserve(data.size() / 4 * 3);
    uint32_t acc = 0;
    int bits = 0;
    int quantum = 0;  // alphabet characters in the current group of four
    size_t padding = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(data[i]);
        if (ch == '=') {
            if (option == DO_LAX)
                continue;
            ++padding;
            continue;
        }
        const int v = DecodeChar(ch);
        if (v < 0) {
            if (option == DO_LAX)
                continue;
            return false;
        }
        if (padding != 0)
            return false;  // data after padding
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        quantum = (quantum + 1) % 4;
        if (bits >= 8) {
            bits -= 8;
            result->push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    if (option == DO_STRICT) {
        // A group of 2 or 3 characters needs 2 or 1 "=", a full one none.
        const size_t needed = quantum == 0 ? 0 : 4 - quantum;
        if (quantum == 1 || padding != needed)
            return false;
    }
    return true;
}

std::string Base64::Decode(const std::string& data, DecodeOption option)
{
    std::string result;
    if (!Decode(data, option, &result))
        return std::string();
    return result;
}

}  // namespace talk_base
