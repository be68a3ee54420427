#include "components/ZvsCommand.h"

#include "client/core/log/LogOne.h"
#include "xml/CXML.h"

#include <cctype>
#include <cstring>

namespace {

const char* const kSecretWords[] = {"token", "password", "passwd", "pwd", "secret", "credential"};

bool IsNameChar(char ch)
{
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_' || ch == '.' || ch == ':' ||
           (static_cast<unsigned char>(ch) >= 0x80);
}

bool IsSecretName(const std::string& qualifiedName)
{
    std::string name = qualifiedName.substr(
        qualifiedName.rfind(':') == std::string::npos ? 0 : qualifiedName.rfind(':') + 1);
    for (char& ch : name)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const char* word : kSecretWords) {
        if (name.find(word) != std::string::npos)
            return true;
    }
    return false;
}

// Masks the secret attribute values inside one start tag text [begin, end) of `out`.
std::string MaskAttributes(const std::string& tag)
{
    std::string result;
    size_t i = 0;
    while (i < tag.size()) {
        if (!IsNameChar(tag[i])) {
            result.push_back(tag[i++]);
            continue;
        }
        size_t nameStart = i;
        while (i < tag.size() && IsNameChar(tag[i]))
            ++i;
        std::string name = tag.substr(nameStart, i - nameStart);
        result += name;
        size_t j = i;
        while (j < tag.size() && std::isspace(static_cast<unsigned char>(tag[j])))
            ++j;
        if (j >= tag.size() || tag[j] != '=')
            continue;
        ++j;
        while (j < tag.size() && std::isspace(static_cast<unsigned char>(tag[j])))
            ++j;
        if (j >= tag.size() || (tag[j] != '"' && tag[j] != '\''))
            continue;
        const char quote = tag[j];
        size_t close = tag.find(quote, j + 1);
        if (close == std::string::npos)
            close = tag.size();
        result += tag.substr(i, j + 1 - i);
        result += IsSecretName(name) ? std::string("***") : tag.substr(j + 1, close - j - 1);
        if (close < tag.size())
            result.push_back(quote);
        i = close < tag.size() ? close + 1 : close;
    }
    return result;
}

}  // namespace

std::string ZvsMaskSecrets(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            out.push_back(text[i++]);
            continue;
        }
        // Comments, CDATA, declarations and end tags pass as they stand (CDATA inside a secret
        // element is covered by the element's content mask).
        if (text.compare(i, 4, "<!--") == 0 || text.compare(i, 2, "<?") == 0 ||
            text.compare(i, 2, "<!") == 0 || text.compare(i, 2, "</") == 0) {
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
        const std::string name = text.substr(i + 1, nameEnd - i - 1);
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
        std::string tag = text.substr(i, tagEnd - i);
        out += MaskAttributes(tag);
        i = tagEnd;
        const bool selfClosing = tag.size() >= 2 && tag[tag.size() - 2] == '/';
        if (!name.empty() && !selfClosing && IsSecretName(name)) {
            const std::string endTag = "</" + name;
            size_t close = text.find(endTag, i);
            if (close == std::string::npos)
                close = text.size();
            if (close > i)
                out += "***";
            i = close;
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
