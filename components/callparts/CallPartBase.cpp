#include "components/callparts/CallPartBase.h"

#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

#include <vector>

namespace callparts {

std::string CrLfLines(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r')
            continue;
        if (text[i] == '\n')
            out += "\r\n";
        else
            out += text[i];
    }
    if (!out.empty() && (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0))
        out += "\r\n";
    return out;
}

std::string SystemSetting(const char* name)
{
    std::vector<char> buffer(256);
    int length = XSGetSystemSetting(name, buffer.data(), static_cast<int>(buffer.size()));
    if (length >= static_cast<int>(buffer.size())) {
        buffer.resize(static_cast<size_t>(length) + 1);
        length = XSGetSystemSetting(name, buffer.data(), static_cast<int>(buffer.size()));
    }
    return length > 0 ? std::string(buffer.data(), static_cast<size_t>(length)) : std::string();
}

void CallPartObject::Notify(const char* guid, int id, CXML& document)
{
    XSExpressNotify(guid, id, &document, 0);
}

bool CallPartObject::Enter(CXML* input, CXML* output, int* result)
{
    if (!input) {
        *result = Answer(output, ZVS_RET_NO_INPUT);
        return false;
    }
    input->ResetPos();
    if (!input->FindElem(m_root)) {
        *result = Answer(output, ZVS_RET_BAD_INPUT);
        return false;
    }
    input->IntoElem();
    return true;
}

std::string CallPartObject::Child(CXML* input, const char* name)
{
    input->ResetMainPos();
    return input->FindElem(name) ? input->GetData() : std::string();
}

bool CallPartObject::HasChild(CXML* input, const char* name)
{
    input->ResetMainPos();
    return input->FindElem(name) != 0;
}

int CallPartObject::Answer(CXML* output, int code)
{
    if (output) {
        output->AddElem(m_root);
        output->AddChildElem("ret", code);
    }
    return code;
}

std::string CallPartObject::NextId()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return std::to_string(++m_counter);
}

}  // namespace callparts
