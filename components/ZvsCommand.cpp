#include "components/ZvsCommand.h"

#include "client/core/log/LogOne.h"
#include "xml/CXML.h"

#include <algorithm>
#include <cstring>

namespace {

const char* const kSecretWords[] = {"token", "password", "passwd", "pwd", "secret", "credential"};

// ASCII letters and digits, '-', '_', '.', ':' and every byte of a multi-byte character.
bool IsNameChar(char ch)
{
    const unsigned char c = static_cast<unsigned char>(ch);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == ':' || c >= 0x80;
}

bool IsSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

char LowerAscii(char ch)
{
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// Whether the name [name, name + length), without its namespace prefix and in any letter case,
// contains one of the secret words. Runs for every tag and attribute of every logged stanza, so
// it compares in place rather than on a lowered copy.
bool IsSecretName(const char* name, size_t length)
{
    for (size_t i = length; i > 0; --i) {
        if (name[i - 1] == ':') {
            name += i;
            length -= i;
            break;
        }
    }
    for (size_t at = 0; at < length; ++at) {
        const char first = LowerAscii(name[at]);
        if (first != 't' && first != 'p' && first != 's' && first != 'c')
            continue;
        for (const char* word : kSecretWords) {
            size_t k = 0;
            while (word[k] && at + k < length && LowerAscii(name[at + k]) == word[k])
                ++k;
            if (!word[k])
                return true;
        }
    }
    return false;
}

// Appends the start tag text [tag, tag + size) to `out` with its secret attribute values masked;
// everything else is copied as it stands, in runs.
void AppendMaskedTag(const char* tag, size_t size, std::string& out)
{
    size_t copied = 0;  // tag[0, copied) is in `out`
    size_t i = 0;
    while (i < size) {
        if (!IsNameChar(tag[i])) {
            ++i;
            continue;
        }
        const size_t nameStart = i;
        while (i < size && IsNameChar(tag[i]))
            ++i;
        const size_t nameLength = i - nameStart;
        size_t j = i;
        while (j < size && IsSpace(tag[j]))
            ++j;
        if (j >= size || tag[j] != '=')
            continue;
        ++j;
        while (j < size && IsSpace(tag[j]))
            ++j;
        if (j >= size || (tag[j] != '"' && tag[j] != '\''))
            continue;
        const char quote = tag[j];
        const void* found = std::memchr(tag + j + 1, quote, size - j - 1);
        const size_t close = found ? static_cast<size_t>(static_cast<const char*>(found) - tag) : size;
        if (IsSecretName(tag + nameStart, nameLength)) {
            out.append(tag + copied, j + 1 - copied);
            out += "***";
            copied = close;
        }
        i = close < size ? close + 1 : close;
    }
    out.append(tag + copied, size - copied);
}

}  // namespace

std::string ZvsMaskSecrets(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            const size_t next = std::min(text.find('<', i), text.size());
            out.append(text, i, next - i);
            i = next;
            continue;
        }
        // Comments, CDATA, declarations and end tags pass as they stand (CDATA inside a secret
        // element is covered by the element's content mask).
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (next == '!' || next == '?' || next == '/') {
            const char* terminator = text.compare(i, 4, "<!--") == 0 ? "-->" : ">";
            size_t end = text.find(terminator, i + 1);
            end = end == std::string::npos ? text.size() : end + std::strlen(terminator);
            out.append(text, i, end - i);
            i = end;
            continue;
        }
        size_t nameEnd = i + 1;
        while (nameEnd < text.size() && IsNameChar(text[nameEnd]))
            ++nameEnd;
        const size_t nameLength = nameEnd - i - 1;
        // End of the start tag, skipping quoted attribute values.
        size_t j = nameEnd;
        char quote = 0;
        while (j < text.size() && (quote || text[j] != '>')) {
            if (quote && text[j] == quote)
                quote = 0;
            else if (!quote && (text[j] == '"' || text[j] == '\''))
                quote = text[j];
            ++j;
        }
        const size_t tagEnd = j < text.size() ? j + 1 : text.size();
        AppendMaskedTag(text.data() + i, tagEnd - i, out);
        const bool selfClosing = tagEnd - i >= 2 && text[tagEnd - 2] == '/';
        const size_t contentStart = tagEnd;
        if (nameLength > 0 && !selfClosing && IsSecretName(text.data() + i + 1, nameLength)) {
            const std::string endTag = "</" + text.substr(i + 1, nameLength);
            size_t close = text.find(endTag, contentStart);
            if (close == std::string::npos)
                close = text.size();
            if (close > contentStart)
                out += "***";
            i = close;
        } else {
            i = contentStart;
        }
    }
    return out;
}

void ZvsLogError(LogOne** log, const char* function, const char* file, int line, const char* text)
{
    if (log && *log)
        (*log)->LogWithLocation(0, function, file, line, "%s", text);
}

void ZvsLogRejectedInput(LogOne** log, const char* function, const char* file, int line, const char* message,
                         const CXML* input)
{
    if (!log || !*log)
        return;
    const std::string masked = input ? ZvsMaskSecrets(input->GetDoc()) : std::string();
    (*log)->LogWithLocation(0, function, file, line, "%s[InValue = %s]", message ? message : "",
                            masked.c_str());
}

bool ZvsLoggedInGate(int lastEngineState, const char* rootName, CXML* output, LogOne** log)
{
    if (lastEngineState == ZVS_ENGINE_STATE_OPEN)
        return true;
    if (output) {
        output->AddElem(rootName);
        output->AddChildElem("ret", static_cast<int>(ZVS_RET_NOT_LOGGED_IN));
    }
    if (log && *log)
        (*log)->LogWithLocation(1, "ZvsLoggedInGate", __FILE__, __LINE__, "%s", "Not Registered");
    return false;
}
