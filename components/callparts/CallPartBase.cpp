#include "components/callparts/CallPartBase.h"

#include "xml/CXML.h"

namespace callparts {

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
